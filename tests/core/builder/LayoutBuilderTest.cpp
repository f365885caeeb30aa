// Control factory and layout builder: class names in any case, elements, attributes, includes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder/ControlFactory.h"
#include "builder/DialogBuilder.h"
#include "control/ButtonUI.h"
#include "control/ControlUI.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "layout/ContainerUI.h"
#include "layout/TabLayoutUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"
#include "manager/UIResources.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"
#include "resource/UIResourceTable.h"

using namespace ZvUI;

namespace {

// --- factory ---

struct FactoryCase {
    const wchar_t* name;
    const wchar_t* cls;  // null: not created
};

// Looking a name up ignores case but needs the leading C and the trailing UI; names without the C,
// the empty name and unknown names are each expected to give null.
TEST(ControlFactory, CreatesBuiltInClassesInAnyCase)
{
    const FactoryCase cases[] = {
        {L"CVerticalLayoutUI", L"VerticalLayoutUI"}, {L"cverticallayoutui", L"VerticalLayoutUI"},
        {L"CBUTTONUI", L"ButtonUI"}, {L"CLabelUI", L"LabelUI"}, {L"CTextUI", L"TextUI"},
        {L"CControlUI", L"ControlUI"}, {L"CContainerUI", L"ContainerUI"},
        {L"CHorizontalLayoutUI", L"HorizontalLayoutUI"}, {L"CTabLayoutUI", L"TabLayoutUI"},
        {L"CTileLayoutUI", L"TileLayoutUI"}, {L"CChildLayoutUI", L"ChildLayoutUI"},
        {L"CProgressUI", L"ProgressUI"}, {L"CScrollBarUI", L"ScrollBarUI"},
        {L"COptionUI", L"OptionUI"}, {L"ccheckboxui", L"CheckBoxUI"},
        {L"VerticalLayout", nullptr}, {L"Button", nullptr}, {L"", nullptr}, {L"CNoSuchUI", nullptr}};
    // Each CreateControl call makes a new control that the test owns and deletes itself.
    for (const FactoryCase& c : cases) {
        CControlUI* control = CControlFactory::GetInstance()->CreateControl(c.name);
        if (c.cls == nullptr) {
            EXPECT_EQ(control, nullptr) << c.name;
        } else {
            // ASSERT ends the whole test on the first class that is not created, so the later
            // cases are not checked.
            ASSERT_NE(control, nullptr) << c.name;
            EXPECT_STREQ(control->GetClass(), c.cls) << c.name;
        }
        // Deleting a null pointer does nothing, so the cases that refuse a name need no branch
        // here.
        delete control;
    }
}

TEST(ControlFactory, CreatesEveryClassOfTheFramework)
{
    // All 47 classes a layout may name; each answers its class name without the leading C, but
    // for the two extended-list classes whose names were given otherwise.
    const wchar_t* names[] = {
        L"CControlUI", L"CContainerUI", L"CButtonUI", L"CLabelUI", L"COptionUI", L"CCheckBoxUI",
        L"CProgressUI", L"CScrollBarUI", L"CTextUI", L"CChildLayoutUI", L"CHorizontalLayoutUI",
        L"CTabLayoutUI", L"CTileLayoutUI", L"CVerticalLayoutUI", L"CComboUI", L"CComboBoxUI",
        L"CDateTimeUI", L"CEditUI", L"CGifAnimUI", L"CIPAddressUI", L"CIPAddressExUI", L"CListUI",
        L"CListHeaderUI", L"CListHeaderItemUI", L"CListLabelElementUI", L"CListTextElementUI",
        L"CListContainerElementUI", L"COptionMultiLineUI", L"CRichEditUI", L"CSliderUI",
        L"CTreeNodeUI", L"CTreeViewUI", L"CActiveXUI", L"CFlashUI", L"CGroupBoxUI", L"CMenuUI",
        L"CMenuElementUI", L"CWebBrowserUI", L"CAnimationTabLayoutUI", L"CRollTextUI",
        L"CColorPaletteUI", L"CListExUI", L"CListContainerHeaderItemUI", L"CListTextExtElementUI",
        L"CHotKeyUI", L"CFadeButtonUI", L"CRingUI"};
    // If a class is added to the list without raising the count, or the other way round, the build
    // fails instead of the test silently checking fewer classes.
    static_assert(sizeof(names) / sizeof(names[0]) == 47, "the framework has 47 classes");
    for (const wchar_t* name : names) {
        CControlUI* control = CControlFactory::GetInstance()->CreateControl(name);
        ASSERT_NE(control, nullptr) << name;
        // The expected class is the name without its first character, so "CButtonUI" gives
        // "ButtonUI". The two names compared first are the only exceptions the test allows.
        const std::wstring expected = std::wstring(name) == L"CListExUI"               ? L"XListUI"
                                      : std::wstring(name) == L"CListTextExtElementUI" ? L"ListTextExElementUI"
                                                                                        : name + 1;
        EXPECT_EQ(control->GetClass(), expected) << name;
        delete control;
    }
}

// Creators are plain functions that take no arguments and return a new control. The names "first"
// and "second" show which creator made the control.
CControlUI* MakeFirst() { auto* c = new CControlUI(); c->SetName(L"first"); return c; }
CControlUI* MakeSecond() { auto* c = new CControlUI(); c->SetName(L"second"); return c; }

// The factory is a single instance for the whole process, so "CTwiceUI" stays registered for every
// later test in the same run.
TEST(ControlFactory, RegisteringTwiceKeepsTheFirstCreator)
{
    CControlFactory* factory = CControlFactory::GetInstance();
    factory->RegisterControl(L"CTwiceUI", &MakeFirst);
    // This name differs from the first registration only in case, so it counts as the same name
    // and must not replace the first creator.
    factory->RegisterControl(L"ctwiceui", &MakeSecond);
    CControlUI* control = factory->CreateControl(L"CTWICEUI");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetName(), L"first");
    delete control;
}

// --- builder on a real window ---

LRESULT CALLBACK ManagedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null until CreateManagedWindow stores it, and again after
    // DestroyManagedWindow clears it. Messages sent during creation and destruction therefore go
    // straight to DefWindowProcW.
    auto* pm = reinterpret_cast<CPaintManagerUI*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    // HandleWindowMessage returns true only when it handled the message, and in that case it has
    // filled in result.
    if (pm != nullptr && pm->HandleWindowMessage(msg, wParam, lParam, result))
        return result;
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateManagedWindow(CPaintManagerUI& pm)
{
    // The static initializer registers the window class once per process; every later window
    // reuses that class.
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ManagedProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZvBuilderTestWindow";
        return ::RegisterClassW(&wc);
    }();
    (void)atom;
    // The class name must match the one registered above. The window is a 100 x 100 popup until a
    // layout resizes it.
    HWND hwnd = ::CreateWindowExW(0, L"ZvBuilderTestWindow", L"b", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pm));
    // The manager pointer is stored first, so messages that AttachWindow causes already reach the
    // manager.
    pm.AttachWindow(hwnd);
    return hwnd;
}

// The manager pointer is cleared before the window is destroyed, so messages sent during
// destruction never reach a manager that may already be gone.
void DestroyManagedWindow(HWND hwnd)
{
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd);
}

// Each test gets a new manager and window. TearDown destroys the window while m_pm still exists,
// because members are destroyed only after TearDown.
class BuilderWindow : public ::testing::Test {
protected:
    void SetUp() override { m_hwnd = CreateManagedWindow(m_pm); }
    void TearDown() override { DestroyManagedWindow(m_hwnd); }
    // Create takes the layout (inline text, a file name or a resource id), a resource type, a
    // callback, a manager and a parent. On success the root is installed, so FindControl can reach
    // the names in the tree.
    CControlUI* Build(LPCWSTR xml, IDialogBuilderCallback* cb = nullptr)
    {
        CLayoutBuilder builder;
        CControlUI* root = builder.Create(xml, nullptr, cb, &m_pm, nullptr);
        // A failed build leaves the manager's earlier root in place.
        if (root != nullptr)
            m_pm.SetRootControl(root);
        return root;
    }
    CPaintManagerUI m_pm;
    HWND m_hwnd = nullptr;
};

// Window attribute names match in any case, except "bktrans", which must be spelled exactly; only
// "bktrans" is checked here.
TEST_F(BuilderWindow, WindowAttributesApplyInAnyCaseExceptTheLayeredFour)
{
    CControlUI* root = Build(
        L"<WINDOW SIZE=\"300,200\" Caption=\"0,0,0,50\" sizeBOX=\"4,5,6,7\" roundcorner=\"3,4\" "
        L"MinInfo=\"80,60\" maxinfo=\"900,700\" SHOWDIRTY=\"TRUE\" Bktrans=\"true\" "
        L"DefaultFontColor=\"#FF112233\" tooltiphovertime=\"250\" ShadowSize=\"5\" showshadow=\"true\">"
        L"<VerticalLayout name=\"root\"/></WINDOW>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(m_pm.GetInitialSize().cx, 300);
    EXPECT_EQ(m_pm.GetInitialSize().cy, 200);
    RECT rcWin;
    ::GetWindowRect(m_hwnd, &rcWin);
    // The builder resizes the real window, not only the stored size.
    EXPECT_EQ(rcWin.right - rcWin.left, 300);
    const RECT cap = m_pm.GetCaptionRect();
    EXPECT_EQ(cap.bottom, 50);
    const RECT box = m_pm.GetSizeBox();
    // A single sum checks all four sides: 4 + 5 + 6 + 7 = 22.
    EXPECT_EQ(box.left + box.top + box.right + box.bottom, 22);
    EXPECT_EQ(m_pm.GetRoundCorner().cy, 4);
    EXPECT_EQ(m_pm.GetMinInfo().cx, 80);
    EXPECT_EQ(m_pm.GetMaxInfo().cy, 700);
    EXPECT_TRUE(m_pm.IsShowUpdateRect());
    EXPECT_FALSE(m_pm.IsLayeredRequested());  // "Bktrans" is not "bktrans"
    // "#FF112233" is read as a hex ARGB value.
    EXPECT_EQ(m_pm.GetTextColor(), 0xFF112233u);
    EXPECT_EQ(m_pm.GetHoverTime(), 250);
    EXPECT_TRUE(m_pm.GetShadow()->IsShadowEnabled());
}

// The window size is the one value the builder stores scaled; the other rectangles scale on reading.
TEST(BuilderDpi, WindowSizeIsScaledOnceAtHighDpi)
{
    // Each case gives the expected values for 700 x 420 and caption bottom 50 at that DPI.
    struct Case {
        int dpi;
        int cx, cy, captionBottom;
    };
    // Values are scaled by dpi / 96: at 144, 700 x 1.5 = 1050, 420 x 1.5 = 630 and 50 x 1.5 = 75;
    // at 192 each value doubles.
    for (const Case& c : {Case{144, 1050, 630, 75}, Case{192, 1400, 840, 100}}) {
        SCOPED_TRACE(c.dpi);
        // The DPI is global to the process. Only EXPECTs follow, so the reset to 96 below is
        // always reached and later tests see unscaled values.
        CPaintManagerUI::SetGlobalDpi(c.dpi);
        {
            // The manager lives in the inner block, so it is destroyed before the DPI goes back to
            // 96.
            CPaintManagerUI pm;
            HWND hwnd = CreateManagedWindow(pm);
            CLayoutBuilder builder;
            CControlUI* root = builder.Create(
                L"<Window size=\"700,420\" caption=\"0,0,0,50\"><VerticalLayout/></Window>", nullptr, nullptr, &pm,
                nullptr);
            EXPECT_NE(root, nullptr);
            if (root != nullptr)
                pm.SetRootControl(root);
            EXPECT_EQ(pm.GetInitialSize().cx, c.cx);
            EXPECT_EQ(pm.GetInitialSize().cy, c.cy);
            RECT rcWin;
            ::GetWindowRect(hwnd, &rcWin);
            EXPECT_EQ(rcWin.right - rcWin.left, c.cx);
            EXPECT_EQ(rcWin.bottom - rcWin.top, c.cy);
            // The caption rectangle is scaled when read, so it shows 75 at 144 DPI without being
            // stored scaled.
            EXPECT_EQ(pm.GetCaptionRect().bottom, c.captionBottom);
            DestroyManagedWindow(hwnd);
        }
        CPaintManagerUI::SetGlobalDpi(96);
    }
}

TEST_F(BuilderWindow, ChildrenAttributesDefaultsAndTagsInAnyCase)
{
    // The Default value decodes its entities to text="dflt" width="40", which applies to each
    // Button. Only the font with an id is expected to be counted. The trailing Label is a second
    // top-level element.
    CControlUI* root = Build(
        L"<Window><Default name=\"Button\" value=\"text=&quot;dflt&quot; width=&quot;40&quot;\"/>"
        L"<Font id=\"3\" name=\"Tahoma\" size=\"14\" default=\"true\"/><Font name=\"x\" size=\"30\"/>"
        L"<Style name=\"big\" value=\"height=&quot;33&quot;\"/>"
        L"<verticallayout NAME=\"root\"><HorizontalLayout name=\"row\">"
        L"<Button name=\"a\"/><Button name=\"b\" Text=\"own\"/><BUTTON name=\"c2\"/><Label name=\"l\" style=\"big\"/>"
        L"</HorizontalLayout><Unknown name=\"u\"><Label name=\"lost\"/></Unknown></verticallayout>"
        L"<Label name=\"second\"/></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"root");
    CControlUI* a = m_pm.FindControl(L"a");
    CControlUI* b = m_pm.FindControl(L"b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->GetClass(), L"ButtonUI");
    EXPECT_EQ(a->GetText(), L"dflt");
    // The element's own Text overrides the default text, but the default width of 40 still
    // applies.
    EXPECT_EQ(b->GetText(), L"own");
    EXPECT_EQ(b->GetFixedWidth(), 40);
    EXPECT_EQ(b->GetParent(), m_pm.FindControl(L"row"));
    // Class defaults are looked up under the tag as written.
    ASSERT_NE(m_pm.FindControl(L"c2"), nullptr);
    EXPECT_STREQ(m_pm.FindControl(L"c2")->GetClass(), L"ButtonUI");
    ASSERT_NE(m_pm.FindControl(L"l"), nullptr);
    // The "big" style supplies height 33.
    EXPECT_EQ(m_pm.FindControl(L"l")->GetFixedHeight(), 33);
    // With no callback, the unknown tag is not created, and nothing inside it is built either.
    EXPECT_EQ(m_pm.FindControl(L"u"), nullptr);
    EXPECT_EQ(m_pm.FindControl(L"lost"), nullptr);
    EXPECT_EQ(m_pm.FindControl(L"second"), nullptr);  // built, attached nowhere
    EXPECT_NE(m_pm.GetFontInfo(3), nullptr);
    // The test expects only the font with an id to be counted.
    EXPECT_EQ(m_pm.GetFontCount(), 1);
}

// Records each tag it is asked about, in order and separated by ";", and creates a plain control
// only for "MyThing".
class TagRecorder : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(LPCWSTR tag) override
    {
        tags += tag;
        tags += L";";
        if (wcscmp(tag, L"MyThing") != 0)
            return nullptr;
        auto* c = new CControlUI();
        // The returned control is handed to the builder, which places it in the tree.
        return c;
    }
    std::wstring tags;
};

TEST_F(BuilderWindow, UnknownTagsGoToTheCallbackAsWritten)
{
    TagRecorder cb;
    CControlUI* root = Build(L"<Window><VerticalLayout><MyThing name=\"t\"/><mystery/></VerticalLayout></Window>", &cb);
    ASSERT_NE(root, nullptr);
    // Built-in tags never reach the callback; the unknown tags arrive with their case unchanged.
    // "mystery" gets null and is left out.
    EXPECT_EQ(cb.tags, L"MyThing;mystery;");
    ASSERT_NE(m_pm.FindControl(L"t"), nullptr);
}

// A Label is not a container: its child is not built, but building goes on with the Label's next
// sibling.
TEST_F(BuilderWindow, ParentWithoutContainerEndsTheLevel)
{
    CControlUI* root = Build(L"<Window><VerticalLayout><Label name=\"p\"><Label name=\"c\"/></Label>"
                             L"<Label name=\"after\"/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(m_pm.FindControl(L"p"), nullptr);
    EXPECT_NE(m_pm.FindControl(L"after"), nullptr);
    EXPECT_EQ(m_pm.FindControl(L"c"), nullptr);
}

TEST_F(BuilderWindow, FailuresReturnNullAndApplyNothing)
{
    // The three inputs are an unclosed element, a missing file, and a well-formed layout with no
    // control. Each returns null.
    const wchar_t* bad[] = {L"<Window size=\"300,200\"><VerticalLayout></Window>",
                            L"no-such-file.xml", L"<Window size=\"300,200\"></Window>"};
    for (const wchar_t* xml : bad) {
        CLayoutBuilder builder;
        EXPECT_EQ(builder.Create(xml, nullptr, nullptr, &m_pm, nullptr), nullptr) << xml;
    }
    EXPECT_EQ(m_pm.GetInitialSize().cx, 300);  // the valid, empty layout applied its window
    CLayoutBuilder builder;
    // There is no resource 999 of type ZVXML in the module, so the build returns null.
    EXPECT_EQ(builder.Create(MAKEINTRESOURCEW(999), L"ZVXML", nullptr, &m_pm, nullptr), nullptr);
}

// --- includes from files ---

std::wstring TempFolder()
{
    // The folder is created under the temp path; if it already exists, CreateDirectoryW fails and
    // nothing changes. The trailing backslash lets file names be appended directly.
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    std::wstring folder = std::wstring(dir) + L"zvbuilder\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void WriteFile(const std::wstring& path, const char* text)
{
    // The file is opened in binary mode, so the bytes are written exactly. A failed ASSERT here
    // returns only from this helper; the calling test goes on.
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

// Three included copies, one more include with its tag and attribute in other cases, and the child
// layout give the root five items.
TEST_F(BuilderWindow, IncludeRepeatsAFileUnderTheCurrentParent)
{
    const std::wstring folder = TempFolder();
    WriteFile(folder + L"item.xml", "<Window><Label text=\"inc\"/></Window>");
    WriteFile(folder + L"main.xml",
              "<Window><VerticalLayout name=\"root\"><Include source=\"item.xml\" count=\"3\"/>"
              "<include SOURCE=\"item.xml\"/><ChildLayout name=\"child\" xmlfile=\"item.xml\"/>"
              "</VerticalLayout></Window>");
    // The resource folder is global; relative names such as "item.xml" are resolved against it.
    CPaintManagerUI::SetResourceFolder(folder.c_str());
    CControlUI* root = Build(L"main.xml");
    // The child layout builds its own file when the finished tree is attached.
    CControlUI* child = m_pm.FindControl(L"child");
    ASSERT_NE(child, nullptr);
    // The child layout holds the one Label from item.xml.
    auto* childItems = static_cast<IContainerUI*>(child->GetInterface(L"IContainer"));
    EXPECT_EQ(childItems->GetCount(), 1);
    // The folder is reset before the root checks, so a failed assertion below does not leave it
    // set for later tests.
    CPaintManagerUI::SetResourceFolder(L"");
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetCount(), 5);
    // Index 3 is the item from the second include, which comes after the three counted copies.
    EXPECT_EQ(container->GetItemAt(3)->GetText(), L"inc");
}

// Counts the controls alive, so a test can see which ones the builder freed.
class CountedControl : public CControlUI {
public:
    CountedControl() { ++live; }
    ~CountedControl() override { --live; }
    // The count is static, so tests that use it reset it first.
    static int live;
};
int CountedControl::live = 0;

// Creates a CountedControl only for the tag "Counted"; every other unknown tag gets null.
class CountingCallback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(LPCWSTR tag) override
    {
        return wcscmp(tag, L"Counted") == 0 ? new CountedControl() : nullptr;
    }
};

TEST_F(BuilderWindow, ControlsThatNobodyOwnsAreDeleted)
{
    CountingCallback cb;
    // The count is reset here because it carries over from earlier tests.
    CountedControl::live = 0;
    {
        CLayoutBuilder builder;
        // Of all the Counted elements, only "kept" sits in a container under the first top-level
        // control. Everything else has no owner and is expected to be freed, leaving one alive.
        CControlUI* root = builder.Create(
            L"<Window><VerticalLayout name=\"root\">"
            L"<Label name=\"p\"><Counted name=\"orphan\"/><Counted name=\"orphan2\"/></Label>"
            L"<Counted name=\"kept\"/></VerticalLayout>"
            L"<Counted name=\"extra\"/><Counted name=\"extra2\"><Counted/></Counted></Window>",
            nullptr, &cb, &m_pm, nullptr);
        ASSERT_NE(root, nullptr);
        // A label takes no children, and only the first top-level control has an owner.
        EXPECT_EQ(CountedControl::live, 1);
        // From here the manager's tree holds "kept".
        m_pm.SetRootControl(root);
        ASSERT_NE(m_pm.FindControl(L"kept"), nullptr);
        EXPECT_EQ(m_pm.FindControl(L"orphan"), nullptr);
    }
    // A counted control as the whole layout is the caller's.
    CLayoutBuilder single;
    // Two top-level Counted elements: the first is returned to the caller and the second is freed.
    // The count of 2 is "kept" plus "alone".
    CControlUI* alone = single.Create(L"<Window><Counted/><Counted/></Window>", nullptr, &cb, &m_pm, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(CountedControl::live, 2);
    delete alone;
    EXPECT_EQ(CountedControl::live, 1);
    // The root is cleared before the fixture tears down the window.
    m_pm.SetRootControl(nullptr);
}

// An Include at the top level has no parent. Its four controls (two files' worth, twice) are
// dropped, and the Counted after it becomes the root.
TEST_F(BuilderWindow, IncludeWithoutAParentLeavesNothingBehind)
{
    CountingCallback cb;
    CountedControl::live = 0;
    const std::wstring folder = TempFolder();
    WriteFile(folder + L"counted.xml", "<Window><Counted/><Counted/></Window>");
    CPaintManagerUI::SetResourceFolder(folder.c_str());
    CLayoutBuilder builder;
    CControlUI* root = builder.Create(L"<Window><Include source=\"counted.xml\" count=\"2\"/><Counted/></Window>",
                                      nullptr, &cb, &m_pm, nullptr);
    CPaintManagerUI::SetResourceFolder(L"");
    // Included controls never count as the first of the level.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(CountedControl::live, 1);
    // The root was never given to the manager, so deleting it is the test's job.
    delete root;
    EXPECT_EQ(CountedControl::live, 0);
}

} // namespace

namespace {

// --- resources and the archive ---

TEST_F(BuilderWindow, ResourceLayoutIncludesResourceIdsOfItsType)
{
    CLayoutBuilder builder;
    // Resource 201 of type ZVXML is linked into the test program, and its include is another
    // resource id of the same type.
    CControlUI* root = builder.Create(MAKEINTRESOURCEW(201), L"ZVXML", nullptr, &m_pm, nullptr);
    ASSERT_NE(root, nullptr);
    m_pm.SetRootControl(root);
    EXPECT_EQ(m_pm.GetInitialSize().cx, 220);
    auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetCount(), 2);
    // The text is compared with a non-ASCII string, so the included resource's text must come
    // through as the same UTF-16 characters.
    EXPECT_TRUE(container->GetItemAt(1)->GetText() == L"资源");
}

TEST_F(BuilderWindow, ArchiveLayoutLoadsItsImagesAndIncludes)
{
    // The same zip as a file archive: the image reader opens archives by name.
    CPaintManagerUI::SetResourceFolder(ZV_SKIN_BUILD_DIR);
    // The archive is named relative to the resource folder set just above.
    CPaintManagerUI::SetResourceArchive(L"builder_skin.zip");
    CControlUI* root = Build(L"arc_main.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"arcroot");
    ASSERT_NE(m_pm.FindControl(L"arcbtn"), nullptr);
    EXPECT_TRUE(m_pm.FindControl(L"arcbtn")->GetText() == L"archive");
}

} // namespace

namespace {

// --- one skin with every element, from the zip linked into the program ---

struct ClassCase {
    // The name of a control in the skin, and the class it must answer.
    const wchar_t* name;
    const wchar_t* cls;
};

// The pixel at a window point of a bitmap that GenerateBitmap painted for the whole client area.
DWORD PixelAt(HBITMAP bitmap, int x, int y)
{
    // bmBits is set only for a DIB section; GenerateBitmap's result is read as one.
    DIBSECTION ds = {};
    ::GetObjectW(bitmap, sizeof(ds), &ds);
    const auto* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
    // A positive height means rows are stored bottom first. In a 300-row bitmap, y = 3 is stored
    // row 296.
    const int row = ds.dsBmih.biHeight > 0 ? ds.dsBm.bmHeight - 1 - y : y;
    // The mask drops the alpha byte and leaves 0xRRGGBB.
    return bits[row * ds.dsBm.bmWidth + x] & 0xFFFFFF;
}

// The archive is the zip linked into the program as resource 113 of type ZVZIP_RES, read from
// memory.
class FullSkin : public BuilderWindow {
protected:
    void SetUp() override
    {
        BuilderWindow::SetUp();
        HMODULE module = ::GetModuleHandleW(nullptr);
        HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(113), L"ZVZIP_RES");
        ASSERT_NE(res, nullptr);
        // A locked resource stays valid while the module is loaded, so the archive can keep
        // reading these bytes.
        const void* bytes = ::LockResource(::LoadResource(module, res));
        CPaintManagerUI::SetResourceArchive(bytes, static_cast<int>(::SizeofResource(module, res)));
    }
    void TearDown() override
    {
        // The archive is cleared before the window goes, so later tests read from files again.
        CPaintManagerUI::SetResourceArchive(L"");
        BuilderWindow::TearDown();
    }
};

TEST_F(FullSkin, EveryElementOfTheFormatBuildsARealWindow)
{
    CControlUI* root = Build(L"full_main.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"fullroot");

    // Window attributes in any case.
    EXPECT_EQ(m_pm.GetInitialSize().cx, 400);
    EXPECT_EQ(m_pm.GetInitialSize().cy, 300);
    EXPECT_EQ(m_pm.GetCaptionRect().bottom, 30);
    EXPECT_EQ(m_pm.GetRoundCorner().cx, 4);
    EXPECT_EQ(m_pm.GetMinInfo().cx, 200);
    EXPECT_EQ(m_pm.GetTextColor(), 0xFF202020u);

    // Font, Import and Image.
    ASSERT_NE(m_pm.GetFontInfo(1), nullptr);
    EXPECT_EQ(m_pm.GetFontInfo(1)->faceName, L"Zv Plain Face");
    EXPECT_TRUE(m_pm.GetFontInfo(1)->bold);
    EXPECT_EQ(m_pm.GetDefaultFontInfo()->faceName, L"Tahoma");
    // The skin imports exactly one font file.
    EXPECT_EQ(m_pm.GetFontFileCount(), 1);
    const UIImageInfo* button = m_pm.FindImage(L"btn.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width, 20);
    EXPECT_FALSE(button->alpha);
    const UIImageInfo* bar = m_pm.FindImage(L"bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->alpha);  // the magenta stripe is masked out

    // One element per control class, tags in any case.
    const ClassCase classes[] = {
        {L"fullroot", L"VerticalLayoutUI"}, {L"left", L"VerticalLayoutUI"}, {L"body", L"HorizontalLayoutUI"},
        {L"title", L"LabelUI"},   {L"closebtn", L"ButtonUI"}, {L"text", L"TextUI"},
        {L"opt1", L"OptionUI"},   {L"check", L"CheckBoxUI"},  {L"prg", L"ProgressUI"},
        {L"sbar", L"ScrollBarUI"}, {L"plain", L"ControlUI"},  {L"box", L"ContainerUI"},
        {L"tabs", L"TabLayoutUI"}, {L"tiles", L"TileLayoutUI"}, {L"child", L"ChildLayoutUI"}};
    for (const ClassCase& c : classes) {
        CControlUI* control = m_pm.FindControl(c.name);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->GetClass(), c.cls) << c.name;
    }

    // Default and Style, with the element's own attributes last.
    auto* close = static_cast<CButtonUI*>(m_pm.FindControl(L"closebtn"));
    // Height and image come from the Default and Style; the element's own attributes are applied
    // last.
    EXPECT_EQ(close->GetFixedHeight(), 28);
    EXPECT_EQ(close->GetNormalImage(), L"btn.png");
    EXPECT_EQ(static_cast<CLabelUI*>(m_pm.FindControl(L"tab0"))->GetTextColor(), 0xFF000080u);
    EXPECT_EQ(static_cast<CLabelUI*>(m_pm.FindControl(L"title"))->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(m_pm.FindControl(L"captionbar")->GetFixedHeight(), 30);
    auto* body = static_cast<CContainerUI*>(m_pm.FindControl(L"body"));
    EXPECT_EQ(body->GetInset().left, 6);
    EXPECT_EQ(body->GetBkColor(), 0xFFE8F0F8u);

    // Include from the archive, the child layout's own file, and the stateful controls.
    auto* tiles = static_cast<IContainerUI*>(m_pm.FindControl(L"tiles")->GetInterface(L"IContainer"));
    // The tiles container holds the five items included from the archive.
    EXPECT_EQ(tiles->GetCount(), 5);
    auto* child = static_cast<IContainerUI*>(m_pm.FindControl(L"child")->GetInterface(L"IContainer"));
    EXPECT_EQ(child->GetCount(), 1);
    EXPECT_TRUE(static_cast<COptionUI*>(m_pm.FindControl(L"opt1"))->IsSelected());
    EXPECT_FALSE(static_cast<COptionUI*>(m_pm.FindControl(L"opt2"))->IsSelected());
    // The skin selects the second tab.
    EXPECT_EQ(static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tabs"))->GetCurSel(), 1);

    // Shown and painted: the layout places the tree in the skin's size.
    ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hwnd);
    RECT client;
    ::GetClientRect(m_hwnd, &client);
    // The client area takes the skin's 400-pixel width from the Window element.
    ASSERT_EQ(client.right, 400);
    EXPECT_EQ(root->GetPos().bottom, 300);
    // Paints the manager's whole tree into a bitmap the size of the client area; PixelAt reads it.
    HBITMAP shot = CUIRender::GenerateBitmap(&m_pm, client, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot, 330, 3), 0x2060A0u);  // caption style
    const RECT prg = m_pm.FindControl(L"prg")->GetPos();
    // A track wider than 100 pixels keeps the points 5 pixels in from each end clearly inside the
    // filled part and the empty part.
    ASSERT_GT(prg.right - prg.left, 100);
    EXPECT_EQ(PixelAt(shot, prg.left + 5, prg.top + 7), 0x30A030u);   // filled part
    EXPECT_EQ(PixelAt(shot, prg.right - 5, prg.top + 7), 0xCCCCCCu);  // the track beyond 60 %
    const RECT box = m_pm.FindControl(L"box")->GetPos();
    EXPECT_EQ(PixelAt(shot, (box.left + box.right) / 2, (box.top + box.bottom) / 2), 0x1E963Cu);
    EXPECT_EQ(PixelAt(shot, (box.left + box.right) / 2, box.top + 1), 0xE8F0F8u);  // masked stripe
    const RECT tab = m_pm.FindControl(L"tab1")->GetPos();
    EXPECT_EQ(PixelAt(shot, tab.right - 3, tab.bottom - 3), 0xFFE0A0u);
    ::DeleteObject(shot);
    // ZV_HOLD_FULL_SKIN keeps the window on screen for five seconds, for a look at it.
    if (::GetEnvironmentVariableW(L"ZV_HOLD_FULL_SKIN", nullptr, 0) != 0) {
        // 100 rounds of 50 ms make five seconds; pumping messages keeps the window painted and
        // responsive.
        for (int i = 0; i < 100; ++i) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            ::Sleep(50);
        }
    }
}

TEST_F(FullSkin, ResourceTableFromTheArchiveNamesImagesAndLayouts)
{
    // Releasing first makes the table load fresh from res.xml; it is released again at the end, so
    // later tests start without it.
    CUIResourceTable::Release();
    ASSERT_TRUE(CUIResourceTable::Instance()->LoadFromResource(L"res.xml", nullptr));
    // "tile" names the archive's full_item.xml, "logo" its btn.png.
    CControlUI* root = Build(L"<Window><VerticalLayout><Include source=\"tile\"/>"
                             L"<Control name=\"logo\" bkimage=\"logo\"/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    auto* items = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
    // The two items are the included tile and the logo control.
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetItemAt(0)->GetText(), L"tile");
    ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hwnd);
    const RECT logo = m_pm.FindControl(L"logo")->GetPos();
    ASSERT_GT(logo.bottom - logo.top, 10);
    // Only the top-left 100 x 100 is painted; x = 50 falls inside the logo.
    HBITMAP shot = CUIRender::GenerateBitmap(&m_pm, RECT{0, 0, 100, 100}, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot, 50, (logo.top + logo.bottom) / 2), 0x285AAAu);  // the button face's blue
    ::DeleteObject(shot);
    CUIResourceTable::Release();
}

} // namespace

namespace {

// Three levels, outer, middle and the button; the button's own height is 40.
constexpr wchar_t kTwoLevels[] =
    L"<Window><HorizontalLayout name=\"outer\"><VerticalLayout name=\"middle\">"
    L"<Button name=\"deep\" height=\"40\" text=\"go\"/></VerticalLayout></HorizontalLayout></Window>";
constexpr wchar_t kIncludesTwoLevels[] = L"<Window><Include source=\"two_levels.xml\"/></Window>";
// The button's height comes from the class defaults of the window it lives in.
constexpr wchar_t kTwoLevelsDefaulted[] =
    L"<Window><HorizontalLayout name=\"outer\"><VerticalLayout name=\"middle\">"
    L"<Button name=\"deep\" text=\"go\"/></VerticalLayout></HorizontalLayout></Window>";

// Collects the sender name of each click notification, in order.
class ClickLog : public INotifyUI {
public:
    void Notify(UINotifyMessage& msg) override
    {
        if (msg.type == L"click" && msg.sender != nullptr)
            clicked.push_back(msg.sender->GetName().GetData());
    }
    std::vector<std::wstring> clicked;
};

// One value for each way of building that the switch below covers.
enum class Way {
    IntoLiveParent,
    AddedAfterwards,
    IntoParentAddedAfterwards,
    IncludedIntoLiveParent,
    IntoLiveParentNoManagerNamed,
    IntoLiveParentOtherManagerNamed
};

} // namespace

// Built straight into a container of a live window, built apart and added, or included: every
// level ends up in the window, laid out by its own attributes and answering clicks.
TEST(BuilderBinding, EveryLevelIsBoundWhicheverWayItIsBuilt)
{
    const std::wstring folder = TempFolder();
    std::string xml;
    // Narrowing each character to one byte keeps the text unchanged because the layout is plain
    // ASCII.
    for (const wchar_t* p = kTwoLevels; *p != L'\0'; ++p)
        xml += static_cast<char>(*p);
    WriteFile(folder + L"two_levels.xml", xml.c_str());
    CPaintManagerUI::SetResourceFolder(folder.c_str());
    const struct {
        const char* name;
        Way way;
    } ways[] = {
        {"into a parent in the window", Way::IntoLiveParent},
        {"apart, then added", Way::AddedAfterwards},
        {"into a parent not yet in the window, then added", Way::IntoParentAddedAfterwards},
        {"included into a parent in the window", Way::IncludedIntoLiveParent},
        {"into a parent in the window, no manager named", Way::IntoLiveParentNoManagerNamed},
        {"into a parent in the window, another window's manager named", Way::IntoLiveParentOtherManagerNamed},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        // Each case gets its own manager, window and host, so no case sees another's tree.
        CPaintManagerUI pm;
        HWND hwnd = CreateManagedWindow(pm);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 400, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        // The two managers give Button different default heights. In the Defaulted cases a height
        // of 40, not 90, shows the default came from the window the button lives in.
        pm.AddClassDefaults(L"Button", L"height=\"40\"");
        CPaintManagerUI other;
        const HWND otherWindow = CreateManagedWindow(other);
        other.AddClassDefaults(L"Button", L"height=\"90\"");
        ClickLog log;
        pm.AddNotifyListener(&log);
        // After SetRootControl the manager owns the host.
        auto* host = new CVerticalLayoutUI();
        pm.SetRootControl(host);
        CLayoutBuilder builder;
        switch (w.way) {
        case Way::IntoLiveParent:
            ASSERT_NE(builder.Create(kTwoLevels, nullptr, nullptr, &pm, host), nullptr);
            break;
        case Way::AddedAfterwards:
            // With no parent, Create returns the top-level control, and Add attaches it to the
            // live host.
            ASSERT_TRUE(host->Add(builder.Create(kTwoLevels, nullptr, nullptr, &pm, nullptr)));
            break;
        case Way::IntoParentAddedAfterwards: {
            // This container is not in the window while the layout is built into it; it is added
            // afterwards.
            auto* apart = new CVerticalLayoutUI();
            ASSERT_NE(builder.Create(kTwoLevels, nullptr, nullptr, &pm, apart), nullptr);
            ASSERT_TRUE(host->Add(apart));
            break;
        }
        case Way::IncludedIntoLiveParent:
            // The return value is not checked; the test relies on the included controls landing
            // under the host.
            builder.Create(kIncludesTwoLevels, nullptr, nullptr, &pm, host);
            break;
        case Way::IntoLiveParentNoManagerNamed:
            ASSERT_NE(builder.Create(kTwoLevelsDefaulted, nullptr, nullptr, nullptr, host), nullptr);
            break;
        case Way::IntoLiveParentOtherManagerNamed:
            ASSERT_NE(builder.Create(kTwoLevelsDefaulted, nullptr, nullptr, &other, host), nullptr);
            break;
        }
        CControlUI* deep = pm.FindControl(L"deep");
        ASSERT_NE(deep, nullptr);
        // Walks up from the button to the host. Each level must have a parent, this manager, and
        // be bound to it.
        for (CControlUI* c = deep; c != host; c = c->GetParent()) {
            ASSERT_NE(c, nullptr) << "a level lost its parent";
            EXPECT_EQ(c->GetManager(), &pm) << c->GetName().GetData();
            EXPECT_TRUE(pm.IsBound(c)) << c->GetName().GetData();
        }
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd);
        const RECT rc = deep->GetPos();
        EXPECT_EQ(rc.bottom - rc.top, 40);
        // The middle of the button, in client coordinates, as mouse messages expect.
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
        // Pumping the queue delivers any notification the click posted.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ASSERT_EQ(log.clicked.size(), 1u);
        EXPECT_EQ(log.clicked[0], L"deep");
        // The listener is removed before the log goes out of scope.
        pm.RemoveNotifyListener(&log);
        DestroyManagedWindow(hwnd);
        DestroyManagedWindow(otherWindow);
    }
    // The folder is reset once, after all cases.
    CPaintManagerUI::SetResourceFolder(L"");
}
