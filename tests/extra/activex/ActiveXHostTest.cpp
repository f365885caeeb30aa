// ActiveX host on real windows: the test control hosted windowless and windowed from layout text.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

#include "../../support/AccessViolationWatch.h"
#include "../../support/GuiObjectCount.h"
#include "../../support/HandleReuse.h"
#include "HostTestSupport.h"
#include "activex/ActiveXUI.h"
#include "activex/FlashUI.h"
#include "activex/WebBrowserUI.h"
#include "layout/ContainerUI.h"

using namespace ZvUI;

namespace {

// Drives CActiveXUI and its WebBrowser and Flash variants inside real top-level windows built from
// layout text, hosting controls served by AxTestServer.dll. The server's shared AxTestStats record
// what the hosted object saw: creation, sizes, draws, input, focus and late calls on its site. The
// fixture initializes OLE, resets the stats and records the live-object count, so Live reports
// only objects this test made. HostWindow opens the window, counts notifications by type and pumps
// messages. Tests cover windowless and windowed hosting, input and focus routing, teardown orders,
// module lookup, notify handlers that release or replace the object, and controls moved between
// containers and windows.
std::wstring Layout(const CLSID& clsid, LPCWSTR module, LPCWSTR extra = L"")
{
    std::wstring ax = L"<ActiveX name=\"ax\" clsid=\"" + ClsidText(clsid) + L"\"";
    // A null module leaves modulename out, so the class has to be found through COM registration.
    if (module != nullptr)
        ax += std::wstring(L" modulename=\"") + module + L"\"";
    return L"<Window size=\"400,300\"><VerticalLayout inset=\"10,20,10,10\">" + ax +
           L" width=\"200\" height=\"100\" " + extra +
           L"/><Button name=\"other\" height=\"30\"/></VerticalLayout></Window>";
}

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

class ActiveXHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OLE is initialized for each test because TearDown uninitializes it after closing the
        // window.
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        // The stats live in the server library, and TestStats is null when that library cannot be
        // reached.
        ASSERT_NE(TestStats(), nullptr) << "AxTestServer.dll must sit beside the test program";
        ResetTestStats();
        // A baseline, so that Live counts only the objects created by this test.
        m_liveBefore = TestStats()->liveObjects;
    }
    void TearDown() override
    {
        Close();
        ::OleUninitialize();
    }
    HostWindow& Open(const std::wstring& layout)
    {
        m_wnd = std::make_unique<HostWindow>(layout);
        EXPECT_TRUE(m_wnd->Open());
        return *m_wnd;
    }
    void Close() { CloseHost(m_wnd); }
    LONG Live() const { return TestStats()->liveObjects - m_liveBefore; }

    std::unique_ptr<HostWindow> m_wnd;
    LONG m_liveBefore = 0;
};

TEST_F(ActiveXHost, WindowlessControlIsCreatedOnFirstLayoutAndSized)
{
    // A control built and configured outside any window creates no object; Live stays 0 until a
    // layout runs.
    auto* ax = new CActiveXUI();
    ax->SetAttribute(L"clsid", ClsidText(kCLSID_AxTestWindowless).c_str());
    ax->SetAttribute(L"modulename", L"AxTestServer.dll");
    EXPECT_EQ(Live(), 0) << "creation waits for the first layout";
    delete ax;

    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    AxTestStats& stats = *TestStats();
    EXPECT_EQ(Live(), 1);
    EXPECT_TRUE(stats.windowless);
    EXPECT_EQ(host->GetHostWindow(), wnd.GetPaintManager().GetWindowHandle());
    EXPECT_EQ(wnd.Count(L"showactivex"), 1);
    EXPECT_EQ(stats.initNewCalls, 1);
    EXPECT_TRUE(stats.siteSetBeforeInitNew) << "the object asked for its site first";
    EXPECT_TRUE(stats.sameFrameEachTime) << "one in-place frame per site";

    const RECT item = host->GetPos();
    EXPECT_EQ(item.right - item.left, 200);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // Extents are in HIMETRIC, 2540 units per inch. At 96 dpi a 200-pixel width gives MulDiv(2540,
    // 200, 96) = 5292.
    EXPECT_EQ(stats.extent.cx, ::MulDiv(2540, 200, dpiX));
    EXPECT_EQ(stats.extent.cy, ::MulDiv(2540, 100, dpiY));
    // A windowless object's rectangle is the item's position within the manager's window.
    EXPECT_TRUE(::EqualRect(&stats.objectRect, &item));

    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The synchronous repaint draws the windowless object through the manager, into the item's
    // rectangle.
    EXPECT_GT(stats.draws, 0);
    EXPECT_TRUE(::EqualRect(&stats.lastDraw, &item)) << "drawn into the window surface at its item";
}

TEST_F(ActiveXHost, WindowlessControlGetsClicksKeysAndFocusThroughTheManager)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    AxTestStats& stats = *TestStats();
    const RECT item = host->GetPos();
    // The item's centre in client coordinates, used as the point for the clicks below.
    const int cx = (item.left + item.right) / 2;
    const int cy = (item.top + item.bottom) / 2;

    // A key before the control has the framework focus stays with the window.
    ::SendMessageW(wnd, WM_CHAR, L'x', 0);
    EXPECT_EQ(stats.charCount, 0);

    // The object takes the focus through its site on a click; the host turns that into the
    // framework's focus (the first layout gave it to the button, the first tab stop).
    const int focusedBefore = wnd.Count(L"setfocus");
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(cx, cy));
    EXPECT_EQ(stats.clicks, 1);
    EXPECT_EQ(wnd.GetPaintManager().GetFocus(), host);
    EXPECT_EQ(wnd.Count(L"setfocus"), focusedBefore + 1);

    // While it holds the capture it sees the mouse anywhere.
    const LONG mouseBefore = stats.mouseMessages;
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, At(2, 280));
    EXPECT_EQ(stats.mouseMessages, mouseBefore + 1);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, At(cx, cy));

    // Without the capture a point outside its hit area never reaches it.
    const LONG outsideBefore = stats.mouseMessages;
    ::SendMessageW(wnd, WM_MOUSEMOVE, 0, At(2, 280));
    // The test object takes its hit-test answer from the stats. Answering outside means even a
    // click at the item's centre is kept from it; the answer is set back to hit below.
    stats.hitAnswer = HITRESULT_OUTSIDE;
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(cx, cy));
    EXPECT_EQ(stats.mouseMessages, outsideBefore);
    EXPECT_EQ(stats.clicks, 1);
    stats.hitAnswer = HITRESULT_HIT;

    ::SendMessageW(wnd, WM_KEYDOWN, 'A', 0);
    ::SendMessageW(wnd, WM_CHAR, L'a', 0);
    // Keys now reach the object, because the earlier click gave it the framework focus.
    EXPECT_EQ(stats.keyDowns, 1);
    EXPECT_EQ(std::wstring(stats.chars), L"a");

    // Another control takes the focus: keys no longer go to the object.
    wnd.Find<CControlUI>(L"other")->SetFocus();
    ::SendMessageW(wnd, WM_CHAR, L'b', 0);
    EXPECT_EQ(std::wstring(stats.chars), L"a");

    // The wheel's point is on the screen; it still finds the object under it.
    ::SetWindowPos(wnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After the move, the wheel point is passed as the centre shifted by the window's new
    // position, since wheel points are on the screen.
    Pump();
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(cx + 100, cy + 100));
    EXPECT_EQ(stats.wheels, 1);

    // A disabled mouse leaves the object out of mouse traffic.
    host->SetMouseEnabled(false);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(cx, cy));
    // Clicks stay at one, because a control with its mouse disabled receives no mouse traffic.
    EXPECT_EQ(stats.clicks, 1);
}

TEST_F(ActiveXHost, AHiddenOrDisabledWindowlessObjectGetsNoClicks)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    AxTestStats& stats = *TestStats();
    const RECT item = host->GetPos();
    const LPARAM at = At((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // Each click sends a down and then an up, so no capture is left held between the steps.
    const auto click = [&] {
        ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(wnd, WM_LBUTTONUP, 0, at);
    };
    host->SetEnabled(false);
    click();
    EXPECT_EQ(stats.clicks, 0);
    host->SetEnabled(true);
    host->SetVisible(false);
    click();
    EXPECT_EQ(stats.clicks, 0);
    host->SetVisible(true);
    click();
    EXPECT_EQ(stats.clicks, 1);
}

TEST_F(ActiveXHost, ADisabledWindowedObjectHasItsWindowDisabled)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetHostWindow(), nullptr);
    // Disabling the control disables its host child window. A recreation while disabled must give
    // the new window the same state.
    host->SetEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(host->GetHostWindow()));
    ASSERT_TRUE(host->CreateHostedControl());
    ASSERT_NE(host->GetHostWindow(), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(host->GetHostWindow())) << "made again while disabled";
    host->SetEnabled(true);
    EXPECT_TRUE(::IsWindowEnabled(host->GetHostWindow()));
}

TEST_F(ActiveXHost, PropertyChangeRepaintsThroughTheSite)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    Pump();
    IDispatch* dispatch = nullptr;
    // The interface comes back with a reference taken and is released after the property calls.
    ASSERT_EQ(host->GetHostedControl(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    const LONG drawsBefore = TestStats()->draws;

    VARIANT value;
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = ::SysAllocString(L"hello");
    // CWebBrowserUI's static property helpers work through any IDispatch; here it is the test
    // object's.
    EXPECT_EQ(CWebBrowserUI::SetProperty(dispatch, L"Caption", &value), S_OK);
    ::VariantClear(&value);
    EXPECT_EQ(std::wstring(TestStats()->caption), L"hello");

    VARIANT read;
    ::VariantInit(&read);
    EXPECT_EQ(CWebBrowserUI::GetProperty(dispatch, L"Caption", &read), S_OK);
    EXPECT_EQ(std::wstring(V_BSTR(&read)), L"hello");
    ::VariantClear(&read);
    // A name the object does not know gives E_FAIL.
    EXPECT_EQ(CWebBrowserUI::GetProperty(dispatch, L"NoSuchName", &read), E_FAIL);
    dispatch->Release();

    // The object invalidated the manager's window: the next paint draws it again.
    EXPECT_TRUE(PumpUntil([&] { return TestStats()->draws > drawsBefore; }, 2000));
    HDC hdc = ::GetDC(wnd);
    const RECT item = host->GetPos();
    const COLORREF pixel = ::GetPixel(hdc, item.left + 5, item.top + 5);
    ::ReleaseDC(wnd, hdc);
    // The test object paints itself pure blue, so a pixel inside the item shows that its drawing
    // reached the screen.
    EXPECT_EQ(pixel, RGB(0, 0, 255));
}

TEST_F(ActiveXHost, WindowedControlLivesInAChildWindowOverItsItem)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    AxTestStats& stats = *TestStats();
    HWND child = host->GetHostWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(stats.windowless);
    // The host window is a child of the manager's window, and the object's own window sits inside
    // that host.
    EXPECT_EQ(::GetParent(child), static_cast<HWND>(wnd));
    wchar_t cls[32] = {};
    ::GetClassNameW(child, cls, 32);
    EXPECT_STREQ(cls, L"ActiveXWnd");
    EXPECT_EQ(::GetParent(stats.ownWindow), child);

    RECT placed = {};
    ::GetWindowRect(child, &placed);
    ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&placed), 2);
    const RECT item = host->GetPos();
    EXPECT_TRUE(::EqualRect(&placed, &item));
    EXPECT_EQ(stats.objectRect.left, 0) << "object rectangles are relative to the host window";
    EXPECT_EQ(stats.objectRect.right, item.right - item.left);

    ::SetFocus(stats.ownWindow);
    ::SendMessageW(stats.ownWindow, WM_CHAR, L'k', 0);
    // Keys sent straight to the object's own window go around the manager.
    EXPECT_EQ(std::wstring(stats.chars), L"k");
    EXPECT_GE(stats.windowFocusGained, 1);

    // The control's visibility is mirrored onto the host child window.
    host->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(child));
    host->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(child));

    // In-place deactivation destroys the host window and forgets its handle.
    IOleInPlaceObject* inPlace = nullptr;
    ASSERT_EQ(host->GetHostedControl(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
    inPlace->InPlaceDeactivate();
    inPlace->Release();
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_EQ(host->GetHostWindow(), nullptr);
}

TEST_F(ActiveXHost, TreeDestroyedWhileTheObjectStillHoldsTheSite)
{
    // The test object keeps its client site past the host's teardown, until ReleaseHeldSite.
    TestStats()->holdSite = true;
    Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    ASSERT_EQ(Live(), 1);
    Close();
    // The site outlived its control: late calls are refused, and its last release frees it
    // together with the drawing reference it kept on the object.
    ReleaseHeldSite();
    EXPECT_EQ(TestStats()->lateCallResult, E_UNEXPECTED);
    // A Release result of 0 shows that the held reference was the site's last one.
    EXPECT_EQ(TestStats()->lateReleaseResult, 0);
    EXPECT_EQ(Live(), 0);
}

TEST_F(ActiveXHost, ObjectThatReleasesItsSiteOnceTooOftenIsTornDownSafely)
{
    // Two rounds, so a second creation is checked after the over-release has been handled once.
    for (int round = 0; round < 2; ++round) {
        ResetTestStats();
        HostWindow& wnd = Open(Layout(kCLSID_AxTestMediaLike, L"AxTestServer.dll"));
        auto* host = wnd.Find<CActiveXUI>(L"ax");
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(Live(), 1);
        EXPECT_FALSE(TestStats()->windowless);
        HWND child = host->GetHostWindow();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(::GetParent(TestStats()->ownWindow), child);

        // The window goes first, then the tree: the site the object freed is not touched, and
        // the frame it kept no longer reaches the deleted control.
        ::DestroyWindow(wnd);
        Close();
        EXPECT_FALSE(::IsWindow(child));
        // Calls the in-place frame the object kept. Now that its control is deleted, the frame
        // must refuse with E_UNEXPECTED.
        CallHeldFrame();
        EXPECT_EQ(TestStats()->lateFrameResult, E_UNEXPECTED);
        EXPECT_EQ(Live(), 0);
    }
}

TEST_F(ActiveXHost, WindowedSiteWithoutAHostWindowHandsOutNoDC)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    IOleObject* object = nullptr;
    ASSERT_EQ(host->GetHostedControl(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    IOleClientSite* client = nullptr;
    // The client site is queried for the windowless site interface, which the host answers even
    // for a windowed object.
    object->GetClientSite(&client);
    ASSERT_NE(client, nullptr);
    IOleInPlaceSiteWindowless* site = nullptr;
    ASSERT_EQ(client->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site)), S_OK);

    HDC hdc = nullptr;
    // While the host window exists, the site hands out a DC of that window.
    ASSERT_EQ(site->GetDC(nullptr, 0, &hdc), S_OK);
    EXPECT_EQ(::WindowFromDC(hdc), host->GetHostWindow());
    site->ReleaseDC(hdc);

    IOleInPlaceObject* inPlace = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
    inPlace->InPlaceDeactivate();
    inPlace->Release();
    ASSERT_EQ(host->GetHostWindow(), nullptr);
    // hdc is preset to a nonnull value so the check can see the failed call clear it.
    hdc = reinterpret_cast<HDC>(1);
    EXPECT_TRUE(FAILED(site->GetDC(nullptr, OLEDC_PAINTBKGND, &hdc))) << "not the screen's DC";
    EXPECT_EQ(hdc, nullptr);

    site->Release();
    client->Release();
    object->Release();
}

TEST_F(ActiveXHost, ThousandCreationsLeaveNoHandlesOrObjectsBehind)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    // Each class is created once before measuring, so the baseline already includes one object and
    // its window.
    for (const CLSID& clsid : {kCLSID_AxTestWindowed, kCLSID_AxTestWindowless}) {
        host->SetClassId(clsid);
        ASSERT_TRUE(host->CreateHostedControl());
        const DWORD gdi = guicount::GdiObjects();
        const DWORD user = guicount::UserObjects();
        // Each of the thousand recreations replaces the previous object, so the live count stays
        // at one.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(host->CreateHostedControl()) << i;
        Pump(10);
        EXPECT_EQ(Live(), 1);
        // A margin of two objects over the baseline is allowed; a handle leaked by each creation
        // would show up as about a thousand.
        EXPECT_LE(guicount::GdiObjects(), gdi + 2);
        EXPECT_LE(guicount::UserObjects(), user + 2);
    }
}

TEST_F(ActiveXHost, SiteContainerAnswers)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    IOleObject* object = nullptr;
    ASSERT_EQ(host->GetHostedControl(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    IOleClientSite* site = nullptr;
    object->GetClientSite(&site);
    ASSERT_NE(site, nullptr);

    IOleContainer* container = nullptr;
    ASSERT_EQ(site->GetContainer(&container), S_OK);
    IEnumUnknown* items = nullptr;
    // The container enumerates exactly one embedding. The second Next returns S_FALSE with nothing
    // fetched and the out-pointer set to null.
    ASSERT_EQ(container->EnumObjects(OLECONTF_EMBEDDINGS, &items), S_OK);
    IUnknown* first = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(1, &first, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    IUnknown* second = nullptr;
    EXPECT_EQ(items->Next(1, &second, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(second, nullptr);
    if (first != nullptr)
        first->Release();
    items->Release();
    container->Release();

    IOleControlSite* control = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control)), S_OK);
    IDispatch* extended = nullptr;
    EXPECT_EQ(control->GetExtendedControl(&extended), S_OK);
    if (extended != nullptr)
        extended->Release();
    // A null out-pointer is rejected with E_POINTER.
    EXPECT_EQ(control->GetExtendedControl(nullptr), E_POINTER);
    control->Release();

    IOleInPlaceSiteWindowless* windowless = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless)),
              S_OK);
    HDC hdc = nullptr;
    EXPECT_EQ(windowless->GetDC(nullptr, 0, &hdc), S_FALSE) << "a windowless object draws on paint only";
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = nullptr;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    // The window context names the manager's window as the frame, and that frame refuses toolbar
    // space.
    ASSERT_EQ(windowless->GetWindowContext(&frame, &doc, &pos, &clip, &info), S_OK);
    EXPECT_EQ(info.hwndFrame, static_cast<HWND>(wnd));
    EXPECT_EQ(frame->RequestBorderSpace(nullptr), INPLACE_E_NOTOOLSPACE);
    frame->Release();
    windowless->Release();

    site->Release();
    object->Release();
}

TEST_F(ActiveXHost, ModuleIsNotTakenFromTheCurrentDirectory)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // A private temporary folder holds a renamed copy of the server and is made current, so the
    // current directory is the only place that module could be found.
    const std::wstring folder = std::wstring(temp) + L"zv_ax_cwd";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\AxCwdOnly.dll";
    ASSERT_TRUE(::CopyFileW(BesideProgram(L"AxTestServer.dll").c_str(), copy.c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(folder.c_str());

    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowless, L"AxCwdOnly.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    IUnknown* object = nullptr;
    // E_PENDING means no object exists, because a bare module name is not looked up in the current
    // directory.
    EXPECT_EQ(host->GetHostedControl(IID_IUnknown, reinterpret_cast<void**>(&object)), E_PENDING);
    // The renamed module was never loaded into the process.
    EXPECT_EQ(::GetModuleHandleW(L"AxCwdOnly.dll"), nullptr);
    // Nor a relative path, which is resolved against the current directory ("C:name": drive C's,
    // which is the temporary folder's drive here).
    for (const wchar_t* relative : {L".\\AxCwdOnly.dll", L"C:AxCwdOnly.dll"}) {
        host->SetModuleName(relative);
        EXPECT_FALSE(host->CreateHostedControl()) << ::testing::PrintToString(std::wstring(relative));
    }
    EXPECT_EQ(::GetModuleHandleW(L"AxCwdOnly.dll"), nullptr);

    // A full path names the module explicitly and is honoured.
    host->SetModuleName(copy.c_str());
    EXPECT_TRUE(host->CreateHostedControl());
    EXPECT_EQ(host->GetHostedControl(IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    if (object != nullptr)
        object->Release();
    // The window is closed before the current directory is restored for later tests.
    Close();
    ::SetCurrentDirectoryW(previous);
}

TEST_F(ActiveXHost, ClassIdsThatNameNothingLeaveTheControlInert)
{
    // Three elements whose class attribute leads to no object: an all-zero id, a ProgID that names
    // no class, and an attribute spelled CLSID. Each must end up with GUID_NULL, so the upper-case
    // attribute name is not read as clsid.
    const std::wstring layout =
        L"<Window size=\"400,300\"><VerticalLayout>"
        L"<ActiveX name=\"null\" clsid=\"{00000000-0000-0000-0000-000000000000}\" width=\"50\" height=\"50\"/>"
        L"<ActiveX name=\"progid\" clsid=\"Zv.NoSuchControl.1\" width=\"50\" height=\"50\"/>"
        L"<ActiveX name=\"upper\" CLSID=\"" + ClsidText(kCLSID_AxTestWindowless) +
        L"\" modulename=\"AxTestServer.dll\" width=\"50\" height=\"50\"/>"
        L"</VerticalLayout></Window>";
    HostWindow& wnd = Open(layout);
    for (LPCWSTR name : {L"null", L"progid", L"upper"}) {
        auto* host = wnd.Find<CActiveXUI>(name);
        ASSERT_NE(host, nullptr) << name;
        EXPECT_TRUE(::IsEqualGUID(host->GetClassId(), GUID_NULL)) << name;
        IUnknown* object = nullptr;
        EXPECT_EQ(host->GetHostedControl(IID_IUnknown, reinterpret_cast<void**>(&object)), E_PENDING) << name;
    }
    EXPECT_EQ(Live(), 0);
    // No showactivex is sent when no object was created.
    EXPECT_EQ(wnd.Count(L"showactivex"), 0);
}

TEST_F(ActiveXHost, ClassRegisteredWithComIsCreatedByItsIdAlone)
{
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    HMODULE server = ::GetModuleHandleW(L"AxTestServer.dll");
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(::GetProcAddress(server, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    IUnknown* factory = nullptr;
    ASSERT_EQ(getClassObject(kCLSID_AxTestWindowed, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    DWORD cookie = 0;
    // Registers the class factory with COM for this process only, so the layout with no modulename
    // can create the class by its id.
    ASSERT_EQ(::CoRegisterClassObject(kCLSID_AxTestWindowed, factory, CLSCTX_INPROC_SERVER,
                                      REGCLS_MULTIPLEUSE, &cookie),
              S_OK);

    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, nullptr));
    EXPECT_EQ(Live(), 1);
    EXPECT_NE(wnd.Find<CActiveXUI>(L"ax")->GetHostWindow(), nullptr);
    // The window is closed and the object checked gone before the registration is revoked at the
    // end.
    Close();
    EXPECT_EQ(Live(), 0);
    ::CoRevokeClassObject(cookie);
}

TEST_F(ActiveXHost, LayeredWindowPrintsTheHostWindowItAttached)
{
    std::wstring layout = Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll");
    // "<Window " is eight characters, and replacing it adds the layered attribute to the root
    // element.
    layout.replace(layout.find(L"<Window "), 8, L"<Window layered=\"true\" ");
    HostWindow& wnd = Open(layout);
    ASSERT_TRUE(wnd.GetPaintManager().IsLayered());
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    HWND child = host->GetHostWindow();
    ASSERT_NE(child, nullptr);
    // The layered window keeps the host window in its list of child windows to print.
    ASSERT_EQ(wnd.GetPaintManager().GetChildWindowCount(), 1);
    EXPECT_EQ(wnd.GetPaintManager().GetChildWindow(0), child);

    // A layered window shows the object only through the host window's WM_PRINT.
    const LONG drawsBefore = TestStats()->draws;
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(TestStats()->draws, drawsBefore);
    EXPECT_EQ(TestStats()->lastDraw.left, 0) << "drawn over the host window's client area";

    IOleInPlaceObject* inPlace = nullptr;
    ASSERT_EQ(host->GetHostedControl(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
    inPlace->InPlaceDeactivate();
    inPlace->Release();
    // Deactivation destroys the host window, which also takes it off that list.
    EXPECT_EQ(wnd.GetPaintManager().GetChildWindowCount(), 0);
}

} // namespace

// --- a "showactivex" handler that lets the object go ---

namespace {

// Releases the hosted object from its own "showactivex", or releases it and creates another.
class ReleasingHost : public HostWindow {
public:
    // recreate chooses whether the handler creates a new object or only releases the current one.
    ReleasingHost(std::wstring skin, bool recreate) : HostWindow(std::move(skin)), m_recreate(recreate) {}
    void Notify(UINotifyMessage& msg) override
    {
        // The base handler runs first, so the notification is counted even when this handler then
        // acts on it.
        HostWindow::Notify(msg);
        // m_busy ignores any showactivex raised while this handler is itself creating or releasing
        // the object.
        if (msg.type != L"showactivex" || m_busy)
            return;
        // The layouts give this window only ActiveX-family senders, so GetInterface yields the
        // host.
        auto* host = static_cast<CActiveXUI*>(msg.sender->GetInterface(L"ActiveX"));
        m_busy = true;
        if (m_recreate)
            recreated = host->CreateHostedControl();
        else
            host->ReleaseHostedControl();
        m_busy = false;
    }
    bool recreated = false;

private:
    bool m_recreate;
    bool m_busy = false;
};

} // namespace

TEST_F(ActiveXHost, ShowHandlerThatReleasesTheObjectEndsCreationCleanly)
{
    const std::wstring attributes = L" name=\"ax\" clsid=\"" + ClsidText(kCLSID_AxTestWindowed) +
                                    L"\" modulename=\"AxTestServer.dll\" width=\"200\" height=\"100\"/><Button name=\"other\" height=\"30\"/>";
    // The web browser and Flash controls create through the same host.
    for (LPCWSTR tag : {L"ActiveX", L"WebBrowser", L"Flash"}) {
        SCOPED_TRACE(testing::Message() << tag);
        // The watch's count must stay zero through opening and closing the window.
        AccessViolationWatch watch;
        const std::wstring layout = std::wstring(L"<Window size=\"400,300\"><VerticalLayout><") + tag +
                                    attributes + L"</VerticalLayout></Window>";
        m_wnd = std::make_unique<ReleasingHost>(layout, false);
        ASSERT_TRUE(m_wnd->Open());
        auto* host = static_cast<CActiveXUI*>(m_wnd->GetPaintManager().FindControl(L"ax"));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(m_wnd->Count(L"showactivex"), 1);
        IUnknown* object = nullptr;
        // The handler released the object during creation, so no object can be reached and no host
        // window remains.
        EXPECT_EQ(host->GetHostedControl(IID_IUnknown, reinterpret_cast<void**>(&object)), E_PENDING);
        EXPECT_EQ(host->GetHostWindow(), nullptr);
        EXPECT_EQ(Live(), 0);
        // The layout pass was not abandoned: the control below is placed.
        EXPECT_GT(m_wnd->GetPaintManager().FindControl(L"other")->GetPos().bottom, 0);
        // Only the WebBrowser tag yields a CWebBrowserUI, and its browser interface must be
        // cleared too.
        if (auto* web = static_cast<CWebBrowserUI*>(host->GetInterface(L"WebBrowser")))
            EXPECT_EQ(web->GetWebBrowser2(), nullptr);
        Close();
        EXPECT_EQ(watch.Count(), 0) << std::hex << watch.FirstAddress();
    }
}

TEST_F(ActiveXHost, WindowedObjectCreatedWhileHiddenKeepsItsWindowHidden)
{
    HostWindow& wnd = Open(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"));
    auto* host = wnd.Find<CActiveXUI>(L"ax");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetHostWindow(), nullptr);
    host->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(host->GetHostWindow()));
    // Made again while hidden: the new window follows the control, not the object's style.
    ASSERT_TRUE(host->CreateHostedControl());
    ASSERT_NE(host->GetHostWindow(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(host->GetHostWindow()));
    host->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(host->GetHostWindow()));
    // A DPI change lays the page out again, and the window follows the control.
    wnd.GetPaintManager().ApplyDpi(192);
    Pump(100);
    RECT rc = {};
    ::GetWindowRect(host->GetHostWindow(), &rc);
    ::MapWindowPoints(HWND_DESKTOP, wnd, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, host->GetPos().left);
    EXPECT_EQ(rc.top, host->GetPos().top);
    EXPECT_EQ(rc.right, host->GetPos().right);
    EXPECT_EQ(rc.bottom - rc.top, 200) << "the control's 100 at 200 %";
}

TEST_F(ActiveXHost, ShowHandlerThatReplacesTheObjectLeavesOnlyTheNewOne)
{
    AccessViolationWatch watch;
    // A reference is taken before ownership moves into m_wnd, so recreated can still be read
    // afterwards.
    auto wnd = std::make_unique<ReleasingHost>(Layout(kCLSID_AxTestWindowed, L"AxTestServer.dll"), true);
    ReleasingHost& host = *wnd;
    m_wnd = std::move(wnd);
    ASSERT_TRUE(m_wnd->Open());
    auto* ax = m_wnd->Find<CActiveXUI>(L"ax");
    ASSERT_NE(ax, nullptr);
    EXPECT_TRUE(host.recreated);
    EXPECT_EQ(Live(), 1);
    EXPECT_NE(ax->GetHostWindow(), nullptr) << "the replacement was activated in place";
    Close();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(watch.Count(), 0) << std::hex << watch.FirstAddress();
}

// --- a control that leaves its window and comes back ---

namespace {

// One hosting case for the move tests: the element tag, the test class, and whether the window is
// layered. A null class writes no clsid or module.
struct HostedKind {
    const wchar_t* name;
    const wchar_t* element;
    const CLSID* clsid; // null for the system web browser
    bool layered = false;
};

// The tests below pick by index: 0 is windowed and 3 is windowless.
const HostedKind kHostedKinds[] = {
    {L"windowed", L"ActiveX", &kCLSID_AxTestWindowed},
    {L"media-like", L"ActiveX", &kCLSID_AxTestMediaLike},
    {L"web browser", L"WebBrowser", nullptr},
    {L"windowless", L"ActiveX", &kCLSID_AxTestWindowless},
    {L"windowed in a layered window", L"ActiveX", &kCLSID_AxTestWindowed, true},
};

// The object beside a tab-header-like button in a row that can give it up.
std::wstring RowLayout(const HostedKind& kind)
{
    // A 200-wide object sits beside a 100-wide button in a 100-high row, so removing the object
    // lets the button move into its place.
    std::wstring ax = std::wstring(L"<") + kind.element + L" name=\"ax\" width=\"200\"";
    if (kind.clsid != nullptr)
        ax += L" clsid=\"" + ClsidText(*kind.clsid) + L"\" modulename=\"AxTestServer.dll\"";
    return std::wstring(L"<Window size=\"400,300\"") + (kind.layered ? L" layered=\"true\"" : L"") +
           L"><VerticalLayout><HorizontalLayout name=\"row\" height=\"100\">" + ax +
           L"/><Button name=\"next\" width=\"100\"/></HorizontalLayout></VerticalLayout></Window>";
}

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A real click (SendInput) at a client point; true once done holds.
bool RealClick(HWND window, POINT pt, const std::function<bool()>& done)
{
    ::ClientToScreen(window, &pt);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute mouse coordinates run from 0 to 65535 across the screen. On a 1920-wide screen,
        // x = 959 gives 959 * 65535 / 1919 = 32750.
        input.mi.dx = pt.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = pt.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
        // All three inputs move to the point; the second adds the button press and the third the
        // release.
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    ::SendInput(3, inputs, sizeof(INPUT));
    // SendInput is processed through the input queue, so the function pumps for up to three
    // seconds until done holds.
    return PumpUntil(done, 3000);
}

RECT PlacedIn(HWND child, HWND parent)
{
    RECT rc = {};
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

int TranslatorRecords(CPaintManagerUI& pm, ITranslateAccelerator* translator)
{
    int count = 0;
    pm.ForEachRecord([&](const char* kind, const void* pointer) {
        // Counts the manager's records of this translator, which is used to check that the browser
        // is registered exactly once after being put back.
        count += std::string(kind) == "accelerator translator" && pointer == translator ? 1 : 0;
    });
    return count;
}

} // namespace

// Removed and kept, the control was unbound but its window stayed at its old place and scale,
// over the button that took that place, and took its clicks.
TEST_F(ActiveXHost, ARemovedObjectHidesItsWindowAndLinesUpAgainWhenPutBack)
{
    for (const HostedKind& kind : kHostedKinds) {
        for (int dpi : {96, 216, 240, 288}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at " << dpi << " dpi");
            ResetTestStats();
            HostWindow& wnd = Open(RowLayout(kind));
            auto* row = wnd.Find<CContainerUI>(L"row");
            auto* ax = wnd.Find<CActiveXUI>(L"ax");
            ASSERT_NE(ax->GetHostWindow(), nullptr);
            // A windowless object reports the manager's own window as its host window.
            const bool windowless = ax->GetHostWindow() == static_cast<HWND>(wnd);
            const HWND own = ax->GetHostWindow();
            // With auto-destroy off, Remove does not delete the object, so it can be added back.
            row->SetAutoDestroy(false);
            ASSERT_TRUE(row->Remove(ax));
            // Once removed, a windowed object's child window must be hidden.
            EXPECT_FALSE(!windowless && ::IsWindowVisible(own));
            ax->SetVisible(false);
            ax->SetVisible(true);
            EXPECT_FALSE(!windowless && ::IsWindowVisible(own)) << "shown again while in no window";

            ::SendMessageW(wnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // A real click at the button, which now sits in the object's old place, must reach the
            // button.
            const int clicks = wnd.Count(L"click");
            const RECT next = wnd.Find<CControlUI>(L"next")->GetPos();
            EXPECT_TRUE(RealClick(wnd, POINT{next.left + 10, next.top + 10}, [&] { return wnd.Count(L"click") > clicks; }))
                << "the button in the object's old place takes the click";

            ASSERT_TRUE(row->AddAt(ax, 0));
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            // After the DPI change the 200 width scales; at 216 dpi it becomes MulDiv(200, 216,
            // 96) = 450.
            EXPECT_EQ(ax->GetPos().right - ax->GetPos().left, ::MulDiv(200, dpi, 96));
            if (windowless) {
                const POINT at = Centre(ax->GetPos());
                ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                // One click is expected because the stats are reset at the start of each round.
                EXPECT_EQ(TestStats()->clicks, 1) << "the object's input comes through the manager again";
            } else {
                EXPECT_TRUE(::IsWindowVisible(ax->GetHostWindow()));
                const RECT placed = PlacedIn(ax->GetHostWindow(), wnd);
                EXPECT_TRUE(::EqualRect(&placed, &ax->GetPos()));
            }
            if (kind.layered)
                EXPECT_EQ(wnd.GetPaintManager().GetChildWindowCount(), 1) << "printed into the layered window";
            if (auto* web = static_cast<CWebBrowserUI*>(ax->GetInterface(L"WebBrowser")))
                EXPECT_EQ(TranslatorRecords(wnd.GetPaintManager(), web), 1) << "the browser's keys";

            // With auto-destroy back on, this Remove frees the object along with any window it
            // owns.
            row->SetAutoDestroy(true);
            ASSERT_TRUE(row->Remove(ax));
            EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(own) || windowless; }, 2000)) << "freed, it goes";
            Close();
        }
    }
}

// A windowless object lives in its manager's window and knew that window by its handle. Once the
// window is gone its handle value comes back with a new window, which is another window all the same.
TEST_F(ActiveXHost, AWindowlessObjectTakenToANewWindowWithTheOldHandleIsMadeAgain)
{
    HostWindow& first = Open(RowLayout(kHostedKinds[3]));
    auto* ax = first.Find<CActiveXUI>(L"ax");
    ASSERT_EQ(ax->GetHostWindow(), static_cast<HWND>(first)) << "not windowless";
    first.Find<CContainerUI>(L"row")->SetAutoDestroy(false);
    ASSERT_TRUE(first.Find<CContainerUI>(L"row")->Remove(ax));
    const HWND old = first;
    // The InitNew count is recorded before the move; adding the object to the new window must make
    // it again exactly once.
    const LONG made = TestStats()->initNewCalls;
    ::DestroyWindow(first);

    // The new window must receive the old handle value, or the test would not cover the reused
    // handle.
    ASSERT_TRUE(handle_reuse::BringBack(old)) << "the old window's handle slot was never reached";
    HostWindow second(L"<Window size=\"400,300\"><VerticalLayout><HorizontalLayout name=\"row\" "
                      L"height=\"100\"><Button width=\"100\"/></HorizontalLayout></VerticalLayout></Window>");
    ASSERT_TRUE(second.Open());
    ASSERT_EQ(static_cast<HWND>(second), old) << "the handle did not come back";

    ASSERT_TRUE(second.Find<CContainerUI>(L"row")->Add(ax));
    ::RedrawWindow(second, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(TestStats()->initNewCalls, made + 1) << "the object of the window gone was kept";
    EXPECT_EQ(ax->GetHostWindow(), static_cast<HWND>(second));
    EXPECT_EQ(Live(), 1);
    ::DestroyWindow(second);
}

// Moved into another window, the object kept its window in the first one (and, once the first
// window was gone, the handle of the window gone with it).
TEST_F(ActiveXHost, AnObjectMovedToAnotherWindowIsMadeAgainThere)
{
    for (int dpi : {96, 216, 240, 288}) {
        for (bool firstGone : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi" << (firstGone ? ", first window gone" : ""));
            HostWindow& first = Open(RowLayout(kHostedKinds[0]));
            HostWindow second(L"<Window size=\"400,300\"><VerticalLayout><HorizontalLayout name=\"row\" "
                              L"height=\"100\"><Button width=\"100\"/></HorizontalLayout></VerticalLayout></Window>");
            ASSERT_TRUE(second.Open());
            ::SendMessageW(second, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
            auto* ax = first.Find<CActiveXUI>(L"ax");
            first.Find<CContainerUI>(L"row")->SetAutoDestroy(false);
            ASSERT_TRUE(first.Find<CContainerUI>(L"row")->Remove(ax));
            // With the first window destroyed before the move, the control must already have
            // forgotten its host window.
            if (firstGone) {
                ::DestroyWindow(first);
                EXPECT_EQ(ax->GetHostWindow(), nullptr);
            }
            ASSERT_TRUE(second.Find<CContainerUI>(L"row")->Add(ax));
            ::RedrawWindow(second, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            ASSERT_NE(ax->GetHostWindow(), nullptr);
            EXPECT_EQ(::GetParent(ax->GetHostWindow()), static_cast<HWND>(second));
            const RECT placed = PlacedIn(ax->GetHostWindow(), second);
            // The recreated child window sits exactly over the item in the second window.
            EXPECT_TRUE(::EqualRect(&placed, &ax->GetPos()));
            EXPECT_EQ(Live(), 1);
            ::DestroyWindow(second);
            Close();
        }
    }
}
