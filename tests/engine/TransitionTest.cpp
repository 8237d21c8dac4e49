/*
 * Scene changes are stepped frame by frame to pin down when the old scene stops running, when the
 * new one counts as shown and when each is released. The first tests hand over a finished scene,
 * which fades or slides in. The MadeSceneFade tests hand over a function instead, called once the
 * fade has covered the screen, so until then the old scene keeps running and the change can still
 * be replaced or dropped.
 */
#include "EngineFixture.h"

#include "engine/Actions.h"

#include "support/LogCapture.h"

using namespace engine;

namespace {

// A scene that records when its entering transition has finished, and when it dies.
class WatchedScene : public Scene {
public:
    // Both point at variables of the test and may be null. The destructor writes through the
    // second, so that variable must outlive the scene.
    int* finished = nullptr;
    bool* destroyed = nullptr;
    static Ptr<WatchedScene> create(int* finished, bool* destroyed)
    {
        Ptr<WatchedScene> s = make<WatchedScene>();
        s->init();
        s->finished = finished;
        s->destroyed = destroyed;
        return s;
    }
    void onShown() override
    {
        Scene::onShown();
        // A count rather than a flag, so that a second call for the same scene shows up as 2.
        if (finished) ++*finished;
    }
    ~WatchedScene() override
    {
        if (destroyed) *destroyed = true;
    }
};

// One kind of scene change: fade picks fadeToScene over slideToScene, and what names the case in
// failure messages.
struct TransitionCase {
    const char* what;
    float duration;
    bool fade;
};

class Transitions : public EngineTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, NewSceneFinishesEnteringWhenTheTransitionIsOverAndTheOldOneIsReleased)
{
    const TransitionCase& c = GetParam();
    int oldFinished = 0, newFinished = 0;
    bool oldDestroyed = false, newDestroyed = false;
    // The fixture's own scene goes first, so that the watched scene can be started as the first
    // one.
    director()->reset();
    // The test keeps no reference to this scene, so its destructor runs as soon as the engine lets
    // go of it.
    director()->runFirstScene(WatchedScene::create(&oldFinished, &oldDestroyed));
    EXPECT_EQ(oldFinished, 1);
    Ptr<WatchedScene> next = WatchedScene::create(&newFinished, &newDestroyed);
    if (c.fade)
        director()->fadeToScene(next, c.duration);
    else
        director()->slideToScene(next, c.duration);
    Scene* incoming = next.get();
    // From here the engine alone keeps the new scene alive; the raw pointer does not own it.
    next = nullptr;

    // Adding 0.5 rounds to the nearest frame before the cast truncates: 0.25 s gives 15 and 0.5 s
    // gives 30.
    const int frames = static_cast<int>(c.duration * 60 + 0.5f);
    step(frames - 1);
    EXPECT_TRUE(director()->inTransition()) << c.what;
    EXPECT_EQ(newFinished, 0) << c.what;
    EXPECT_FALSE(oldDestroyed) << c.what;
    step(1);
    EXPECT_FALSE(director()->inTransition()) << c.what;
    EXPECT_EQ(newFinished, 1) << c.what;
    EXPECT_TRUE(oldDestroyed) << c.what;
    EXPECT_EQ(director()->runningScene(), incoming) << c.what;
    EXPECT_FALSE(newDestroyed);
    if (!c.fade) {
        // The slide has to end exactly at the origin, as a leftover offset would stay for the life
        // of the scene.
        EXPECT_EQ(incoming->position(), Vec2(0, 0));
    }
    step(60);
    EXPECT_EQ(newFinished, 1) << "the hook runs once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Transitions,
                         ::testing::Values(TransitionCase{"fade through white", 0.25f, true},
                                           TransitionCase{"slide in from the right", 0.5f, false}));

} // namespace

TEST_F(EngineTest, SlideMovesTheNewSceneInFromTheRight)
{
    Ptr<Scene> next = Scene::create();
    director()->slideToScene(next, 0.5f);
    // The start position is set within the call, before a frame has run. After 15 of the 30 frames
    // half of the 720 is left.
    EXPECT_FLOAT_EQ(next->x(), 720);
    step(15);
    EXPECT_NEAR(next->x(), 360, 1);
    step(15);
    EXPECT_FLOAT_EQ(next->x(), 0);
}

TEST_F(EngineTest, OnlyOneSceneRunsAfterAReplacement)
{
    Ptr<Node> oldChild = Node::create();
    scene->addChild(oldChild);
    Ptr<Scene> next = Scene::create();
    director()->fadeToScene(next, 0.25f);
    step(15);
    // The fixture still holds the old scene, so this checks that it and its child have left the
    // running tree, not that they were destroyed.
    EXPECT_FALSE(oldChild->isInRunningScene());
    EXPECT_FALSE(scene->isInRunningScene());
    EXPECT_TRUE(next->isInRunningScene());
}

TEST_F(EngineTest, ASceneReplacedBeforeItRanIsReleasedWithWhatItStarted)
{
    bool destroyed = false, layerDestroyed = false;
    int finished = 0;
    {
        Ptr<WatchedScene> never = WatchedScene::create(&finished, &destroyed);
        // A layer starts a long action and a timer as it is built, before its scene runs; the
        // scheduler and the action manager hold the layer while they run.
        Ptr<WatchedScene> layer = WatchedScene::create(nullptr, &layerDestroyed);
        never->addChild(layer);
        // Both last 60 s, so neither can end by itself in the one frame stepped below; the layer
        // is released only if dropping the scene also stops them.
        layer->run(Delay::create(60));
        layer->runAfter([](float) {}, 60, "later");
        director()->switchScene(never);
    }
    // No frame runs between the two switches, so the first scene is still waiting when it is
    // replaced. The block above has already dropped the test's own references.
    director()->switchScene(Scene::create());
    step();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(layerDestroyed);
    EXPECT_EQ(finished, 0);
}

TEST_F(EngineTest, TouchesAreIgnoredDuringATransition)
{
    Ptr<Scene> next = Scene::create();
    int began = 0;
    auto listener = TouchListener::create();
    listener->onBegan = [&](Touch*, Event*) { return ++began > 0; };
    director()->events()->addListener(listener, next);
    director()->fadeToScene(next, 0.25f);
    // Sent before the first frame of the fade: touches are shut out from the call itself. The same
    // touch gets through once the 15 frames are over.
    director()->events()->sendTouchBegan({10, 10});
    director()->events()->sendTouchEnded({10, 10});
    EXPECT_EQ(began, 0);
    step(15);
    director()->events()->sendTouchBegan({10, 10});
    EXPECT_EQ(began, 1);
}

// A fade to a scene that is made when the fade has covered the screen: 0.25 s at 1/60 s steps
// covers it at the eighth frame (2/15 s, the first past 1/8 s).
class MadeSceneFade : public EngineTest {
protected:
    static constexpr int kMidpointFrame = 8;
    // The whole fade: 0.25 s x 60.
    static constexpr int kFadeFrames = 15;

    // Fades to a new scene that `made` counts, or to none when `fails`.
    void fadeToCountedScene(bool fails = false)
    {
        // The function runs some frames after this call returns and uses the fixture through this,
        // so the fixture must outlive the fade.
        director()->fadeToMadeScene(
            [this, fails]() -> Ptr<Scene> {
                // Counted before the failure is decided, so a refused attempt counts as a call
                // too.
                ++made;
                if (fails) return nullptr;
                madeScene = WatchedScene::create(&madeShown, nullptr);
                return madeScene;
            },
            0.25f);
    }
    // A touch listener on the old scene that counts what reaches it.
    void listenOnOldScene()
    {
        auto listener = TouchListener::create();
        listener->onBegan = [this](Touch*, Event*) { return ++oldTouches > 0; };
        director()->events()->addListener(listener, scene);
    }
    void touch()
    {
        director()->events()->sendTouchBegan({10, 10});
        director()->events()->sendTouchEnded({10, 10});
    }
    void TearDown() override
    {
        // Released before the base class takes the engine down; left to the fixture's destructor,
        // the scene would outlive that.
        madeScene = nullptr;
        EngineTest::TearDown();
    }

    int made = 0;
    int madeShown = 0;
    int oldTouches = 0;
    Ptr<Scene> madeScene;
};

TEST_F(MadeSceneFade, TheSceneIsMadeOnceAtTheMidpointAndTheOldOneTakesNoInputUntilThen)
{
    listenOnOldScene();
    fadeToCountedScene();
    step(kMidpointFrame - 1);
    EXPECT_EQ(made, 0) << "not in the tap, nor before the screen is covered";
    EXPECT_TRUE(director()->awaitingScene());
    EXPECT_EQ(director()->runningScene(), scene.get()) << "the old scene runs until the new one is made";
    EXPECT_TRUE(scene->isInRunningScene());
    touch();
    EXPECT_EQ(oldTouches, 0) << "a screen on its way out takes no input";

    // The eighth frame calls the function and swaps the running scene at once, but neither scene
    // is drawn in it.
    step();
    ASSERT_EQ(made, 1);
    EXPECT_FALSE(director()->awaitingScene());
    EXPECT_EQ(director()->runningScene(), madeScene.get());
    EXPECT_FALSE(scene->isVisible());
    EXPECT_FALSE(madeScene->isVisible()) << "the frame that made it draws the cover alone";
    step();
    EXPECT_TRUE(madeScene->isVisible());
    // Running and visible is not yet shown: onShown() waits for the end of the fade.
    EXPECT_EQ(madeShown, 0);

    // 8 frames to the midpoint, 1 after it and 6 here make the full 15, so making the scene adds
    // no time to the fade.
    step(kFadeFrames - kMidpointFrame - 1);
    EXPECT_FALSE(director()->inTransition()) << "the fade still lasts 0.25 s";
    EXPECT_EQ(madeShown, 1);
    EXPECT_FALSE(scene->isInRunningScene());
    step(30);
    EXPECT_EQ(made, 1);
}

TEST_F(MadeSceneFade, AMakerThatGivesNoSceneLeavesTheOldSceneRunning)
{
    testsupport::LogCapture log;
    listenOnOldScene();
    fadeToCountedScene(true);
    // One frame more than a full fade, enough for a second call or a late change of scene to show.
    step(kFadeFrames + 1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(log.contains("could not be made"));
    EXPECT_FALSE(director()->inTransition());
    EXPECT_EQ(director()->runningScene(), scene.get());
    EXPECT_TRUE(scene->isVisible());
    EXPECT_TRUE(scene->isInRunningScene());
    // Input comes back to the old scene with the end of the failed change; the counter starts from
    // 0 because no touch was sent during the fade.
    touch();
    EXPECT_EQ(oldTouches, 1);
}

TEST_F(MadeSceneFade, AChangeAskedBeforeTheSceneWasMadeReplacesItUnmade)
{
    fadeToCountedScene();
    // Three frames are well short of the midpoint at eight, so the first function is still
    // waiting.
    step(3);
    int second = 0;
    Scene* secondScene = nullptr;
    director()->fadeToMadeScene(
        [&]() -> Ptr<Scene> {
            ++second;
            Ptr<Scene> s = Scene::create();
            secondScene = s.get();
            return s;
        },
        0.25f);
    // The second fade runs its own full length from here. That makes 19 frames since the first
    // request, past its midpoint too, so the first function would have been called by now had it
    // been kept.
    step(kFadeFrames + 1);
    EXPECT_EQ(made, 0) << "the screen asked for first was never shown, so it was never built";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(director()->runningScene(), secondScene);
    EXPECT_FALSE(scene->isInRunningScene());
}

TEST_F(MadeSceneFade, ResetBeforeTheSceneWasMadeBuildsNothing)
{
    fadeToCountedScene();
    step(3);
    director()->reset();
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(director()->inTransition());
    EXPECT_FALSE(director()->awaitingScene());
    // The old scene was still the running one at this point, and the reset drops it along with the
    // pending change.
    EXPECT_EQ(director()->runningScene(), nullptr);
}
