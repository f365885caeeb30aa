// Text is measured only by a control whose size depends on it, once, and again only when the
// text, the font, the room it wraps in or the scale changes: counted through real layouts of a
// window that is resized.
#include "control/TextSizeCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ManagedWindow.h"
#include "TextTestSupport.h"
#include "control/ButtonUI.h"
#include "control/LabelUI.h"
#include "control/TextUI.h"
#include "edit/EditUI.h"
#include "layout/HorizontalLayoutUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/DpiHelper.h"
#include "resource/IQueryControlText.h"
#include "resource/UIResourceTable.h"

using namespace ZvUI;

namespace {

// Counts the measurements a label-family control makes.
template <class Base>
class Counting : public Base {
public:
    int measures = 0;

protected:
    RECT MeasureIn(RECT rc, LPCWSTR text, UINT style) override
    {
        ++measures;
        return Base::MeasureIn(rc, text, style);
    }
};

// 5,000 short lines, 49 K characters: the message of a long error box.
std::wstring Lines(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"line " + std::to_wstring(i) + L"\n";
    return text;
}

enum class Kind { Label, Text, Button, Edit };

struct MeasureCase {
    const char* name;
    Kind kind;
    int width, height;  // fixed size, 0 for none
    bool autoWidth, autoHeight;
    int lines;
    // Measurements after the first layout, after four resizes, after a new text, a new font and a
    // new scale.
    int first, resized, text, font, scale;
};

// Multi-line texts wrap; the rest are single lines.
CLabelUI* Make(const MeasureCase& c, int*& measures)
{
    CLabelUI* control = nullptr;
    if (c.kind == Kind::Text) {
        auto* text = new Counting<CTextUI>();
        measures = &text->measures;
        control = text;
    } else if (c.kind == Kind::Button) {
        auto* button = new Counting<CButtonUI>();
        measures = &button->measures;
        control = button;
    } else {
        auto* label = new Counting<CLabelUI>();
        measures = &label->measures;
        control = label;
    }
    if (c.width > 0)
        control->SetFixedWidth(c.width);
    if (c.height > 0)
        control->SetFixedHeight(c.height);
    control->SetAutoCalcWidth(c.autoWidth);
    control->SetAutoCalcHeight(c.autoHeight);
    if (c.lines > 1) {
        control->SetAttribute(L"wordbreak", L"true");
        control->SetAttribute(L"endellipsis", L"true");
    }
    control->SetText(c.lines > 1 ? Lines(c.lines).c_str() : L"a label");
    return control;
}

const MeasureCase kCases[] = {
    {"text of a fixed height (the message box's message)", Kind::Text, 0, 62, false, false, 5000, 0, 0, 0, 0, 0},
    {"text whose width comes from its text", Kind::Text, 0, 40, true, false, 5, 1, 1, 2, 3, 4},
    {"label of a fixed size", Kind::Label, 120, 29, true, false, 1, 0, 0, 0, 0, 0},
    {"label that fills its row", Kind::Label, 0, 0, false, false, 1, 0, 0, 0, 0, 0},
    {"label whose width comes from its text", Kind::Label, 0, 0, true, false, 1, 1, 1, 2, 3, 4},
    {"label whose height comes from its text at a fixed width", Kind::Label, 150, 0, false, true, 20, 1, 1, 2, 3, 4},
    // Wider, taller only, and back: the width it wraps at changes twice.
    {"label whose height comes from its text at the width on offer", Kind::Label, 0, 0, false, true, 20, 1, 3, 4, 5, 6},
    {"button whose width comes from its text", Kind::Button, 0, 0, true, false, 1, 1, 1, 2, 3, 4},
};

// A window drawing its text through GDI+, as a layered window does, holding the control in a
// vertical layout; each Layout is the manager's own, at a WM_PAINT.
class MeasuredWindow {
public:
    explicit MeasuredWindow(CControlUI* control) : m_window(m_pm, 400, 300)
    {
        m_pm.SetUseGdiplusText(true);
        m_pm.AddFont(1, kFace, 12, false, false, false);
        m_pm.AddFont(2, kFace, 16, false, false, false);
        auto* root = new CVerticalLayoutUI();
        root->Add(control);
        m_pm.SetRootControl(root);
        ::ShowWindow(m_window.Get(), SW_SHOWNOACTIVATE);
        Layout();
    }
    void Resize(int width, int height)
    {
        ::SetWindowPos(m_window.Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
    }
    // The whole tree is laid out anew, as after a resize, whether the control asked or not.
    void Layout()
    {
        m_pm.GetRoot()->NeedUpdate();
        ::UpdateWindow(m_window.Get());
    }
    CPaintManagerUI& Manager() { return m_pm; }

private:
    CPaintManagerUI m_pm;
    ManagedWindow m_window;
};

} // namespace

TEST(TextSizeCache, TextIsMeasuredOnlyWhenTheSizeDependsOnItAndOnlyWhenWhatItDependsOnChanges)
{
    for (const MeasureCase& c : kCases) {
        int* measures = nullptr;
        CLabelUI* control = Make(c, measures);
        control->SetFont(1);
        MeasuredWindow window(control);
        EXPECT_EQ(*measures, c.first) << c.name << ": first layout";
        window.Resize(500, 300);
        window.Resize(500, 400);
        window.Resize(400, 300);
        window.Layout();
        EXPECT_EQ(*measures, c.resized) << c.name << ": resized";
        control->SetText(L"another text");
        window.Layout();
        window.Layout();
        EXPECT_EQ(*measures, c.text) << c.name << ": new text";
        control->SetFont(2);
        window.Layout();
        EXPECT_EQ(*measures, c.font) << c.name << ": new font";
        window.Manager().ApplyDpi(144);
        window.Layout();
        window.Layout();
        EXPECT_EQ(*measures, c.scale) << c.name << ": new scale";
        // The shared fonts were made again at this scale: the next window starts at 100 %.
        window.Manager().ApplyDpi(96);
    }
}

// What a size was measured from is told apart by value: the same font made again at another
// scale, or another size under the same id, is another key; the same one asked again is not.
TEST(TextSizeCache, KeysFollowTheFontTheRoomAndTheWayOfDrawing)
{
    CPaintManagerUI pm;
    ManagedWindow window(pm, 100, 100);
    pm.AddFont(1, kFace, 12, false, false, false);
    pm.AddFont(2, kFace, 13, false, false, false);
    const RECT room = {0, 0, 200, 9999};
    CTextSizeCache cache;
    cache.Keep(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), SIZE{10, 20});
    SIZE size = {0, 0};
    EXPECT_TRUE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size));
    EXPECT_EQ(size.cy, 20);

    const struct {
        const char* name;
        std::function<CTextSizeCache::Key()> key;
    } others[] = {
        {"a narrower room", [&] { return CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, RECT{0, 0, 150, 9999}); }},
        {"another style", [&] { return CTextSizeCache::KeyOf(pm, 1, DT_SINGLELINE, false, room); }},
        {"markup", [&] { return CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, true, room); }},
        {"another font", [&] { return CTextSizeCache::KeyOf(pm, 2, DT_WORDBREAK, false, room); }},
    };
    for (const auto& other : others)
        EXPECT_FALSE(cache.Find(other.key(), size)) << other.name;

    pm.AddFont(1, kFace, 14, false, false, false);
    EXPECT_FALSE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "id 1 made larger";
    // Any font added or made again may be one a markup text names: measured once more, then kept.
    pm.AddFont(1, kFace, 12, false, false, false);
    EXPECT_FALSE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "the same font again";
    cache.Keep(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), SIZE{10, 20});
    EXPECT_TRUE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "asked again";
    pm.SetUseGdiplusText(true);
    EXPECT_FALSE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "GDI+";
    pm.SetUseGdiplusText(false);
    pm.GetDpiHelper()->SetScale(144);
    EXPECT_FALSE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "150 %";
    pm.GetDpiHelper()->SetScale(96);
    cache.Forget();
    EXPECT_FALSE(cache.Find(CTextSizeCache::KeyOf(pm, 1, DT_WORDBREAK, false, room), size)) << "forgotten";
}

namespace {

constexpr wchar_t kShortGreeting[] = L"<Texts><Text id=\"zv.greet\" value=\"Hi\"/></Texts>";
constexpr wchar_t kLongGreeting[] =
    L"<Texts><Text id=\"zv.greet\" value=\"Welcome to the set-up of the editor\"/></Texts>";

// A row of one window holding the control, laid out by the manager at a WM_PAINT.
class RowWindow {
public:
    RowWindow(CControlUI* control, int dpi, const std::function<void(CPaintManagerUI&)>& prepare = {})
        : m_window(m_pm, 900, 200)
    {
        m_pm.AddFont(1, kFace, 12, false, false, false);
        m_pm.AddFont(2, kFace, 16, false, false, false);
        auto* row = new CHorizontalLayoutUI();
        row->Add(control);
        m_pm.SetRootControl(row);
        m_pm.ApplyDpi(dpi);
        // After the scale: applying it makes the shared fonts again at this window's scale, which
        // would take back what another window did to them.
        if (prepare)
            prepare(m_pm);
        ::ShowWindow(m_window.Get(), SW_SHOWNOACTIVATE);
        Relayout();
    }
    ~RowWindow() { m_pm.ApplyDpi(96); }
    // Only what asked for a layout is laid out.
    void Paint() { ::UpdateWindow(m_window.Get()); }
    // What a program does after a change of the whole window (a language or a font switch).
    void Relayout()
    {
        m_pm.GetRoot()->NeedUpdate();
        Paint();
    }
    CPaintManagerUI& Manager() { return m_pm; }

private:
    CPaintManagerUI m_pm;
    ManagedWindow m_window;
};

struct InputCase {
    const char* name;
    Kind kind;
    std::function<void(CLabelUI&)> build;
    std::function<void(CPaintManagerUI&, CLabelUI&)> change;
    // The change is the window's (the program lays out again); a control's own setter asks itself.
    bool windowWide;
    // Gives back what the change left to the whole process.
    std::function<void()> undo = {};
};

// The program's texts in the language chosen last.
class LanguageSource : public IQueryControlText {
public:
    LPCWSTR QueryControlText(LPCWSTR, LPCWSTR) override { return text; }
    LPCWSTR text = L"Hi";
};
LanguageSource g_language;

// Another window's manager, made before the rows: a new manager applies the process scale to the
// shared fonts, which would tell every window of a change on its own.
CPaintManagerUI* g_otherWindow = nullptr;

struct FontRecord {
    std::wstring face;
    int size;
    bool bold, underline, italic;
};

// The shared default font as the process made it from the system's.
const FontRecord& SharedDefaultFontAtStart()
{
    static const FontRecord font = [] {
        CPaintManagerUI pm;
        const UIFontInfo* info = pm.GetDefaultFontInfo();
        return FontRecord{info->faceName.GetData(), info->size, info->bold, info->underline, info->italic};
    }();
    return font;
}

const InputCase kInputs[] = {
    {"the text table gives the id a longer text", Kind::Label,
     [](CLabelUI& c) { c.SetResourceText(true); c.SetText(L"zv.greet"); },
     [](CPaintManagerUI&, CLabelUI&) { ASSERT_TRUE(CUIResourceTable::Instance()->LoadTextTable(kLongGreeting)); },
     true},
    {"resource text switched on", Kind::Label, [](CLabelUI& c) { c.SetText(L"zv.greet"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetResourceText(true); }, false},
    {"a font the markup names made larger under its id", Kind::Label,
     [](CLabelUI& c) { c.SetShowHtml(true); c.SetText(L"a{f 2}wide words{/f}"); },
     [](CPaintManagerUI& pm, CLabelUI&) { pm.AddFont(2, kFace, 30, false, false, false); }, true},
    {"the same in a text control", Kind::Text,
     [](CLabelUI& c) { c.SetShowHtml(true); c.SetText(L"a{f 2}wide words{/f}"); },
     [](CPaintManagerUI& pm, CLabelUI&) { pm.AddFont(2, kFace, 30, false, false, false); }, true},
    {"the default font redefined", Kind::Label, [](CLabelUI& c) { c.SetText(L"default font"); },
     [](CPaintManagerUI& pm, CLabelUI&) { pm.SetDefaultFont(kFace, 24, false, false, false); }, true},
    {"its font set", Kind::Label, [](CLabelUI& c) { c.SetText(L"its own font"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetFont(2); }, false},
    {"its text padding set", Kind::Label, [](CLabelUI& c) { c.SetText(L"padded"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetTextPadding(10, 0, 60, 0); }, false},
    {"markup switched on", Kind::Label, [](CLabelUI& c) { c.SetText(L"{u}under{/u} and {x 40}plain"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetShowHtml(true); }, false},
    {"markup switched on in a text control", Kind::Text,
     [](CLabelUI& c) { c.SetText(L"{u}under{/u} and {x 40}plain"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetShowHtml(true); }, false},
    {"a language switch reloads the text table", Kind::Label,
     [](CLabelUI& c) {
         CUIResourceTable::Instance()->SetTextSource(&g_language);
         c.SetResourceText(true);
         c.SetText(L"zv.greet");
     },
     [](CPaintManagerUI&, CLabelUI&) {
         g_language.text = L"Willkommen zur Einrichtung des Editors";
         CUIResourceTable::Instance()->ReloadTexts();
     },
     true,
     [] {
         g_language.text = L"Hi";
         CUIResourceTable::Instance()->SetTextSource(nullptr);
     }},
    // The label's own font keeps its face and size in these: only the manager's measure generation
    // tells the label.
    {"a shared font the markup names added by another window", Kind::Label,
     [](CLabelUI& c) { c.SetFont(1); c.SetShowHtml(true); c.SetText(L"a{f 7}wide words{/f}"); },
     [](CPaintManagerUI&, CLabelUI&) { g_otherWindow->AddFont(7, kFace, 30, false, false, false, true); },
     true, [] { g_otherWindow->RemoveFont(7, true); }},
    {"the shared fonts made again at another window's new scale", Kind::Label,
     [](CLabelUI& c) { c.SetText(L"the default font"); },
     [](CPaintManagerUI& pm, CLabelUI&) { g_otherWindow->ApplyDpi(pm.GetDpiHelper()->GetDpi() == 96 ? 192 : 96); },
     true, [] { g_otherWindow->ApplyDpi(96); }},
    {"a new shared default font set by another window", Kind::Label,
     [](CLabelUI& c) { c.SetFont(1); c.SetShowHtml(true); c.SetText(L"a{f 9}wide words{/f}"); },
     [](CPaintManagerUI&, CLabelUI&) { g_otherWindow->SetDefaultFont(kFace, 30, false, false, false, true); },
     true,
     [] {
         const FontRecord& font = SharedDefaultFontAtStart();
         g_otherWindow->SetDefaultFont(font.face.c_str(), font.size, font.bold, font.underline, font.italic, true);
     }},
    {"its text style set by attribute", Kind::Label, [](CLabelUI& c) { c.SetText(L"R&&D and Q&&A"); },
     [](CPaintManagerUI&, CLabelUI& c) { c.SetAttribute(L"noprefix", L"true"); }, false},
    // Typed into its open field; one not yet in a window is given the typed text.
    {"an edit typed into", Kind::Edit, [](CLabelUI& c) { c.SetText(L"ab"); },
     [](CPaintManagerUI&, CLabelUI& c) {
         const wchar_t* typed = L" and more words";
         if (c.GetManager() == nullptr) {
             c.SetText((std::wstring(L"ab") + typed).c_str());
             return;
         }
         c.GetManager()->SetFocus(&c);
         const HWND field = static_cast<CEditUI&>(c).GetNativeWindow();
         ASSERT_NE(field, nullptr);
         for (const wchar_t* p = typed; *p != L'\0'; ++p)
             ::SendMessageW(field, WM_CHAR, *p, 1);
         ASSERT_EQ(std::wstring(c.GetText().GetData()), std::wstring(L"ab") + typed);
     },
     false},
};

CLabelUI* MakeSized(const InputCase& c)
{
    CLabelUI* control = c.kind == Kind::Text ? static_cast<CLabelUI*>(new CTextUI())
                        : c.kind == Kind::Edit ? new CEditUI()
                                               : new CLabelUI();
    control->SetAutoCalcWidth(true);
    control->SetFixedHeight(30);
    c.build(*control);
    return control;
}

int DrawnWidth(CControlUI& control)
{
    return control.GetPos().right - control.GetPos().left;
}

} // namespace

// A size is kept only while everything it was measured from stays: each input changed after
// the first layout gives the width a control built with it from the start gets.
TEST(TextSizeCache, AChangedInputGivesTheSizeAFreshControlGets)
{
    (void)SharedDefaultFontAtStart();  // read before a row changes it
    CPaintManagerUI otherWindow;
    g_otherWindow = &otherWindow;
    for (const int dpi : {96, 288}) {
        for (const InputCase& c : kInputs) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
            ASSERT_TRUE(CUIResourceTable::Instance()->LoadTextTable(kShortGreeting));
            CLabelUI* changed = MakeSized(c);
            RowWindow window(changed, dpi);
            const int before = DrawnWidth(*changed);
            c.change(window.Manager(), *changed);
            if (c.windowWide)
                window.Relayout();
            else
                window.Paint();

            // Built with the change in place before its first measurement.
            CLabelUI* fresh = MakeSized(c);
            if (!c.windowWide)
                c.change(window.Manager(), *fresh);
            RowWindow freshWindow(fresh, dpi, [&](CPaintManagerUI& pm) {
                if (c.windowWide)
                    c.change(pm, *fresh);
            });
            EXPECT_NE(DrawnWidth(*fresh), before) << "the change changes nothing it could be told by";
            EXPECT_EQ(DrawnWidth(*changed), DrawnWidth(*fresh));
            if (c.undo)
                c.undo();
        }
    }
    CUIResourceTable::Instance()->ResetTextMap();
    g_otherWindow = nullptr;
}
