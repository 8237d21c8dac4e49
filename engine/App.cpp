#include "engine/App.h"

#include "engine/AudioPlayer.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/WorkQueue.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
App* gInstance = nullptr;
} // namespace

App::App()
{
    gInstance = this;
}

App::~App()
{
    if (gInstance == this) gInstance = nullptr;
}

App* App::instance()
{
    return gInstance;
}

bool App::createView(ViewConfig config)
{
    config.surface = surfaceBits();
    return Director::instance()->createView(config);
}

Key keyFromSdl(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_AC_BACK:
        return Key::Back;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_RETURN:
        return Key::Enter;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    default:
        return Key::Other;
    }
}

void App::enterBackground()
{
    if (mInBackground) return;
    mInBackground = true;
    AudioPlayer::instance()->pauseDevice();
    onBackground();
    // The system may end a backgrounded app without asking: what it saved reaches the disk (and
    // the reminders the host) first.
    WorkQueue::instance()->drainDurable();
}

void App::enterForeground()
{
    if (!mInBackground) return;
    mInBackground = false;
    AudioPlayer::instance()->resumeDevice();
    onForeground();
}

void App::handleEvent(const SDL_Event& event)
{
    Director* director = Director::instance();
    InputDispatcher* events = director->events();
    const float height = director->windowSize().height;
    // Mouse coordinates are window pixels with y down; scene units are pixels with y up.
    auto toScene = [height](int x, int y) { return Vec2(static_cast<float>(x), height - static_cast<float>(y)); };

    switch (event.type) {
    case SDL_QUIT:
        mQuit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) events->sendTouchBegan(toScene(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        mMouseX = event.motion.x;
        mMouseY = event.motion.y;
        if (events->isTouchDown()) events->sendTouchMoved(toScene(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        // Whole notches: every SDL the game is built with (the browser's too) reports them.
        const auto turned = static_cast<float>(event.wheel.y);
        const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -turned : turned;
        events->sendWheel(toScene(mMouseX, mMouseY), notches);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) events->sendTouchEnded(toScene(event.button.x, event.button.y));
        break;
    case SDL_KEYDOWN:
        if (!event.key.repeat) events->sendKeyPressed(keyFromSdl(event.key.keysym.sym));
        break;
    case SDL_KEYUP:
        events->sendKeyReleased(keyFromSdl(event.key.keysym.sym));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            enterForeground();
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    default:
        break;
    }
}

int App::run(std::function<bool()> beforeFrame)
{
    if (!onLaunched()) return 1;
    Director* director = Director::instance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    // Each frame advances game time by one interval and ends at its own deadline, measured with the
    // performance counter, so game time keeps pace with the wall clock (whole-millisecond sleeps
    // alone would cut each frame short of its interval and run the game fast).
    double deadline = now();
    mQuit = false;
    // Every frame this loop advances it also draws; captures wait for that drawing.
    director->setLoopDrawsFrames(true);
    while (!mQuit && !director->endRequested()) {
        SDL_Event event;
        if (mInBackground || !director->frameLoopRunning()) {
            // Nothing is drawn in the background: wait for an event, waking at most once a second.
            if (SDL_WaitEventTimeout(&event, kBackgroundWakeMs)) handleEvent(event);
            while (SDL_PollEvent(&event))
                handleEvent(event);
            if (beforeFrame && !beforeFrame()) break;
            deadline = now();
            continue;
        }
        {
            // What the frame's touches save is written with what its steps save, once.
            const SettingsBatch batch;
            while (SDL_PollEvent(&event))
                handleEvent(event);
            if (beforeFrame && !beforeFrame()) break;
            if (director->frameLoopRunning()) {
                director->advance(director->frameInterval());
                director->drawFrame();
            }
        }
        const float interval = director->frameInterval();
        deadline += interval;
        const double t = now();
        // A frame that ran long (or a paused debugger) does not make the next ones rush to catch up.
        if (t > deadline + interval * kMaxFramesBehind) deadline = t;
        waitUntil(deadline, now);
    }
    director->setLoopDrawsFrames(false);
    return 0;
}

void App::waitUntil(double deadline, const std::function<double()>& now)
{
    // One sleep to the deadline (the system's sleep overruns by its timer slack, tens of
    // microseconds, and the next deadline counts from this one, so nothing adds up), and one short
    // final wait only when that sleep woke early: a wake-up a frame. Giving the processor up in
    // turns until the deadline woke the thread thousands of times a second and kept a core busy.
    for (int wait = 0; wait < kWaitsPerFrame; ++wait) {
        const double left = deadline - now();
        if (left <= 0) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

} // namespace engine
