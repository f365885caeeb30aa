// Download folder bench: the time of the preparation an install request makes (the earlier
// run's folder swept, a new one made), with the common application-data folder pointed at an
// empty folder and at one holding 20,000 folders of others of the download folders' form.
// Only PrepareDownloadFolder and MakeDownloadFolderIn are called, so an older tree builds the
// same bench. The folder made alone is timed too: Wine looks through a whole folder for each
// name made in it, which the preparation cannot avoid.
// Usage: DownloadFolderBench <empty-root> <crowded-root> [runs]
#include "DownloadFolder.h"
#include "PlainPath.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchMedian.h"

namespace {

const wchar_t* const kShellKeys[] = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
};

// Points the common application-data folder at root (empty: back to what it was).
void PointCommonFolderAt(const std::wstring& root)
{
    static std::wstring old[2];
    static bool had[2] = {};
    static bool saved = false;
    for (int i = 0; i < 2; ++i) {
        if (!saved) {
            wchar_t buffer[MAX_PATH] = {};
            DWORD size = sizeof(buffer);
            had[i] = RegGetValueW(HKEY_LOCAL_MACHINE, kShellKeys[i], L"Common AppData", RRF_RT_REG_SZ | RRF_NOEXPAND,
                                  nullptr, buffer, &size) == ERROR_SUCCESS;
            old[i] = buffer;
        }
        const std::wstring& value = root.empty() ? old[i] : root;
        if (root.empty() && !had[i])
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kShellKeys[i], L"Common AppData");
        else
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, kShellKeys[i], L"Common AppData", REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    saved = true;
}

// A download left in folder, as an earlier run leaves one.
std::wstring LeaveDownload(const std::wstring& folder)
{
    const std::wstring file = folder + L"\\0123456789ABCDEF0123456789ABCDEF.exe";
    const HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (made != INVALID_HANDLE_VALUE)
        CloseHandle(made);
    return file;
}

// Median milliseconds of runs preparations in root; each sweeps the folder the one before made.
double Measure(const std::wstring& root, int runs)
{
    PointCommonFolderAt(root);
    std::vector<double> times;
    std::wstring earlier;
    {
        CPlainPathHold hold;
        earlier = PrepareDownloadFolder(hold);
    }
    for (int i = 0; i < runs && !earlier.empty(); ++i) {
        LeaveDownload(earlier);
        CPlainPathHold hold;
        const double start = BenchNow();
        const std::wstring folder = PrepareDownloadFolder(hold);
        times.push_back((BenchNow() - start) * 1000);
        if (GetFileAttributesW(earlier.c_str()) != INVALID_FILE_ATTRIBUTES)
            std::wprintf(L"  the earlier run's folder stayed: %ls\n", earlier.c_str());
        earlier = folder;
    }
    if (!earlier.empty()) {
        DeleteFileW(LeaveDownload(earlier).c_str());
        RemoveDirectoryW(earlier.c_str());
    }
    PointCommonFolderAt(L"");
    return times.size() == static_cast<size_t>(runs) ? BenchMedian(times) : -1;
}

// Median milliseconds of making a folder alone in root (no sweep): what Wine's making of a new
// name costs there, the floor of any preparation.
double MeasureMaking(const std::wstring& root, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        CPlainPathHold hold;
        const double start = BenchNow();
        const std::wstring folder = MakeDownloadFolderIn(root, hold);
        times.push_back((BenchNow() - start) * 1000);
        hold.Release();
        if (folder.empty() || !RemoveDirectoryW(folder.c_str()))
            return -1;
    }
    return BenchMedian(times);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: DownloadFolderBench <empty-root> <crowded-root> [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
    const double quiet = Measure(argv[1], runs);
    const double crowded = Measure(argv[2], runs);
    const double quietMaking = MeasureMaking(argv[1], runs);
    const double crowdedMaking = MeasureMaking(argv[2], runs);
    std::wprintf(L"preparation, median of %d: no other folders %.1f ms | 20,000 of others %.1f ms | ratio %.1f"
                 L" (the folder made alone: %.1f | %.1f ms)\n",
                 runs, quiet, crowded, quiet > 0 ? crowded / quiet : 0.0, quietMaking, crowdedMaking);
    return quiet < 0 || crowded < 0 || quietMaking < 0 || crowdedMaking < 0 ? 1 : 0;
}
