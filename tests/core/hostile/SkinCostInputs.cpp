// Small skins that ask for much work, by class.
#include "SkinCostInputs.h"

namespace skincost {

namespace {

// Puts the head (styles, defaults or fonts) ahead of one vertical layout named root that holds the
// body, in a 400 by 300 window; every case's first file comes from here.
std::string Window(const std::string& head, const std::string& body)
{
    return "<Window size=\"400,300\">" + head + "<VerticalLayout name=\"root\">" + body + "</VerticalLayout></Window>";
}

// Yields an empty string for a count of zero or less.
std::string Labels(int count)
{
    std::string labels;
    for (int i = 0; i < count; ++i)
        labels += "<Label text=\"x\"/>";
    return labels;
}

} // namespace

// Only s0 sets anything; expanding every reference from s<levels> reaches s0 fan^levels times: 4
// over 15 levels is 4^15, about 1.07 billion, while 4 over 7 levels is 16,384.
SkinCase StyleFanOut(int fan, int levels, bool throughDefault)
{
    std::string styles = "<Style name=\"s0\" value=\"width=&quot;10&quot;\"/>";
    for (int d = 1; d <= levels; ++d) {
        std::string value;
        for (int i = 0; i < fan; ++i)
            value += (i > 0 ? " " : "") + std::string("style=&quot;s") + std::to_string(d - 1) + "&quot;";
        styles += "<Style name=\"s" + std::to_string(d) + "\" value=\"" + value + "\"/>";
    }
    const std::string top = "s" + std::to_string(levels);
    SkinCase c;
    c.name = (throughDefault ? "default naming styles " : "styles ") + std::to_string(fan) + "-fold over " +
             std::to_string(levels) + " levels";
    // The label carries no style of its own here, so the chain is reached only through the Label
    // class default.
    if (throughDefault)
        c.files = {{L"main.xml", Window(styles + "<Default name=\"Label\" value=\"style=&quot;" + top + "&quot;\"/>",
                                        "<Label/>")}};
    else
        c.files = {{L"main.xml", Window(styles, "<Label style=\"" + top + "\"/>")}};
    return c;
}

// Asks for controls times count labels: 2000 by 1000 is 2,000,000, and 2000 by 14 is 28,000.
SkinCase IncludeFanOut(int controls, int count)
{
    SkinCase c;
    c.name = "include of " + std::to_string(controls) + " controls, " + std::to_string(count) + " times";
    c.files = {{L"main.xml", Window("", "<Include source=\"part.xml\" count=\"" + std::to_string(count) + "\"/>")},
               {L"part.xml", "<Window>" + Labels(controls) + "</Window>"}};
    return c;
}

// The whole window asks for layouts times controls times count labels: 10 by 1000 by 30 is
// 300,000, or 30,000 for each child.
SkinCase ChildLayoutFanOut(int layouts, int controls, int count)
{
    SkinCase c;
    c.name = std::to_string(layouts) + " child layouts, each " + std::to_string(controls) + " controls " +
             std::to_string(count) + " times";
    std::string body;
    for (int i = 0; i < layouts; ++i)
        body += "<ChildLayout xmlfile=\"child" + std::to_string(i) + ".xml\"/>";
    // main.xml goes first because the first file is the window's layout; the child files are
    // appended after part.xml.
    c.files = {{L"main.xml", Window("", body)}, {L"part.xml", "<Window>" + Labels(controls) + "</Window>"}};
    for (int i = 0; i < layouts; ++i)
        c.files.push_back({L"child" + std::to_wstring(i) + L".xml",
                           "<Window><VerticalLayout><Include source=\"part.xml\" count=\"" + std::to_string(count) +
                               "\"/></VerticalLayout></Window>"});
    return c;
}

SkinCase ManyFonts(int count)
{
    std::string fonts;
    for (int i = 0; i < count; ++i)
        fonts += "<Font id=\"" + std::to_string(i) + "\" name=\"Tahoma\" size=\"" + std::to_string(9 + i % 7) + "\"" +
                 (i == 0 ? " default=\"true\"" : "") + "/>";
    SkinCase c;
    c.name = std::to_string(count) + " fonts, DPI changed";
    c.files = {{L"main.xml", Window(fonts, "<Label font=\"1\" text=\"x\"/>")}};
    // The DPI change forces every font to be made again, which is where the count costs.
    c.then = Then::ChangeDpi;
    return c;
}

namespace {

// `count` resource entries <tag name="<prefix>i" value="a"/>, and a label.
SkinCase ManyEntries(const std::string& tag, const std::string& prefix, const std::string& label, int count,
                     const std::string& what)
{
    // Names run from prefix0 to prefix<count-1>, each with the same value.
    std::string entries;
    for (int i = 0; i < count; ++i)
        entries += "<" + tag + " name=\"" + prefix + std::to_string(i) + "\" value=\"a\"/>";
    SkinCase c;
    c.name = std::to_string(count) + " " + what;
    c.files = {{L"main.xml", Window(entries, label)}};
    return c;
}

} // namespace

SkinCase ManyStyles(int count)
{
    return ManyEntries("Style", "s", "<Label style=\"s7\"/>", count, "styles");
}

SkinCase ManyDefaults(int count)
{
    return ManyEntries("Default", "C", "<Label/>", count, "class defaults");
}

SkinCase ManyOptionGroups(int count)
{
    std::string options;
    // Each option gets a group name of its own, g0 to g<count-1>, so count groups of one option
    // each.
    for (int i = 0; i < count; ++i)
        options += "<Option group=\"g" + std::to_string(i) + "\" height=\"1\"/>";
    SkinCase c;
    c.name = std::to_string(count) + " options, a group each";
    c.files = {{L"main.xml", Window("", options)}};
    return c;
}

SkinCase NestedListHeaders(int depth)
{
    std::string open;
    std::string close;
    // Open and close tags are built in the same loop so that their counts always match.
    for (int i = 0; i < depth; ++i) {
        open += "<ListHeader>";
        close += "</ListHeader>";
    }
    SkinCase c;
    c.name = std::to_string(depth) + " nested list headers";
    c.files = {{L"main.xml", Window("", open + "<Label text=\"x\"/>" + close)}};
    return c;
}

std::vector<SkinCase> FanOutCases()
{
    // The loop runs before the child layout case is pushed, so that case keeps refused false and
    // must still build.
    std::vector<SkinCase> cases = {StyleFanOut(4, 15, false), StyleFanOut(4, 15, true), IncludeFanOut(2000, 1000)};
    for (SkinCase& c : cases)
        c.refused = true;
    // Each child layout alone fits; together they are past the window's budget, so the later
    // ones stay empty while the window stands.
    cases.push_back(ChildLayoutFanOut(10, 1000, 30));
    return cases;
}

std::vector<SkinCase> RepetitionCases()
{
    // Each list header level doubled the work: 26 levels took 5 s a layout. 30,000 fonts are past
    // the budget: each is made again at every DPI change.
    SkinCase fonts = ManyFonts(30000);
    // Of the repetition cases, only the fonts case is marked refused.
    fonts.refused = true;
    return {fonts, ManyStyles(100000), ManyDefaults(100000), ManyOptionGroups(3000), NestedListHeaders(26)};
}

std::vector<SkinCase> CostliestAccepted()
{
    // None is marked refused; next to the fan-out and repetition cases these use 7 style levels
    // instead of 15, 14 includes instead of 1000 and 7000 fonts instead of 30,000.
    return {StyleFanOut(4, 7, false), StyleFanOut(4, 7, true), IncludeFanOut(2000, 14), ChildLayoutFanOut(10, 1000, 30),
            ManyFonts(7000), ManyStyles(100000), ManyDefaults(100000), ManyOptionGroups(3000),
            NestedListHeaders(64)};
}

} // namespace skincost
