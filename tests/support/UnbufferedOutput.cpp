// Linked into every test program: its output unbuffered, so that a program that dies (a crash
// ends a Wine process without a word) leaves in the log everything it printed up to then.
#include <cstdio>

namespace {

const bool kUnbuffered = [] {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return true;
}();

}  // namespace
