#pragma once
// Test helpers for the rich edit: a fixture with a host window and real keys, the format of a
// stretch of text, RTF streamed in, and a watchdog for steps that must not hang.

#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "TextInputTestSupport.h"
#include "richedit/RichEditUI.h"

namespace texttest {

class RichEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = std::make_unique<HostWindow>();
        HostWindow::SetModifiers(false, false);
    }
    void TearDown() override
    {
        HostWindow::SetModifiers(false, false);
        m_host.reset();
    }
    ZvUI::CRichEditUI* AddEdit(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes = {},
                               RECT rc = RECT{10, 10, 300, 120})
    {
        return m_host->Add(new ZvUI::CRichEditUI, rc, attributes);
    }
    // A rich edit that fills the window, its attributes set first as the builder does.
    ZvUI::CRichEditUI* FillWindow(std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes)
    {
        auto* edit = new ZvUI::CRichEditUI;
        for (const auto& a : attributes)
            edit->SetAttribute(a.first, a.second);
        // The root takes ownership of edit.
        m_host->root->Add(edit);
        m_host->Settle();
        return edit;
    }
    void Focus(ZvUI::CRichEditUI* edit)
    {
        const RECT rc = edit->GetPos();
        m_host->Click(rc.left + 5, rc.top + 5);
        ASSERT_TRUE(edit->IsFocused());
    }
    void Key(UINT vk) { HostWindow::Key(m_host->Get(), vk); }
    void Type(const std::wstring& text) { HostWindow::Type(m_host->Get(), text); }
    void Chord(UINT vk, bool ctrl, bool shift = false)
    {
        HostWindow::SetModifiers(ctrl, shift);
        Key(vk);
        HostWindow::SetModifiers(false, false);
    }

    std::unique_ptr<HostWindow> m_host;
};

// The format of [start, end); the selection stays as it was.
inline CHARFORMAT2W FormatOf(ZvUI::CRichEditUI* edit, long start, long end)
{
    CHARRANGE saved = {};
    edit->GetSel(saved);
    edit->SetSel(start, end);
    CHARFORMAT2W format = {};
    edit->GetSelectionCharFormat(format);
    edit->SetSel(saved);
    return format;
}

// RTF into the edit: the whole text, or the selection with SFF_SELECTION (as a paste of RTF).
// The result of EM_STREAMIN.
inline long StreamRtf(ZvUI::CRichEditUI* edit, const std::string& rtf, int flags = 0)
{
    struct Source {
        const std::string* rtf;
        size_t offset;
    } source = {&rtf, 0};
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&source), 0,
                         [](DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) -> DWORD {
                             auto* from = reinterpret_cast<Source*>(cookie);
                             const size_t n = std::min<size_t>(static_cast<size_t>(wanted),
                                                               from->rtf->size() - from->offset);
                             std::memcpy(buffer, from->rtf->data() + from->offset, n);
                             from->offset += n;
                             *given = static_cast<LONG>(n);
                             return 0;
                         }};
    return edit->StreamIn(SF_RTF | flags, stream);
}

// Fails the run when the steps it guards outlast their time: a window that lays itself out again
// from every paint never returns from that paint, where no check of the test could run.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : m_thread([this, what] {
              if (m_done.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
                  std::fprintf(stderr, "FAILED: %s took more than 20 s\n", what);
                  std::fflush(stderr);
                  ::TerminateProcess(::GetCurrentProcess(), 3);
              }
          })
    {
    }
    ~Watchdog()
    {
        m_done.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_thread;
};

} // namespace texttest
