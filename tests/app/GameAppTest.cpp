// Start-up and the frame loop's background and foreground.
#include "AppTestSupport.h"

#include "app/GameApp.h"
#include "menu/MainMenu.h"

#include "engine/AudioPlayer.h"
#include "engine/Scene.h"

#include <SDL.h>

namespace {

class AppDelegateTest : public AppTest {
protected:
    void TearDown() override
    {
        GameApp::setFirstSceneFactory(nullptr);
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
    const Case cases[] = {
        {720, 1280, 1.7777778f}, {1080, 1920, 1.1851852f}, {1280, 2276, 1.0f}, {480, 800, 2.6666667f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        director()->reset();
        director()->destroyView();
        int made = 0;
        GameApp::setFirstSceneFactory([&made] {
            ++made;
            return engine::Scene::create();
        });
        engine::ViewConfig view;
        view.width = c.width;
        view.height = c.height;
        view.headless = true;
        view.forceSoftware = true; // no GL driver to load and unload for each case
        GameApp app(view);
        director()->setStatsShown(true);
        ASSERT_TRUE(app.onLaunched());
        EXPECT_FLOAT_EQ(director()->contentScale(), c.contentScale);
        EXPECT_EQ(director()->frameInterval(), 0.016666668f);
        EXPECT_FALSE(director()->statsShown());
        EXPECT_EQ(made, 1);
        ASSERT_NE(director()->runningScene(), nullptr);
        EXPECT_FALSE(director()->inTransition()) << "the first scene comes without a transition";
    }
}

TEST_F(AppDelegateTest, LaunchingOpensTheMainMenuAlsoWhenAnotherFirstSceneFails)
{
    for (const bool failing : {false, true}) {
        director()->reset();
        director()->destroyView();
        GameApp::setFirstSceneFactory(failing ? GameApp::SceneFactory([] { return engine::Ptr<engine::Scene>(); })
                                              : GameApp::SceneFactory());
        engine::ViewConfig view;
        view.headless = true;
        view.forceSoftware = true; // no GL driver to load and unload for each case
        GameApp app(view);
        ASSERT_TRUE(app.onLaunched());
        engine::Scene* scene = director()->runningScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->children().size(), 1u);
        EXPECT_NE(dynamic_cast<MainMenu*>(scene->children().front().get()), nullptr);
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
    GameApp app;
    director()->runFirstScene(engine::Scene::create());
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    audio->playMusic("mission.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio->resetCalls();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = c.leave;
        app.handleEvent(event);
        EXPECT_FALSE(director()->frameLoopRunning());
        const uint64_t frames = director()->frameCount();
        step(30);
        EXPECT_EQ(director()->frameCount(), frames) << "no frame runs in the background";

        event.window.event = c.back;
        app.handleEvent(event);
        EXPECT_TRUE(director()->frameLoopRunning());
        step(1);
        EXPECT_EQ(director()->frameCount(), frames + 1);

        const engine::AudioPlayer::Calls& calls = audio->calls();
        EXPECT_EQ(calls.playMusic + calls.stopMusic + calls.playSound, 0);
    }
    audio->stopMusic();
}

} // namespace
