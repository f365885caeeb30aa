// Hostile numbers in valid skins: huge tiles, huge radii, huge lengths and archive items that
// claim huge sizes are drawn in work bounded by the window, or refused, at 100 % and 200 %, and
// the process goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../scroll/HostWindow.h"
#include "HostileTestSupport.h"
#include "ImageBytesWork.h"
#include "RenderCanvas.h"
#include "builder/DialogBuilder.h"
#include "control/ControlUI.h"
#include "layout/ContainerUI.h"
#include "manager/PaintManagerUI.h"
#include "utils/UIWorkMeter.h"

using namespace ZvUI;
using scroll_test::HostWindow;

namespace {

constexpr RECT kArea = {0, 0, 400, 300};
// What a case may count over its layout and three paints: a tiled image in bricks of 64 pixels,
// at most the paint rectangle's bricks a paint; nine pieces of a nine-slice, each at most the
// paint rectangle; each line of markup laid out once (the costliest case has 20,000).
constexpr long long kMaxBlits = 3 * (400 / 64 + 2) * (300 / 64 + 2);
constexpr long long kMaxBlitPixels = 3 * 9 * 400 * 300;
constexpr unsigned long long kMaxSteps = 30000;
// A hang guard, ten times the costliest case's quiet figure (220 ms of the thread's time, the
// 20,000 lines of markup).
constexpr ULONGLONG kDrawHangMs = 2200;
// A case that runs this long hangs: the process ends with its name rather than waiting for CTest.
constexpr DWORD kHangMs = 20000;

// Ends the process with the case's name when it outlives kHangMs.
class HangWatch {
public:
    explicit HangWatch(std::string name) : m_name(std::move(name)), m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this] {
            if (::WaitForSingleObject(m_done, kHangMs) == WAIT_TIMEOUT) {
                std::fprintf(stderr, "HANG: %s ran past %lu ms\n", m_name.c_str(), kHangMs);
                std::fflush(stderr);
                ::ExitProcess(3);
            }
        });
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;
    ~HangWatch()
    {
        ::SetEvent(m_done);
        m_thread.join();
        ::CloseHandle(m_done);
    }

private:
    std::string m_name;
    HANDLE m_done;
    std::thread m_thread;
};

std::string Window(const std::string& body, const std::string& head = "")
{
    return "<Window size=\"400,300\">" + head + "<VerticalLayout name=\"root\" vscrollbar=\"true\" bkcolor=\"#FFFFFFFF\">" +
           body + "</VerticalLayout></Window>";
}

// The process DPI for a scope.
class GlobalDpi {
public:
    explicit GlobalDpi(int dpi) { CPaintManagerUI::SetGlobalDpi(dpi); }
    GlobalDpi(const GlobalDpi&) = delete;
    GlobalDpi& operator=(const GlobalDpi&) = delete;
    ~GlobalDpi() { CPaintManagerUI::SetGlobalDpi(96); }
};

struct DrawCase {
    const char* name;
    std::string body;
    // Window-level elements (fonts) before the layout.
    std::string head;
};

// Builds each case at 100 % and 200 %, lays it out and paints it twice (the second paint is the
// one the drawn-image cache keeps), then scrolls to the end and paints again; the work of the
// layout and the paints is counted.
void ExpectDrawnInTime(const std::vector<DrawCase>& cases)
{
    const ScratchSkin skin;
    skin.Write(L"dot.png", MakePng(1, 1, true));
    skin.Write(L"grid.png", MakePng(3, 2, true));
    // ZV_HOSTILE_CASE picks the cases whose name holds it, to watch one case at a time.
    char only[128] = {};
    ::GetEnvironmentVariableA("ZV_HOSTILE_CASE", only, sizeof(only));
    for (const DrawCase& c : cases) {
        if (only[0] != '\0' && std::string(c.name).find(only) == std::string::npos)
            continue;
        const std::wstring file = L"case.xml";
        skin.WriteText(file, Window(c.body, c.head));
        for (int dpi : {96, 192}) {
            const std::string name = std::string(c.name) + (dpi == 96 ? " at 100 %" : " at 200 %");
            const HangWatch watch(name);
            // The process's DPI: a new root applies it again.
            const GlobalDpi scale(dpi);
            HostWindow window(kArea.right, kArea.bottom);
            CLayoutBuilder builder;
            CControlUI* root = builder.Create(file.c_str(), nullptr, nullptr, &window.Manager(), nullptr);
            ASSERT_NE(root, nullptr) << name;
            // The layout and the paints: what the numbers cost once the markup is read.
            const Stopwatch clock;
            const ImageWorkSince work;
            const unsigned long long steps = work_meter::Read();
            window.SetRoot(root, kArea);
            const RenderCanvas canvas(kArea.right, kArea.bottom);
            root->Paint(canvas.DC(), kArea, nullptr);
            root->Paint(canvas.DC(), kArea, nullptr);
            if (auto* box = dynamic_cast<CContainerUI*>(root)) {
                const SIZE range = box->GetScrollRange();
                box->SetScrollPos(range);
            }
            root->Paint(canvas.DC(), kArea, nullptr);
            EXPECT_LE(work.Get().blits, kMaxBlits) << name;
            EXPECT_LE(work.Get().blitPixels, kMaxBlitPixels) << name;
            EXPECT_LE(work_meter::Read() - steps, kMaxSteps) << name;
            EXPECT_LT(clock.Ms(), kDrawHangMs) << name;
        }
    }
}

// An archive item whose local and central headers claim `claim` uncompressed bytes.
Bytes ZipClaiming(const std::string& name, const Bytes& bytes, unsigned claim)
{
    Bytes zip = MakeZip({{name, bytes}});
    const auto put = [&zip](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(22, claim);
    const size_t central = 30 + name.size() + bytes.size();
    put(central + 24, claim);
    return zip;
}

} // namespace

// Tiles and repeated images: only what meets the paint rectangle is visited, and a tiny tile is
// drawn in bricks, whatever the destination's size.
TEST(HostileDraw, HugeTilesDrawOnlyWhatIsVisible)
{
    ExpectDrawnInTime({
        {"dest 2^31 wide, x-tiled 1 x 1",
         "<Control height=\"20\" bkimage=\"file='dot.png' source='0,0,1,1' dest='0,0,2147483647,10' "
         "xtiled='true'\"/>"},
        {"dest 2^31 tall, y-tiled 1 x 1",
         "<Control height=\"20\" bkimage=\"file='dot.png' source='0,0,1,1' dest='0,0,10,2147483647' "
         "ytiled='true'\"/>"},
        {"dest 100000 square, both tilings",
         "<Control height=\"200\" bkimage=\"file='grid.png' dest='0,0,100000,100000' xtiled='true' "
         "ytiled='true'\"/>"},
        {"1,000,000-pixel control, 1-pixel y-tiled background",
         "<Control height=\"1000000\" maxheight=\"1000000\" bkimage=\"file='dot.png' ytiled='true'\"/>"},
        {"1,000,000-pixel control, 1 x 1 tiles both ways",
         "<Control height=\"1000000\" maxheight=\"1000000\" bkimage=\"file='dot.png' xtiled='true' "
         "ytiled='true'\"/>"},
        {"whole window of 1 x 1 tiles both ways, faded",
         "<Control bkimage=\"file='dot.png' xtiled='true' ytiled='true' fade='128'\"/>"},
        {"corners beyond the destination, tiled",
         "<Control height=\"100\" bkimage=\"file='grid.png' corner='1000000,1000000,1000000,1000000' "
         "xtiled='true' ytiled='true'\"/>"},
        {"corners of 1,000,000, stretched",
         "<Control height=\"20\" bkimage=\"file='grid.png' corner='1000000,1,1,1000000' size='100000,100000' "
         "fade='128'\"/><Control height=\"30\" bkimage=\"file='grid.png' dest='-500000,-500000,500000,500000'\"/>"},
        {"markup far below the paint rectangle",
         "<Text height=\"1000000\" maxheight=\"1000000\" showhtml=\"true\" text=\"" +
             [] {
                 // Scrolled to the end, every line above the view is measured (not drawn): under
                 // Wine some 25 us of processor time a line, so 20,000 lines sit at half the bound
                 // and measuring them at the top or drawing them at the end goes past it.
                 std::string lines;
                 for (int i = 0; i < 20000; ++i)
                     lines += "{b}line{/b} {i}of{/i} text{n}";
                 return lines;
             }() +
             "\"/>"},
    });
}

// Radii and pen sizes reach GDI+ and GDI no larger than the rectangle they shape.
TEST(HostileDraw, HugeRadiiAreHeldToTheRectangle)
{
    ExpectDrawnInTime({
        {"borderround 1000000", "<Control height=\"50\" bordersize=\"1\" bordercolor=\"#FF0000FF\" "
                                "borderround=\"1000000,1000000\"/>"},
        {"borderround 2^31 - 1", "<Control height=\"50\" bordersize=\"2\" bordercolor=\"#FF0000FF\" "
                                 "borderround=\"2147483647,2147483647\"/>"},
        {"borderround negative", "<Control height=\"50\" bordersize=\"1\" bordercolor=\"#FF0000FF\" "
                                 "borderround=\"-2147483648,-7\"/>"},
        {"huge pen, rounded", "<Control height=\"50\" bordersize=\"1000000\" bordercolor=\"#800000FF\" "
                              "borderround=\"8,8\"/>"},
        {"huge pen, square, dashed", "<Control height=\"50\" bordersize=\"2147483647\" borderstyle=\"1\" "
                                     "bordercolor=\"#800000FF\"/>"},
        {"borderround 1000000 on a 1,000,000-pixel control",
         "<Control height=\"1000000\" maxheight=\"1000000\" bordersize=\"1\" bordercolor=\"#FF0000FF\" "
         "borderround=\"1000000,1000000\"/>"},
        {"dashed outline of a 1,000,000-pixel control",
         "<Control height=\"1000000\" maxheight=\"1000000\" bordersize=\"3\" borderstyle=\"2\" "
         "bordercolor=\"#800000FF\"/>"},
        {"round clip of children", "<HorizontalLayout height=\"50\" borderround=\"1000000,1000000\" "
                                   "bkcolor=\"#FF00FF00\"><Control bkcolor=\"#FFFF0000\"/></HorizontalLayout>"},
    });
}

// Lengths at the ends of an int: paddings, insets, sizes, offsets and image rectangles.
TEST(HostileDraw, HugeNumbersAreClamped)
{
    ExpectDrawnInTime({
        {"padding 2^31 - 1", "<Control height=\"20\" padding=\"2147483647,2147483647,2147483647,2147483647\" "
                             "bkcolor=\"#FF00FF00\"/><Control height=\"20\" bkcolor=\"#FFFF0000\"/>"},
        {"padding -2^31", "<Control height=\"20\" padding=\"-2147483648,-2147483648,-2147483648,-2147483648\" "
                          "bkcolor=\"#FF00FF00\"/>"},
        {"inset and child padding", "<VerticalLayout inset=\"2147483647,2147483647,2147483647,2147483647\" "
                                    "childpadding=\"2147483647\"><Control/><Control/></VerticalLayout>"},
        {"sizes", "<Control width=\"2147483647\" height=\"2147483647\" maxwidth=\"2147483647\" "
                  "maxheight=\"2147483647\" bkimage=\"dot.png\"/><Control height=\"-2147483648\"/>"},
        {"float position", "<Control float=\"true\" pos=\"-2147483648,-2147483648,2147483647,2147483647\" "
                           "bkimage=\"file='grid.png' xtiled='true' ytiled='true'\"/>"},
        {"label text padding", "<Label text=\"words and more words\" height=\"30\" "
                               "textpadding=\"2147483647,-2147483648,2147483647,-2147483648\"/>"},
        {"image size, align and padding",
         "<Control height=\"40\" bkimage=\"file='grid.png' size='2147483647,2147483647' align='center' "
         "padding='-2147483648,2147483647,-2147483648,2147483647'\"/>"},
        {"font size 2^31 - 1", "<Label font=\"1\" text=\"Wide words\" height=\"30\"/>",
         "<Font id=\"1\" name=\"Tahoma\" size=\"2147483647\"/><Font id=\"2\" name=\"Tahoma\" size=\"-2147483648\" "
         "default=\"true\"/>"},
        {"markup font size", "<Text showhtml=\"true\" height=\"40\" text=\"{f Tahoma 2147483647}W{/f}"
                             "{f Tahoma 1000000 bold}W{/f}{p 2147483647}x{x 2147483647}y\"/>"},
        {"image dest at both ends",
         "<Control height=\"40\" bkimage=\"file='grid.png' dest='-2147483648,-2147483648,2147483647,2147483647' "
         "source='-2147483648,0,2147483647,2147483647'\"/>"},
    });
}

// A font item whose directory claims 2 GiB is refused by its claim, before anything is
// allocated; the window goes on. Its clock is a hang guard: ten times a tick of the thread's
// time (the refusal's quiet figure is under one).
constexpr ULONGLONG kFontRefusalHangMs = 100;
TEST(HostileDraw, FontClaimsPastTheLimitAreRefused)
{
    const ScratchSkin skin;
    const DebugLog log;
    const Bytes zip = ZipClaiming("fonts/huge.ttf", Bytes(64, 0), 0x7FFFFFFFu);
    CPaintManagerUI::SetResourceArchive(zip.data(), static_cast<int>(zip.size()));
    {
        HostWindow window(kArea.right, kArea.bottom);
        const Stopwatch clock;
        window.Manager().AddFontFile(L"fonts\\huge.ttf");
        EXPECT_LT(clock.Ms(), kFontRefusalHangMs);
    }
    CPaintManagerUI::SetResourceArchive(L"", false);
    EXPECT_TRUE(log.Has(L"huge.ttf"));

    // The same claim from a file on disk: a sparse 100 MB file.
    const std::wstring path = skin.Folder() + L"big.ttf";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end = {};
    end.QuadPart = 100LL * 1024 * 1024;
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
    {
        HostWindow window(kArea.right, kArea.bottom);
        const Stopwatch clock;
        window.Manager().AddFontFile(L"big.ttf");
        EXPECT_LT(clock.Ms(), kFontRefusalHangMs);
    }
    EXPECT_TRUE(log.Has(L"big.ttf"));
}
