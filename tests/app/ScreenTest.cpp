// The screen conventions: create / createScene / sharedScene, the fade between screens and the
// back key.
#include "AppTestSupport.h"

#include "app/Screen.h"

#include "engine/Events.h"

namespace {

// Constructed minus destroyed layers, which lets a test see a layer's release without holding a
// pointer to it. It is not set back between tests, so they compare it with a value read earlier,
// not with zero.
int gLayersAlive = 0;

// Passing itself as the template argument makes create() build this class and sharedScene() return
// a SampleScreen pointer.
class SampleScreen : public Screen<SampleScreen> {
public:
    using Screen::sharedScene;
    // Static because create() constructs and sets up the layer in one call, leaving no moment to
    // configure an instance.
    static inline bool failSetUp = false;
    // What sharedScene() answered while this layer was being set up.
    SampleScreen* sharedDuringSetUp = nullptr;

    SampleScreen() { ++gLayersAlive; }
    ~SampleScreen() override { --gLayersAlive; }
    bool init() override
    {
        // The switch counts only after the base set-up has succeeded, so the failure hits a layer
        // that is already constructed and partly set up.
        if (!Screen::init() || failSetUp) return false;
        sharedDuringSetUp = sharedScene();
        return true;
    }
};

class ScreenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The flag outlives a test, and one test leaves it on; without this, later tests in the
        // same process would get no layers.
        SampleScreen::failSetUp = false;
    }
};

TEST_F(ScreenTest, CreateSceneHoldsTheNewLayerAloneAndSharedSceneIsTheNewestLayer)
{
    engine::Ptr<engine::Scene> first = SampleScreen::createScene();
    ASSERT_EQ(first->getChildren().size(), 1u);
    auto* firstLayer = dynamic_cast<SampleScreen*>(first->getChildren().front().get());
    ASSERT_NE(firstLayer, nullptr);
    EXPECT_EQ(firstLayer->sharedDuringSetUp, firstLayer) << "set before set-up, so set-up can use it";

    engine::Ptr<SampleScreen> second = SampleScreen::create();
    EXPECT_EQ(SampleScreen::sharedScene(), second.get());

    // A layer whose set-up fails is not made, and the pointer stays on the last good one.
    SampleScreen::failSetUp = true;
    // Both good layers are still held here, so an unchanged count after the failed create() means
    // the rejected layer was destroyed.
    const int alive = gLayersAlive;
    EXPECT_EQ(SampleScreen::create(), nullptr);
    EXPECT_EQ(gLayersAlive, alive);
    EXPECT_EQ(SampleScreen::sharedScene(), second.get());
    // With set-up still failing, the scene itself is made but has no child, so front() on its
    // children is valid only after a successful set-up.
    engine::Ptr<engine::Scene> empty = SampleScreen::createScene();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getChildren().empty());
}

TEST_F(ScreenTest, AScreenChangeFadesThroughWhiteForAQuarterSecondAndReleasesTheOldScreen)
{
    const int before = gLayersAlive;
    director()->runWithScene(SampleScreen::createScene());
    step();
    EXPECT_EQ(gLayersAlive, before + 1);

    engine::Ptr<engine::Scene> next = SampleScreen::createScene();
    engine::Scene* nextScene = next.get();
    AppScreens::replaceWithFade(next);
    // With the test's own reference gone, the incoming scene lives only if the transition holds
    // it; otherwise the next count would be one lower.
    next = nullptr;
    EXPECT_EQ(gLayersAlive, before + 2);
    // At 60 steps a second, 14 steps fall just short of the quarter second and the fifteenth
    // reaches it, which pins the fade's end to one frame.
    step(14); // 0.233 s
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(gLayersAlive, before + 2) << "both screens live while the fade runs";
    step(1); // 0.25 s
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), nextScene);
    EXPECT_EQ(gLayersAlive, before + 1) << "the replaced screen is gone: scenes are never stacked";
}

TEST_F(ScreenTest, TheBackKeyActsOnReleaseOfEscapeBackOrBackspaceOnly)
{
    struct Case {
        engine::KeyCode key;
        bool acts;
    };
    const Case cases[] = {{engine::KeyCode::Escape, true},    {engine::KeyCode::Back, true},
                          {engine::KeyCode::Backspace, true}, {engine::KeyCode::Enter, false},
                          {engine::KeyCode::Space, false},    {engine::KeyCode::Left, false},
                          {engine::KeyCode::Other, false}};
    engine::Ptr<engine::Scene> scene = SampleScreen::createScene();
    director()->runWithScene(scene);
    int backs = 0;
    AppScreens::addBackKeyListener(scene->getChildren().front().get(), [&backs] { ++backs; });
    engine::EventDispatcher* events = director()->getEventDispatcher();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Starting each key from zero keeps cases apart: Escape goes 0 after the press and 1 after
        // the release, Enter stays 0 at both.
        backs = 0;
        events->dispatchKeyPressed(c.key);
        EXPECT_EQ(backs, 0) << "a press alone does nothing";
        events->dispatchKeyReleased(c.key);
        EXPECT_EQ(backs, c.acts ? 1 : 0);
    }
}

TEST_F(ScreenTest, ALayerOutsideTheRunningSceneHearsNoBackKey)
{
    engine::Ptr<engine::Scene> shown = SampleScreen::createScene();
    // Held until the test ends, so its listener's silence comes from the scene not running, not
    // from its layer having been destroyed.
    engine::Ptr<engine::Scene> hidden = SampleScreen::createScene();
    director()->runWithScene(shown);
    int shownBacks = 0, hiddenBacks = 0;
    AppScreens::addBackKeyListener(shown->getChildren().front().get(), [&] { ++shownBacks; });
    AppScreens::addBackKeyListener(hidden->getChildren().front().get(), [&] { ++hiddenBacks; });
    director()->getEventDispatcher()->dispatchKeyReleased(engine::KeyCode::Escape);
    EXPECT_EQ(shownBacks, 1);
    EXPECT_EQ(hiddenBacks, 0);
}

} // namespace
