// The game on a web page. The browser calls frame() once per display refresh
// (emscripten_set_main_loop): a blocking loop would never give the page its events back.
//
// The data directory is /data on IndexedDB (IDBFS). Its files are read back from IndexedDB before
// the game starts; after that every write under it (settings, the score database, reminders,
// screenshots) marks it changed, and the frame that made a change ends by copying the directory to
// IndexedDB; hiding or leaving the page sends the game to the background (its waiting writes are
// made then) and copies the directory too. Where IndexedDB is unavailable (a private window, a
// full quota) the page says so and the game plays on without keeping anything.
//
// Game time moves in the fixed 1/60 s steps of the desktop loop: a refresh runs the steps that are
// due by the clock (none on a fast display's extra refreshes, a few after a slow one, then it stops
// catching up), then draws once. A page address with ?pace=N runs N steps every refresh instead,
// whatever the clock says, so that a test plays a long run quickly.
//
// The canvas keeps the game's 9:16 shape in CSS pixels (page.css); its drawing surface has the
// screen's own pixels (the canvas's size times devicePixelRatio), so a high-density screen shows
// the game sharp, laid out as on any screen of that shape.
//
// A mouse button or a finger is the touch, Escape and Backspace are the back key, and the space
// bar is a tap in the middle of the screen.
#include "app/GameApp.h"
#include "base/RandomSource.h"
#include "host/NativeController.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebHost.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <memory>

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAssetDir = "/assets";
// Steps run for one refresh at most: after a longer stall the game slows down instead of jumping.
constexpr int kMostStepsPerRefresh = 3;
// The largest canvas the game is laid out for, in pixels (a phone's full-HD portrait screen).
constexpr int kLargestWidth = 1080;
constexpr int kLargestHeight = 1920;

struct WebGame {
    std::unique_ptr<GameApp> app;
    bool started = false;
    double nextStepAt = 0; // ms on the page's clock
    int pace = 0;          // steps every refresh when the page asks for a pace; 0: by the clock
    int framesDrawn = 0;
    // A touch the page holds down for a number of game steps (qvHoldForSteps); 0: none held.
    int holdStepsLeft = 0;
    engine::Vec2 holdAt;
};

WebGame gGame;

bool startGame()
{
    engine::Files* files = engine::Files::instance();
    files->setWritableDir(std::string(kDataDir) + "/");
    for (const char* sub : {"", "images", "sounds", "fonts", "particles"})
        files->addSearchDir(std::string(kAssetDir) + "/" + sub);
    const double seed = qvSeedFromPage();
    if (seed >= 0) UtilitiesFunc::setRandomSeed(static_cast<uint32_t>(seed));
    GameApp::preloadMainMenu();

    gGame.pace = qvPaceFromPage();

    engine::ViewConfig view;
    // The canvas's pixels follow the screen's (devicePixelRatio): SDL makes the drawing surface
    // that many times the canvas's size on the page, and the game is laid out on those pixels.
    view.screenDensity = true;
    qvCanvasSize(&view.width, &view.height);
    if (view.width < 64 || view.height < 64) {
        view.width = 540;
        view.height = 960;
    }
    if (view.width > kLargestWidth || view.height > kLargestHeight) {
        view.width = kLargestWidth;
        view.height = kLargestHeight;
    }
    engine::Director* director = engine::Director::instance();
    if (!director->createView(view)) return false;
    // SDL's renderer without vsync sets its swap interval to 0, which moves the page's loop onto
    // setTimeout(0): the frame would be called hundreds of times a second. It goes back to the
    // display's refresh.
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    director->setLoopDrawsFrames(true);
    NativeController::setHost(std::make_unique<WebHost>());
    gGame.app = std::make_unique<GameApp>();
    return gGame.app->onLaunched();
}

// A tap where the space bar is pressed: the middle of the screen.
void sendSpaceAsTouch(const SDL_Event& event)
{
    engine::Director* director = engine::Director::instance();
    const engine::Size size = director->windowSize();
    const engine::Vec2 middle(size.width / 2, size.height / 2);
    if (event.type == SDL_KEYDOWN && !event.key.repeat) director->events()->sendTouchBegan(middle);
    if (event.type == SDL_KEYUP && director->events()->isTouchDown()) director->events()->sendTouchEnded(middle);
}

// One game step, and the end of a touch the page holds once its steps are done.
void step(engine::Director* director)
{
    director->advance(director->frameInterval());
    if (gGame.holdStepsLeft > 0 && --gGame.holdStepsLeft == 0) director->events()->sendTouchEnded(gGame.holdAt);
}

void handleEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const bool space = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_SPACE;
        if (space) {
            sendSpaceAsTouch(event);
            continue;
        }
        gGame.app->handleEvent(event);
    }
}

void frame()
{
    if (!gGame.started) {
        if (qvStorageState() == 0) return; // the stored files are still loading
        gGame.started = true;
        if (!startGame()) {
            engine::log("web: the game could not start");
            emscripten_cancel_main_loop();
            return;
        }
        gGame.nextStepAt = emscripten_get_now();
        return;
    }
    engine::Director* director = engine::Director::instance();
    const double interval = director->frameInterval() * 1000.0;
    const double now = emscripten_get_now();
    {
        // What the refresh's touches and steps save is written once, at its end.
        const engine::SettingsBatch batch;
        handleEvents();
        if (gGame.app->isInBackground() || !director->frameLoopRunning()) {
            gGame.nextStepAt = now;
        } else {
            int steps = 0;
            for (; steps < gGame.pace; ++steps)
                step(director);
            // Half a step early still counts, so a display at the game's own rate steps once every
            // refresh despite the jitter of its timestamps.
            while (gGame.pace == 0 && now >= gGame.nextStepAt - interval / 2 && steps < kMostStepsPerRefresh) {
                step(director);
                gGame.nextStepAt += interval;
                ++steps;
            }
            if (now > gGame.nextStepAt + interval * kMostStepsPerRefresh) gGame.nextStepAt = now;
            if (steps > 0) {
                director->drawFrame();
                qvFrameDrawn(++gGame.framesDrawn);
            }
        }
    }
    qvCopyStorageIfChanged();
}

// Tells the game it went to the background or came back, as a phone's host does.
void sendAppEvent(SDL_EventType type)
{
    if (!gGame.app) return;
    SDL_Event event{};
    event.type = type;
    gGame.app->handleEvent(event);
}

} // namespace

// The page is hidden (another tab, a closed window): the game goes to the background now, which
// makes the writes still waiting; the page then copies the data directory to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void qvPageHidden()
{
    sendAppEvent(SDL_APP_WILLENTERBACKGROUND);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qvPageShown()
{
    sendAppEvent(SDL_APP_DIDENTERFOREGROUND);
}

// A touch at (x, y), in design units of a 1280-wide screen with y up (the driver script's), held
// for exactly `steps` game steps whatever the page's timing: a test's hold that must end on a
// given step (a stick of a given length) does not depend on when the browser runs its timers.
extern "C" EMSCRIPTEN_KEEPALIVE void qvHoldForSteps(float x, float y, int steps)
{
    engine::Director* director = engine::Director::instance();
    if (!gGame.app || steps <= 0 || gGame.holdStepsLeft > 0) return;
    const float scale = director->windowSize().width / 1280.0f;
    gGame.holdAt = engine::Vec2(x * scale, y * scale);
    gGame.holdStepsLeft = steps;
    director->events()->sendTouchBegan(gGame.holdAt);
}

int main()
{
    engine::setLogToStderr(true);
    engine::logTagged("main", "starting Quorvale on a web page");
    qvOpenStorage(kDataDir);
    // 0: at the browser's refresh rate; the loop never returns here (no simulated infinite loop
    // needed, nothing is on main's stack that the game uses).
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
