/*
 * Holds the six named controls that the message box skins share. Bind looks them up, Fill writes
 * the caller's texts into them, and ClickCode maps a clicked control to a result code. Every
 * control is checked before it is used, so a skin that lacks one still works.
 */
#include "wizard/ZVMsgBoxControls.h"

using namespace ZvUI;

namespace {

void SetCaption(const ZvControlPtr<CButtonUI>& button, LPCWSTR caption)
{
    if (!button)
        return;
    // Null and empty captions both hide the button. A non-empty caption only sets the text and
    // leaves the button's visibility as the skin set it.
    if (caption == nullptr || caption[0] == L'\0')
        button->SetVisible(false);
    else
        button->SetText(caption);
}

} // namespace

void ZVMsgBoxControls::Bind(CPaintManagerUI& pm)
{
    m_title = FindZvControl<CTextUI>(pm, L"zv_txt_title");
    m_message = FindZvControl<CTextUI>(pm, L"zv_txt_msg");
    m_icon = FindZvControl<CLabelUI>(pm, L"zv_lab_ico");
    m_closeButton = FindZvControl<CButtonUI>(pm, L"closebtn");
    m_firstButton = FindZvControl<CButtonUI>(pm, L"okBtn");
    m_secondButton = FindZvControl<CButtonUI>(pm, L"cancelBtn");
}

void ZVMsgBoxControls::Fill(LPCWSTR title, LPCWSTR message, LPCWSTR firstCaption, LPCWSTR secondCaption,
                            LPCWSTR icon, bool closeButton) const
{
    SetCaption(m_firstButton, firstCaption);
    if (m_closeButton)
        m_closeButton->SetVisible(closeButton);
    SetCaption(m_secondButton, secondCaption);
    if (m_title)
        m_title->SetText(title);
    if (m_message)
        m_message->SetText(message);
    if (icon != nullptr && m_icon)
        m_icon->SetBkImage(icon);
}

int ZVMsgBoxControls::ClickCode(CControlUI* sender, int current) const
{
    if (sender == nullptr)
        return -1;
    // The close button is matched by name before the pointer checks, so it returns current, the
    // box's result so far.
    if (sender->GetName() == L"closebtn")
        return current;
    if (sender == m_firstButton.get())
        return 1;
    if (sender == m_secondButton.get())
        return 2;
    return -1;
}
