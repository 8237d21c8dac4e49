// The director owns the window (or the headless surface), the frame loop and the running scene.
//
// Time only moves through advance(dt): the desktop loop calls it once per frame interval, tests and
// the driver call it with a fixed 1/60 s step, so the same inputs give the same frames. Drawing is
// separate (drawScene), so headless runs step quickly and draw only the frames they capture.
#pragma once

#include "engine/ActionManager.h"
#include "engine/Events.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Surface;

namespace engine {

struct ViewConfig {
    std::string title = "Quorvale";
    int width = 720;   // window size in pixels
    int height = 1280;
    bool headless = false;
    // Headless only: skip the OpenGL renderer and draw in software.
    bool forceSoftware = false;
};

class Director {
public:
    static Director* getInstance();

    // --- the view ---
    // Creates the window (or, headless, an offscreen surface: SDL's offscreen video driver with
    // its OpenGL renderer, falling back to a software renderer). Returns false when no surface
    // at all can be made.
    bool createView(const ViewConfig& config);
    bool hasView() const { return mSDLRenderer != nullptr; }
    bool isHeadless() const { return mHeadless; }
    // Which SDL renderer draws ("opengl", "software", ...); "" without a view.
    std::string getRendererName() const;
    SDL_Window* getWindow() const { return mWindow; }
    void destroyView();

    Size getWinSizeInPixels() const { return mWinSize; }
    // One scene unit is one window pixel, so these are the window size and its lower-left corner.
    Size getWinSize() const { return mWinSize; }
    Size getVisibleSize() const { return mWinSize; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Sets the window size without a view (tests that only lay out).
    void setWinSizeForTesting(Size size) { mWinSize = size; }

    // A picture p pixels wide is drawn p / contentScaleFactor units wide.
    void setContentScaleFactor(float scale) { mContentScale = scale; }
    float getContentScaleFactor() const { return mContentScale; }
    void setAnimationInterval(float seconds) { mAnimationInterval = seconds; }
    float getAnimationInterval() const { return mAnimationInterval; }
    void setDisplayStats(bool on) { mDisplayStats = on; }
    bool isDisplayStats() const { return mDisplayStats; }

    // --- scenes ---
    void runWithScene(Ptr<Scene> scene);
    // Replaces the running scene at the start of the next frame; the old scene is released.
    void replaceScene(Ptr<Scene> scene);
    // The old scene fades to `color`, then the new one fades in from it; `duration` in all.
    void replaceSceneWithFade(Ptr<Scene> scene, float duration, Color3B color = Color3B::WHITE);
    // The new scene slides in from the right over the old one.
    void replaceSceneWithSlideInR(Ptr<Scene> scene, float duration);
    // The scene that is shown: during a transition, the scene that is coming in.
    Scene* getRunningScene() const;
    bool isInTransition() const;

    // --- the frame loop ---
    void stopAnimation() { mAnimating = false; }
    void startAnimation() { mAnimating = true; }
    bool isAnimating() const { return mAnimating; }
    // One frame of game time: posted functions, timers and updates, actions, physics, transitions.
    // Does nothing while the frame loop is stopped.
    void advance(float dt);
    // Draws the current frame into the window or headless surface and presents it.
    void drawScene();
    // Number of frames advanced, and the game time they add up to.
    uint64_t getFrameCount() const { return mFrames; }
    double getTotalTime() const { return mTotalTime; }

    // --- screen capture ---
    // Saves the next drawn frame as a JPEG at `path`; `done(ok, path)` runs on the main thread
    // after that frame. Headless runs draw a frame for it on the next advance.
    void captureScreen(std::function<void(bool, const std::string&)> done, const std::string& path);
    // Draws the current frame and writes it as a PNG (the driver's screenshots).
    bool saveFramePNG(const std::string& path);
    // Reads the last drawn frame (RGBA, top row first).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // --- the overlay ---
    // A node that belongs to no scene, drawn above the running scene and any transition, whose
    // listeners are asked before the scene's (the desktop host's ads). Null removes it.
    void setOverlayNode(Ptr<Node> node);
    Node* getOverlayNode() const { return mOverlay.get(); }

    Scheduler* getScheduler() { return &mScheduler; }
    ActionManager* getActionManager() { return &mActionManager; }
    EventDispatcher* getEventDispatcher() { return &mEventDispatcher; }
    Renderer* getRenderer() { return &mRenderer; }

    // Drops the scenes, actions, timers, listeners and posted functions (between tests).
    void reset();
    // Asks the desktop loop to end after this frame.
    void end() { mEndRequested = true; }
    bool isEndRequested() const { return mEndRequested; }

private:
    Director() = default;
    void setNextScene();
    void startTransition(Ptr<Scene> incoming, int kind, float duration, Color3B color);
    void finishTransition();
    void stepTransition(float dt);
    void finishPendingCaptures(bool drawn);

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mSDLRenderer = nullptr;
    SDL_Surface* mSoftwareSurface = nullptr;
    bool mHeadless = false;
    Size mWinSize{720, 1280};
    float mContentScale = 1;
    float mAnimationInterval = 1.0f / 60;
    bool mDisplayStats = false;
    bool mAnimating = true;
    bool mEndRequested = false;
    uint64_t mFrames = 0;
    double mTotalTime = 0;

    Ptr<Scene> mRunningScene;
    Ptr<Node> mOverlay;
    Ptr<Scene> mNextScene;
    struct Transition {
        int kind = 0; // 0 none, 1 fade, 2 slide in from the right
        Ptr<Scene> incoming;
        Ptr<Scene> outgoing;
        float duration = 0;
        float elapsed = 0;
        Color3B color;
        bool switched = false;
    } mTransition;

    struct Capture {
        std::function<void(bool, const std::string&)> done;
        std::string path;
    };
    std::vector<Capture> mCaptures;
    std::string mPendingPng;
    bool mPendingPngOk = false;

    Scheduler mScheduler;
    ActionManager mActionManager;
    EventDispatcher mEventDispatcher;
    Renderer mRenderer;
};

} // namespace engine
