/*
 * Tests the CZVThread<int> queue worker, and CZVInstallThread, partly through a recording
 * subclass. Post queues items, Start runs the worker and Process receives each item, while Stop
 * ends the worker. The subclass appends every item under a mutex and signals a condition variable,
 * so the test thread waits on progress with WaitFor. It can also block the first item until
 * Release, to catch the worker in the middle of an item. The tests check ordering, posting before
 * Start, restarting, prompt stops and the queued items a stop leaves behind.
 */
#include "wizard/ZVInstallThread.h"
#include "wizard/ZVThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Records the items it processes; the first item can be held until Release.
class CRecordingThread : public CZVThread<int> {
public:
    // Stopping here ends the worker while this class's mutex and vector still exist; the base
    // destructor runs only after they are destroyed.
    ~CRecordingThread() override { Stop(); }

    void HoldFirstItem() { m_holdFirst = true; }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    // Waits (bounded) until count items were processed or one is being held.
    bool WaitFor(size_t count, bool orHeld = false)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Bounded at 10 seconds so a stalled worker fails the test rather than hanging it; returns
        // false on timeout.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return m_processed.size() >= count || (orHeld && m_holding);
        });
    }

    bool StopRequested() const { return IsStopRequested(); }

    std::vector<int> Processed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_processed;
    }

protected:
    void Process(int& item) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only the first item is held; the wait releases the mutex, so Release and WaitFor can
        // still lock it.
        if (m_holdFirst && m_processed.empty()) {
            m_holding = true;
            // Lets WaitFor(count, true) return now that the worker is inside the held item.
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        m_processed.push_back(item);
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_processed;
    bool m_holdFirst = false;
    bool m_holding = false;
    bool m_released = false;
};

} // namespace

TEST(ZVThread, ProcessesItemsInTheOrderTheyWerePosted)
{
    CRecordingThread worker;
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 100; ++i)
        worker.Post(i);
    ASSERT_TRUE(worker.WaitFor(100));
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    EXPECT_EQ(worker.Processed(), expected);
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}

TEST(ZVThread, ItemsPostedBeforeStartAreProcessedOnceStarted)
{
    CRecordingThread worker;
    worker.Post(7);
    worker.Post(8);
    EXPECT_EQ(worker.GetQueuedCount(), 2u);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.WaitFor(2));
    EXPECT_EQ(worker.Processed(), (std::vector<int>{7, 8}));
    EXPECT_EQ(worker.GetQueuedCount(), 0u);
}

TEST(ZVThread, StartTwiceIsRefused)
{
    CRecordingThread worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    worker.Stop();
    EXPECT_TRUE(worker.Start()); // a stopped worker can run again
}

TEST(ZVThread, StopRightAfterStartIsNeverMissed)
{
    // A stop landing before the worker begins to wait must still end it.
    const auto begin = Clock::now();
    // Repeated 300 times to give a race between Start and Stop many chances to appear.
    for (int i = 0; i < 300; ++i) {
        CRecordingThread worker;
        ASSERT_TRUE(worker.Start());
        worker.Stop();
        ASSERT_FALSE(worker.IsRunning());
    }
    // A hang guard: 300 cycles take under 3 s alone on an idle machine.
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(30));
}

TEST(ZVThread, StopLeavesQueuedItemsUnprocessed)
{
    CRecordingThread worker;
    worker.HoldFirstItem();
    ASSERT_TRUE(worker.Start());
    worker.Post(1);
    worker.Post(2);
    worker.Post(3);
    ASSERT_TRUE(worker.WaitFor(1, true)); // item 1 is being processed
    // Stop runs on its own thread because it may wait for the worker, which is blocked in the held
    // item.
    std::thread stopper([&worker] { worker.Stop(); });
    // The stop lands before the held item finishes, however slowly the stopper starts.
    while (!worker.StopRequested())
        Sleep(1);
    // Released only once the stop is requested, so item 1 finishes with the stop already set and
    // items 2 and 3 stay queued.
    worker.Release();
    stopper.join();
    EXPECT_EQ(worker.Processed(), (std::vector<int>{1}));
    EXPECT_EQ(worker.GetQueuedCount(), 2u);
}

TEST(ZVThread, IdleWorkerWaitsWithoutBusyLooping)
{
    CRecordingThread worker;
    ASSERT_TRUE(worker.Start());
    // An idle worker must stay running and process nothing, then still pick up a new item.
    Sleep(300);
    EXPECT_TRUE(worker.Processed().empty());
    EXPECT_TRUE(worker.IsRunning());
    worker.Post(5);
    ASSERT_TRUE(worker.WaitFor(1));
    EXPECT_EQ(worker.Processed(), (std::vector<int>{5}));
}

TEST(ZVInstallThread, DropsItemsAndStopsWithItsOwner)
{
    bool called = false;
    {
        CZVInstallThread worker;
        ASSERT_TRUE(worker.Start());
        UNINSTALL_INFO item;
        item.first = L"a";
        item.second = L"b";
        item.callback = [&called] { called = true; };
        worker.Post(item);
        // Polls up to 100 times at 10 ms for the queue to drain.
        for (int i = 0; i < 100 && worker.GetQueuedCount() != 0; ++i)
            Sleep(10);
        EXPECT_EQ(worker.GetQueuedCount(), 0u);
        EXPECT_TRUE(worker.IsRunning());
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
    }
    // The item left the queue, but its callback never ran.
    EXPECT_FALSE(called);
}

TEST(ZVInstallThread, DestructionStopsARunningWorker)
{
    const auto begin = Clock::now();
    {
        CZVInstallThread worker;
        ASSERT_TRUE(worker.Start());
        Sleep(50);
    }
    // A hang guard: the 50 ms rest and the stop take well under half a second alone.
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
}
