#include "wizard/ZVMainFrame.h"

#include "download/DownloadFolder.h"
#include "download/SetupHandOff.h"
#include "download/SetupUrls.h"
#include "download/WinDownloader.h"
#include "userfiles/AppIni.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "wizard/ZVMsgBox.h"

#include <shlwapi.h>

#include <cmath>

#include "layout/ContainerUI.h"
#include "render/UIRender.h"

using namespace ZvUI;

namespace {

constexpr double kPartsPerMillion = 1000000.0;
constexpr double kDownloadShare = 70; // the bar's part for the download; the rest waits for the setup

enum WizardPage : int { kStartPage = 0, kCustomPage = 1, kProgressPage = 2, kFinishPage = 3 };

const wchar_t* const kPageNames[] = {L"install0", L"install1", L"install2", L"install3"};

constexpr int kWindowGone = -1;

constexpr ZVMainFrame::FailureText kDownloadFailure = {L"下载失败！", L"请检查网络"};
// The data folder, APP.ini in it or the download's file name cannot be had: a long or
// unwritable profile path, not the network.
constexpr ZVMainFrame::FailureText kPathFailure = {L"安装失败！", L"无法写入数据文件夹，请检查路径"};
// The folder of this run's download cannot be made where only administrators write.
constexpr ZVMainFrame::FailureText kDownloadFolderFailure = {L"安装失败！", L"无法创建下载文件夹，请检查系统磁盘"};

// Loads the backgrounds of control and of everything under it into the frame's image cache.
void LoadBackgrounds(CPaintManagerUI& pm, CControlUI* control, int depth)
{
    if (control == nullptr || depth > 16)
        return;
    if (!control->GetBkImage().IsEmpty()) {
        const RECT& pos = control->GetPos();
        // Without a DC the draw only loads the image it names, the twin of the scale in use.
        (void)CUIRender::DrawImageInfo(nullptr, &pm, pos, pos, pm.GetCachedDrawInfo(control->GetBkImage()),
                                       control->GetImageInstance());
    }
    if (auto* container = dynamic_cast<CContainerUI*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i)
            LoadBackgrounds(pm, container->GetItemAt(i), depth + 1);
    }
}

CDownloader* MakeWinDownloader(DownloadStatusCallback callback, const std::wstring& url, const std::wstring& target)
{
    return new CWinDownloader(std::move(callback), url, target, GetSetupSigners(), GetDownloadStallLimitMs());
}

} // namespace

LPARAM PackDownloadStatusValue(int code, double value)
{
    if (code == kDownloadProgress)
        return static_cast<LPARAM>(std::lround(value * kPartsPerMillion));
    return static_cast<LPARAM>(std::lround(value));
}

double UnpackDownloadStatusValue(int code, LPARAM packed)
{
    const double value = static_cast<double>(static_cast<LONG>(packed));
    return code == kDownloadProgress ? value / kPartsPerMillion : value;
}

ZVMainFrame::ZVMainFrame()
    : m_page0(m_pm), m_page1(m_pm), m_page2(m_pm), m_page3(m_pm), m_makeDownloader(MakeWinDownloader),
      m_startSetup(StartFullSetup)
{
    m_skinFile = L"ZVMainFrame.xml";
    m_className = L"zvmainframe";
    CZVInstallPage* pages[] = {&m_page0, &m_page1, &m_page2, &m_page3};
    for (int i = 0; i < 4; ++i) {
        // The skin's page layouts name these virtual windows, so their notifications reach the pages.
        RegisterVirtualWindow(kPageNames[i], pages[i]);
        pages[i]->SetNextSink(this);
        pages[i]->SetCloseConfirmation([this] { ConfirmClose(); });
        pages[i]->SetNoticeBox([this](LPCWSTR title, LPCWSTR message) { ShowNotice(title, message); });
    }
    (void)m_workQueue.Start(); // idle: nothing is ever queued
}

ZVMainFrame::~ZVMainFrame()
{
    for (const wchar_t* name : kPageNames)
        UnregisterVirtualWindow(name);
    m_workQueue.Stop();
}

void ZVMainFrame::OnFinalMessage(HWND window)
{
    // Closed before the hand-off: nothing downloaded stays behind (a started setup keeps its file).
    if (m_downloader != nullptr)
        m_downloader->DiscardDownload();
    WindowImplBase::OnFinalMessage(window);
    DeleteWhenUnwound(this);
}

void ZVMainFrame::InitWindow()
{
    m_pm.SetLayered(true);
    m_verRoot = FindZvControl<CVerticalLayoutUI>(m_pm, L"verRoot");
    m_tabInstall = FindZvControl<CTabLayoutUI>(m_pm, L"tabInstall");
    m_page0.Init();
    m_page1.Init();
    m_page2.Init();
    m_page3.Init();
    SelectPage(kStartPage);
}

void ZVMainFrame::SetIcon(UINT resourceId)
{
    m_iconResource = resourceId;
    if (m_startUpFinished)
        CZVObjectWnd::SetIcon(resourceId);
}

void ZVMainFrame::FinishStartUp()
{
    if (m_startUpFinished)
        return;
    m_startUpFinished = true;
    if (m_iconResource != 0)
        CZVObjectWnd::SetIcon(m_iconResource);
    // The look first: made on a visible frame, the shadow draws at once, and each setter would
    // draw it again.
    (void)m_shadow.SetSize(8);
    m_shadow.SetColor(0x646464);
    (void)m_shadow.SetDarkness(24);
    (void)m_shadow.SetSharpness(10);
    (void)m_shadow.SetPosition(0, 0);
    m_shadow.Create(m_hWnd);
    // The custom page's backgrounds (the window-sized one above all) are decoded now, while the
    // start page is read, rather than at the click that shows it.
    LoadBackgrounds(m_pm, m_pm.FindControl(L"verroot1"), 0);
}

LRESULT ZVMainFrame::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (msg == WM_PAINT && !m_firstFramePosted) {
        // Handled after this paint, before any later one.
        m_firstFramePosted = PostMessage(WM_ZVFIRSTFRAME) != 0;
        if (!m_firstFramePosted)
            FinishStartUp();
    } else if (msg == WM_ZVFIRSTFRAME) {
        FinishStartUp();
    }
    if (msg == WM_ZVEVENT)
        OnEvent(static_cast<int>(wParam), 0, 0);
    else if (msg == WM_ZVDOWNLOADSTATUS)
        OnDownloadStatus(static_cast<int>(wParam), UnpackDownloadStatusValue(static_cast<int>(wParam), lParam));
    CZVObjectWnd::HandleCustomMessage(msg, wParam, lParam, handled);
    handled = FALSE;
    return 0;
}

// --- events ---

void ZVMainFrame::OnEvent(int code, int argument, int)
{
    switch (code) {
    case kZvEventRepost:
        PostMessage(WM_ZVEVENT, static_cast<WPARAM>(argument), 0);
        break;
    case kZvEventShowPage:
        SelectPage(argument);
        // The frame handles the install request itself, even below another sink.
        if (argument == kProgressPage)
            OnEvent(kZvEventInstall, 0, 0);
        break;
    case kZvEventInstall:
        StartInstall();
        break;
    case kZvEventPageAction:
        m_page2.DoAction();
        break;
    default:
        break;
    }
}

int ZVMainFrame::GetCurrentPage() const
{
    return m_tabInstall ? m_tabInstall->GetCurSel() : -1;
}

void ZVMainFrame::SelectPage(int page)
{
    if (m_tabInstall)
        m_tabInstall->SelectItem(page);
}

void ZVMainFrame::ShowProgress(double value)
{
    m_page2.SetProgress(value);
}

void ZVMainFrame::StartInstall()
{
    m_progress = 0;
    ShowProgress(m_progress);
    const std::wstring dataFolder = PrepareDataFolder();
    // The setup is started as administrator: it is downloaded where only administrators write,
    // never into the user's data folder, where any program of the user can put DLLs and links.
    // The folder is this run's own, made at its first request and held until the program ends.
    if (m_downloadFolder.empty())
        m_downloadFolder = PrepareDownloadFolder(m_downloadFolderHold);
    else
        RemoveUnusedDownloads(m_downloadFolder); // what the run's earlier request left (a running setup stays)
    if (m_downloadFolder.empty()) {
        ReportFailure(kDownloadFolderFailure);
        return;
    }
    // One file name for every request, so a retry overwrites the failed attempt.
    if (m_targetPath.empty())
        m_targetPath = MakeDownloadTarget(m_downloadFolder);
    // Without the data folder, the file name or a fresh "active" there is nothing to hand over
    // to: a stale "1" left in APP.ini would pass for the full setup's answer. A data folder or
    // APP.ini that is a link is refused here too.
    if (!IsPlainFolder(dataFolder) || m_targetPath.empty() || !CAppIni(dataFolder).PrepareInstall()) {
        ReportFailure(kPathFailure);
        return;
    }

    if (m_downloader == nullptr) {
        // The worker only posts to the window: it never touches the frame or its controls.
        const HWND window = m_hWnd;
        DownloadStatusCallback post = [window](int statusCode, double value) {
            ::PostMessageW(window, WM_ZVDOWNLOADSTATUS, static_cast<WPARAM>(statusCode),
                           PackDownloadStatusValue(statusCode, value));
        };
        m_downloader = m_makeDownloader(std::move(post), GetDownloadUrl(), m_targetPath);
    }
    // A run that cannot start would leave the page waiting for ever.
    if (m_downloader == nullptr || !m_downloader->Start())
        ReportFailure(kDownloadFailure);
}

// --- download statuses ---

void ZVMainFrame::OnDownloadStatus(int code, double)
{
    switch (code) {
    case kDownloadProgress:
        if (m_progress < kDownloadShare)
            m_progress += 1;
        ShowProgress(m_progress);
        break;
    case kDownloadDone:
        HandOff();
        break;
    case kDownloadFailed:
        ReportFailure(kDownloadFailure);
        break;
    case kDownloadRestart:
        if (!m_closeConfirmed && m_downloader != nullptr && !m_downloader->Start())
            ReportFailure(kDownloadFailure);
        break;
    default:
        break;
    }
}

void ZVMainFrame::HandOff()
{
    // The close question says that closing interrupts the install: nothing may start behind it,
    // and a confirmed close starts nothing at all.
    if (m_closeConfirmed) {
        if (m_downloader != nullptr)
            m_downloader->DiscardDownload();
        return;
    }
    if (m_openBoxes > 0) {
        m_heldHandOff = true;
        return;
    }
    m_progress = kDownloadShare;
    ShowProgress(m_progress);
    // The downloader has held the file unchangeable since its check, also while a box held this
    // hand-off back; its name must still reach it, through no link, or another program would
    // start in its place.
    if (m_downloader == nullptr || !m_downloader->IsDownloadAt(m_targetPath)) {
        if (m_downloader != nullptr)
            m_downloader->ReleaseDownload(); // not deleted through that name: the next request clears it
        ReportFailure(kPathFailure);
        return;
    }
    const bool started = m_startSetup(m_targetPath);
    if (m_downloader != nullptr)
        m_downloader->ReleaseDownload();
    // A setup that cannot be started would leave the bar at 99 for ever.
    if (!started) {
        ReportFailure(kDownloadFailure);
        return;
    }
    ::SetTimer(m_hWnd, kZvPollTimer, kZvPollInterval, nullptr);
}

// --- boxes ---

int ZVMainFrame::ShowBox(LPCWSTR title, LPCWSTR message, LPCWSTR cancel)
{
    const HWND window = m_hWnd;
    ++m_openBoxes;
    const int answer = ShowDimmedMsgBox(m_pm, title, message, L"确定", cancel);
    // The window may have been closed while the box was up. The frame object outlives it until
    // the frame's own handler that opened the box returns, but a caller from outside any of them
    // could find it freed: nothing of it is touched then.
    if (!::IsWindow(window))
        return kWindowGone;
    --m_openBoxes;
    return answer;
}

void ZVMainFrame::ConfirmClose()
{
    if (m_closeConfirmed || m_openBoxes > 0)
        return;
    const int answer = ShowBox(kZvCloseTitle, kZvCloseMessage);
    if (answer == kWindowGone)
        return;
    if (answer == 1) {
        // The close wins over whatever arrived while the question was open.
        m_closeConfirmed = true;
        m_heldFailure = nullptr;
        m_heldHandOff = false;
        PostMessage(WM_CLOSE);
        return;
    }
    RunHeldEvents();
}

void ZVMainFrame::ShowNotice(LPCWSTR title, LPCWSTR message)
{
    if (ShowBox(title, message, L"") != kWindowGone)
        RunHeldEvents();
}

void ZVMainFrame::ReportFailure(const FailureText& failure)
{
    if (m_closeConfirmed)
        return;
    if (m_openBoxes > 0) {
        m_heldFailure = &failure;
        return;
    }
    m_progress = 0;
    ShowProgress(m_progress);
    const int answer = ShowBox(failure.title, failure.message);
    if (answer == kWindowGone)
        return;
    if (answer == 1)
        SelectPage(kStartPage);
    RunHeldEvents();
}

void ZVMainFrame::RunHeldEvents()
{
    const HWND window = m_hWnd;
    if (m_heldFailure != nullptr) {
        const FailureText& held = *m_heldFailure;
        m_heldFailure = nullptr;
        ReportFailure(held);
        if (!::IsWindow(window))
            return; // closed under the failure box: nothing of the frame is touched
    }
    if (m_heldHandOff && m_openBoxes == 0) {
        m_heldHandOff = false;
        HandOff();
    }
}

// --- timers ---

LRESULT ZVMainFrame::OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (wParam == kZvPollTimer)
        PollSetup();
    else if (wParam == kZvCloseTimer)
        CloseWhenNoBoxIsOpen();
    return m_page2.OnTimer(msg, wParam, lParam, handled);
}

void ZVMainFrame::CloseWhenNoBoxIsOpen()
{
    // A box over the frame (it disables the frame while it runs) was opened from inside a
    // handler of this window; destroying the window now would pull the frame from under that
    // handler. The timer keeps running, so the next tick closes once the box is answered.
    if (::IsWindowEnabled(m_hWnd))
        PostMessage(WM_CLOSE);
}

void ZVMainFrame::PollSetup()
{
    // The finish page and its close wait until no box is open: the tick after the answer moves on.
    if (m_openBoxes > 0 || m_closeConfirmed)
        return;
    // Read only: nothing is made in the user's folder again from here.
    if (CAppIni(GetDataFolder()).IsSetupActive()) {
        ShowProgress(100);
        ::KillTimer(m_hWnd, kZvPollTimer);
        RaiseEvent(kZvEventShowPage, kFinishPage);
        ::SetTimer(m_hWnd, kZvCloseTimer, kZvCloseDelay, nullptr);
        return;
    }
    // One step per tick, up to 99 until the full setup reports itself active.
    if (m_progress < 100) {
        ShowProgress(m_progress);
        m_progress += 1;
    }
}
