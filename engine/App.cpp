#include "engine/App.h"

#include "engine/Director.h"
#include "engine/Log.h"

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
    onBackground();
}

void App::enterForeground()
{
    if (!mInBackground) return;
    mInBackground = false;
    onForeground();
}

void App::handleEvent(const SDL_Event& event)
{
    Director* director = Director::instance();
    EventDispatcher* events = director->events();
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
        if (events->isTouchDown()) events->sendTouchMoved(toScene(event.motion.x, event.motion.y));
        break;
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
    mQuit = false;
    while (!mQuit && !director->endRequested()) {
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handleEvent(event);
        if (beforeFrame && !beforeFrame()) break;
        const float interval = director->frameInterval();
        if (director->frameLoopRunning()) {
            director->advance(interval);
            director->drawFrame();
        }
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
    }
    return 0;
}

} // namespace engine
