/*
 * Four wizard pages share one base that finds each page's caption buttons by layout name and turns
 * minimise and close clicks into window commands. Each page's Init looks up its controls by name.
 * Its click handler offers the click to OnCaptionClick first, then raises page events toward the
 * next sink, which is the main frame. The custom page keeps the install folder and the
 * desktop-shortcut flag in the shared CInstallOptions singleton, and the progress page only shows
 * what SetProgress is given. Boxes go through hooks the frame sets, with the page's own dimmed box
 * as a fallback.
 */
#include "wizard/ZVInstallPages.h"

#include "download/SetupUrls.h"
#include "util/InstallOptions.h"
#include "util/ShellFunctions.h"
#include "util/Shortcuts.h"
#include "util/StringUtil.h"
#include "util/ZVReg.h"
#include "wizard/ZVMsgBox.h"

#include "layout/ContainerUI.h"
#include "utils/UIString.h"

using namespace ZvUI;

// Start of the progress label; SetProgress appends a space and the whole percentage.
const wchar_t kZvProgressPrefix[] = L"正在安装，请不要关闭";

namespace {

// Why a chosen folder is refused, in the custom page's box.
struct FolderRefusal {
    LPCWSTR title;
    LPCWSTR message;
};

// Maps a folder check to its box texts. kUsable, and any value not listed, gives nullptr, which
// means no refusal. The texts are function statics, so the returned pointer stays valid after the
// call.
const FolderRefusal* RefusalFor(ChosenFolderCheck check)
{
    static const FolderRefusal tooLong = {L"路径过长！", L"所选文件夹的路径过长，请选择路径较短的文件夹"};
    static const FolderRefusal notFolder = {L"路径无效！", L"所选项目不是已有的文件夹，请重新选择"};
    static const FolderRefusal notWritable = {L"无法写入！", L"所选文件夹所在的磁盘无法写入，请选择其他磁盘上的文件夹"};
    switch (check) {
    case ChosenFolderCheck::kTooLong:
        return &tooLong;
    case ChosenFolderCheck::kNotAFolder:
        return &notFolder;
    case ChosenFolderCheck::kNotWritable:
        return &notWritable;
    case ChosenFolderCheck::kUsable:
        break;
    }
    return nullptr;
}

// True only for a control that was found: an empty pointer never matches, not even a message with
// no sender.
template <class T>
bool IsSender(const UINotifyMessage& msg, const ZvControlPtr<T>& control)
{
    return control && msg.sender == control.get();
}

} // namespace

// --- shared ---

void CZVInstallPage::OnEvent(int code, int argument, int extra)
{
    // Only the repost code is passed on, for the frame to post back to itself; every other code
    // ends here.
    if (code == kZvEventRepost && GetNextSink() != nullptr)
        GetNextSink()->OnEvent(code, argument, extra);
}

// Each page's layout uses its own names for these buttons; a button that is not found stays empty
// and then never matches a click.
void CZVInstallPage::FindCaptionButtons(LPCWSTR minName, LPCWSTR closeName)
{
    m_minButton = Find<CButtonUI>(minName);
    m_closeButton = Find<CButtonUI>(closeName);
}

// The minimise button is checked first. A close without confirm posts WM_CLOSE at once; otherwise
// the frame's hook asks, or the page's own box does when no hook was set.
bool CZVInstallPage::OnCaptionClick(const UINotifyMessage& msg, bool confirm)
{
    if (IsSender(msg, m_minButton)) {
        ::SendMessageW(GetFrameWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    }
    if (!IsSender(msg, m_closeButton))
        return false;
    if (!confirm)
        CloseFrame();
    else if (m_confirmClose)
        m_confirmClose();
    else
        ConfirmClose();
    return true;
}

void CZVInstallPage::ConfirmClose()
{
    // The frame, and this page with it, may be gone when the box returns: keep only locals.
    const HWND frame = GetFrameWindow();
    const int answer = ShowDimmedMsgBox(m_pm, kZvCloseTitle, kZvCloseMessage, L"确定", L"取消");
    // Answer 1 is the "确定" button; IsWindow keeps the post from going to a window that closed
    // while the box was open.
    if (answer == 1 && ::IsWindow(frame))
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
}

void CZVInstallPage::CloseFrame() const
{
    ::PostMessageW(GetFrameWindow(), WM_CLOSE, 0, 0);
}

void CZVInstallPage::ShowNotice(LPCWSTR title, LPCWSTR message)
{
    // Without the frame's hook, an empty cancel caption gives a box with "确定" alone.
    if (m_showNotice)
        m_showNotice(title, message);
    else
        (void)ShowDimmedMsgBox(m_pm, title, message, L"确定", L"");
}

// --- page 0: start ---

ZV_BEGIN_MESSAGE_TABLE(CZVInstallPage0, CNotifyPump)
ZV_ON_NOTIFY(L"click", OnClick)
ZV_ON_NOTIFY(L"selectchanged", OnSelectChanged)
ZV_END_MESSAGE_TABLE()

void CZVInstallPage0::Init()
{
    FindCaptionButtons(L"minbtn", L"closebtn");
    m_installButton = Find<CButtonUI>(L"installBtn");
    m_agreement = Find<COptionUI>(L"protocalOpt");
    m_agreementLink = Find<CButtonUI>(L"zv_btn_protocal");
    m_customButton = Find<CButtonUI>(L"customBtn");
}

void CZVInstallPage0::OnClick(UINotifyMessage& msg)
{
    // Caption buttons are handled before anything else, and closing here asks first.
    if (OnCaptionClick(msg, true))
        return;
    // Install jumps straight to the progress page with the options as they stand; the frame starts
    // the install when it shows that page.
    if (IsSender(msg, m_installButton))
        RaiseEvent(kZvEventShowPage, 2);
    else if (IsSender(msg, m_customButton))
        RaiseEvent(kZvEventShowPage, 1);
    else if (IsSender(msg, m_agreementLink))
        OpenWithShell(GetAgreementUrl());
}

void CZVInstallPage0::OnSelectChanged(UINotifyMessage& msg)
{
    // The agreement box enables or disables both install paths together; nothing happens while the
    // page has no next sink.
    if (!IsSender(msg, m_agreement) || GetNextSink() == nullptr)
        return;
    // No install without the agreement.
    const bool agreed = m_agreement->IsSelected();
    if (m_customButton)
        m_customButton->SetEnabled(agreed);
    if (m_installButton)
        m_installButton->SetEnabled(agreed);
}

// --- page 1: custom install ---

ZV_BEGIN_MESSAGE_TABLE(CZVInstallPage1, CNotifyPump)
ZV_ON_NOTIFY(L"click", OnClick)
ZV_ON_NOTIFY(L"selectchanged", OnSelectChanged)
ZV_END_MESSAGE_TABLE()

CZVInstallPage1::CZVInstallPage1(CPaintManagerUI& pm)
    : CZVInstallPage(pm), m_pickFolder(BrowseForFolder)
{
}

void CZVInstallPage1::Init()
{
    m_backButton = Find<CButtonUI>(L"gobackbtn");
    FindCaptionButtons(L"minbtn1", L"closebtn1");
    m_installButton = Find<CButtonUI>(L"installBtn1");
    m_pathLabel = Find<CLabelUI>(L"pathLab");
    m_modifyButton = Find<CButtonUI>(L"modifyBtn");
    m_desktopShortcut = Find<COptionUI>(L"desktopShortCutOpt");
    m_taskbar = Find<COptionUI>(L"addtaskbarOpt");

    // The page opens on the folder and flags already held in the options, so returning from the
    // start page shows earlier changes.
    const CInstallOptions& options = CInstallOptions::Instance();
    if (m_pathLabel)
        m_pathLabel->SetText(options.GetInstallFolder().c_str());
    if (m_desktopShortcut)
        m_desktopShortcut->Selected(options.IsDesktopShortcut(), true);
    if (m_taskbar)
        m_taskbar->Selected(options.IsTaskbar(), true);
}

void CZVInstallPage1::OnClick(UINotifyMessage& msg)
{
    if (OnCaptionClick(msg, true))
        return;
    if (IsSender(msg, m_backButton))
        RaiseEvent(kZvEventShowPage, 0);
    else if (IsSender(msg, m_installButton))
        RaiseEvent(kZvEventShowPage, 2);
    else if (IsSender(msg, m_modifyButton))
        ChangeFolder();
}

void CZVInstallPage1::OnSelectChanged(UINotifyMessage& msg)
{
    // The full setup learns the shortcut choice from the options; the taskbar box is only shown
    // and its flag stays as it was.
    if (IsSender(msg, m_desktopShortcut))
        CInstallOptions::Instance().SetDesktopShortcut(m_desktopShortcut->IsSelected());
}

void CZVInstallPage1::ChangeFolder()
{
    CInstallOptions& options = CInstallOptions::Instance();
    // The picker opens on the folder it would give back unchanged: OK alone keeps the folder.
    const std::wstring start = FolderHoldingProduct(options.GetInstallFolder());
    // Without a picker the result is empty and is handled like a cancel.
    const std::wstring chosen = m_pickFolder ? m_pickFolder(GetFrameWindow(), start) : L"";
    if (chosen.empty())
        return; // cancelled
    // The picker lists files too, and a path the full setup cannot take would be handed over
    // as something else: the folder stays as it was, and the user learns why.
    if (const FolderRefusal* refusal = RefusalFor(CheckChosenFolder(chosen))) {
        ShowNotice(refusal->title, refusal->message);
        return;
    }
    // What is stored and shown is the folder derived from the choice, not the choice itself.
    const std::wstring folder = ProductFolderIn(chosen);
    // The options take the new folder whether or not the label was found.
    options.SetInstallFolder(folder);
    if (m_pathLabel)
        m_pathLabel->SetText(folder.c_str());
}

// --- page 2: progress ---

ZV_BEGIN_MESSAGE_TABLE(CZVInstallPage2, CNotifyPump)
ZV_ON_NOTIFY(L"click", OnClick)
ZV_END_MESSAGE_TABLE()

void CZVInstallPage2::Init()
{
    FindCaptionButtons(L"minbtn2", L"closebtn2");
    m_bar = Find<CProgressUI>(L"installPrg");
    m_label = Find<CLabelUI>(L"installproglab");
    if (m_bar)
        m_bar->SetValue(0);
}

void CZVInstallPage2::OnClick(UINotifyMessage& msg)
{
    // Only the caption buttons act here, and closing asks first because the install may still be
    // running.
    OnCaptionClick(msg, true);
}

void CZVInstallPage2::SetProgress(double value)
{
    // The cast truncates toward zero: 99.9 shows as 99, so only a value of at least 100 fills the
    // bar.
    const int percent = static_cast<int>(value);
    if (m_label) {
        CUIString text;
        // With a value of 42.7, the label reads the prefix, a space and "42%".
        text.Format(L"%ls %d%%", kZvProgressPrefix, percent);
        m_label->SetText(text);
    }
    if (m_bar)
        m_bar->SetValue(percent);
}

// --- page 3: finish ---

ZV_BEGIN_MESSAGE_TABLE(CZVInstallPage3, CNotifyPump)
ZV_ON_NOTIFY(L"click", OnClick)
ZV_END_MESSAGE_TABLE()

void CZVInstallPage3::Init()
{
    FindCaptionButtons(L"minbtn3", L"closebtn3");
    m_completeButton = Find<CButtonUI>(L"completeBtn");
}

void CZVInstallPage3::OnClick(UINotifyMessage& msg)
{
    // Finished: nothing left to interrupt, so no question.
    if (!OnCaptionClick(msg, false) && IsSender(msg, m_completeButton))
        CloseFrame();
}

bool CZVInstallPage3::WriteShortcuts()
{
    constexpr wchar_t kProductTitle[] = L"Tessaly";
    const std::wstring folder = CInstallOptions::Instance().ProductFolder();
    const std::wstring program = folder + L"\\ZVApp.exe";
    const std::wstring uninstaller = folder + L"\\ZVUnInstall.exe";
    // The entry is written before the links, and both steps always run; the result is true only
    // when both succeed.
    const bool entry = ZVCore::WriteUninstallEntry(folder);
    CUIString description;
    // For example, for folder C:\P the description is "位置: Tessaly(C:\P)".
    description.Format(L"位置: %ls(%ls)", kProductTitle, folder.c_str());
    const bool links = ZVCore::CreateStartMenuShortcuts(program, uninstaller, folder, kProductTitle,
                                                       description.GetData());
    return entry && links;
}
