// APP.ini read bench: the time of one read of Install/active (what the window's poll does every
// tick) from a file of the worst shapes for a reader that looks past a line's end: lines without
// "=", lines of "[", carriage returns. Only CAppIni's reading is called, so an older tree builds
// the same bench.
// Usage: AppIniBench <work-folder> [runs] [KiB]
#include "AppIni.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchMedian.h"

namespace {

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

// Median milliseconds of runs reads of Install/active from a file of line repeated to size bytes.
double Measure(const std::wstring& folder, const std::string& line, size_t size, int runs)
{
    std::string bytes = "[Install]\r\n";
    while (bytes.size() + line.size() <= size)
        bytes += line;
    if (!WriteFileBytes(folder + L"\\APP.ini", bytes))
        return -1;
    const CAppIni ini(folder);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = BenchNow();
        const std::wstring value = ini.ReadInstallValue(L"active");
        times.push_back((BenchNow() - start) * 1000);
        if (value != L"error")
            return -1;
    }
    return BenchMedian(times);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: AppIniBench <work-folder> [runs] [KiB]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    const size_t size = (argc > 3 ? std::clamp(_wtoi(argv[3]), 1, 1024) : 1024) * size_t{1024};
    CreateDirectoryW(folder.c_str(), nullptr);
    const double noEquals = Measure(folder, "x\r\n", size, runs);
    const double brackets = Measure(folder, "[\r\n", size, runs);
    const double returns = Measure(folder, "\r", size, runs);
    DeleteFileW((folder + L"\\APP.ini").c_str());
    std::wprintf(L"read of %zu KiB, median of %d: lines without \"=\" %.1f ms | lines of \"[\" %.1f ms | carriage "
                 L"returns %.1f ms\n",
                 size / 1024, runs, noEquals, brackets, returns);
    return noEquals < 0 || brackets < 0 || returns < 0 ? 1 : 0;
}
