// The event chain: a sink without a next sink hears itself; pages pass only code 1 upward.
#include "wizard/ZVInstallPages.h"
#include "wizard/ZvBase.h"

#include <gtest/gtest.h>

#include <vector>

#include "manager/PaintManagerUI.h"

namespace {

// Keeps only the code and the argument; OnEvent's third argument is dropped.
struct Heard {
    int code;
    int argument;
    bool operator==(const Heard& other) const { return code == other.code && argument == other.argument; }
};

class RecordingSink : public ZvBase {
public:
    // Records every event this sink hears, in order.
    void OnEvent(int code, int argument, int) override { heard.push_back({code, argument}); }
    std::vector<Heard> heard;
};

} // namespace

TEST(EventChain, WithoutNextSinkAnEventReachesTheSenderItself)
{
    RecordingSink sink;
    // With no next sink, RaiseEvent comes back to the sender's own OnEvent.
    sink.RaiseEvent(64, 2);
    EXPECT_EQ(sink.heard, (std::vector<Heard>{{64, 2}}));
}

TEST(EventChain, AnEventGoesToTheNextSinkAndNotToTheSender)
{
    RecordingSink top;
    RecordingSink sender;
    sender.SetNextSink(&top);
    sender.RaiseEvent(65, 7);
    EXPECT_TRUE(sender.heard.empty());
    EXPECT_EQ(top.heard, (std::vector<Heard>{{65, 7}}));
}

TEST(EventChain, PagesPassCodeOneUpAndDropEveryOtherCode)
{
    ZvUI::CPaintManagerUI pm;
    RecordingSink frame;
    CZVInstallPage0 page0(pm);
    CZVInstallPage2 page2(pm);
    for (CZVInstallPage* page : {static_cast<CZVInstallPage*>(&page0), static_cast<CZVInstallPage*>(&page2)}) {
        // Cleared on each round, so each page is judged on its own events.
        frame.heard.clear();
        page->SetNextSink(&frame);
        // Of the three codes sent, only code 1 reaches the frame, and it keeps its argument 64.
        page->OnEvent(1, 64, 0);
        page->OnEvent(64, 2, 0);
        page->OnEvent(65, 0, 0);
        EXPECT_EQ(frame.heard, (std::vector<Heard>{{1, 64}}));
    }
}

TEST(EventChain, DestroyCallbackRunsOnceAndTheNextSinkSurvives)
{
    int destroyed = 0;
    RecordingSink top;
    {
        RecordingSink sender;
        sender.SetNextSink(&top);
        sender.SetDestroyCallback([&destroyed] { ++destroyed; });
        // Calling this callback at any time, destruction included, fails the test.
        sender.SetAuxCallback([] { FAIL() << "nothing calls the auxiliary callback"; });
    }
    // Destroying the sender runs its destroy callback exactly once.
    EXPECT_EQ(destroyed, 1);
    // The sender's destruction left top usable, so the chain did not destroy its next sink.
    top.RaiseEvent(1, 1); // still alive: the chain never owned it
    EXPECT_EQ(top.heard.size(), 1u);
}
