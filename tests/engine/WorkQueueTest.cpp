#include "support/LogCapture.h"

#include "engine/WorkQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

constexpr Lane kLanes[] = {Lane::Settings, Lane::ScoreHistory, Lane::FrameWriter, Lane::Reminders};

// A gate a task waits at until the test opens it (or a generous time has passed, so that a fault
// fails the test instead of hanging it).
class Gate {
public:
    void open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, 10s, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

WorkQueue::Options withThreads(bool threads)
{
    WorkQueue::Options options;
    options.threads = threads;
    return options;
}

// A queue of either mode, skipped when this build has no threads and the case needs them.
class WorkQueueModes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !kWorkQueueThreads) GTEST_SKIP() << "built without threads";
    }
};

} // namespace

TEST_P(WorkQueueModes, EachLaneRunsItsTasksInTheOrderPosted)
{
    WorkQueue queue(withThreads(GetParam()));
    constexpr int kTasks = 200;
    std::vector<int> seen[std::size(kLanes)];
    for (int i = 0; i < kTasks; ++i)
        for (size_t lane = 0; lane < std::size(kLanes); ++lane)
            queue.post(kLanes[lane], [&seen, lane, i] { seen[lane].push_back(i); });
    for (Lane lane : kLanes)
        EXPECT_TRUE(queue.drain(lane));
    for (const std::vector<int>& lane : seen) {
        ASSERT_EQ(lane.size(), static_cast<size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i)
            EXPECT_EQ(lane[i], i);
    }
}

TEST_P(WorkQueueModes, DrainingFromTheLanesOwnTaskReturnsAtOnce)
{
    WorkQueue queue(withThreads(GetParam()));
    std::promise<bool> drained;
    queue.post(Lane::ScoreHistory, [&] { drained.set_value(queue.drain(Lane::ScoreHistory, 10s)); });
    queue.post(Lane::ScoreHistory, [] {});
    ASSERT_TRUE(queue.drain(Lane::ScoreHistory, 10s));
    std::future<bool> result = drained.get_future();
    ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

TEST_P(WorkQueueModes, DurableDrainRunsWhatAReminderPassSavesAfterIt)
{
    WorkQueue queue(withThreads(GetParam()));
    std::vector<std::string> order;
    std::mutex orderLock;
    auto note = [&](const char* what) {
        std::lock_guard lock(orderLock);
        order.push_back(what);
    };
    queue.post(Lane::Reminders, [&] {
        note("reminders");
        queue.post(Lane::Settings, [&] { note("settings saved by the pass"); });
    });
    queue.post(Lane::ScoreHistory, [&] { note("score history"); });
    EXPECT_TRUE(queue.drainDurable(10s));
    std::lock_guard lock(orderLock);
    EXPECT_EQ(order.size(), 3u);
    EXPECT_NE(std::find(order.begin(), order.end(), "settings saved by the pass"), order.end());
}

TEST_P(WorkQueueModes, ShutdownFinishesTheLanesDropsWaitingSharedWorkAndThenRunsLanePostsInPlace)
{
    WorkQueue::Options options = withThreads(GetParam());
    options.sharedWorkers = 1;
    WorkQueue queue(options);
    std::atomic<int> written{0};
    for (Lane lane : {Lane::Settings, Lane::ScoreHistory, Lane::Reminders, Lane::FrameWriter})
        for (int i = 0; i < 5; ++i)
            queue.post(lane, [&written] {
                std::this_thread::sleep_for(2ms); // a slow disk
                ++written;
            });
    Gate running, release;
    std::atomic<bool> longTaskEnded{false};
    if (GetParam()) {
        queue.postShared([&] {
            running.open();
            release.wait();
            longTaskEnded = true;
        });
        ASSERT_TRUE(running.wait());
    }
    // Waiting behind the long task on the one worker, or not yet run without threads.
    auto held = std::make_shared<int>(0);
    for (int i = 0; i < 8; ++i)
        queue.postShared([held] { ++*held; });

    std::thread opener;
    if (GetParam())
        opener = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            release.open();
        });
    queue.shutdown(10s);
    if (opener.joinable()) opener.join();

    EXPECT_EQ(written.load(), 20);
    EXPECT_EQ(longTaskEnded.load(), GetParam()); // joined with the task it ran
    EXPECT_EQ(*held, 0);                         // the waiting ones were dropped, not run
    EXPECT_EQ(held.use_count(), 1);              // and what they held was released

    std::thread::id ranOn;
    queue.post(Lane::Settings, [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    bool sharedRan = false;
    queue.postShared([&] { sharedRan = true; });
    queue.runBetweenFrames();
    EXPECT_FALSE(sharedRan);
}

INSTANTIATE_TEST_SUITE_P(BothModes, WorkQueueModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "threads" : "mainLoop";
                         });

TEST(WorkQueueThreads, LanesAndSharedWorkersRunSideBySide)
{
    if (!kWorkQueueThreads) GTEST_SKIP() << "built without threads";
    WorkQueue queue(withThreads(true));
    // Each task waits for the next line's task to start: only lines that run at once get through.
    Gate started[4];
    std::atomic<int> through{0};
    const Lane lanes[] = {Lane::Settings, Lane::ScoreHistory, Lane::Reminders};
    for (int i = 0; i < 3; ++i)
        queue.post(lanes[i], [&, i] {
            started[i].open();
            if (started[(i + 1) % 4].wait()) ++through;
        });
    queue.postShared([&] {
        started[3].open();
        if (started[0].wait()) ++through;
    });
    EXPECT_TRUE(queue.drainDurable(20s));
    queue.shutdown();
    EXPECT_EQ(through.load(), 4);

    // The shared workers too: three downloads that each wait for the other two to begin.
    WorkQueue shared(withThreads(true));
    std::atomic<int> begun{0}, together{0};
    for (int i = 0; i < 3; ++i)
        shared.postShared([&] {
            ++begun;
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (begun.load() < 3 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            if (begun.load() == 3) ++together;
        });
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (begun.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    shared.shutdown(0ms); // started ones are joined, not dropped
    EXPECT_EQ(together.load(), 3);
}

TEST(WorkQueueThreads, DrainGivesUpAtItsBoundAndSaysWhichLaneWaits)
{
    if (!kWorkQueueThreads) GTEST_SKIP() << "built without threads";
    testsupport::LogCapture log;
    WorkQueue queue(withThreads(true));
    Gate disk;
    queue.post(Lane::Settings, [&] { disk.wait(); });
    queue.post(Lane::Settings, [] {});
    queue.post(Lane::ScoreHistory, [] {});

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.drain(Lane::Settings, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_TRUE(log.contains("the settings lane did not finish within 50 ms; 1 tasks still wait")) << log.size();
    EXPECT_TRUE(queue.drain(Lane::ScoreHistory, 10s)); // another lane is not held up by it

    // At shutdown the bound drops what still waits and joins the stuck task once it ends.
    bool laterRan = false;
    queue.post(Lane::Settings, [&] { laterRan = true; });
    std::thread opener([&] {
        std::this_thread::sleep_for(100ms);
        disk.open();
    });
    queue.shutdown(30ms);
    opener.join();
    EXPECT_FALSE(laterRan);
    EXPECT_TRUE(log.contains("leaving without 2 tasks of the settings lane"));
}

TEST(WorkQueueMainLoop, TasksRunBetweenFramesWithinTheBudgetTakingTurns)
{
    // Every task takes 3 ms of the fake clock; a frame allows 8 ms: three tasks a frame.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    WorkQueue::Options options = withThreads(false);
    options.frameBudget = 8ms;
    options.clock = [now] { return *now; };
    WorkQueue queue(options);
    std::vector<std::string> ran;
    auto task = [&, now](const char* name, std::chrono::milliseconds takes) {
        return [&ran, now, name, takes] {
            ran.push_back(name);
            *now += takes;
        };
    };
    for (int i = 0; i < 3; ++i) {
        queue.post(Lane::Settings, task("settings", 3ms));
        queue.postShared(task("shared", 3ms));
    }
    EXPECT_TRUE(ran.empty()); // nothing runs until a frame asks
    queue.runBetweenFrames();
    EXPECT_EQ(ran, (std::vector<std::string>{"settings", "shared", "settings"}));
    queue.runBetweenFrames();
    EXPECT_EQ(ran.size(), 6u);
    queue.runBetweenFrames();
    EXPECT_EQ(ran.size(), 6u) << "nothing was left";

    // A task longer than the budget still runs, alone in its frame.
    ran.clear();
    queue.postShared(task("long decode", 20ms));
    queue.postShared(task("next", 1ms));
    queue.runBetweenFrames();
    EXPECT_EQ(ran, (std::vector<std::string>{"long decode"}));

    // A drain runs the lane's tasks right there, on this thread, whatever the budget.
    ran.clear();
    for (int i = 0; i < 5; ++i)
        queue.post(Lane::Reminders, task("reminder", 3ms));
    EXPECT_TRUE(queue.drain(Lane::Reminders, 1s));
    EXPECT_EQ(ran, std::vector<std::string>(5, "reminder")); // "next" still waits for a frame
    queue.runBetweenFrames();
    EXPECT_EQ(ran.back(), "next");
}

TEST(WorkQueueMainLoop, DrainStopsAtItsBoundOnTheQueuesClock)
{
    testsupport::LogCapture log;
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    WorkQueue::Options options = withThreads(false);
    options.clock = [now] { return *now; };
    WorkQueue queue(options);
    int written = 0;
    for (int i = 0; i < 10; ++i)
        queue.post(Lane::ScoreHistory, [&written, now] {
            ++written;
            *now += 40ms;
        });
    EXPECT_FALSE(queue.drain(Lane::ScoreHistory, 100ms));
    EXPECT_EQ(written, 3); // 0, 40 and 80 ms in; at 120 ms the bound has passed
    EXPECT_TRUE(log.contains("the score history lane did not finish within 100 ms; 7 tasks still wait"));
}
