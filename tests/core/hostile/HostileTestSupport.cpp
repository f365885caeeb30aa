// Scratch skin folder of the hostile-input tests.
#include "HostileTestSupport.h"

#include <cstdio>
#include <cstring>

#include "control/LayoutCost.h"
#include "manager/PaintManagerUI.h"

using ZvUI::CPaintManagerUI;

ScratchSkin::ScratchSkin()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Two skins made within one tick (two windows of one test) each get a folder of their own.
    static LONG made = 0;
    wchar_t name[64] = {};
    wsprintfW(name, L"zvhostile%lu-%ld-%lu\\", ::GetCurrentProcessId(), ::InterlockedIncrement(&made),
              ::GetTickCount());
    m_folder = std::wstring(temp) + name;
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    CPaintManagerUI::SetResourceArchive(L"", false);
    CPaintManagerUI::SetResourceFolder(m_folder.c_str());
}

ScratchSkin::~ScratchSkin()
{
    CPaintManagerUI::SetResourceFolder(L"");
    WIN32_FIND_DATAW found = {};
    HANDLE find = ::FindFirstFileW((m_folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                ::DeleteFileW((m_folder + found.cFileName).c_str());
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(m_folder.c_str());
}

void ScratchSkin::Write(const std::wstring& name, const Bytes& bytes) const
{
    HANDLE file = ::CreateFileW((m_folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
    }
}

void ScratchSkin::WriteText(const std::wstring& name, const std::string& utf8) const
{
    Write(name, Bytes(utf8.begin(), utf8.end()));
}

// Registers Catch as the first vectored handler so it sees each debug-output exception. Lines() is
// one static list shared by every DebugLog, so it is emptied here and each log reports only what
// came after it.
DebugLog::DebugLog() : m_handler(::AddVectoredExceptionHandler(1, &DebugLog::Catch))
{
    Lines().clear();
}

DebugLog::~DebugLog()
{
    ::RemoveVectoredExceptionHandler(m_handler);
}

int DebugLog::Count(const std::wstring& part) const
{
    int count = 0;
    for (const std::wstring& line : Lines()) {
        // Only lines holding both `part` and "refused" count, so a message sent in both its wide
        // and narrow form counts twice.
        if (line.find(part) != std::wstring::npos && line.find(L"refused") != std::wstring::npos)
            ++count;
    }
    return count;
}

std::vector<std::wstring>& DebugLog::Lines()
{
    static std::vector<std::wstring> lines;
    return lines;
}

LONG CALLBACK DebugLog::Catch(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    // Catch reads parameter 1 as a pointer to the text; without it there is nothing to record.
    if (record->NumberParameters < 2 || record->ExceptionInformation[1] == 0)
        return EXCEPTION_CONTINUE_SEARCH;
    // As read here, this code carries a wide string and the other a narrow one; any other
    // exception passes untouched.
    if (record->ExceptionCode == 0x4001000A) {
        Lines().emplace_back(reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]));
    } else if (record->ExceptionCode == 0x40010006) {
        const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        // Each narrow byte becomes one wide character, so bytes above 0x7F are not decoded as
        // UTF-8.
        Lines().emplace_back(text, text + std::strlen(text));
    }
    // Continuing the search leaves the exception to whatever handler would have seen it without
    // the log.
    return EXCEPTION_CONTINUE_SEARCH;
}

std::string PastBuildWork(const WorkSince& work, int builds, size_t skinBytes)
{
    namespace wc = ZvUI::work_count;
    namespace lc = ZvUI::layout_cost;
    // Kept 64-bit so the products below cannot overflow the way an int multiply could.
    const unsigned long long n = static_cast<unsigned long long>(builds);
    // What one budget buys at most: controls at their own cost, fonts at theirs.
    const unsigned long long controls = lc::kMaxUnits / lc::kControl;
    const unsigned long long fonts = lc::kMaxUnits / lc::kFont;
    // Each bound scales with builds: for builds 2, units charged may reach 2 * 2 * kMaxUnits and
    // list steps 2 * 64 * controls.
    const struct {
        const char* what;
        wc::Kind kind;
        unsigned long long bound;
    } kinds[] = {
        {"units charged", wc::kCharged, n * 2 * lc::kMaxUnits},
        {"controls placed", wc::kPlaced, n * 8 * controls},
        {"sizes measured", wc::kMeasured, n * 8 * controls},
        {"fonts made", wc::kFontsMade, n * 5 * fonts},
        // Styles, defaults and names cost no units until used: their maps grow with the skin.
        {"map entries visited", wc::kMapSteps, n * (8 * controls + skinBytes)},
        // A build, its layouts and its teardown walk the manager's lists once per control, not
        // once per control for every control.
        {"list steps", wc::kListSteps, n * 64 * controls},
    };
    std::string past;
    for (const auto& k : kinds) {
        // With ZV_PRINT_WORK set, every kind is printed with its count and bound, not only those
        // past it.
        if (::GetEnvironmentVariableW(L"ZV_PRINT_WORK", nullptr, 0) > 0)
            std::fprintf(stderr, "work: %s %llu of %llu\n", k.what, work.Of(k.kind), k.bound);
        // Kinds over their bound are joined with ", ", so an empty result means every kind stayed
        // within.
        if (work.Of(k.kind) > k.bound)
            past += std::string(past.empty() ? "" : ", ") + k.what + " " + std::to_string(work.Of(k.kind)) +
                    " (at most " + std::to_string(k.bound) + ")";
    }
    return past;
}
