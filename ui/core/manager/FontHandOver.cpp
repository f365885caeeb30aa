// Replaced manager fonts handed to the native windows that still hold them.
#include "manager/FontHandOver.h"

namespace ZvUI {

namespace {

using Replacements = std::unordered_map<HFONT, HFONT>;

BOOL CALLBACK HandOverTo(HWND window, LPARAM param)
{
    // A window of another thread could keep this one waiting for its answer.
    if (::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
        return TRUE;
    const auto& replacements = *reinterpret_cast<const Replacements*>(param);
    const auto held = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    const auto found = replacements.find(held);
    if (found != replacements.end())
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(found->second), TRUE);
    return TRUE;
}

BOOL CALLBACK HandOverToTree(HWND window, LPARAM param)
{
    HandOverTo(window, param);
    ::EnumChildWindows(window, HandOverTo, param);
    return TRUE;
}

} // namespace

CFontHandOver::~CFontHandOver()
{
    Finish();
}

void CFontHandOver::Replace(HFONT old, HFONT replacement)
{
    if (old != nullptr && replacement != nullptr && old != replacement)
        m_replacements[old] = replacement;
}

void CFontHandOver::Finish()
{
    if (m_replacements.empty())
        return;
    // Top-level windows of this thread include the pop-ups (owned, not children) of every manager.
    ::EnumThreadWindows(::GetCurrentThreadId(), HandOverToTree, reinterpret_cast<LPARAM>(&m_replacements));
    m_replacements.clear();
}

void CFontHandOver::HandOver(HFONT old, HFONT replacement)
{
    CFontHandOver handOver;
    handOver.Replace(old, replacement);
}

} // namespace ZvUI
