#pragma once
// What building one layout may cost: controls, attributes (through styles and defaults too) and
// include expansions, shared by a window and every file it pulls in.

namespace ZvUI {

struct LayoutBudget {
    long long spent = 0;
    bool refused = false;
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
// them took over a second through one change there and back.
constexpr long long kFont = 64;
constexpr long long kList = 8;
constexpr int kListCharsPerUnit = 16;
// A value is copied and parsed: every 64 characters cost one unit more.
constexpr int kCharsPerUnit = 64;

// Charges the budget in force; false once it is spent, and from then on. Without a budget in
// force nothing is counted.
bool Spend(long long units);
// Units for applying a value of `length` characters, and an attribute list of that length.
long long ForLength(long long length);
long long ForList(long long length);
bool Exhausted();
LayoutBudget* Current();

// Puts `budget` in force while the object lives, unless one already is (an include or a style
// inside a build is charged to the build).
class Scope {
public:
    explicit Scope(LayoutBudget& budget);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    bool IsOutermost() const { return m_own; }

private:
    bool m_own;
};

} // namespace layout_cost

} // namespace ZvUI
