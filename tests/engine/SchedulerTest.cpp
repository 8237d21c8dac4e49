/*
 * Timers, per-frame updates and posted functions are driven by a simulated clock: step(n) runs n
 * frames of 1/60 s, so delays in seconds become exact frame counts. Callbacks write to locals of
 * the test, which are compared once the frames have run. The last tests cover posting from other
 * threads, a stopped frame loop and a reset with functions still queued.
 */
#include "EngineFixture.h"

#include <thread>

using namespace engine;

TEST_F(EngineTest, ScheduleOnceFiresOnceAfterItsDelay)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAfter([&](float) { ++calls; }, 0.5f, "once");
    // 0.5 s is 30 frames: 29 leave the timer one frame short, and the 30th fires it.
    step(29);
    EXPECT_EQ(calls, 0);
    step(1);
    EXPECT_EQ(calls, 1);
    step(120);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(n->hasTimer("once"));
}

TEST_F(EngineTest, RepeatingTimerKeepsItsRhythmAndCount)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    std::vector<uint64_t> frames;
    // Every 0.25 s, first call after 0.25 s, two repeats after the first: three calls, on the
    // 15th, 30th and 45th frame (the count goes up once a frame has run).
    n->startTimer([&](float) { frames.push_back(director()->frameCount()); }, 0.25f, 2, 0.25f, "beat");
    step(120);
    // The count is absolute, so these values also need a fixture that has run no frame before the
    // timer starts.
    EXPECT_EQ(frames, (std::vector<uint64_t>{14, 29, 44}));
}

TEST_F(EngineTest, UpdateRunsEveryFrameWhileScheduled)
{
    struct Counter : Node {
        int updates = 0;
        float total = 0;
        void update(float dt) override
        {
            ++updates;
            total += dt;
        }
    };
    Ptr<Counter> c = make<Counter>();
    scene->addChild(c);
    c->startUpdates();
    step(60);
    c->stopUpdates();
    step(10);
    // The ten frames after stopUpdates() add nothing, or this would be 70; 60 frames of 1/60 s sum
    // to 1 s, give or take float rounding.
    EXPECT_EQ(c->updates, 60);
    EXPECT_NEAR(c->total, 1.0f, 1e-4);
}

TEST_F(EngineTest, EveryFrameTimerIsPassedTheFrameTime)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    std::vector<float> passed;
    n->startTimer([&](float dt) { passed.push_back(dt); }, 0, "tick");
    step(3);
    ASSERT_EQ(passed.size(), 3u);
    for (float dt : passed)
        EXPECT_NEAR(dt, kStep, 1e-6);
}

TEST_F(EngineTest, TimerMayUnscheduleItselfAndScheduleAnother)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    int first = 0, second = 0;
    n->startTimer(
        [&](float) {
            ++first;
            // The callback still uses its captures after stopping its own timer, so the scheduler
            // must keep it alive until it returns.
            n->stopTimer("first");
            n->startTimer([&](float) { ++second; }, 0, "second");
        },
        0, "first");
    step(5);
    EXPECT_EQ(first, 1);
    // The new timer does not run in the frame that started it: frame 1 goes to the first, frames 2
    // to 5 to the second.
    EXPECT_EQ(second, 4);
}

TEST_F(EngineTest, FunctionsPostedFromOtherThreadsRunOnTheMainThreadNextFrame)
{
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> ran{0};
    bool onMain = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                director()->scheduler()->runOnMainThread([&] {
                    onMain = onMain && std::this_thread::get_id() == main;
                    ++ran;
                });
        });
    }
    // Joining first puts all 4 x 100 functions in the queue before the single step, which must
    // then drain it whole.
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(ran, 0);
    step();
    EXPECT_EQ(ran, 400);
    EXPECT_TRUE(onMain);
}

TEST_F(EngineTest, StoppedFrameLoopAdvancesNothing)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->startTimer([&](float) { ++calls; }, 0, "tick");
    director()->stopFrameLoop();
    step(10);
    EXPECT_EQ(calls, 0);
    director()->startFrameLoop();
    step(10);
    // Ten, not twenty: the frames asked for while stopped are not made up later.
    EXPECT_EQ(calls, 10);
}

// Answers posted from other threads are callbacks someone waits for: a reset runs them before it
// drops the scene, so each owner they hold is released afterwards.
TEST_F(EngineTest, AResetRunsThePostedFunctionsAndReleasesTheirOwners)
{
    constexpr int kPosted = 20;
    Ptr<Node> owner = Node::create();
    int ran = 0;
    std::thread worker([&] {
        // Each queued function copies the owner and so holds a reference, while the counter is
        // only borrowed from the test.
        for (int i = 0; i < kPosted; ++i)
            director()->scheduler()->runOnMainThread([&ran, owner] { ++ran; });
    });
    worker.join();
    // What a posted function posts in turn runs too.
    director()->scheduler()->runOnMainThread(
        [&ran] { director()->scheduler()->runOnMainThread([&ran] { ran += 100; }); });
    EXPECT_GT(owner->refCount(), 1);

    director()->reset();
    EXPECT_EQ(ran, kPosted + 100);
    EXPECT_EQ(owner->refCount(), 1) << "the queue holds no copy of the owner any more";
    EXPECT_EQ(director()->scheduler()->queuedCount(), 0u);
}
