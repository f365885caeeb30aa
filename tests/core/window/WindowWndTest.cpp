// Native window binding under a real window manager: classes, procedures, modal loop, placement.
#include "window/WindowWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

#include "manager/PaintManagerUI.h"

using ZvUI::CWindowWnd;

namespace {

// PlainWindow answers this by sending WM_CLOSE with wParam 9 straight to its own procedure, so
// RunModal never reads that close from the queue and the 9 never becomes its result.
constexpr UINT kSendClose = WM_APP + 10;
// PlainWindow answers this by recording whether its owner is enabled at that moment and then
// ending itself with Close(3), so a RunModal over it returns 3.
constexpr UINT kCheckOwner = WM_APP + 11;

// Records what reaches the object and when it is bound, so tests can check that the handle is set
// before creation ends and cleared before the final call.
class PlainWindow : public CWindowWnd {
public:
    LPCWSTR GetWindowClassName() const override { return L"ZvTestPlainWnd"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }

    // Each message is appended before any handling, so the list shows exactly which messages the
    // object was given; whatever is not consumed here falls through to the base OnMessage for
    // default handling.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(msg);
        // Reading the handle inside WM_CREATE shows whether the object was bound before
        // CreateWindowEx returned.
        if (msg == WM_CREATE)
            handleAtCreate = GetHandle();
        if (msg == kSendClose) {
            SendMessage(WM_CLOSE, 9, 0);
            return 0;
        }
        if (msg == kCheckOwner) {
            // GW_OWNER gives the window this one was created over; the check runs inside the modal
            // loop because the message is posted before RunModal starts.
            ownerEnabledDuringModal = ::IsWindowEnabled(::GetWindow(GetHandle(), GW_OWNER)) != FALSE;
            Close(3);
            return 0;
        }
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }

    // Keeps both the window passed in and the handle seen from inside, so a test can tell that the
    // final call comes after the unbind: finalWindow is then set while handleAtFinal is null.
    void OnFinalMessage(HWND window) override
    {
        finalWindow = window;
        handleAtFinal = GetHandle();
    }

    std::vector<UINT> messages;
    HWND handleAtCreate = nullptr;
    HWND finalWindow = nullptr;
    // Starts as a non-null value so that a null here can only come from a final call that saw the
    // object already unbound.
    HWND handleAtFinal = reinterpret_cast<HWND>(1);
    // Starts true, so a test expecting false passes only if the check ran and found the owner
    // disabled.
    bool ownerEnabledDuringModal = true;
};

// Superclasses the system EDIT class and counts WM_SETTEXT, which shows that messages pass through
// the object before the edit procedure handles them.
class EditSuperclass : public CWindowWnd {
public:
    LPCWSTR GetWindowClassName() const override { return L"ZvTestEdit"; }
    LPCWSTR GetSuperClassName() const override { return L"EDIT"; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_SETTEXT)
            ++setTextSeen;
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }
    void OnFinalMessage(HWND) override { finalCalled = true; }

    int setTextSeen = 0;
    bool finalCalled = false;
};

// Names a superclass that no module registers, so Create has no class to copy from and must fail
// without binding a handle.
class MissingSuperclass : public CWindowWnd {
public:
    LPCWSTR GetWindowClassName() const override { return L"ZvTestNoSuper"; }
    LPCWSTR GetSuperClassName() const override { return L"ZvNoSuchClassAnywhere"; }
};

// Refuses its creation and, as self-deleting wrappers do, ends its life on the final message;
// the storage is then filled with a pattern so any later write into it shows.
class RefusedSelfDeleting : public CWindowWnd {
public:
    // Fill byte written over the whole object after it has destroyed itself; the test then checks
    // that every byte still holds it once Create has returned.
    static constexpr unsigned char kFreed = 0xDD;

    explicit RefusedSelfDeleting(bool superclass) : m_superclass(superclass) {}
    LPCWSTR GetWindowClassName() const override
    {
        return m_superclass ? L"ZvTestRefusedEdit" : L"ZvTestRefusedPlain";
    }
    // Switches between a superclassed EDIT window and a plainly registered class, so the same
    // refusal is tried on both creation paths.
    LPCWSTR GetSuperClassName() const override { return m_superclass ? L"EDIT" : nullptr; }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Returning -1 from WM_CREATE makes CreateWindowEx fail and destroy the half-made window,
        // so the final message arrives while Create is still running.
        if (msg == WM_CREATE)
            return -1;
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }
    void OnFinalMessage(HWND) override
    {
        // The address is kept first because the object must not be used after its destructor runs;
        // the fill then marks every byte, so any later write by Create into the object breaks the
        // pattern.
        void* storage = this;
        this->~RefusedSelfDeleting();
        std::memset(storage, kFreed, sizeof(RefusedSelfDeleting));
    }

private:
    bool m_superclass;
};

// Attached to a STATIC window that already exists; it answers WM_APP + 20 with 42, so a test can
// see whether its procedure is installed.
class Subclasser : public CWindowWnd {
public:
    LPCWSTR GetWindowClassName() const override { return L"unused"; }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The STATIC procedure answers this message with 0, so 42 shows the object's procedure is
        // in the chain.
        if (msg == WM_APP + 20)
            return 42;
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }
    // Set when the window ends while subclassed, showing subclassed windows also get the final
    // call.
    void OnFinalMessage(HWND) override { finalCalled = true; }
    bool finalCalled = false;
};

// Runs a second modal window over the same owner from inside its own modal loop.
class OuterDialog : public PlainWindow {
public:
    // Posted before the outer RunModal, so it is handled from inside the outer modal loop.
    static constexpr UINT kRunInner = WM_APP + 12;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == kRunInner) {
            // Posted rather than sent, so it is handled from inside the inner RunModal after that
            // loop has disabled the owner.
            inner->PostMessage(kCheckOwner);
            // Runs a second modal loop nested in the first, over the same owner; it returns 3 once
            // the inner window handles kCheckOwner.
            innerResult = inner->RunModal();
            // Read after the inner loop has ended but while the outer one still runs; the owner
            // must still be disabled because the outer modal window still holds it.
            ownerEnabledAfterInner = ::IsWindowEnabled(::GetWindow(GetHandle(), GW_OWNER)) != FALSE;
            // Ends the outer loop with 4, after which the test expects the owner enabled again.
            Close(4);
            return 0;
        }
        return PlainWindow::OnMessage(msg, wParam, lParam);
    }

    // Set by the test before kRunInner is posted; the outer dialog does not own it.
    PlainWindow* inner = nullptr;
    UINT innerResult = 0;
    bool ownerEnabledAfterInner = true;
};

// A modal window that makes the system report a left press to its disabled owner at a point of
// its own, as Wine does when its window stack briefly holds the owner above the box.
class PressedOverOwner : public PlainWindow {
public:
    // Aims the pointer, then has a message read from there: the press is reported with it.
    static constexpr UINT kAim = WM_APP + 15;
    // Sent to the owner as a press while the pointer stands at the window's centre, then the
    // window closes with 6.
    static constexpr UINT kPressOnOwner = WM_APP + 16;
    // Presses the owner outside the window for real and moves the pointer onto the window
    // before the press is read, as a quick user does while the program is busy.
    static constexpr UINT kPressAndMoveOn = WM_APP + 17;
    static constexpr UINT kFinish = WM_APP + 18;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The pointer is moved first and the press posted behind it, so the press is read on a
        // later pass of the loop with the pointer already over the window.
        if (msg == kAim) {
            const POINT centre = Centre();
            ::SetCursorPos(centre.x, centre.y);
            PostMessage(kPressOnOwner);
            return 0;
        }
        if (msg == kPressOnOwner) {
            // WM_SETCURSOR with HTERROR and WM_LBUTTONDOWN in the high word is how the system
            // reports a click on a disabled window; the test expects the modal window to get that
            // press at the pointer position and the owner never to get WM_LBUTTONDOWN.
            const HWND owner = ::GetWindow(GetHandle(), GW_OWNER);
            ::SendMessageW(owner, WM_SETCURSOR, reinterpret_cast<WPARAM>(owner), MAKELPARAM(HTERROR, WM_LBUTTONDOWN));
            // Closes at once, so any press passed on must have arrived during the SendMessageW
            // above.
            Close(6);
            return 0;
        }
        if (msg == kPressAndMoveOn) {
            const HWND owner = ::GetWindow(GetHandle(), GW_OWNER);
            RECT ownerRect = {};
            ::GetWindowRect(owner, &ownerRect);
            // A point 20 pixels inside the owner's bottom-right corner; with the owner at 0,0 and
            // 300 by 300 this is 280,280, outside the dialog spanning 40..140 by 40..120.
            const POINT outside = {ownerRect.right - 20, ownerRect.bottom - 20};
            // Absolute mouse input is scaled 0..65535 across the screen, so each pixel coordinate
            // is multiplied by 65535 and divided by the last pixel index of that axis.
            const int screenW = ::GetSystemMetrics(SM_CXSCREEN) - 1;
            const int screenH = ::GetSystemMetrics(SM_CYSCREEN) - 1;
            INPUT inputs[3] = {};
            for (INPUT& input : inputs) {
                input.type = INPUT_MOUSE;
                input.mi.dx = outside.x * 65535 / screenW;
                input.mi.dy = outside.y * 65535 / screenH;
            }
            // The move, the press and the release all go to the same point, so both button events
            // land on the owner, not on the dialog.
            inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
            inputs[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
            ::SendInput(3, inputs, sizeof(INPUT));
            ::Sleep(50); // busy: the press waits in the queue
            const POINT centre = Centre();
            ::SetCursorPos(centre.x, centre.y);
            ::SetTimer(GetHandle(), 1, 300, nullptr);
            return 0;
        }
        if (msg == WM_TIMER) {
            ::KillTimer(GetHandle(), 1);
            Close(7);
            return 0;
        }
        if (msg == WM_LBUTTONDOWN)
            pressedAt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return PlainWindow::OnMessage(msg, wParam, lParam);
    }

    // Midpoint of the window in screen coordinates by integer division; a window at 40,40 sized
    // 100 by 80 gives 90,80.
    POINT Centre() const
    {
        RECT rc = {};
        ::GetWindowRect(GetHandle(), &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    POINT pressedAt = {-1, -1};
};

// Owns itself, as the program's boxes and pop-ups do; its handlers read members after ending
// their own window. The storage is poisoned once freed, so a read of freed memory shows.
class SelfOwned : public CWindowWnd {
public:
    // Destroys its own window, then reads a member, so the read happens after its final message
    // has run.
    static constexpr UINT kEndInside = WM_APP + 13;
    // Sends kEndInside to itself, so the window ends two handlers deep.
    static constexpr UINT kEndNested = WM_APP + 14;
    // Returned through the member m_marker, so a read from freed, poisoned storage would return
    // something else.
    static constexpr LRESULT kMarker = 0x5A17;

    explicit SelfOwned(int* freed) : m_freed(freed) {}
    // Counts frees into an int the test owns, so the test can see when the deletion happens.
    ~SelfOwned() { ++*m_freed; }
    LPCWSTR GetWindowClassName() const override { return L"ZvTestSelfOwned"; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == kEndInside) {
            ::DestroyWindow(m_hWnd);
            return m_marker;
        }
        if (msg == kEndNested) {
            // The inner handler returns here while the outer one is still running on the same
            // object.
            const LRESULT inner = ::SendMessageW(m_hWnd, kEndInside, 0, 0);
            *static_cast<int*>(reinterpret_cast<void*>(lParam)) = *m_freed;
            // Gives the marker only if the inner handler returned it, so a bad read in either
            // handler fails the test.
            return inner == m_marker ? m_marker : 0;
        }
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }
    // The test expects the free to wait for the outermost running handler of this object, and to
    // come at once when no handler is running.
    void OnFinalMessage(HWND) override { DeleteWhenUnwound(this); }

private:
    LRESULT m_marker = kMarker;
    int* m_freed;
};

// Owns itself and counts its final messages and its frees; each mode ends its creation, or its
// life, in another way.
class Lifecycle : public CWindowWnd {
public:
    // Normal gives a working window; each other mode makes creation fail at a different point,
    // from class registration through WM_NCCREATE to WM_CREATE.
    enum class Mode { Normal, UnknownSuperclass, RefuseNcCreate, RefuseCreate, DestroyInCreate, ThrowInCreate };
    // Handler ends its window and creates a new one on the same object; the new handle is written
    // through lParam.
    static constexpr UINT kReuse = WM_APP + 30;
    static constexpr UINT kAsk = WM_APP + 31;
    static constexpr UINT kThrow = WM_APP + 32;
    // Ends its own window and then throws, so the free must still happen once the exception leaves
    // the handler.
    static constexpr UINT kEndAndThrow = WM_APP + 33;
    static constexpr LRESULT kMarker = 0x7E57;

    // Both counters belong to the test, which reads them after the object is gone.
    Lifecycle(Mode mode, int* finals, int* freed) : m_mode(mode), m_finals(finals), m_freed(freed) {}
    ~Lifecycle() { ++*m_freed; }
    LPCWSTR GetWindowClassName() const override { return L"ZvTestLifecycle"; }
    LPCWSTR GetSuperClassName() const override
    {
        // An unregistered superclass makes Create fail before the window gets any message.
        return m_mode == Mode::UnknownSuperclass ? L"ZvNoSuchClassAnywhere" : nullptr;
    }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_NCCREATE:
            if (m_mode == Mode::RefuseNcCreate)
                return FALSE;
            break;
        case WM_CREATE:
            if (m_mode == Mode::RefuseCreate)
                return -1;
            if (m_mode == Mode::DestroyInCreate) {
                ::DestroyWindow(m_hWnd);
                return 0;
            }
            if (m_mode == Mode::ThrowInCreate)
                throw std::runtime_error("no window today");
            break;
        case kReuse:
            // Ends its window and takes a new one, all inside this handler.
            ::DestroyWindow(m_hWnd);
            *reinterpret_cast<HWND*>(lParam) = Create(nullptr, L"again", WS_POPUP, 0, 0, 0, 50, 50);
            // A member read after the destroy and the new Create, so it relies on the object still
            // being alive.
            return m_marker;
        case kAsk:
            return m_marker;
        case kThrow:
            throw std::runtime_error("handler failed");
        case kEndAndThrow:
            ::DestroyWindow(m_hWnd);
            throw std::bad_alloc();
        default:
            break;
        }
        return CWindowWnd::OnMessage(msg, wParam, lParam);
    }
    void OnFinalMessage(HWND) override
    {
        // Counted before the deletion is scheduled, so the count stays readable after the object
        // is freed.
        ++*m_finals;
        DeleteWhenUnwound(this);
    }

private:
    Mode m_mode;
    LRESULT m_marker = kMarker;
    int* m_finals;
    int* m_freed;
};

class WindowTest : public ::testing::Test {
protected:
    // Sets the module used for registering the test classes before each test; GetModuleHandleW
    // with null gives the test executable.
    void SetUp() override { ZvUI::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr)); }
};

// Pumps what is queued so posted messages are handled.
void Pump()
{
    // Drains every message queued for this thread without blocking and returns as soon as the
    // queue is empty.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Work area of the monitor nearest the window, the rectangle that the placement tests expect
// CentreOnOwner to keep windows inside.
RECT WorkAreaOf(HWND window)
{
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

} // namespace

TEST_F(WindowTest, RegisteredClassBindsTheObjectFromTheFirstMessage)
{
    PlainWindow w;
    HWND hwnd = w.Create(nullptr, L"plain", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(w.GetHandle(), hwnd);
    EXPECT_EQ(static_cast<HWND>(w), hwnd);
    // Equal to the returned handle only if the object was bound before CreateWindowEx returned.
    EXPECT_EQ(w.handleAtCreate, hwnd);

    wchar_t className[64] = {};
    ::GetClassNameW(hwnd, className, 64);
    EXPECT_STREQ(className, L"ZvTestPlainWnd");
    // The class style from GetClassStyle is read back from the registered class.
    EXPECT_EQ(static_cast<UINT>(::GetClassLongPtrW(hwnd, GCL_STYLE)), static_cast<UINT>(CS_DBLCLKS));
    // The object pointer is kept pointer-sized in the user data.
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&w));

    // WM_SETTEXT is not handled by PlainWindow, so TRUE and the new title come from default
    // handling reached through the base OnMessage.
    EXPECT_EQ(w.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"renamed")), TRUE);
    wchar_t title[32] = {};
    ::GetWindowTextW(hwnd, title, 32);
    EXPECT_STREQ(title, L"renamed");

    // A second window of the class exists already: registration is skipped, not failed.
    PlainWindow second;
    // The same class name is used again; Create must still succeed.
    HWND hwnd2 = second.Create(nullptr, L"second", WS_POPUP, 0);
    ASSERT_NE(hwnd2, nullptr);
    EXPECT_NE(hwnd2, hwnd);

    ::DestroyWindow(hwnd);
    ::DestroyWindow(hwnd2);
    // WM_NCDESTROY goes to the previous procedure only; the final call comes after the unbind.
    EXPECT_EQ(w.finalWindow, hwnd);
    EXPECT_EQ(w.handleAtFinal, nullptr);
    EXPECT_EQ(w.GetHandle(), nullptr);
    EXPECT_NE(std::find(w.messages.begin(), w.messages.end(), static_cast<UINT>(WM_DESTROY)),
              w.messages.end());
    // WM_NCDESTROY never appears in the list because it is not passed to OnMessage.
    EXPECT_EQ(std::find(w.messages.begin(), w.messages.end(), static_cast<UINT>(WM_NCDESTROY)),
              w.messages.end());
    // The second window gets its own final call, with its own handle.
    EXPECT_EQ(second.finalWindow, hwnd2);
}

TEST_F(WindowTest, SuperclassKeepsTheSystemClassBehaviour)
{
    WNDCLASSEXW edit = {};
    edit.cbSize = sizeof(edit);
    // The system EDIT class, read to compare with the superclass built from it.
    ASSERT_TRUE(::GetClassInfoExW(nullptr, L"EDIT", &edit));

    EditSuperclass w;
    HWND hwnd = w.Create(nullptr, L"start", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 0, 120, 24);
    ASSERT_NE(hwnd, nullptr);
    WNDCLASSEXW ours = {};
    ours.cbSize = sizeof(ours);
    // The superclass is looked up in the module set in SetUp.
    ASSERT_TRUE(::GetClassInfoExW(ZvUI::CPaintManagerUI::GetModule(), L"ZvTestEdit", &ours));
    // Cursor, style and extra window bytes are expected to match the EDIT class they were taken
    // from.
    EXPECT_EQ(ours.hCursor, edit.hCursor);
    EXPECT_EQ(ours.style, edit.style);
    EXPECT_EQ(ours.cbWndExtra, edit.cbWndExtra);

    // The object lives in a window property, not in the class's own storage.
    EXPECT_EQ(::GetPropW(hwnd, L"WndX"), static_cast<HANDLE>(&w));

    // Unhandled messages reach the edit procedure through the default OnMessage.
    ::SetWindowTextW(hwnd, L"typed");
    // Exactly one WM_SETTEXT passed through the object on its way to the edit procedure.
    EXPECT_EQ(w.setTextSeen, 1);
    wchar_t text[32] = {};
    ::GetWindowTextW(hwnd, text, 32);
    EXPECT_STREQ(text, L"typed");
    // EM_GETLIMITTEXT is answered only by edit logic, so a positive limit shows the edit procedure
    // handled it.
    EXPECT_EQ(::SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0) > 0, true);

    ::DestroyWindow(hwnd);
    EXPECT_TRUE(w.finalCalled);
    EXPECT_EQ(w.GetHandle(), nullptr);
}

TEST_F(WindowTest, UnknownSuperclassFailsCreate)
{
    MissingSuperclass w;
    // With no class to copy, Create returns null and leaves the object unbound.
    EXPECT_EQ(w.Create(nullptr, L"x", WS_POPUP, 0), nullptr);
    EXPECT_EQ(w.GetHandle(), nullptr);
}

TEST_F(WindowTest, CreationRefusedAfterItsFirstMessageLeavesTheEndedObjectAlone)
{
    for (const bool superclass : {false, true}) {
        // The object is built in a stack buffer, so its bytes can still be read after it destroys
        // itself without touching freed memory.
        alignas(RefusedSelfDeleting) unsigned char storage[sizeof(RefusedSelfDeleting)];
        auto* w = new (storage) RefusedSelfDeleting(superclass);
        // The refusal in WM_CREATE makes Create return null after the final message has already
        // destroyed and filled the object.
        EXPECT_EQ(w->Create(nullptr, L"refused", WS_POPUP, 0), nullptr);
        // Any byte that is not the fill value means something wrote into the object after its
        // final message.
        const bool untouched = std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) {
            return b == RefusedSelfDeleting::kFreed;
        });
        EXPECT_TRUE(untouched) << "written after its final message (superclass " << superclass << ")";
    }
}

TEST_F(WindowTest, SubclassAndUnsubclassSwapTheProcedure)
{
    // A system STATIC window created without CWindowWnd, so the object can only be attached
    // afterwards.
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"s", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The STATIC procedure, kept to check that Unsubclass restores exactly it.
    const LONG_PTR original = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    EXPECT_EQ(::SendMessageW(hwnd, WM_APP + 20, 0, 0), 0);

    Subclasser s;
    // Subclass returns the window it attached to and binds it to the object.
    EXPECT_EQ(s.Subclass(hwnd), hwnd);
    EXPECT_EQ(s.GetHandle(), hwnd);
    EXPECT_EQ(::SendMessageW(hwnd, WM_APP + 20, 0, 0), 42);
    // Default handling still reaches the static control's own procedure.
    ::SetWindowTextW(hwnd, L"t");
    wchar_t text[8] = {};
    ::GetWindowTextW(hwnd, text, 8);
    EXPECT_STREQ(text, L"t");

    s.Unsubclass();
    // Unsubclass puts back the very procedure that was there before.
    EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC), original);
    EXPECT_EQ(::SendMessageW(hwnd, WM_APP + 20, 0, 0), 0);

    // Subclassed windows unbind at WM_NCDESTROY too.
    Subclasser again;
    // A fresh object attached to the same window, which is then destroyed while still subclassed.
    ASSERT_EQ(again.Subclass(hwnd), hwnd);
    ::DestroyWindow(hwnd);
    EXPECT_TRUE(again.finalCalled);
    EXPECT_EQ(again.GetHandle(), nullptr);

    Subclasser dead;
    // Attaching to a destroyed handle fails: null is returned and nothing is bound.
    EXPECT_EQ(dead.Subclass(hwnd), nullptr);
    EXPECT_EQ(dead.GetHandle(), nullptr);
}

TEST_F(WindowTest, RunModalReturnsTheCodeGivenToClose)
{
    PlainWindow w;
    ASSERT_NE(w.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 100, 100), nullptr);
    // Close is called before the loop starts, yet RunModal still returns the code 5 given here
    // once the window has ended.
    w.Close(5);
    EXPECT_EQ(w.RunModal(), 5u);
    EXPECT_EQ(w.GetHandle(), nullptr);
    // The final call ran, so the window ended through the normal path.
    EXPECT_EQ(w.finalWindow != nullptr, true);
}

TEST_F(WindowTest, SentCloseIsNotSeenByTheModalLoop)
{
    PlainWindow w;
    ASSERT_NE(w.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 100, 100), nullptr);
    // Posted, so it is handled inside the loop; the WM_CLOSE sent from there gives no code, so the
    // loop returns 0 and not 9.
    w.PostMessage(kSendClose);
    EXPECT_EQ(w.RunModal(), 0u);
    EXPECT_EQ(w.GetHandle(), nullptr);
}

TEST_F(WindowTest, ModalLoopDisablesAndRestoresTheOwner)
{
    PlainWindow owner;
    // The owner is made visible so that its enabled state is a real one the modal loop has to
    // change.
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300), nullptr);
    PlainWindow dialog;
    ASSERT_NE(dialog.Create(owner.GetHandle(), L"dialog", WS_POPUP, 0, 20, 20, 100, 100), nullptr);
    // Posted before RunModal, so the owner check runs while the loop is active.
    dialog.PostMessage(kCheckOwner);
    EXPECT_EQ(dialog.RunModal(), 3u);
    EXPECT_FALSE(dialog.ownerEnabledDuringModal);
    // After the loop ends the owner must be enabled again.
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHandle()));
    ::DestroyWindow(owner.GetHandle());
}

TEST_F(WindowTest, TheOwnerStaysDisabledUntilTheLastModalLoopOverItEnds)
{
    PlainWindow owner;
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300), nullptr);
    OuterDialog outer;
    ASSERT_NE(outer.Create(owner.GetHandle(), L"outer", WS_POPUP, 0, 20, 20, 100, 100), nullptr);
    PlainWindow inner;
    ASSERT_NE(inner.Create(owner.GetHandle(), L"inner", WS_POPUP, 0, 40, 40, 100, 100), nullptr);
    outer.inner = &inner;
    outer.PostMessage(OuterDialog::kRunInner);
    // The outer loop returns 4 only after the nested inner loop has run and returned 3.
    EXPECT_EQ(outer.RunModal(), 4u);
    EXPECT_EQ(outer.innerResult, 3u);
    EXPECT_FALSE(inner.ownerEnabledDuringModal);
    EXPECT_FALSE(outer.ownerEnabledAfterInner) << "the inner box ended and freed the owner under the outer one";
    // Only once the outer loop ends is the owner enabled again.
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHandle()));
    ::DestroyWindow(owner.GetHandle());
}

TEST_F(WindowTest, APressReportedToTheDisabledOwnerOverItsModalWindowReachesThatWindow)
{
    PlainWindow owner;
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300), nullptr);
    PressedOverOwner dialog;
    ASSERT_NE(dialog.Create(owner.GetHandle(), L"dialog", WS_POPUP, 0, 40, 40, 100, 80), nullptr);
    dialog.PostMessage(PressedOverOwner::kAim);
    // 6 shows the window handled kPressOnOwner and closed itself.
    EXPECT_EQ(dialog.RunModal(), 6u);
    // The dialog sits at 40,40 sized 100 by 80 with no border, so its centre 90,80 on screen is
    // 50,40 in its client area.
    EXPECT_EQ(dialog.pressedAt.x, 50) << "the press was dropped with the disabled owner";
    EXPECT_EQ(dialog.pressedAt.y, 40);
    EXPECT_TRUE(std::find(owner.messages.begin(), owner.messages.end(), static_cast<UINT>(WM_LBUTTONDOWN)) ==
                owner.messages.end());
    ::DestroyWindow(owner.GetHandle());
}

TEST_F(WindowTest, APressOnTheDisabledOwnerOutsideItsModalWindowStaysThereWhenThePointerMovesOn)
{
    PlainWindow owner;
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 300), nullptr);
    PressedOverOwner dialog;
    ASSERT_NE(dialog.Create(owner.GetHandle(), L"dialog", WS_POPUP, 0, 40, 40, 100, 80), nullptr);
    dialog.PostMessage(PressedOverOwner::kPressAndMoveOn);
    // 7 shows the window ended by its timer after the queued input was read.
    EXPECT_EQ(dialog.RunModal(), 7u);
    // Still -1 means no press reached the dialog, though the pointer was over it when the press
    // was read.
    EXPECT_EQ(dialog.pressedAt.x, -1) << "the window took a press made outside it";
    ::DestroyWindow(owner.GetHandle());
}

TEST_F(WindowTest, AWindowThatOwnsItselfIsFreedOnlyOnceItsHandlersHaveReturned)
{
    int freed = 0;
    // Ended by its own handler: alive until that handler returns.
    auto* first = new SelfOwned(&freed);
    HWND window = first->Create(nullptr, L"self", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(window, nullptr);
    // The marker comes back intact only if the object outlived its final message until the handler
    // returned.
    EXPECT_EQ(::SendMessageW(window, SelfOwned::kEndInside, 0, 0), SelfOwned::kMarker);
    EXPECT_FALSE(::IsWindow(window));
    // Freed by the time SendMessageW returns, since no handler of the object is running any more.
    EXPECT_EQ(freed, 1);

    // Ended two handlers deep: alive until the outer one returns.
    auto* second = new SelfOwned(&freed);
    window = second->Create(nullptr, L"self", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(window, nullptr);
    int freedInside = -1;
    EXPECT_EQ(::SendMessageW(window, SelfOwned::kEndNested, 0, reinterpret_cast<LPARAM>(&freedInside)),
              SelfOwned::kMarker);
    // 1 here is the first object's free only, so the second was not freed while its outer handler
    // ran.
    EXPECT_EQ(freedInside, 1);
    EXPECT_EQ(freed, 2);

    // Ended from outside: freed at once.
    auto* third = new SelfOwned(&freed);
    window = third->Create(nullptr, L"self", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(window, nullptr);
    ::DestroyWindow(window);
    // No handler was running, so the free happens inside DestroyWindow.
    EXPECT_EQ(freed, 3);
}

TEST_F(WindowTest, AnObjectGivenANewWindowInsideItsOwnHandlerLivesOnWithThatWindow)
{
    int finals = 0;
    int freed = 0;
    auto* w = new Lifecycle(Lifecycle::Mode::Normal, &finals, &freed);
    const HWND first = w->Create(nullptr, L"first", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(first, nullptr);
    HWND second = nullptr;
    // The marker shows the object was still alive after ending one window and taking another in
    // the same handler.
    EXPECT_EQ(::SendMessageW(first, Lifecycle::kReuse, 0, reinterpret_cast<LPARAM>(&second)), Lifecycle::kMarker);
    EXPECT_FALSE(::IsWindow(first));
    ASSERT_TRUE(::IsWindow(second));
    EXPECT_EQ(w->GetHandle(), second);
    // The first window's final message ran, but the object must survive because it is now bound to
    // the second window.
    ASSERT_EQ(freed, 0) << "freed while its new window lives";
    EXPECT_EQ(::SendMessageW(second, Lifecycle::kAsk, 0, 0), Lifecycle::kMarker);
    ::DestroyWindow(second);
    // One final call for each window the object had, and a single free after the last.
    EXPECT_EQ(finals, 2);
    EXPECT_EQ(freed, 1);
}

// However a creation fails, the object gets one final message before Create returns null, and
// an object that owns itself is freed by it: its caller has nothing left to free.
TEST_F(WindowTest, AFailedCreateGivesOneFinalMessageAndTheObjectFreesItself)
{
    using Mode = Lifecycle::Mode;
    const struct {
        Mode mode;
        const char* name;
    } cases[] = {{Mode::UnknownSuperclass, "class not registered"},
                 {Mode::RefuseNcCreate, "WM_NCCREATE refused"},
                 {Mode::RefuseCreate, "WM_CREATE refused"},
                 {Mode::DestroyInCreate, "destroyed in WM_CREATE"},
                 {Mode::ThrowInCreate, "exception in WM_CREATE"}};
    // The test never deletes the object; each failing Create must free it exactly once.
    for (const auto& c : cases) {
        int finals = 0;
        int freed = 0;
        auto* w = new Lifecycle(c.mode, &finals, &freed);
        // Null for each mode, with one final call and one free, whatever point the failure came
        // at.
        EXPECT_EQ(w->Create(nullptr, L"failing", WS_POPUP, 0, 0, 0, 50, 50), nullptr) << c.name;
        EXPECT_EQ(finals, 1) << c.name;
        EXPECT_EQ(freed, 1) << c.name;
    }
}

TEST_F(WindowTest, AnExceptionFromAHandlerStopsAtTheWindowProcedure)
{
    int finals = 0;
    int freed = 0;
    auto* w = new Lifecycle(Lifecycle::Mode::Normal, &finals, &freed);
    const HWND window = w->Create(nullptr, L"throws", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(window, nullptr);
    bool escaped = false;
    // Any exception that left SendMessageW would set escaped; the test expects none.
    try {
        ::SendMessageW(window, Lifecycle::kThrow, 0, 0);
    } catch (...) {
        escaped = true;
    }
    EXPECT_FALSE(escaped);
    // The window goes on answering, and ends and frees its object as usual.
    EXPECT_EQ(::SendMessageW(window, Lifecycle::kAsk, 0, 0), Lifecycle::kMarker);
    ::DestroyWindow(window);
    // The free happens on this destroy only if the thrown handler's exit was still counted.
    EXPECT_EQ(freed, 1) << "the handler count stayed raised";

    // Thrown after the handler ended its own window: freed once the handler is left.
    w = new Lifecycle(Lifecycle::Mode::Normal, &finals, &freed);
    const HWND ending = w->Create(nullptr, L"ends", WS_POPUP, 0, 0, 0, 50, 50);
    ASSERT_NE(ending, nullptr);
    // escaped is false from the first half, so a catch here would show the second exception left
    // the procedure.
    try {
        ::SendMessageW(ending, Lifecycle::kEndAndThrow, 0, 0);
    } catch (...) {
        escaped = true;
    }
    EXPECT_FALSE(escaped);
    EXPECT_FALSE(::IsWindow(ending));
    EXPECT_EQ(freed, 2);
    // finals counts both objects' windows, since both share the same counters.
    EXPECT_EQ(finals, 2);
}

TEST_F(WindowTest, QuitInsideTheModalLoopIsPostedAgain)
{
    PlainWindow w;
    HWND hwnd = w.Create(nullptr, L"modal", WS_POPUP, 0, 0, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    ::PostQuitMessage(7);
    EXPECT_EQ(w.RunModal(), 0u);
    EXPECT_TRUE(::IsWindow(hwnd));
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The reposted quit keeps the exit code 7 given here.
    EXPECT_EQ(msg.wParam, 7u);
    ::DestroyWindow(hwnd);
}

TEST_F(WindowTest, ClientSizeKeepsTheUnchangedDimension)
{
    PlainWindow w;
    ASSERT_NE(w.Create(nullptr, L"sized", WS_OVERLAPPEDWINDOW, 0, 0, 0, 400, 200), nullptr);
    RECT before = {};
    ::GetClientRect(w.GetHandle(), &before);
    // -1 keeps the client width and sets only the height.
    EXPECT_TRUE(w.SetClientSize(-1, 300));
    RECT after = {};
    ::GetClientRect(w.GetHandle(), &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, 300);
    // -1 now keeps the height of 300 set above.
    EXPECT_TRUE(w.SetClientSize(250, -1));
    ::GetClientRect(w.GetHandle(), &after);
    EXPECT_EQ(after.right, 250);
    EXPECT_EQ(after.bottom, 300);
    ::DestroyWindow(w.GetHandle());
    // Fails on a destroyed window.
    EXPECT_FALSE(w.SetClientSize(10, 10));
}

TEST_F(WindowTest, CentreOnOwnerAndClampToTheWorkArea)
{
    PlainWindow owner;
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 100, 100, 600, 400), nullptr);
    PlainWindow child;
    ASSERT_NE(child.Create(owner.GetHandle(), L"child", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
    child.CentreOnOwner();
    RECT rc = {};
    ::GetWindowRect(child.GetHandle(), &rc);
    // Owner spans 100..700 by 100..500, centre 400,300; half of 200 by 100 gives a left of 300 and
    // a top of 250.
    EXPECT_EQ(rc.left, (100 + 700) / 2 - 100);
    EXPECT_EQ(rc.top, (100 + 500) / 2 - 50);
    EXPECT_EQ(rc.right - rc.left, 200);

    // Wider and taller than the work area: left and top edges win.
    PlainWindow huge;
    ASSERT_NE(huge.Create(nullptr, L"huge", WS_POPUP, 0, 50, 50, 100, 100), nullptr);
    const RECT work = WorkAreaOf(huge.GetHandle());
    // 400 and 300 pixels larger than the work area, so the window cannot fit either way.
    const int w = work.right - work.left + 400;
    const int h = work.bottom - work.top + 300;
    ::SetWindowPos(huge.GetHandle(), nullptr, 50, 50, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(huge.GetHandle(), &rc);
    // Checks that the system kept the oversized size, so the clamp below is really tested.
    ASSERT_GT(rc.right - rc.left, work.right - work.left);
    ASSERT_GT(rc.bottom - rc.top, work.bottom - work.top);
    huge.CentreOnOwner();
    ::GetWindowRect(huge.GetHandle(), &rc);
    EXPECT_EQ(rc.left, work.left);
    EXPECT_EQ(rc.top, work.top);
    // So also over an owner at the right and bottom of the screen.
    PlainWindow hugeOwned;
    ::SetWindowPos(owner.GetHandle(), nullptr, work.right - 100, work.bottom - 100, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Created over the owner that now sits near the bottom-right of the work area.
    ASSERT_NE(hugeOwned.Create(owner.GetHandle(), L"hugeOwned", WS_POPUP, 0, 50, 50, 100, 100), nullptr);
    ::SetWindowPos(hugeOwned.GetHandle(), nullptr, 50, 50, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    hugeOwned.CentreOnOwner();
    ::GetWindowRect(hugeOwned.GetHandle(), &rc);
    // Centring over that owner would push the window further out, yet the left and top edges still
    // win.
    EXPECT_EQ(rc.left, work.left);
    EXPECT_EQ(rc.top, work.top);
    ::DestroyWindow(hugeOwned.GetHandle());

    // A small window without owner sits in the middle of the work area.
    PlainWindow small;
    ASSERT_NE(small.Create(nullptr, L"small", WS_POPUP, 0, 0, 0, 100, 60), nullptr);
    small.CentreOnOwner();
    ::GetWindowRect(small.GetHandle(), &rc);
    // Without an owner it centres on the work area; half of 100 by 60 is subtracted from the
    // midpoint.
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 50);
    EXPECT_EQ(rc.top, (work.top + work.bottom) / 2 - 30);

    ::DestroyWindow(small.GetHandle());
    ::DestroyWindow(huge.GetHandle());
    ::DestroyWindow(owner.GetHandle());
}

TEST_F(WindowTest, ShowCloseAndIconOnLiveAndDeadWindows)
{
    PlainWindow w;
    HWND hwnd = w.Create(nullptr, L"shown", WS_POPUP, 0, 0, 0, 80, 80);
    ASSERT_NE(hwnd, nullptr);
    w.ShowWindow(true, false);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    w.ShowWindow(false);
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    // A missing icon resource gives a null icon and no failure.
    w.SetIcon(999);
    EXPECT_EQ(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    ::DestroyWindow(hwnd);
    // These calls on a destroyed window are expected not to fail and to leave the object unbound
    // after pumping.
    w.ShowWindow(true);
    w.Close(1);
    Pump();
    EXPECT_EQ(w.GetHandle(), nullptr);
}
