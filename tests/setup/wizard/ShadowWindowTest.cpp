/*
 * Checks the drop-shadow window against a live frameless parent. Each test builds a popup parent
 * with a rectangular region and attaches a CWndShadow. It then drives the parent with ordinary
 * window calls and reads back the shadow's placement and what it passed to UpdateLayeredWindow. A
 * suite-wide recorder patches user32's UpdateLayeredWindow so that every layered update lands in
 * g_calls with its pixels turned top-down, for comparison with counts, geometry or the reference
 * model. A global registry guard makes the program run unmanaged before any window exists.
 */
#include "ShadowReference.h"
#include "wizard/WndShadow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kParentClass[] = L"ShadowTestParent";

// The shadow has a caption, so Wine treats it as a window-manager window and, with no manager on
// the test display, waits two seconds for every hide. This program alone runs unmanaged; the key
// must exist before the first window loads the display driver.
// The program's key goes again at its end when it was not there.
struct UnmanagedDisplay {
    // Builds the registry path from the executable's file name, or from the whole path when it has
    // no backslash. It notes whether the program's key already existed, then creates its X11
    // Driver subkey with Managed set to N.
    UnmanagedDisplay()
    {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        const wchar_t* name = wcsrchr(path, L'\\');
        program = std::wstring(L"Software\\Wine\\AppDefaults\\") + (name ? name + 1 : path);
        const std::wstring key = program + L"\\X11 Driver";
        HKEY handle = nullptr;
        // made is true only when the program key was absent, so the destructor removes just what
        // this run created.
        made = RegOpenKeyExW(HKEY_CURRENT_USER, program.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS;
        if (!made)
            RegCloseKey(handle);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
            == ERROR_SUCCESS) {
            // The byte count 2 * sizeof(wchar_t) covers the letter and its terminating null.
            RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
            RegCloseKey(handle);
        }
    }
    ~UnmanagedDisplay()
    {
        // RegDeleteTreeW takes the program key together with the X11 Driver subkey under it.
        if (made)
            RegDeleteTreeW(HKEY_CURRENT_USER, program.c_str());
    }
    std::wstring program;
    bool made = false;
} g_unmanagedDisplay;

LRESULT CALLBACK ParentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Called by every MakeParent; after the first registration RegisterClassW fails for the existing
// class and its result is ignored.
void RegisterParentClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kParentClass;
    RegisterClassW(&wc);
}

// A frameless parent with a rectangular window region, like the skinned windows give themselves.
HWND MakeParent(bool visible, int x = 100, int y = 100, int width = 200, int height = 150)
{
    RegisterParentClass();
    HWND parent = CreateWindowExW(0, kParentClass, L"parent", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, width,
        height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The region's rectangle matches the window size, so RowsOfRect(width, height) models it; the
    // system owns the region handle once it is set.
    SetWindowRgn(parent, CreateRectRgn(0, 0, width, height), TRUE);
    return parent;
}

// Drains every queued message without blocking, so posted work such as a restore's redraw happens
// before the next check.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

RECT WindowRect(HWND window)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    return rc;
}

::testing::AssertionResult RectIs(HWND window, int left, int top, int right, int bottom)
{
    const RECT rc = WindowRect(window);
    if (rc.left == left && rc.top == top && rc.right == right && rc.bottom == bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << rc.left << "," << rc.top << "," << rc.right << ","
                                         << rc.bottom << "), expected (" << left << "," << top << "," << right
                                         << "," << bottom << ")";
}

// --- reading back what reaches UpdateLayeredWindow ---

// The layered content cannot be read back from the screen without a compositor, so the test
// diverts user32's UpdateLayeredWindow to a recorder for the duration of the window tests.
struct LayeredCall {
    HWND window = nullptr;
    POINT destination{};
    SIZE size{};
    POINT source{};
    BLENDFUNCTION blend{};
    DWORD flags = 0;
    std::vector<std::uint32_t> pixels; // top-down
};

std::vector<LayeredCall> g_calls;

// Stands in for UpdateLayeredWindow by copying the arguments and reading the bitmap selected into
// the source DC. Pixels are kept only when that bitmap is a 32-bit DIB section stored bottom-up
// (positive height); otherwise pixels stays empty. Returning TRUE lets the caller see success.
BOOL WINAPI RecordLayeredUpdate(HWND window, HDC, POINT* destination, SIZE* size, HDC source, POINT* sourcePoint,
    COLORREF, BLENDFUNCTION* blend, DWORD flags)
{
    LayeredCall call;
    call.window = window;
    call.destination = *destination;
    call.size = *size;
    call.source = *sourcePoint;
    call.blend = *blend;
    call.flags = flags;
    DIBSECTION dib{};
    HGDIOBJ bitmap = GetCurrentObject(source, OBJ_BITMAP);
    if (GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits != nullptr
        && dib.dsBm.bmBitsPixel == 32 && dib.dsBmih.biHeight > 0)
        call.pixels = shadowtest::TopDown(static_cast<const std::uint32_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth,
            dib.dsBm.bmHeight);
    g_calls.push_back(call);
    return TRUE;
}

// Overwrites the first bytes of user32's UpdateLayeredWindow with a jump to RecordLayeredUpdate
// and puts them back on Remove; m_saved holds exactly the bytes the jump covers.
class LayeredUpdateRecorder {
public:
    void Install()
    {
        m_target = reinterpret_cast<unsigned char*>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "UpdateLayeredWindow")));
        ASSERT_NE(nullptr, m_target);
        DWORD old = 0;
        ASSERT_TRUE(VirtualProtect(m_target, sizeof(m_saved), PAGE_EXECUTE_READWRITE, &old));
        // The original bytes are saved before any are overwritten so Remove can restore them.
        std::memcpy(m_saved, m_target, sizeof(m_saved));
        const auto recorder = reinterpret_cast<std::uintptr_t>(&RecordLayeredUpdate);
#ifdef _WIN64
        // jmp [rip + 0] with the recorder's address behind it: user32 and the test program can lie
        // more than 2 GB apart, out of reach of a relative jump.
        const unsigned char jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
        std::memcpy(m_target, jump, sizeof(jump));
        std::memcpy(m_target + sizeof(jump), &recorder, sizeof(recorder));
#else
        // jmp rel32 to the recorder.
        const auto jump = static_cast<std::uint32_t>(recorder - reinterpret_cast<std::uintptr_t>(m_target + 5));
        // rel32 counts from the end of the 5-byte instruction, hence the target minus m_target +
        // 5.
        m_target[0] = 0xE9;
        std::memcpy(m_target + 1, &jump, 4);
#endif
        // The patched bytes are flushed so the processor cannot run stale instructions from its
        // cache.
        FlushInstructionCache(GetCurrentProcess(), m_target, sizeof(m_saved));
    }

    void Remove()
    {
        // Remove without an Install, or a second Remove, does nothing.
        if (m_target == nullptr)
            return;
        std::memcpy(m_target, m_saved, sizeof(m_saved));
        FlushInstructionCache(GetCurrentProcess(), m_target, sizeof(m_saved));
        m_target = nullptr;
    }

private:
    unsigned char* m_target = nullptr;
#ifdef _WIN64
    // 14 bytes: the 6-byte indirect jump plus the 8-byte address stored behind it.
    unsigned char m_saved[14]{};
#else
    // 5 bytes: the jump opcode and its 4-byte displacement.
    unsigned char m_saved[5]{};
#endif
};

LayeredUpdateRecorder g_recorder;

class ShadowWindow : public ::testing::Test {
protected:
    // Installed once before the first ShadowWindow test and removed after the last, so tests
    // outside this fixture call the real function.
    static void SetUpTestSuite() { g_recorder.Install(); }
    static void TearDownTestSuite() { g_recorder.Remove(); }

    void SetUp() override
    {
        // Called before every test; only the first call in the program returns true, as
        // ShadowInitialize checks, so the result is ignored here.
        CWndShadow::Initialize(GetModuleHandleW(nullptr));
        // Calls from earlier tests are dropped so each test sees only its own updates.
        g_calls.clear();
    }

    void TearDown() override
    {
        // A test may already have destroyed the parent itself; the pump then flushes whatever
        // messages the destruction left.
        if (m_parent != nullptr && IsWindow(m_parent))
            DestroyWindow(m_parent);
        Pump();
    }

    // Makes parent the test's parent window and attaches shadow to it; returns the shadow window.
    HWND Attach(CWndShadow& shadow, HWND parent)
    {
        m_parent = parent;
        shadow.Create(m_parent);
        return shadow.GetShadowWindow();
    }

    // Attaches a shadow with the main frame's look to a new visible parent.
    void AttachMainFrameLook(CWndShadow& shadow)
    {
        // Each setter redraws the visible shadow, so g_calls.back() afterwards holds the complete
        // look.
        Attach(shadow, MakeParent(true));
        EXPECT_TRUE(shadow.SetSize(8));
        EXPECT_TRUE(shadow.SetColor(0x646464));
        EXPECT_TRUE(shadow.SetDarkness(24));
        EXPECT_TRUE(shadow.SetSharpness(10));
        EXPECT_TRUE(shadow.SetPosition(0, 0));
    }

    HWND m_parent = nullptr;
};

} // namespace

// Runs before any window test initialises the class.
TEST(ShadowInitialize, CreateDoesNothingUntilInitializeSucceedsOnce)
{
    HWND parent = MakeParent(true);
    // The procedure is kept to show that a Create before Initialize does not subclass the parent.
    const LONG_PTR procedure = GetWindowLongPtrW(parent, GWLP_WNDPROC);
    {
        CWndShadow early;
        early.Create(parent);
        // Without a registered class, Create leaves the handle at INVALID_HANDLE_VALUE rather than
        // null.
        EXPECT_EQ(INVALID_HANDLE_VALUE, early.GetShadowWindow());
        EXPECT_EQ(procedure, GetWindowLongPtrW(parent, GWLP_WNDPROC));
    }
    DestroyWindow(parent);

    // The first registration succeeds; a second call reports false because the class is already
    // there.
    EXPECT_TRUE(CWndShadow::Initialize(GetModuleHandleW(nullptr)));
    EXPECT_FALSE(CWndShadow::Initialize(GetModuleHandleW(nullptr)));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"HaldenShadowWnd", &wc));
    // Only the two redraw styles are set on the class.
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), wc.style);
}

// --- the window and its parent ---

TEST_F(ShadowWindow, IsALayeredClickThroughPopupOwnedByTheParent)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(true));
    ASSERT_TRUE(IsWindow(window));

    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    EXPECT_STREQ(L"HaldenShadowWnd", name);
    // Layered plus transparent lets mouse input pass through the shadow to whatever lies under it.
    EXPECT_EQ(static_cast<LONG>(WS_EX_LAYERED | WS_EX_TRANSPARENT),
        GetWindowLongW(window, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
    EXPECT_NE(0, GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(m_parent, GetWindow(window, GW_OWNER));
    // Shown at once; with the defaults the rectangle is the parent's (100, 100, 300, 250) shifted
    // by 5 each way and grown by nothing.
    EXPECT_TRUE(IsWindowVisible(window));
    // The defaults: size 0, offset (5, 5).
    EXPECT_TRUE(RectIs(window, 105, 105, 305, 255));
}

TEST_F(ShadowWindow, PushesTheMainFrameShadowAsPerPixelAlpha)
{
    CWndShadow shadow;
    AttachMainFrameLook(shadow);
    ASSERT_FALSE(g_calls.empty());

    const LayeredCall& last = g_calls.back();
    EXPECT_EQ(shadow.GetShadowWindow(), last.window);
    // Size 8 with offset (0, 0) puts the bitmap 8 pixels up and left of the parent at (100, 100),
    // giving 92. It spans 200 + 2 * 8 = 216 by 150 + 2 * 8 = 166.
    EXPECT_EQ(92, last.destination.x);
    EXPECT_EQ(92, last.destination.y);
    EXPECT_EQ(216, last.size.cx);
    EXPECT_EQ(166, last.size.cy);
    EXPECT_EQ(0, last.source.x);
    EXPECT_EQ(0, last.source.y);
    // AC_SRC_ALPHA with constant alpha 255 makes each pixel's own premultiplied alpha the only
    // blend factor.
    EXPECT_EQ(AC_SRC_OVER, last.blend.BlendOp);
    EXPECT_EQ(255, last.blend.SourceConstantAlpha);
    EXPECT_EQ(AC_SRC_ALPHA, last.blend.AlphaFormat);
    EXPECT_EQ(static_cast<DWORD>(ULW_ALPHA), last.flags);
    EXPECT_TRUE(RectIs(shadow.GetShadowWindow(), 92, 92, 308, 258));

    // The reference model gets the same settings the setters received, and the whole top-down
    // bitmap must match it exactly.
    CWndShadow::Look look;
    look.size = 8;
    look.sharpness = 10;
    look.darkness = 24;
    look.x = 0;
    look.y = 0;
    look.color = 0x646464;
    EXPECT_TRUE(last.pixels == shadowtest::ExpectedShadow(shadowtest::RowsOfRect(200, 150), 200, 150, look));
}

TEST_F(ShadowWindow, FollowsTheParentsMoves)
{
    CWndShadow shadow;
    Attach(shadow, MakeParent(true));
    ASSERT_TRUE(shadow.SetSize(8));
    ASSERT_TRUE(shadow.SetPosition(3, -2));
    // Left 300 + 3 - 8 = 295, top 200 - 2 - 8 = 190, right 300 + 200 + 3 + 8 = 511, bottom 200 +
    // 150 - 2 + 8 = 356.
    SetWindowPos(m_parent, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIs(shadow.GetShadowWindow(), 295, 190, 511, 356));
}

TEST_F(ShadowWindow, HidesWhenMinimisedOrMaximisedAndReturnsOnRestore)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(true));

    // Hiding follows with no pump; showing after a restore is checked only after pumping.
    ShowWindow(m_parent, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(window));
    // Cleared here so the check below sees only the calls the restore made.
    g_calls.clear();
    ShowWindow(m_parent, SW_RESTORE);
    Pump();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(g_calls.empty()) << "restoring redraws";

    ShowWindow(m_parent, SW_MAXIMIZE);
    EXPECT_FALSE(IsWindowVisible(window));
    ShowWindow(m_parent, SW_RESTORE);
    Pump();
    EXPECT_TRUE(IsWindowVisible(window));
    // Back at the default geometry, so the maximised size leaves no trace.
    EXPECT_TRUE(RectIs(window, 105, 105, 305, 255));
}

TEST_F(ShadowWindow, HidesAndShowsWithTheParent)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(true));

    ShowWindow(m_parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(window));
    // SW_SHOWNA shows the parent without activating it.
    ShowWindow(m_parent, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(ShadowWindow, IsDestroyedWithTheParent)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(true));
    ASSERT_TRUE(IsWindow(window));
    DestroyWindow(m_parent);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(ShadowWindow, HiddenParentGetsItsShadowWhenShownAndPainted)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(false));
    EXPECT_FALSE(IsWindowVisible(window));

    // Settings while hidden are kept for later and draw nothing now.
    EXPECT_TRUE(shadow.SetSize(4));
    EXPECT_TRUE(shadow.SetDarkness(60));
    // No layered update while the parent is hidden.
    EXPECT_TRUE(g_calls.empty());

    ShowWindow(m_parent, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(window));
    // UpdateWindow sends the paint that draws the settings kept while hidden.
    UpdateWindow(m_parent);
    ASSERT_FALSE(g_calls.empty());
    // Width 200 + 2 * 4 = 208. Left and top are 100 + 5 - 4 = 101, right 300 + 5 + 4 = 309, bottom
    // 250 + 5 + 4 = 259.
    EXPECT_EQ(208, g_calls.back().size.cx);
    EXPECT_TRUE(RectIs(window, 101, 101, 309, 259));
    // Row 80, column 200 of the 208-wide top-down bitmap; the alpha is bits 24 to 31 and equals
    // the darkness 60 there.
    EXPECT_EQ(60u, g_calls.back().pixels[80 * 208 + 200] >> 24) << "solid right of the parent";
}

TEST_F(ShadowWindow, GrowingRedrawsOnPaintShrinkingRedrawsAtOnce)
{
    CWndShadow shadow;
    HWND window = Attach(shadow, MakeParent(true));
    // Painted first so the grow below starts from a drawn shadow.
    UpdateWindow(m_parent);

    SetWindowPos(m_parent, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The region is set with redraw FALSE so that only the explicit paint below redraws.
    SetWindowRgn(m_parent, CreateRectRgn(0, 0, 260, 180), FALSE);
    EXPECT_TRUE(RectIs(window, 105, 105, 305, 255)) << "grown: not yet";
    // After the paint the shadow covers the 260 x 180 parent: right 105 + 260 = 365, bottom 105 +
    // 180 = 285.
    InvalidateRect(m_parent, nullptr, FALSE);
    UpdateWindow(m_parent);
    EXPECT_TRUE(RectIs(window, 105, 105, 365, 285));

    // The region shrinks first, then the size, and the shadow is already 120 x 90 with no paint:
    // 105 + 120 = 225, 105 + 90 = 195.
    SetWindowRgn(m_parent, CreateRectRgn(0, 0, 120, 90), FALSE);
    SetWindowPos(m_parent, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(RectIs(window, 105, 105, 225, 195)) << "shrunk: at once";
}

TEST_F(ShadowWindow, RejectedSettingsChangeNothing)
{
    CWndShadow shadow;
    Attach(shadow, MakeParent(true));
    ASSERT_TRUE(shadow.SetSize(6));
    // Cleared after size 6 so that any drawing by a rejected value would show.
    g_calls.clear();

    // Each limit is tried just past its edge: darkness over 255, sharpness over 20, size and
    // offsets beyond 20 either way.
    EXPECT_FALSE(shadow.SetDarkness(256));
    EXPECT_FALSE(shadow.SetSharpness(21));
    EXPECT_FALSE(shadow.SetSize(21));
    EXPECT_FALSE(shadow.SetSize(-21));
    EXPECT_FALSE(shadow.SetPosition(21, 0));
    EXPECT_FALSE(shadow.SetPosition(0, -21));
    EXPECT_TRUE(g_calls.empty());
    // Moving back to (100, 100) places the kept settings: 100 + 5 - 6 = 99, 300 + 5 + 6 = 311, 250
    // + 5 + 6 = 261.
    EXPECT_TRUE(SetWindowPos(m_parent, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(RectIs(shadow.GetShadowWindow(), 99, 99, 311, 261)) << "size 6 and offset (5, 5) kept";

    // The edge values themselves are accepted.
    EXPECT_TRUE(shadow.SetDarkness(255));
    EXPECT_TRUE(shadow.SetSharpness(20));
    EXPECT_TRUE(shadow.SetSize(-20));
    EXPECT_TRUE(shadow.SetPosition(-20, 20));
    EXPECT_TRUE(shadow.SetSize(20));
    EXPECT_EQ(5u, g_calls.size()) << "each accepted value redraws a visible shadow";
    // Size 20 and offset (-20, 20) give left 100 - 20 - 20 = 60, top 100 + 20 - 20 = 100, right
    // 300 - 20 + 20 = 300, bottom 250 + 20 + 20 = 290.
    EXPECT_TRUE(RectIs(shadow.GetShadowWindow(), 60, 100, 300, 290));
}

TEST_F(ShadowWindow, SizeThatLeavesNoPixelsKeepsTheLastShadow)
{
    CWndShadow shadow;
    // A 30-pixel-high parent with size -20 would need 30 - 40 = -10 rows, so nothing is pushed and
    // the rect keeps the default placement.
    Attach(shadow, MakeParent(true, 100, 100, 200, 30));
    g_calls.clear();
    EXPECT_TRUE(shadow.SetSize(-20));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(RectIs(shadow.GetShadowWindow(), 105, 105, 305, 135));
}

TEST_F(ShadowWindow, SecondShadowOnTheSameParentTakesOverWithoutLooping)
{
    // Two objects attach to one parent; the first ends while the second is still attached.
    m_parent = MakeParent(true);
    auto first = std::make_unique<CWndShadow>();
    CWndShadow second;
    first->Create(m_parent);
    second.Create(m_parent);
    HWND replaced = first->GetShadowWindow();
    first.reset();
    EXPECT_FALSE(IsWindow(replaced)) << "an ended object takes its window along";
    ASSERT_TRUE(second.SetSize(2));
    SetWindowPos(m_parent, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Size 2, offset (5, 5) at (150, 120): 150 + 5 - 2 = 153, 120 + 5 - 2 = 123, 350 + 5 + 2 =
    // 357, 270 + 5 + 2 = 277.
    EXPECT_TRUE(RectIs(second.GetShadowWindow(), 153, 123, 357, 277));
    DestroyWindow(m_parent);
    EXPECT_FALSE(IsWindow(second.GetShadowWindow()));
}

TEST_F(ShadowWindow, EndedObjectHandsTheParentBack)
{
    m_parent = MakeParent(true);
    // The procedure before Create, compared again after the object ends.
    const LONG_PTR procedure = GetWindowLongPtrW(m_parent, GWLP_WNDPROC);
    HWND window = nullptr;
    {
        CWndShadow shadow;
        shadow.Create(m_parent);
        window = shadow.GetShadowWindow();
        // Create replaces the parent's window procedure while the object lives.
        EXPECT_NE(procedure, GetWindowLongPtrW(m_parent, GWLP_WNDPROC));
    }
    EXPECT_EQ(procedure, GetWindowLongPtrW(m_parent, GWLP_WNDPROC));
    EXPECT_FALSE(IsWindow(window));
    // The parent lives on without touching the ended object.
    EXPECT_TRUE(SetWindowPos(m_parent, nullptr, 10, 10, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE));
    ShowWindow(m_parent, SW_HIDE);
}
