// The director owns the window (or the headless surface), the frame loop and the running scene.
//
// Time only moves through advance(dt): the desktop loop calls it once per frame interval, tests and
// the driver call it with a fixed 1/60 s step, so the same inputs give the same frames. Drawing is
// separate (drawFrame), so headless runs step quickly and draw only the frames they capture.
#pragma once

#include "engine/ActionRunner.h"
#include "engine/Events.h"
#include "engine/FrameWriter.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Texture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// What a window's OpenGL context is asked for, in bits: each colour channel, depth and stencil.
struct SurfaceBits {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
};

struct ViewConfig {
    std::string title = "Quorvale";
    int width = 720; // window size in pixels
    int height = 1280;
    bool headless = false;
    // A window only: its drawing surface has the screen's own pixels where they are denser than
    // the window's size says (a browser's devicePixelRatio), and the game is laid out on those.
    bool screenDensity = false;
    // Headless only: skip the OpenGL renderer and draw in software.
    bool forceSoftware = false;
    // What the window's drawing context is asked for; unset, SDL's own choice. When no renderer
    // can be made on a window with these bits, the window is made again with SDL's choice.
    std::optional<SurfaceBits> surface = std::nullopt;
};

class Director {
public:
    // Pictures decoded in the background that are uploaded each frame.
    static constexpr int kPreloadUploadsPerFrame = 4;
    // Nodes of a new scene prepared for drawing (labels' pictures) each frame while a fade still
    // hides it, so the frame that first shows it does not make them all.
    static constexpr int kPreparedPerFrame = 3;
    // The midpoint frame of a fade that makes its scene there draws only the cover: it prepares
    // at least a third of what the scene shows next, and more until the build and the preparing
    // have taken this long (or this many nodes are done), so that neither it nor the frame that
    // first shows the scene does all, however slow the device (the time alone would leave it all
    // to the frame that shows the scene wherever building takes longer than this). A third: the
    // midpoint also builds the scene, and the first texts of a screen in its tree (its title, the
    // first text of each size, which opens the font at that size) cost the most.
    static constexpr std::chrono::microseconds kMidpointWork{150};
    static constexpr int kPreparedAtMidpointAtMost = 8;
    // Pixels of a captured picture read back each frame while the window loop draws: 80 rows of a
    // 720-wide frame, a sixteenth of it. Reading a whole phone-sized frame at once makes the main
    // thread wait for the rasteriser and copy it all; a band of it fits within a frame unnoticed.
    static constexpr int kCapturePixelsPerFrame = 720 * 80;
    static Director* instance();

    // --- the view ---
    // Creates the window (or, headless, an offscreen surface: SDL's offscreen video driver with
    // its OpenGL renderer, falling back to a software renderer). Returns false when no surface
    // at all can be made, and for a window when there is no display to show it on. A window is
    // resizable and opens no larger than the screen; the game keeps its opening size and is
    // drawn scaled between bars when the window's shape changes.
    bool createView(const ViewConfig& config);
    bool hasView() const { return mSDLRenderer != nullptr; }
    bool isHeadless() const { return mHeadless; }
    // Which SDL renderer draws ("opengl", "software", ...); "" without a view.
    std::string rendererName() const;
    SDL_Window* window() const { return mWindow; }
    void destroyView();

    // One scene unit is one window pixel, so the visible size is the window size and its origin
    // the lower-left corner; while a scene is laid out at another size (below), the visible size
    // is that size, drawn scaled into the window between bars.
    Size windowSize() const { return mWindowSize; }
    Size visibleSize() const { return mWindowSize; }
    Vec2 visibleOrigin() const { return {}; }
    // The size the view opened at: the player's own visible size.
    Size viewSize() const { return mViewSize; }
    // The next scene a fade makes (fadeToMadeScene) is laid out at `size` scene units, and the
    // game is drawn at that size, scaled into the window with bars, from its midpoint on (a
    // recorded run plays back at the size it was recorded at). The size holds for the scenes
    // after it until another is asked for (viewSize() for the window's own). A fade whose
    // scene cannot be made keeps the size it had.
    void layOutNextSceneAt(Size size) { mNextSceneSize = size; }
    // Sets the window size without a view (tests that only lay out).
    void setWindowSizeForTests(Size size) { mWindowSize = mViewSize = size; }

    // A picture p pixels wide is drawn p / contentScale() units wide: the scale set is the view's,
    // and a scene laid out at another size draws its pictures in proportion to that size's width.
    void setContentScale(float scale) { mContentScale = scale; }
    float contentScale() const
    {
        return mWindowSize == mViewSize ? mContentScale : mContentScale * mViewSize.width / mWindowSize.width;
    }
    void setFrameInterval(float seconds) { mFrameInterval = seconds; }
    float frameInterval() const { return mFrameInterval; }
    void setStatsShown(bool on) { mStatsShown = on; }
    bool statsShown() const { return mStatsShown; }

    // --- scenes ---
    void runFirstScene(Ptr<Scene> scene);
    // Replaces the running scene at the start of the next frame; the old scene is released.
    void switchScene(Ptr<Scene> scene);
    // The old scene fades to `color`, then the new one fades in from it; `duration` in all.
    void fadeToScene(Ptr<Scene> scene, float duration, Rgb color = Rgb::kWhite);
    // The same fade, to the scene `make` builds when the fade has covered the screen, at its
    // midpoint. Building a screen takes about as long as drawing one, so the frame of the tap then
    // draws the old scene and nothing more, and the build falls in a frame that draws only the
    // cover. Until then the old scene is the running one, but it takes no input and its physics
    // rests. A maker that gives no scene leaves the old scene running; the fade goes back to it.
    using SceneMaker = std::function<Ptr<Scene>()>;
    void fadeToMadeScene(SceneMaker make, float duration, Rgb color = Rgb::kWhite);
    // The new scene slides in from the right over the old one.
    void slideToScene(Ptr<Scene> scene, float duration);
    // The scene that is shown: during a transition, the scene that is coming in (or, until a fade
    // has made it, the one going out).
    Scene* runningScene() const;
    bool inTransition() const;
    // True while a fade waits for its midpoint to make its new scene.
    bool awaitingScene() const { return mTransition.make != nullptr; }

    // --- the frame loop ---
    // A captured picture still being read back is read whole first: no frame comes to read the rest.
    void stopFrameLoop();
    void startFrameLoop() { mAnimating = true; }
    bool frameLoopRunning() const { return mAnimating; }
    // One frame of game time: posted functions, timers and updates, actions, physics, transitions.
    // Does nothing while the frame loop is stopped.
    void advance(float dt);
    // Runs at the start of every advance, before anything else of the frame, so that input fed in
    // at fixed frames (a replayed run's touches) arrives exactly as input between two frames does.
    // An empty function removes it.
    void setFrameStartHook(std::function<void()> hook) { mFrameStartHook = std::move(hook); }
    // Draws the current frame into the window or headless surface and presents it.
    void drawFrame();
    // Number of frames advanced, and the game time they add up to.
    uint64_t frameCount() const { return mFrames; }
    double totalTime() const { return mTotalTime; }

    // --- screen capture ---
    // Saves the next drawn frame as a JPEG at `path`; `done(ok, path)` runs on the main thread
    // once the file is complete. The frame is drawn once, into a texture of its own (the captured
    // picture), which is then copied to the window with one full-screen draw, so the window shows
    // exactly what is captured and the scene is not drawn twice. While the window loop draws, the
    // picture's pixels are read back a band a frame (kCapturePixelsPerFrame), so that no frame
    // waits for the whole of it; headless stepping draws the frame at the end of the next advance
    // and reads it at once. The writer's worker encodes and writes the JPEG.
    void captureFrame(std::function<void(bool, const std::string&)> done, const std::string& path);
    // Makes the texture the next capture is drawn into, when the caller knows one will come:
    // making it costs the driver more than the capture frame can spare.
    void prepareCapture();
    // The picture of the last capture answered, from its answer on: the texture its frame was
    // drawn into, sized like the written picture (its pixels over the content scale). It shows the
    // capture without reading its file (the result card's thumbnail) and is never drawn into again
    // while anyone else holds it. Null when that capture drew nothing.
    Ptr<Texture> capturedPicture() const { return mCapturedPicture; }
    // The window loop draws every frame it advances (App::run): a capture then waits for that
    // drawing instead of drawing its frame a second time, and is read back over the next frames.
    void setLoopDrawsFrames(bool on) { mLoopDrawsFrames = on; }
    bool loopDrawsFrames() const { return mLoopDrawsFrames; }
    // Whether a capture asked for waits for its frame to be drawn: what changes on screen before
    // then is in the picture.
    bool captureAwaitsFrame() const { return !mCaptures.empty(); }
    // Whether a captured picture is still being read back or written.
    bool captureInFlight() const { return mReadBack.frame != nullptr || mCapturesWriting.load() > 0; }
    // Draws the current frame and writes it as a PNG (the driver's screenshots).
    bool saveFramePng(const std::string& path);
    // Reads the last drawn frame (RGBA, top row first).
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // --- the overlay ---
    // A node that belongs to no scene, drawn above the running scene and any transition, whose
    // listeners are asked before the scene's (the desktop host's ads). Null removes it.
    void setOverlay(Ptr<Node> node);
    Node* overlay() const { return mOverlay.get(); }

    Scheduler* scheduler() { return &mScheduler; }
    ActionRunner* actionRunner() { return &mActionRunner; }
    InputDispatcher* events() { return &mInputDispatcher; }
    Renderer* renderer() { return &mRenderer; }

    // Runs the functions posted so far, then drops the scenes, actions, timers and listeners.
    void reset();
    // Asks the desktop loop to end after this frame.
    void requestEnd() { mEndRequested = true; }
    bool endRequested() const { return mEndRequested; }

private:
    Director() = default;
    // Shrinks a window size that would not fit the screen, keeping its aspect.
    static void fitToScreen(int& width, int& height);
    // Makes the window and its renderer, the window's context asked for `surface` when set; leaves
    // neither behind when no renderer could be made.
    void openWindow(const ViewConfig& config, int width, int height, const std::optional<SurfaceBits>& surface);
    void setNextScene();
    enum class TransitionKind { None, Fade, SlideFromRight };
    void startTransition(Ptr<Scene> incoming, SceneMaker make, TransitionKind kind, float duration, Rgb color);
    void enterIncoming(Ptr<Scene> incoming);
    void makeIncoming();
    // Makes a fade's scene at the size asked for it (layOutNextSceneAt), or at the one in use.
    Ptr<Scene> makeScene(const SceneMaker& make);
    // Lays the game out, and draws it scaled into the window, at `size` scene units.
    void useSceneSize(Size size);
    // A scene (or the overlay) leaves the screen: its leaving hooks, then its actions and timers
    // stop. `hiding` is false where the hiding hook already ran when its transition began.
    static void leave(Node* node, bool hiding = true);
    void finishTransition();
    // Whether the running transition is over once this much of it has passed (a little early, so
    // that steps of 1/60 s add up to its duration despite rounding).
    bool transitionOverAt(float elapsed) const { return elapsed >= mTransition.duration - 1e-4f; }
    void stepTransition(float dt);
    // Without a capture texture: reads the window at once for every capture waiting.
    void finishPendingCaptures(bool drawn);
    // The running scene (or the two of a transition) and the overlay, into the current target.
    void drawScenes();
    // The captured frame: drawn into `picture`, which is then copied to the window.
    void drawCapturedFrame(Ptr<Texture> picture);
    // Whether a texture can take a capture of the game as it is now.
    bool fitsCapture(const Texture* texture) const;
    Ptr<Texture> makeCaptureTexture() const;
    // The texture this frame's capture is drawn into: the one made ahead, else the last captured
    // picture when nobody holds it, else a new one; null where the renderer cannot draw into one.
    Ptr<Texture> takeCaptureTexture();
    // Reads up to `rows` more rows of the picture being read back; once it is whole, hands it to
    // the writer for every capture that asked for it.
    void readBackRows(int rows);
    void finishReadBack() { readBackRows(mReadBack.frame ? mReadBack.frame->height : 0); }
    // The answer of a capture whose picture is `picture` has come: it becomes the captured picture.
    void takeAnsweredPicture(const Texture* picture);
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mSDLRenderer = nullptr;
    SDL_Surface* mSoftwareSurface = nullptr;
    bool mHeadless = false;
    Size mWindowSize{720, 1280};
    Size mViewSize{720, 1280};
    std::optional<Size> mNextSceneSize;
    float mContentScale = 1;
    float mFrameInterval = 1.0f / 60;
    bool mStatsShown = false;
    bool mAnimating = true;
    bool mEndRequested = false;
    uint64_t mFrames = 0;
    double mTotalTime = 0;
    std::function<void()> mFrameStartHook;

    Ptr<Scene> mRunningScene;
    Ptr<Node> mOverlay;
    Ptr<Scene> mNextScene;
    struct Transition {
        TransitionKind kind = TransitionKind::None;
        Ptr<Scene> incoming;
        Ptr<Scene> outgoing;
        float duration = 0;
        float elapsed = 0;
        Rgb color;
        bool switched = false;
        SceneMaker make;        // until the fade's midpoint, when the new scene is made
        bool made = false;      // the new scene was made at the midpoint
        bool coverOnly = false; // the frame that made it draws the cover alone
    } mTransition;

    struct Capture {
        std::function<void(bool, const std::string&)> done;
        std::string path;
    };
    // Hands the pixels to the writer for each capture, or (null) answers each with a failure;
    // `picture` is the texture they were read from.
    void handOver(std::shared_ptr<const CapturedFrame> frame, std::vector<Capture>& captures, Ptr<Texture> picture);
    std::vector<Capture> mCaptures; // waiting for the next drawn frame
    // The picture of the last capture frame and how much of it is read, for the captures of it.
    struct ReadBack {
        Ptr<Texture> picture;
        std::shared_ptr<CapturedFrame> frame;
        int rowsRead = 0;
        std::vector<Capture> captures;
    } mReadBack;
    Ptr<Texture> mCaptureTexture; // made ahead for the next capture
    Ptr<Texture> mCapturedPicture;
    // The pictures of captures being written, each kept here until its answer runs: the writer's
    // worker only ever holds pixels, since a texture belongs to the main thread.
    std::vector<Ptr<Texture>> mPicturesWriting;
    // Captures the writer's worker has not finished (it counts them down).
    std::atomic<int> mCapturesWriting{0};
    bool mLoopDrawsFrames = false;
    std::string mPendingPng;
    bool mPendingPngOk = false;

    Scheduler mScheduler;
    ActionRunner mActionRunner;
    InputDispatcher mInputDispatcher;
    Renderer mRenderer;
};

} // namespace engine
