#pragma once
// Small well-formed skins that ask for work out of proportion to their size, by class: fan-out
// (styles, defaults, includes and child layouts that multiply what they name) and repetition
// (many entries of one kind walked at a DPI change or a teardown). Shared by the tests, the skin
// cost bench and the loader fuzzer.

#include <string>
#include <vector>

namespace skincost {

struct SkinFile {
    std::wstring name;
    std::string text;
};

// What is done with the skin after it is built into a window.
enum class Then {
    Nothing,
    ChangeDpi,  // to 200 % and back
};

struct SkinCase {
    std::string name;
    // The first file is the window's layout.
    std::vector<SkinFile> files;
    // Whether the window's layout is refused as a whole.
    bool refused = false;
    Then then = Then::Nothing;
};

// s0 sets a width; each s<d> names s<d-1> `fan` times; one label takes s<levels>, directly or
// through its class default.
SkinCase StyleFanOut(int fan, int levels, bool throughDefault);
// part.xml holds `controls` labels and the window includes it `count` times.
SkinCase IncludeFanOut(int controls, int count);
// `layouts` child layouts, each of a file that includes part.xml (`controls` labels) `count` times.
SkinCase ChildLayoutFanOut(int layouts, int controls, int count);
// `count` entries of one kind in the window's layout; the first of the fonts is its default.
SkinCase ManyFonts(int count);
SkinCase ManyStyles(int count);
SkinCase ManyDefaults(int count);
// `count` options, each in a group of its own.
SkinCase ManyOptionGroups(int count);
// `depth` list headers nested around one label.
SkinCase NestedListHeaders(int depth);

// The cases of the issue this bounds: each refused, or built, laid out, painted at 100 % and 200 %
// and torn down in well under a second.
std::vector<SkinCase> FanOutCases();
std::vector<SkinCase> RepetitionCases();
// The costliest skin of each class that is still built.
std::vector<SkinCase> CostliestAccepted();

} // namespace skincost
