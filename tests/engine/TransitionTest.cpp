#include "EngineFixture.h"

#include "engine/Actions.h"

using namespace engine;

namespace {

// A scene that records when its entering transition has finished, and when it dies.
class WatchedScene : public Scene {
public:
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
        if (finished) ++*finished;
    }
    ~WatchedScene() override
    {
        if (destroyed) *destroyed = true;
    }
};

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
    director()->reset();
    director()->runFirstScene(WatchedScene::create(&oldFinished, &oldDestroyed));
    EXPECT_EQ(oldFinished, 1);
    Ptr<WatchedScene> next = WatchedScene::create(&newFinished, &newDestroyed);
    if (c.fade)
        director()->fadeToScene(next, c.duration);
    else
        director()->slideToScene(next, c.duration);
    Scene* incoming = next.get();
    next = nullptr;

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
        layer->run(Delay::create(60));
        layer->runAfter([](float) {}, 60, "later");
        director()->switchScene(never);
    }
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
    director()->events()->sendTouchBegan({10, 10});
    director()->events()->sendTouchEnded({10, 10});
    EXPECT_EQ(began, 0);
    step(15);
    director()->events()->sendTouchBegan({10, 10});
    EXPECT_EQ(began, 1);
}
