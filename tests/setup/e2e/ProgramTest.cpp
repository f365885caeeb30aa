// The program itself end to end: its manifest, the agreement page handed to the user's shell in an
// elevated run, and a start that cannot go on.
#include "InstallerE2E.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The lines of Wine's debug output (WINEDEBUG with +pid) that the process wrote.
std::vector<std::string> TraceLinesOf(DWORD pid)
{
    std::vector<std::string> lines;
    FILE* file = _wfopen(Env(L"ZV_E2E_STDERR").c_str(), L"rb");
    if (file == nullptr)
        return lines;
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%04lx:", static_cast<unsigned long>(pid));
    char line[4096];
    while (std::fgets(line, sizeof(line), file))
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0)
            lines.emplace_back(line);
    std::fclose(file);
    return lines;
}

bool IsElevatedHere()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
    CloseHandle(token);
    return read && elevation.TokenIsElevated != 0;
}

// Windows will not start a program whose manifest names another architecture than its own.
TEST(InstallerProgram, ManifestNamesTheProgramsOwnArchitectureAndAsksForAdministrator)
{
    const std::wstring exe = Env(L"ZV_E2E_INSTALLER_OK");
    ASSERT_FALSE(exe.empty()) << "run through run_e2e.sh";
    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(text, SizeofResource(image, found));
    FreeLibrary(image);

    const size_t identity = manifest.find("<assemblyIdentity");
    ASSERT_NE(identity, std::string::npos);
    const std::string own = manifest.substr(identity, manifest.find("/>", identity) - identity);
    const char* arch = sizeof(void*) == 8 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\"";
    EXPECT_NE(own.find(arch), std::string::npos) << own;
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
}

// Under Wine every process is elevated, the installer too: the link hands the page to the desktop
// shell's process, never to a ShellExecute of its own (Wine traces each one, by process).
TEST_F(InstallerE2E, TheAgreementLinkInAnElevatedRunIsNoShellExecuteInTheInstaller)
{
    ASSERT_FALSE(Env(L"ZV_E2E_STDERR").empty()) << "run through run_e2e.sh";
    ASSERT_TRUE(IsElevatedHere()) << "this run is not elevated: the installer would open the page itself";
    CInstaller app;
    HWND frameWnd = nullptr;
    {
        const CEnvValue trace(L"WINEDEBUG", L"+pid,-all,trace+exec,trace+loaddll");
        frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    }
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kAgreementLink);
    // Input is handled in order: once the custom page shows, the link's click has run.
    ClickIn(frameWnd, kFrameWidth, frame::kCustom);
    ASSERT_TRUE(app.WaitPage(1, 10000)) << "custom page not shown";

    const auto lines = TraceLinesOf(app.Pid());
    ASSERT_FALSE(lines.empty()) << "no debug output of the installer reached the log";
    for (const auto& line : lines)
        EXPECT_FALSE(line.find("trace:exec:SHELL_execute") != std::string::npos &&
                     line.find("/agreement.html") != std::string::npos) << "opened in the installer: " << line;
}

// A start step that fails (forced in a test build) is told in the system's box, whose answer
// ends the program with a failure code; the same build starts without a fault.
TEST_F(InstallerE2E, AStartThatCannotGoOnSaysSoAndEndsWithAFailureCode)
{
    const std::wstring exe = Env(L"ZV_E2E_INSTALLER_FAULTS");
    ASSERT_FALSE(exe.empty()) << "run through run_e2e.sh";
    const struct {
        const wchar_t* fault;
        const wchar_t* caption; // of the box; null when the program starts
        const wchar_t* text;    // a part of the box's message
    } cases[] = {
        {L"com", kCaption, L"COM"},
        {L"gdiplus", kCaption, L"GDI+"},
        {L"skin", L"ZvUI", L"加载资源文件失败：ZVMainFrame.xml"},
        {L"window", kCaption, L"窗口"},
        {L"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fault));
        CInstaller app;
        {
            const CEnvValue fault(L"ZV_START_FAULT", c.fault);
            ASSERT_TRUE(app.Start(exe)) << Narrow(exe);
        }
        if (c.caption == nullptr) {
            EXPECT_NE(app.WaitWindow(kFrameClass, 30000), nullptr) << "the test build does not start";
            continue;
        }
        HWND box = nullptr; // the system's dialog class
        DWORD code = 1234;
        WaitFor([&] { return (box = app.Window(kPickerClass)) != nullptr || app.WaitExit(0, &code); }, 30000);
        if (box == nullptr) {
            ADD_FAILURE() << "no box; the program ended with " << code;
            continue;
        }
        wchar_t caption[64] = {};
        wchar_t text[256] = {};
        GetWindowTextW(box, caption, 64);
        GetDlgItemTextW(box, 0xFFFF, text, 256); // a message box's text
        EXPECT_STREQ(caption, c.caption);
        EXPECT_NE(std::wcsstr(text, c.text), nullptr) << Narrow(text);
        EXPECT_EQ(app.Window(kFrameClass), nullptr);
        EXPECT_FALSE(app.WaitExit(0, &code)) << "ended before the box was answered";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(app.WaitExit(10000, &code)) << "the answered box did not end the program";
        EXPECT_EQ(code, 1u);
    }
}

} // namespace
