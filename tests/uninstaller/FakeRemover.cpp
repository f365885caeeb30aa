// A stand-in for the package's remover, a real program so that the process lookup sees it under
// its own file: it logs its start as the fake programs of TestProfile do ("run", then one "arg:"
// line per argument) to the file in ZV_FAKE_REMOVER_LOG, and, when ZV_FAKE_REMOVER_RELEASE names
// a file, runs until that file exists (a minute at most). It logs "end" as it goes.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

void log(const char *line, const char *value = "")
{
    const char *path = std::getenv("ZV_FAKE_REMOVER_LOG");
    if (!path)
        return;
    if (FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s%s\n", line, value);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    log("run");
    for (int i = 1; i < argc; ++i)
        log("arg:", argv[i]);
    if (const char *release = std::getenv("ZV_FAKE_REMOVER_RELEASE")) {
        const timespec pause = {0, 2000000};
        for (int waited = 0; waited < 30000 && access(release, F_OK) != 0; ++waited)
            nanosleep(&pause, nullptr);
    }
    log("end");
    return 0;
}
