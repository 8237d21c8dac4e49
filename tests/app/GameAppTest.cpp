// Start-up and the frame loop's background and foreground.
#include "AppTestSupport.h"
#include "support/Assets.h"
#include "support/AudioLog.h"

#include "app/GameApp.h"
#include "menu/MainMenu.h"

#include "engine/AudioPlayer.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "engine/WorkQueue.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>

namespace {

class GameAppTest : public AppTest {
protected:
    void TearDown() override
    {
        // Passing null restores the state without a factory, in which launching opens the main
        // menu.
        GameApp::setFirstSceneFactory(nullptr);
        director()->destroyView();
        AppTest::TearDown();
    }
};

TEST_F(GameAppTest, LaunchingFitsTheDesignWidthToTheWindowAndRunsTheFirstScene)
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

TEST_F(GameAppTest, LaunchingOpensTheMainMenuAlsoWhenAnotherFirstSceneFails)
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

// Keeps the OpenGL driver loaded until the program ends, as every test program that draws does:
// a driver unloaded when its window goes leaves the leak checker allocations in a library it can
// no longer name.
void keepTheGlDriverLoaded()
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
}

// The bits of the colour channels, depth and stencil of the current OpenGL context.
engine::SurfaceBits currentContextBits()
{
    engine::SurfaceBits bits{0, 0, 0, 0, 0, 0};
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &bits.red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &bits.green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &bits.blue);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &bits.alpha);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits.depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &bits.stencil);
    return bits;
}

TEST_F(GameAppTest, TheWindowsContextHasTheGamesDrawingSurface)
{
    keepTheGlDriverLoaded();
    director()->reset();
    director()->destroyView();
    GameApp::setFirstSceneFactory([] { return engine::Scene::create(); });
    engine::ViewConfig view;
    view.headless = true;
    GameApp app(view);
    ASSERT_TRUE(app.onLaunched());
    ASSERT_EQ(director()->rendererName(), "opengl") << "the headless view draws with OpenGL here";
    ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
    const engine::SurfaceBits bits = currentContextBits();
    EXPECT_EQ(bits.red, 8);
    EXPECT_EQ(bits.green, 8);
    EXPECT_EQ(bits.blue, 8);
    EXPECT_EQ(bits.alpha, 8);
    EXPECT_GE(bits.depth, 24);
    EXPECT_GE(bits.stencil, 8);
}

// An app asking for a surface no driver gives.
class GreedyApp : public engine::App {
public:
    bool onLaunched() override { return true; }
    void onBackground() override {}
    void onForeground() override {}
    std::optional<engine::SurfaceBits> surfaceBits() const override
    {
        return engine::SurfaceBits{.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 96, .stencil = 64};
    }
};

TEST_F(GameAppTest, AViewIsMadeWithSDLsChoiceWhenTheAskedSurfaceCannotBe)
{
    keepTheGlDriverLoaded();
    director()->reset();
    director()->destroyView();
    GreedyApp app;
    engine::ViewConfig view;
    view.headless = true;
    ASSERT_TRUE(app.createView(view));
    EXPECT_TRUE(logged("making it with SDL's own choice"));
    EXPECT_EQ(director()->rendererName(), "opengl");
    EXPECT_NE(director()->window(), nullptr);
}

// Goes through the desktop loop's own event handling: minimising or losing focus is the
// background, restoring or regaining focus the foreground.
TEST_F(GameAppTest, BackgroundStopsTheFrameLoopAndPausesTheSoundDeviceAndForegroundStartsBothAgain)
{
    struct Case {
        const char* what;
        Uint8 leave, back;
    };
    const Case cases[] = {{"minimised and restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          {"focus lost and regained", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}};
    GameApp app;
    director()->runFirstScene(engine::Scene::create());
    const std::vector<std::string> searchDirs = engine::Files::instance()->searchDirs();
    testsupport::addAssetSearchDirs();
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    audio->playMusic("mission.mp3");
    ASSERT_TRUE(audio->isMusicPlaying());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::audioLog().clear();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = c.leave;
        app.handleEvent(event);
        EXPECT_FALSE(director()->frameLoopRunning());
        EXPECT_TRUE(audio->isDevicePaused()) << "the mixer's thread would wake 43 times a second";
        EXPECT_FALSE(audio->isMusicPlaying());
        const uint64_t frames = director()->frameCount();
        step(30);
        EXPECT_EQ(director()->frameCount(), frames) << "no frame runs in the background";
        EXPECT_EQ(audio->playSound("se_card.mp3"), -1) << "nothing plays in the background";

        event.window.event = c.back;
        app.handleEvent(event);
        EXPECT_TRUE(director()->frameLoopRunning());
        EXPECT_FALSE(audio->isDevicePaused());
        EXPECT_TRUE(audio->isMusicPlaying()) << "the music plays on";
        step(1);
        EXPECT_EQ(director()->frameCount(), frames + 1);

        const testsupport::AudioCalls& calls = testsupport::audioLog().calls();
        EXPECT_EQ(calls.playMusic + calls.stopMusic, 0);
        EXPECT_EQ(calls.playSound, 1) << "only the test's own";
    }
    audio->stopMusic();
    engine::Files::instance()->setSearchDirs(searchDirs);
}

// The desktop loop hands the wheel on where the mouse was last seen, in scene units (y up), its
// notches as SDL tells them, turned back when the system flips them.
TEST_F(GameAppTest, TheMouseWheelIsHeardWhereTheMouseLastWas)
{
    GameApp app;
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    director()->runFirstScene(scene);
    std::vector<std::pair<engine::Vec2, float>> heard;
    auto wheel = engine::WheelListener::create();
    wheel->onTurned = [&heard](engine::Vec2 at, float notches, engine::Event*) { heard.emplace_back(at, notches); };
    director()->events()->addListener(wheel, scene.get());
    const float height = director()->windowSize().height;

    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 100;
    event.motion.y = 200;
    app.handleEvent(event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -2;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    app.handleEvent(event);
    event.wheel.y = 1;
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    app.handleEvent(event);

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, engine::Vec2(100, height - 200));
    EXPECT_EQ(heard[0].second, -2);
    EXPECT_EQ(heard[1].second, -1) << "a flipped wheel turns the other way";
}

// The system may end a backgrounded app unasked: what the durable lanes hold (a reminder pass, a
// result, a settings write, each on a slow disk here) is done before going to the background ends.
TEST_F(GameAppTest, GoingToTheBackgroundWaitsForTheResultsTheSettingsAndTheReminders)
{
    GameApp app;
    director()->runFirstScene(engine::Scene::create());
    std::atomic<int> written{0};
    for (engine::Lane lane : {engine::Lane::Reminders, engine::Lane::ScoreHistory, engine::Lane::Settings})
        for (int i = 0; i < 3; ++i)
            engine::WorkQueue::instance()->post(lane, [&written] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++written;
            });
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    app.handleEvent(event);
    EXPECT_EQ(written.load(), 9);
    event.window.event = SDL_WINDOWEVENT_RESTORED;
    app.handleEvent(event);
}

} // namespace
