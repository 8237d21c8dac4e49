// Start-up and the frame loop's background and foreground.
#include "AppTestSupport.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"

#include "engine/AudioEngine.h"
#include "engine/Scene.h"

#include <SDL.h>

namespace {

// The first-scene factory and the director's view both outlive a single test, so this fixture
// takes them down again before the base resets the rest.
class AppDelegateTest : public AppTest {
protected:
    void TearDown() override
    {
        // The factory is static, and the launch test's one refers to a local counter, so it must
        // be gone before another test launches an app.
        AppDelegate::setFirstSceneFactory(nullptr);
        director()->destroyView();
        AppTest::TearDown();
    }
};

TEST_F(AppDelegateTest, LaunchingFitsTheDesignWidthToTheWindowAndRunsTheFirstScene)
{
    struct Case {
        int width, height;
        float contentScale;
    };
    // The factor is 1280 divided by the window width, whatever the height: 1280 / 720 = 1.7777778
    // and 1280 / 480 = 2.6666667.
    const Case cases[] = {
        {720, 1280, 1.7777778f}, {1080, 1920, 1.1851852f}, {1280, 2276, 1.0f}, {480, 800, 2.6666667f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The director is one shared instance. Without these two calls a case would start with the
        // scene and view of the case before it.
        director()->reset();
        director()->destroyView();
        // The factory holds this counter by reference, so it serves this pass only; the next pass
        // installs its own before it launches.
        int made = 0;
        AppDelegate::setFirstSceneFactory([&made] {
            ++made;
            return engine::Scene::create();
        });
        engine::ViewConfig view;
        view.width = c.width;
        view.height = c.height;
        view.headless = true;
        view.forceSoftware = true; // no GL driver to load and unload for each case
        AppDelegate app(view);
        // Switched on first, so that the check for false below shows that launching turns the
        // display off.
        director()->setDisplayStats(true);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), c.contentScale);
        // This is 1/60 s as a float, compared exactly.
        EXPECT_EQ(director()->getAnimationInterval(), 0.016666668f);
        EXPECT_FALSE(director()->isDisplayStats());
        EXPECT_EQ(made, 1);
        ASSERT_NE(director()->getRunningScene(), nullptr);
        EXPECT_FALSE(director()->isInTransition()) << "the first scene comes without a transition";
    }
}

TEST_F(AppDelegateTest, TheDrawingSurfaceAsksForEightBitColourAndAlphaDepth24Stencil8)
{
    AppDelegate app;
    // Starting from ones makes a field that initGLContextAttrs leaves alone show up as 1 in the
    // comparison.
    app.setGLContextAttrs({1, 1, 1, 1, 1, 1});
    app.initGLContextAttrs();
    const engine::GLContextAttrs a = app.getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(AppDelegateTest, LaunchingOpensTheMainMenuAlsoWhenAnotherFirstSceneFails)
{
    // Two roads lead to the menu: no factory at all, and a factory that returns a null scene.
    for (const bool failing : {false, true}) {
        director()->reset();
        director()->destroyView();
        AppDelegate::setFirstSceneFactory(failing
                                              ? AppDelegate::SceneFactory([] { return engine::Ptr<engine::Scene>(); })
                                              : AppDelegate::SceneFactory());
        engine::ViewConfig view;
        view.headless = true;
        view.forceSoftware = true; // no GL driver to load and unload for each case
        AppDelegate app(view);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        engine::Scene* scene = director()->getRunningScene();
        ASSERT_NE(scene, nullptr);
        // The count is asserted first because front() on an empty list is undefined.
        ASSERT_EQ(scene->getChildren().size(), 1u);
        EXPECT_NE(dynamic_cast<MainMenu*>(scene->getChildren().front().get()), nullptr);
    }
}

// Goes through the desktop loop's own event handling: minimising or losing focus is the
// background, restoring or regaining focus the foreground.
TEST_F(AppDelegateTest, BackgroundStopsTheFrameLoopAndForegroundStartsItWithoutAnyAudioCall)
{
    struct Case {
        const char* what;
        Uint8 leave, back;
    };
    const Case cases[] = {{"minimised and restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          {"focus lost and regained", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}};
    AppDelegate app;
    director()->runWithScene(engine::Scene::create());
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Music is already playing, so going to the background has something it could stop. resetCalls
    // in each pass drops this call from the counts.
    audio->playBackgroundMusic("mission.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio->resetCalls();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = c.leave;
        app.handleEvent(event);
        EXPECT_FALSE(director()->isAnimating());
        // Counted after the leave event. Thirty steps must add nothing, and the single step after
        // the return adds exactly one, so missed frames are not caught up.
        const uint64_t frames = director()->getFrameCount();
        step(30);
        EXPECT_EQ(director()->getFrameCount(), frames) << "no frame runs in the background";

        event.window.event = c.back;
        app.handleEvent(event);
        EXPECT_TRUE(director()->isAnimating());
        step(1);
        EXPECT_EQ(director()->getFrameCount(), frames + 1);

        const engine::AudioEngine::Calls& calls = audio->calls();
        EXPECT_EQ(calls.playMusic + calls.stopMusic + calls.playEffect, 0);
    }
    // The audio engine is shared, so the music would otherwise play on into the next test.
    audio->stopBackgroundMusic();
}

} // namespace
