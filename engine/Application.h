// The application: the game derives from it, the desktop entry point runs it.
//
// run() owns the desktop frame loop: it turns SDL's mouse into the single touch, Escape and
// Backspace into key events, and minimising or losing focus into background and foreground.
// Each frame advances game time by exactly one animation interval, so a slow frame slows the
// game down rather than making it skip.
#pragma once

#include "engine/Events.h"

#include <SDL.h>

#include <functional>

namespace engine {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    void setGLContextAttrs(const GLContextAttrs& attrs) { mGLAttrs = attrs; }
    const GLContextAttrs& getGLContextAttrs() const { return mGLAttrs; }

    // The desktop loop: runs until the window closes or Director::end() is asked for.
    // `beforeFrame`, when set, is called at the start of every frame (the driver's script);
    // returning false ends the loop.
    int run(std::function<bool()> beforeFrame = nullptr);

    // Hands one SDL event to the game (also used by the driver when it feeds input).
    void handleEvent(const SDL_Event& event);
    bool isInBackground() const { return mInBackground; }

private:
    void enterBackground();
    void enterForeground();

    GLContextAttrs mGLAttrs;
    bool mInBackground = false;
    bool mQuit = false;
};

// Maps an SDL key to the engine's key codes (Escape and the Android back key are Escape-like).
KeyCode keyCodeFromSDL(SDL_Keycode key);

} // namespace engine
