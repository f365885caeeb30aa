// Linked into a copy of the uninstaller whose check refuses every program, for the start-up test.

#include "Launch.h"

namespace {

const bool refusing = [] {
    setProgramCheck([](const QString &) { return false; });
    return true;
}();

} // namespace
