/*
 * Runs the frame loop and routes SDL events into the engine. Each pass of run() empties SDL's
 * queue through handleEvent(), calls the optional hook, then advances and draws by way of the
 * Director. handleEvent() passes touches and keys to the Director's EventDispatcher, and turns
 * window and app state events into the two background callbacks. A quit event only sets a flag,
 * which the loop tests before its next frame.
 */
#include "engine/Application.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

namespace {
Application* gInstance = nullptr;
} // namespace

Application::Application() { gInstance = this; }

Application::~Application()
{
    // If another Application was constructed after this one, the pointer already names that one
    // and must stay.
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::getInstance() { return gInstance; }

KeyCode keyCodeFromSDL(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_RETURN: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    default: return KeyCode::Other;
    }
}

void Application::enterBackground()
{
    // Minimising can bring both a focus-lost and a minimised event; the flag lets only the first
    // reach the game. It changes before the callback, so isInBackground() is already true there.
    if (mInBackground) return;
    mInBackground = true;
    applicationDidEnterBackground();
}

void Application::enterForeground()
{
    if (!mInBackground) return;
    mInBackground = false;
    applicationWillEnterForeground();
}

void Application::handleEvent(const SDL_Event& event)
{
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();
    // The height flips y: in a window 720 high, a click at y 100 becomes scene y 620.
    const float height = director->getWinSizeInPixels().height;
    // Mouse coordinates are window pixels with y down; scene units are pixels with y up.
    auto toScene = [height](int x, int y) { return Vec2(static_cast<float>(x), height - static_cast<float>(y)); };

    switch (event.type) {
    case SDL_QUIT: mQuit = true; break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) events->dispatchTouchBegan(toScene(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only during a touch, so moving the mouse with no button held sends
        // nothing.
        if (events->isTouchDown()) events->dispatchTouchMoved(toScene(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) events->dispatchTouchEnded(toScene(event.button.x, event.button.y));
        break;
    case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a held key gives one press and later one release.
        if (!event.key.repeat) events->dispatchKeyPressed(keyCodeFromSDL(event.key.keysym.sym));
        break;
    case SDL_KEYUP: events->dispatchKeyReleased(keyCodeFromSDL(event.key.keysym.sym)); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: enterForeground(); break;
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
    default: break;
    }
}

int Application::run(std::function<bool()> beforeFrame)
{
    initGLContextAttrs();
    // A failed launch returns 1 before any frame runs; every other way out returns 0.
    if (!applicationDidFinishLaunching()) return 1;
    Director* director = Director::getInstance();
    mQuit = false;
    while (!mQuit && !director->isEndRequested()) {
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        if (beforeFrame && !beforeFrame()) break;
        const float interval = director->getAnimationInterval();
        if (director->isAnimating()) {
            director->advance(interval);
            director->drawScene();
        }
        const double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
        // Sleeps off the rest of the frame, cut to whole milliseconds: with an interval of 1/60 s
        // and 10 ms spent, 6.67 becomes 6. The test also keeps a negative remainder out of the
        // unsigned cast.
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
    }
    return 0;
}

} // namespace engine
