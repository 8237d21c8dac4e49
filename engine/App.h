// The application: the game derives from it, the desktop entry point runs it.
//
// run() owns the desktop frame loop: it turns SDL's mouse into the single touch, Escape and
// Backspace into key events, and minimising or losing focus into background and foreground.
// Each frame advances game time by exactly one frame interval and ends at its deadline, so game
// time keeps pace with the wall clock, and a slow frame slows the game down rather than making it
// skip. In the background the loop draws nothing and wakes at most once a second.
#pragma once

#include "engine/Director.h"
#include "engine/Events.h"

#include <SDL.h>

#include <functional>
#include <optional>

namespace engine {

class App {
public:
    App();
    virtual ~App();
    static App* instance();

    // The app has finished launching; false ends it.
    virtual bool onLaunched() = 0;
    // The app went to the background, or came back from it.
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;

    // The drawing surface the app's window is asked for; by default none, and SDL chooses.
    virtual std::optional<SurfaceBits> surfaceBits() const { return std::nullopt; }
    // Makes the director's view with the surface this app asks for (and SDL's choice when the
    // driver cannot give it).
    bool createView(ViewConfig config);

    // The desktop loop: runs until the window closes or Director::requestEnd() is asked for.
    // `beforeFrame`, when set, is called at the start of every frame (the driver's script);
    // returning false ends the loop.
    int run(std::function<bool()> beforeFrame = nullptr);

    // Hands one SDL event to the game (also used by the driver when it feeds input).
    void handleEvent(const SDL_Event& event);
    bool isInBackground() const { return mInBackground; }

private:
    // How long the loop waits for an event while in the background, and how many frames it may fall
    // behind its deadlines before it stops trying to catch up.
    static constexpr int kBackgroundWakeMs = 1000;
    static constexpr int kMaxFramesBehind = 3;
    // The sleep to a frame's deadline and one more when it woke early, at most.
    static constexpr int kWaitsPerFrame = 2;

    static void waitUntil(double deadline, const std::function<double()>& now);
    void enterBackground();
    void enterForeground();

    bool mInBackground = false;
    bool mQuit = false;
    // Where the mouse was last seen, in window pixels: the wheel's events do not say.
    int mMouseX = 0, mMouseY = 0;
};

// Maps an SDL key to the engine's keys (Escape and the Android back key are Escape-like).
Key keyFromSdl(SDL_Keycode key);

} // namespace engine
