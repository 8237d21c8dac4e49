// The screen conventions: create / createScene / sharedScene, the fade between screens and the
// back key.
#include "app/AppTestSupport.h"

#include "base/Navigation.h"
#include "base/Screen.h"

#include "engine/Events.h"

namespace {

// Goes up in the constructor and down in the destructor, so a rise that persists means a layer is
// still held somewhere. Tests compare it with a value taken earlier in the same test, not with a
// fixed number.
int gLayersAlive = 0;

class SampleScreen : public Screen<SampleScreen> {
public:
    using Screen::sharedScene;
    // One switch for the whole class, so it outlives a test that sets it; ScreenTest::SetUp turns
    // it off again before each test.
    static inline bool failSetUp = false;
    // What sharedScene() answered while this layer was being set up.
    SampleScreen* sharedDuringSetUp = nullptr;

    SampleScreen() { ++gLayersAlive; }
    ~SampleScreen() override { --gLayersAlive; }
    bool init() override
    {
        // The base set-up runs first even when failure is wanted, so the failing case is a layer
        // already built by its constructor and then refused by init().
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
        SampleScreen::failSetUp = false;
    }
};

TEST_F(ScreenTest, CreateSceneHoldsTheNewLayerAloneAndSharedSceneIsTheNewestLayer)
{
    engine::Ptr<engine::Scene> first = SampleScreen::createScene();
    ASSERT_EQ(first->children().size(), 1u);
    auto* firstLayer = dynamic_cast<SampleScreen*>(first->children().front().get());
    ASSERT_NE(firstLayer, nullptr);
    EXPECT_EQ(firstLayer->sharedDuringSetUp, firstLayer) << "set before set-up, so set-up can use it";

    engine::Ptr<SampleScreen> second = SampleScreen::create();
    EXPECT_EQ(SampleScreen::sharedScene(), second.get());

    // A layer whose set-up fails is not made, and the pointer stays on the last good one.
    SampleScreen::failSetUp = true;
    // A failed create() still runs the constructor, so an unchanged count proves that the
    // half-made layer was destroyed as well.
    const int alive = gLayersAlive;
    EXPECT_EQ(SampleScreen::create(), nullptr);
    EXPECT_EQ(gLayersAlive, alive);
    EXPECT_EQ(SampleScreen::sharedScene(), second.get());
    // createScene() differs from create() here: it hands back a scene in spite of the failed
    // layer, just with no children.
    engine::Ptr<engine::Scene> empty = SampleScreen::createScene();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->children().empty());
}

TEST_F(ScreenTest, AScreenChangeFadesThroughWhiteForAQuarterSecondAndReleasesTheOldScreen)
{
    const int before = gLayersAlive;
    director()->runFirstScene(SampleScreen::createScene());
    step();
    EXPECT_EQ(gLayersAlive, before + 1);

    engine::Ptr<engine::Scene> next = SampleScreen::createScene();
    engine::Scene* nextScene = next.get();
    Navigation::show(next);
    // Drops the test's own reference, so from here the new scene lives only by what the navigation
    // holds. The raw pointer above is kept for comparing identity.
    next = nullptr;
    EXPECT_EQ(gLayersAlive, before + 2);
    // Steps are sixtieths of a second: 14 give 0.233 s, just short of the end, and the 15th
    // reaches 0.25 s.
    step(14); // 0.233 s
    EXPECT_TRUE(director()->inTransition());
    EXPECT_EQ(gLayersAlive, before + 2) << "both screens live while the fade runs";
    step(1); // 0.25 s
    EXPECT_FALSE(director()->inTransition());
    EXPECT_EQ(director()->runningScene(), nextScene);
    EXPECT_EQ(gLayersAlive, before + 1) << "the replaced screen is gone: scenes are never stacked";
}

TEST_F(ScreenTest, StartingAGameOfAnIdThatIsNoGamesLeavesTheScreenAsItIs)
{
    director()->runFirstScene(SampleScreen::createScene());
    step();
    engine::Scene* before = director()->runningScene();
    for (const GameId id : {kGamePlayAll, GameId{kGameCount + 1}, GameId{-1}}) {
        for (const Navigation::Transition how : {Navigation::Transition::Fade, Navigation::Transition::Slide}) {
            SCOPED_TRACE(testing::Message()
                         << "id " << id << (how == Navigation::Transition::Fade ? " fade" : " slide"));
            // Both transitions log the same text for an id, so without clearing, the slide round
            // could pass on the line left by the fade round.
            clearLog();
            EXPECT_FALSE(Navigation::startGame(id, how));
            EXPECT_TRUE(logged("no game has the id " + std::to_string(id)));
            step();
            EXPECT_FALSE(director()->inTransition());
            EXPECT_EQ(director()->runningScene(), before);
        }
    }
}

TEST_F(ScreenTest, TheBackKeyActsOnReleaseOfEscapeBackOrBackspaceOnly)
{
    struct Case {
        engine::Key key;
        bool acts;
    };
    const Case cases[] = {{engine::Key::Escape, true}, {engine::Key::Back, true},   {engine::Key::Backspace, true},
                          {engine::Key::Enter, false}, {engine::Key::Space, false}, {engine::Key::Left, false},
                          {engine::Key::Other, false}};
    engine::Ptr<engine::Scene> scene = SampleScreen::createScene();
    director()->runFirstScene(scene);
    int backs = 0;
    // The listener captures the counter by reference, so one registration serves all rows and
    // resetting the counter is enough to start a row afresh.
    AppScreens::addBackKeyListener(scene->children().front().get(), [&backs] { ++backs; });
    engine::InputDispatcher* events = director()->events();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        backs = 0;
        events->sendKeyPressed(c.key);
        EXPECT_EQ(backs, 0) << "a press alone does nothing";
        events->sendKeyReleased(c.key);
        EXPECT_EQ(backs, c.acts ? 1 : 0);
    }
}

TEST_F(ScreenTest, ALayerOutsideTheRunningSceneHearsNoBackKey)
{
    engine::Ptr<engine::Scene> shown = SampleScreen::createScene();
    // Held by this pointer for the whole test, so its layer and listener exist when the key is
    // sent; what silences it is not being in the running scene.
    engine::Ptr<engine::Scene> hidden = SampleScreen::createScene();
    director()->runFirstScene(shown);
    int shownBacks = 0, hiddenBacks = 0;
    AppScreens::addBackKeyListener(shown->children().front().get(), [&] { ++shownBacks; });
    AppScreens::addBackKeyListener(hidden->children().front().get(), [&] { ++hiddenBacks; });
    director()->events()->sendKeyReleased(engine::Key::Escape);
    EXPECT_EQ(shownBacks, 1);
    EXPECT_EQ(hiddenBacks, 0);
}

} // namespace
