#pragma once
// What building layouts may cost a window: what it holds now (its controls, what they were charged
// to build, and its fonts) and the work of the build in progress.

#include <functional>
#include <memory>

namespace ZvUI {

struct LayoutBudget {
    // Units the controls alive were charged when they were built; each gives its own back when it goes.
    long long held = 0;
    // The build in progress's work that nothing alive keeps (include expansions, fonts made again).
    long long work = 0;
    // The build in progress went past the bound.
    bool refused = false;
    // What the window held when a build was last refused, or -1. Until it holds less, a build is
    // refused at once: a skin of many pages too large each pays for the first alone.
    long long refusedHolding = -1;
    // Units the window holds besides its controls (its fonts), counted when asked.
    std::function<long long()> standing;

    long long Total() const { return held + work + (standing ? standing() : 0); }
};

namespace layout_cost {

// One unit is one attribute applied. A control costs what sixteen do (its memory and its share of
// layout and paint), an attribute list applied through a style or a default what eight do and
// one more for every sixteen characters (it is looked up, copied and parsed). 31,000 controls, or
// some 50,000 style lists, build in well under a second and 256 MiB; the installer's main window
// costs about 1,200.
constexpr long long kMaxUnits = 500000;
constexpr long long kControl = 16;
constexpr long long kInclude = 16;
// A font is made and measured by GDI when it is added and again at every DPI change: 30,000 of
// them took over a second through one change there and back. A window's fonts count while it
// holds them; one made again under an id it holds counts for the build that makes it.
constexpr long long kFont = 64;
// A font file's fonts stay in memory while the window lives: the budget's 256 MiB is about 512
// bytes a unit, so three files of the largest size (64 MiB) fit.
constexpr long long kFontFileBytesPerUnit = 512;
constexpr long long kList = 8;
constexpr int kListCharsPerUnit = 16;
// A value is copied and parsed: every 64 characters cost one unit more.
constexpr int kCharsPerUnit = 64;

// Charges the budget in force: to the control being built when one is (it keeps the charge while
// it lives), else to the build's work. False once the budget is spent, and from then on in this
// build. Without a budget in force nothing is counted.
bool Spend(long long units);
// Whether units more fit without charging them (what they stand for is counted once it exists);
// when they do not, the build is refused.
bool Fits(long long units);
// Units for applying a value of `length` characters, and an attribute list of that length.
long long ForLength(long long length);
long long ForList(long long length);
bool Exhausted();
LayoutBudget* Current();

// Puts `budget` in force while the object lives, unless one already is (an include or a style
// inside a build is charged to the build); a null budget keeps the one in force. The outermost
// scope starts the build's work afresh (refused at once while the window holds what it held at
// the last refusal) and drops the work when it ends; what the window holds stays counted.
class Scope {
public:
    explicit Scope(std::shared_ptr<LayoutBudget> budget);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    bool IsOutermost() const { return m_own; }

private:
    bool m_own;
};

// What one control was charged to build, held in the budget it was charged to until it is given
// back: when the control goes, or when it is queued to go.
class Charge {
public:
    Charge() = default;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    ~Charge() { GiveBack(); }

    void GiveBack();
    // The control now lives in the window of budget: what it holds goes there from where it
    // was, once. Nothing for a control that was never charged.
    void MoveTo(const std::shared_ptr<LayoutBudget>& budget);
    long long Units() const { return m_units; }

private:
    friend bool Spend(long long units);
    void Add(const std::shared_ptr<LayoutBudget>& budget, long long units);

    std::shared_ptr<LayoutBudget> m_budget;
    long long m_units = 0;
};

// While the object lives, what is spent is charged to `charge` (the control being built); the
// controls built inside it open accounts of their own.
class Account {
public:
    explicit Account(Charge& charge);
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;
    ~Account();

private:
    Charge* m_outer;
};

} // namespace layout_cost

} // namespace ZvUI
