// What the installer and the setup it starts load end to end: no DLL planted beside the installer,
// the setup started by its path in its own folder with the machine's environment, so that no
// plug-in comes from the installer's working folder or the user's PATH, and no picture from the
// working folder.
#include "InstallerE2E.h"

#include <gtest/gtest.h>

#include "../../support/WorkingFolder.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// An emptied folder "C:\name".
std::wstring FreshFolder(const wchar_t* name)
{
    const std::wstring folder = std::wstring(L"C:\\") + name;
    for (const auto& file : FileNames(folder))
        DeleteFileW((folder + L"\\" + file).c_str());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The names run_e2e.sh lets Wine look for in the program's folder first.
std::vector<std::wstring> PlantableDlls()
{
    std::vector<std::wstring> names;
    const std::wstring list = Env(L"ZV_E2E_PLANTABLE_DLLS");
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(L',', at), list.size());
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Copies the installer under test into a folder of its own with the marker DLL beside it under
// every name; the copy's path, or empty.
std::wstring PlantBesideACopy(const std::wstring& installer, const std::wstring& folder,
                              const std::vector<std::wstring>& names)
{
    const std::wstring copy = folder + L"\\installer.exe";
    if (!CopyFileW(installer.c_str(), copy.c_str(), FALSE))
        return L"";
    for (const auto& name : names)
        if (!CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (folder + L"\\" + name + L".dll").c_str(), FALSE))
            return L"";
    return copy;
}

// The lines of Wine's exec trace (run_e2e.sh keeps it in ZV_E2E_STDERR) that
// report a ShellExecute.
std::vector<std::string> ShellExecuteTraces()
{
    std::vector<std::string> lines;
    FILE* file = _wfopen(Env(L"ZV_E2E_STDERR").c_str(), L"rb");
    if (file == nullptr)
        return lines;
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.find("trace:exec:SHELL_execute") != std::string::npos)
            lines.push_back(line);
        line.clear();
    }
    std::fclose(file);
    return lines;
}

void AppendBigEndian(std::string& out, DWORD value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

DWORD Crc32(const std::string& bytes)
{
    DWORD crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A plain red PNG (8-bit RGB, its data in stored deflate blocks) of width x height.
std::string RedPng(int width, int height)
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += std::string("\xFF\x00\x00", 3);
    }
    std::string zlib("\x78\x01", 2);
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib += raw.substr(at, length);
    }
    DWORD a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBigEndian(zlib, (b << 16) | a);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* kind, const std::string& data) {
        AppendBigEndian(png, static_cast<DWORD>(data.size()));
        const std::string body = kind + data;
        png += body;
        AppendBigEndian(png, Crc32(body));
    };
    std::string header;
    AppendBigEndian(header, static_cast<DWORD>(width));
    AppendBigEndian(header, static_cast<DWORD>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    return png;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

// The installer started from a folder holding a DLL under each name it loads runs from its start
// through the download to the hand-off, and loads none of them. Over plain HTTP: for HTTPS Wine's
// wininet loads secur32 and crypt32 through its own delay imports, which ignore the program's
// search restriction (Windows' loader follows it).
TEST_F(InstallerE2E, NoDllBesideTheInstallerIsLoadedFromStartToHandOff)
{
    const std::vector<std::wstring> names = PlantableDlls();
    ASSERT_FALSE(names.empty()) << "run through run_e2e.sh";
    const std::wstring marks = FreshFolder(L"e2e-marks");
    const std::wstring planted = FreshFolder(L"e2e-planted");
    const std::wstring copy =
        PlantBesideACopy(Env(L"ZV_E2E_INSTALLER_OK"), planted, names);
    ASSERT_FALSE(copy.empty()) << "cannot plant the marker DLLs (ZV_E2E_MARKER_DLL)";
    {
        const CEnvValue markDir(L"ZV_E2E_MARK_DIR", marks);
        CInstaller app;
        ASSERT_TRUE(app.Start(copy)) << Narrow(copy);
        HWND frameWnd = app.WaitWindow(kFrameClass, 30000);
        EXPECT_NE(frameWnd, nullptr) << "no visible main frame";
        if (frameWnd != nullptr) {
            EXPECT_TRUE(app.WaitPage(0, 10000)) << "start page not shown";
            ClickIn(frameWnd, kFrameWidth, frame::kInstall);
            ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"),
                                      ProgramFilesFolder() + L"\\Velmora");
        }
    }
    for (const auto& mark : FileNames(marks))
        ADD_FAILURE() << "loaded from the installer's folder: " << Narrow(mark);
    for (const auto& file : FileNames(planted))
        DeleteFileW((planted + L"\\" + file).c_str());
}

// The setup is started by its path in its own folder: started from an installer whose working
// folder (the user's downloads on Windows) holds a plug-in the setup asks for by its bare name,
// it loads no plug-in, and its path never reaches the shell.
TEST_F(InstallerE2E, TheSetupIsStartedByItsPathInItsOwnFolderAndLoadsNoPluginFromTheInstallersFolder)
{
    ASSERT_FALSE(Env(L"ZV_E2E_STDERR").empty()) << "run through run_e2e.sh";
    const std::wstring marks = FreshFolder(L"e2e-plugin-marks");
    const std::wstring downloads = FreshFolder(L"e2e-downloads");
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (downloads + L"\\velmora-plugin.dll").c_str(), FALSE));
    const CEnvValue markDir(L"ZV_E2E_MARK_DIR", marks);
    // Both probes work: started in that folder, the stand-in loads the plug-in; a ShellExecute of
    // a program is traced.
    {
        CInstaller standIn;
        ASSERT_TRUE(standIn.Start(Env(L"ZV_E2E_FULL_SETUP"), downloads));
        DWORD code = 1;
        ASSERT_TRUE(standIn.WaitExit(20000, &code));
    }
    ASSERT_EQ(FileNames(marks).size(), 1u) << "the plug-in is not loaded even from the working folder";
    for (const auto& mark : FileNames(marks))
        DeleteFileW((marks + L"\\" + mark).c_str());
    ClearDataFolder();
    const std::wstring idle = Env(L"ZV_E2E_IDLE_SETUP");
    const size_t before = ShellExecuteTraces().size();
    ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", idle.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    const std::string idleName = Narrow(idle.substr(idle.rfind(L'\\') + 1));
    ASSERT_TRUE(WaitFor([&] {
        const auto lines = ShellExecuteTraces();
        return std::any_of(lines.begin() + std::min(before, lines.size()), lines.end(),
                           [&](const std::string& l) { return l.find(idleName) != std::string::npos; });
    }, 10000)) << "no trace of a ShellExecute";
    const size_t traced = ShellExecuteTraces().size();

    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK", downloads);
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    for (const auto& mark : FileNames(marks))
        ADD_FAILURE() << "the started setup loaded " << Narrow(mark) << " from the installer's working folder";
    // Started with the machine's environment, the setup has no ZV_E2E_MARK_DIR: the mark is beside the DLL.
    EXPECT_EQ(GetFileAttributesW((downloads + L"\\velmora-plugin.dll.mark").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded the plug-in from the installer's working folder";
    const auto lines = ShellExecuteTraces();
    for (size_t i = traced; i < lines.size(); ++i)
        ADD_FAILURE() << "handed to the shell: " << lines[i];
    for (const auto& file : FileNames(downloads))
        DeleteFileW((downloads + L"\\" + file).c_str());
}

// The started setup asks for a plug-in by its bare name, which a user put in a folder on the
// user's PATH (here the installer's, as UAC builds an elevated program's from the user's
// registry). Started with the installer's own environment the setup loads it from there, which
// shows the probe can see it; the installer starts it with the machine's, whose PATH names the
// system's folders only, and it is not loaded.
TEST_F(InstallerE2E, ADllOnTheUsersPathIsNotLoadedByTheStartedSetup)
{
    const std::wstring userPath = FreshFolder(L"e2e-user-path");
    const std::wstring mark = userPath + L"\\velmora-plugin.dll.mark";
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (userPath + L"\\velmora-plugin.dll").c_str(), FALSE));
    ASSERT_TRUE(Env(L"ZV_E2E_MARK_DIR").empty());
    ASSERT_FALSE(Env(L"PATH").empty());
    {
        const CEnvValue usersPath(L"PATH", userPath + L";" + Env(L"PATH"));
        {
            CInstaller standIn;
            ASSERT_TRUE(standIn.Start(Env(L"ZV_E2E_FULL_SETUP")));
            DWORD code = 1;
            ASSERT_TRUE(standIn.WaitExit(20000, &code));
        }
        ASSERT_NE(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the plug-in is not loaded even from a folder on the starter's PATH";
        ASSERT_TRUE(DeleteFileW(mark.c_str()));
        ClearDataFolder();

        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
    EXPECT_EQ(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded the plug-in from a folder on the user's PATH";
    for (const auto& file : FileNames(userPath))
        DeleteFileW((userPath + L"\\" + file).c_str());
    RemoveDirectoryW(userPath.c_str());
}

// The installer started from a working folder holding red start-page pictures under the plain name
// and the twin names of 115 % and 250 % (scales whose twins the skin lacks, as Windows offers
// them): the start page is drawn from the skin inside the program, light where it is light.
TEST_F(InstallerE2E, PicturesInTheWorkingFolderAreNeverDrawn)
{
    const std::wstring planted = FreshFolder(L"e2e-skin-planted");
    const std::string red = RedPng(70, 42);
    for (const wchar_t* name : {L"page0_bg.png", L"page0_bg@1.15x.png", L"page0_bg@2.5x.png",
                                L"page0_bg@2.25x.png", L"root_bg@1.15x.png", L"root_bg@2.5x.png"})
        ASSERT_TRUE(WriteBytes(planted + L"\\" + name, red)) << Narrow(name);
    const WorkingFolder working(planted);
    ASSERT_TRUE(working.IsSet());
    // Light spots of the start page's picture, away from its logo, text and buttons, and within
    // x 40 to 620, which stay on the 1600-pixel screen when the window is 1750 wide at 250 %.
    const SkinPoint light[] = {{620, 200}, {100, 200}, {60, 300}, {610, 300}, {420, 395}, {350, 30}};
    for (const DWORD dpi : {110u, 240u}) {
        const CLogPixels scale(dpi);
        SetCursorPos(2, 2);
        CInstaller app;
        ASSERT_TRUE(app.Start(Env(L"ZV_E2E_INSTALLER_FAIL")));
        HWND frameWnd = app.WaitWindow(kFrameClass, 30000);
        ASSERT_NE(frameWnd, nullptr) << "no visible main frame";
        // At 250 % the window (1750 wide) is cut to a 1600-pixel screen, its skin drawn at 250 %
        // from its left edge all the same: skin points are placed by the scale, not the width.
        const int percent = static_cast<int>((dpi * 100 + 48) / 96);
        const auto pixel = [&](SkinPoint p) {
            POINT origin{0, 0};
            ClientToScreen(frameWnd, &origin);
            return ScreenPixel(POINT{origin.x + p.x * percent / 100, origin.y + p.y * percent / 100});
        };
        EXPECT_TRUE(WaitFor([&] { return IsAccent(pixel(frame::kInstall)); }, 10000))
            << percent << " %: start page not shown";
        for (const SkinPoint& at : light) {
            const Rgb c = pixel(at);
            EXPECT_TRUE(c.r >= 200 && c.g >= 200 && c.b >= 200)
                << percent << " %, skin point " << at.x << "," << at.y << ": " << c.r << "," << c.g << "," << c.b;
        }
    }
    for (const auto& file : FileNames(planted))
        DeleteFileW((planted + L"\\" + file).c_str());
}

} // namespace
