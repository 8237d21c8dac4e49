#include "engine/Director.h"

#include "engine/SettingsStore.h"
#include "engine/TextureCache.h"
#include "engine/WorkQueue.h"

#include "engine/Log.h"
#include "engine/Physics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine {

namespace {
// The widest game shape (width over height), a tablet's; a wider window shows a game of the
// phone shape below, with bars beside it.
constexpr float kWidestAspect = 3.0f / 4.0f;
constexpr float kPhoneAspect = 9.0f / 16.0f;
} // namespace

Director* Director::instance()
{
    static Director* instance = new Director(); // lives for the process; nodes reach it in destructors
    return instance;
}

// --- the view ---

void Director::fitToScreen(int& width, int& height)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const double scale = std::min({1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height});
    if (scale >= 1.0) return;
    const int fittedWidth = std::max(1, static_cast<int>(width * scale));
    const int fittedHeight = std::max(1, static_cast<int>(height * scale));
    log("Director: a %dx%d window does not fit the %dx%d screen; opening it at %dx%d", width, height, usable.w,
        usable.h, fittedWidth, fittedHeight);
    width = fittedWidth;
    height = fittedHeight;
}

bool Director::createView(const ViewConfig& config)
{
    if (hasView()) return true;
    mHeadless = config.headless;
    if (mHeadless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("Director: video could not start (%s)", SDL_GetError());
        if (!mHeadless) return false;
    }
    if (!mHeadless) {
        // Without a display SDL falls back to a driver that opens invisible windows; a window
        // nobody can see is no window, so the caller is told instead.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            log("Director: no display to open a window on");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    int width = config.width;
    int height = config.height;
    if (!mHeadless) fitToScreen(width, height);
    mWindowSize = Size(static_cast<float>(width), static_cast<float>(height));

    if (!(mHeadless && config.forceSoftware)) {
        openWindow(config, width, height, config.surface);
        if (!mSDLRenderer && config.surface) {
            const SurfaceBits& bits = *config.surface;
            logDetail("Director: no window with a %d-%d-%d-%d colour, %d-bit depth and %d-bit stencil surface (%s); "
                      "making it with SDL's own choice",
                      bits.red, bits.green, bits.blue, bits.alpha, bits.depth, bits.stencil, SDL_GetError());
            openWindow(config, width, height, std::nullopt);
        }
        if (!mSDLRenderer) log("Director: no window renderer (%s)", SDL_GetError());
    }
    if (!mSDLRenderer && mHeadless) {
        if (mWindow) {
            SDL_DestroyWindow(mWindow);
            mWindow = nullptr;
        }
        mSoftwareSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (mSoftwareSurface) mSDLRenderer = SDL_CreateSoftwareRenderer(mSoftwareSurface);
    }
    if (!mSDLRenderer) {
        log("Director: no drawing surface could be made (%s)", SDL_GetError());
        return false;
    }
    if (mWindow) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(mSDLRenderer, &w, &h);
        // The game is laid out for portrait screens: a window wider than a tablet gets a
        // phone-shaped game in its middle.
        if (!mHeadless && w > h * kWidestAspect) w = std::max(1, static_cast<int>(std::lround(h * kPhoneAspect)));
        mWindowSize = Size(static_cast<float>(w), static_cast<float>(h));
        // The game keeps this size when the window is resized: SDL scales the frame to fit, keeps
        // its aspect with bars beside or above it, and maps the mouse back into game pixels.
        SDL_RenderSetLogicalSize(mSDLRenderer, w, h);
    }
    mViewSize = mWindowSize;
    mRenderer.attach(mSDLRenderer, static_cast<int>(mWindowSize.width), static_cast<int>(mWindowSize.height));
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
}

void Director::openWindow(const ViewConfig& config, int width, int height, const std::optional<SurfaceBits>& surface)
{
    // The attributes are read when the window and its context are made, so they are set first.
    SDL_GL_ResetAttributes();
    Uint32 flags = mHeadless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (config.screenDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (surface) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, surface->red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, surface->green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, surface->blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface->alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, surface->depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, surface->stencil);
        // An OpenGL window from the start, so a surface the driver cannot give fails here.
        flags |= SDL_WINDOW_OPENGL;
    }
    mWindow =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!mWindow) return;
    // Headless frames are read back rather than shown; vsync would only slow the stepping down.
    mSDLRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // A window asked for a surface is for the accelerated renderer; without one, the caller makes
    // the window again with SDL's own choice, where the window's software renderer may serve.
    if (!mSDLRenderer && !surface) mSDLRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!mSDLRenderer) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
}

std::string Director::rendererName() const
{
    SDL_RendererInfo info;
    if (!mSDLRenderer || SDL_GetRendererInfo(mSDLRenderer, &info) != 0) return "";
    return info.name;
}

void Director::destroyView()
{
    // A picture still being read back is read whole while its texture is there.
    finishReadBack();
    mCaptureTexture = nullptr;
    mCapturedPicture = nullptr;
    mRenderer.attach(nullptr, 0, 0);
    if (mSDLRenderer) SDL_DestroyRenderer(mSDLRenderer);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mSoftwareSurface) SDL_FreeSurface(mSoftwareSurface);
    mSDLRenderer = nullptr;
    mWindow = nullptr;
    mSoftwareSurface = nullptr;
}

// --- scenes ---

void Director::runFirstScene(Ptr<Scene> scene)
{
    if (mRunningScene) {
        switchScene(std::move(scene));
        return;
    }
    mRunningScene = std::move(scene);
    if (!mRunningScene) return;
    mRunningScene->onEntered();
    mRunningScene->onShown();
}

void Director::switchScene(Ptr<Scene> scene)
{
    if (!scene) return;
    mTransition.kind = TransitionKind::None;
    mTransition.make = nullptr;
    // A scene replaced before it ever ran still has the actions and timers its layers started;
    // they would keep it alive, so it goes the way a replaced running scene goes.
    if (mNextScene && mNextScene != scene) mNextScene->halt();
    mNextScene = std::move(scene);
}

namespace {
// How many nodes of a tree may still be prepared for drawing, and until when.
struct PrepareBudget {
    int nodes = 0;
    // Only nodes that are drawn (those under a hidden node are passed over).
    bool shownOnly = false;
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
    // Nodes prepared whatever the time (within `nodes`).
    int atLeast = 0;
};

// How many nodes of `node`'s tree have preparing to do (only those drawn when `shownOnly`).
int countDueForPreparing(const Node* node, bool shownOnly)
{
    if (shownOnly && !node->isVisible()) return 0;
    int due = node->isDueForPreparing() ? 1 : 0;
    for (const Ptr<Node>& child : node->children())
        due += countDueForPreparing(child.get(), shownOnly);
    return due;
}

// Prepares nodes of `node`'s tree for drawing until the budget is spent.
void prepareToDraw(Node* node, PrepareBudget& budget)
{
    if (budget.nodes <= 0 || (budget.shownOnly && !node->isVisible())) return;
    if (budget.atLeast <= 0 && budget.until != std::chrono::steady_clock::time_point::max() &&
        std::chrono::steady_clock::now() >= budget.until) {
        budget.nodes = 0;
        return;
    }
    if (node->prepareToDraw()) {
        --budget.nodes;
        --budget.atLeast;
    }
    for (const Ptr<Node>& child : node->children())
        prepareToDraw(child.get(), budget);
}

void prepareToDraw(Node* node, int nodes)
{
    PrepareBudget budget{.nodes = nodes};
    prepareToDraw(node, budget);
}
} // namespace

void Director::fadeToScene(Ptr<Scene> scene, float duration, Rgb color)
{
    startTransition(std::move(scene), nullptr, TransitionKind::Fade, duration, color);
}

void Director::fadeToMadeScene(SceneMaker make, float duration, Rgb color)
{
    startTransition(nullptr, std::move(make), TransitionKind::Fade, duration, color);
}

void Director::slideToScene(Ptr<Scene> scene, float duration)
{
    startTransition(std::move(scene), nullptr, TransitionKind::SlideFromRight, duration, Rgb::kWhite);
}

void Director::startTransition(Ptr<Scene> incoming, SceneMaker make, TransitionKind kind, float duration, Rgb color)
{
    if (!incoming && !make) return;
    // A transition asked for while another runs ends the running one first. One that has not made
    // its new scene yet is dropped instead: that screen was never shown, so it is never built.
    if (awaitingScene())
        mTransition = {};
    else if (inTransition())
        finishTransition();
    if (!mRunningScene) {
        runFirstScene(incoming ? std::move(incoming) : makeScene(make));
        return;
    }
    mTransition = {};
    mTransition.kind = kind;
    mTransition.duration = duration;
    mTransition.color = color;
    mTransition.outgoing = mRunningScene;
    mTransition.outgoing->onHiding();
    if (incoming)
        enterIncoming(std::move(incoming));
    else
        mTransition.make = std::move(make);
}

Ptr<Scene> Director::makeScene(const SceneMaker& make)
{
    const Size before = mWindowSize;
    if (mNextSceneSize) useSceneSize(*mNextSceneSize);
    mNextSceneSize.reset();
    Ptr<Scene> made = make();
    if (!made) useSceneSize(before);
    return made;
}

void Director::useSceneSize(Size size)
{
    if (size == mWindowSize) return;
    mWindowSize = size;
    if (!mSDLRenderer) return;
    // SDL scales the frame into the window, keeps its aspect with bars beside or above it, and
    // maps the mouse back into scene units.
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_RenderSetLogicalSize(mSDLRenderer, w, h);
    mRenderer.attach(mSDLRenderer, w, h);
}

void Director::enterIncoming(Ptr<Scene> incoming)
{
    mTransition.incoming = incoming;
    mRunningScene = incoming;
    if (mTransition.kind == TransitionKind::SlideFromRight) incoming->setPosition(mWindowSize.width, 0);
    incoming->onEntered();
    if (mTransition.kind == TransitionKind::Fade) incoming->setVisible(false);
}

void Director::makeIncoming()
{
    const auto began = std::chrono::steady_clock::now();
    SceneMaker make = std::move(mTransition.make);
    mTransition.make = nullptr;
    Ptr<Scene> made = makeScene(make);
    if (!made) {
        // The old scene comes back out of the cover and runs on.
        log("Director: the scene to fade to could not be made; the old one stays");
        return;
    }
    enterIncoming(std::move(made));
    mTransition.made = true;
    mTransition.outgoing->setVisible(false);
    // This frame draws the cover alone, which leaves it room to make label pictures that the new
    // scene shows from the next frame, which makes the rest as it draws them: at least a third of
    // them, and more when the build was cheap. (The scene itself is hidden until the next frame;
    // its children are looked at.)
    mTransition.coverOnly = true;
    if (hasView()) {
        int due = 0;
        for (const Ptr<Node>& child : mTransition.incoming->children())
            due += countDueForPreparing(child.get(), true);
        PrepareBudget budget{.nodes = kPreparedAtMidpointAtMost,
                             .shownOnly = true,
                             .until = began + kMidpointWork,
                             .atLeast = (due + 2) / 3};
        for (const Ptr<Node>& child : mTransition.incoming->children())
            prepareToDraw(child.get(), budget);
    }
}

Scene* Director::runningScene() const
{
    return mRunningScene.get();
}

bool Director::inTransition() const
{
    return mTransition.kind != TransitionKind::None;
}

void Director::stepTransition(float dt)
{
    if (!inTransition()) return;
    // Not in the transition's first frame: that one already holds the tap and the build.
    if (mTransition.kind == TransitionKind::Fade && !mTransition.switched && mTransition.incoming &&
        mTransition.elapsed > 0 && hasView()) {
        prepareToDraw(mTransition.incoming.get(), kPreparedPerFrame);
    }
    if (mTransition.coverOnly) {
        mTransition.coverOnly = false;
        mTransition.incoming->setVisible(true);
    } else if (mTransition.made && hasView() && !transitionOverAt(mTransition.elapsed + dt)) {
        // The rest of a scene made at the midpoint is prepared one node a frame while the fade
        // lasts, but not in its last frame, which releases the old scene: what it shows is made as
        // it is first drawn anyway, and what it does not show yet (the result card's buttons) is
        // then ready before it is needed.
        prepareToDraw(mTransition.incoming.get(), 1);
    }
    mTransition.elapsed += dt;
    const float t = mTransition.duration > 0 ? std::min(1.0f, mTransition.elapsed / mTransition.duration) : 1.0f;
    if (mTransition.kind == TransitionKind::Fade && t >= 0.5f && !mTransition.switched) {
        mTransition.switched = true;
        if (awaitingScene()) {
            makeIncoming();
        } else {
            mTransition.outgoing->setVisible(false);
            mTransition.incoming->setVisible(true);
        }
    }
    if (mTransition.kind == TransitionKind::SlideFromRight)
        mTransition.incoming->setPosition(mWindowSize.width * (1 - t), 0);
    if (transitionOverAt(mTransition.elapsed)) finishTransition();
}

void Director::finishTransition()
{
    Ptr<Scene> outgoing = mTransition.outgoing;
    Ptr<Scene> incoming = mTransition.incoming;
    mTransition = {};
    // No new scene (never made, or its maker gave none): the old scene runs on.
    if (!incoming) return;
    incoming->setVisible(true);
    incoming->setPosition(0, 0);
    leave(outgoing.get(), false);
    outgoing = nullptr; // the old scene and its layers go now
    incoming->onShown();
}

void Director::leave(Node* node, bool hiding)
{
    if (!node) return;
    if (hiding) node->onHiding();
    node->onLeaving();
    node->halt();
}

void Director::setNextScene()
{
    Ptr<Scene> next = std::move(mNextScene);
    mNextScene = nullptr;
    leave(mRunningScene.get());
    mRunningScene = next;
    mRunningScene->onEntered();
    mRunningScene->onShown();
}

namespace {
bool writeImage(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path, bool jpeg)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const int rc = jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) log("Director: could not write %s (%s)", path.c_str(), IMG_GetError());
    return rc == 0;
}
} // namespace

// --- the frame loop ---

void Director::advance(float dt)
{
    if (!mAnimating) return;
    if (mFrameStartHook) mFrameStartHook();
    // The settings the frame saves (a result stores several) reach the disk together at its end.
    const SettingsBatch batch;
    if (mNextScene) setNextScene();
    // Without threads the queue's tasks run here, before the answers they post.
    WorkQueue::instance()->runBetweenFrames();
    mScheduler.runQueued();
    // Pictures decoded in the background go up a few a frame, so no frame pays for many.
    if (hasView()) TextureCache::instance()->uploadPreloaded(kPreloadUploadsPerFrame);
    mScheduler.update(dt);
    mActionRunner.update(dt);
    // The old scene of a fade that has not made its new one yet rests, as it would have under a
    // new scene that was made at once.
    if (mRunningScene && mRunningScene->world() && !awaitingScene()) mRunningScene->world()->step(dt);
    stepTransition(dt);
    ++mFrames;
    mTotalTime += dt;
    // Headless stepping draws only the frames it captures; the window loop draws this one anyway.
    if (!mCaptures.empty() && !mLoopDrawsFrames) drawFrame();
}

void Director::stopFrameLoop()
{
    mAnimating = false;
    finishReadBack();
}

void Director::drawFrame()
{
    if (!hasView()) {
        finishPendingCaptures(false);
        return;
    }
    Ptr<Texture> picture;
    if (!mCaptures.empty()) {
        // Answers come in the order of their frames: a picture still being read is read whole first.
        finishReadBack();
        picture = takeCaptureTexture();
    } else if (mReadBack.frame) {
        // The picture of an earlier capture frame: the next rows, a band a frame.
        readBackRows(std::max(1, kCapturePixelsPerFrame / mReadBack.frame->width));
    }
    mRenderer.beginFrame(Rgba(0, 0, 0, 255));
    if (picture) {
        drawCapturedFrame(std::move(picture));
    } else {
        drawScenes();
        mRenderer.flush();
        finishPendingCaptures(true);
    }
    if (!mPendingPng.empty()) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        mPendingPngOk = readFrame(rgba, w, h) && writeImage(rgba, w, h, mPendingPng, false);
        mPendingPng.clear();
    }
    mRenderer.endFrame();
}

void Director::drawCapturedFrame(Ptr<Texture> picture)
{
    // The scene is drawn once, into the picture, and the window shows the picture: what the window
    // shows is what is captured.
    mRenderer.pushTarget(*picture);
    mRenderer.clear(Rgba(0, 0, 0, 255));
    drawScenes();
    mRenderer.popTarget();
    const Vec2 corners[4] = {
        {0, 0}, {mWindowSize.width, 0}, {mWindowSize.width, mWindowSize.height}, {0, mWindowSize.height}};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mRenderer.drawQuad(picture.get(), corners, uvs, Rgba(255, 255, 255, 255), BlendMode::Replace);
    mRenderer.flush();
    const int width = picture->pixelWidth();
    const int height = picture->pixelHeight();
    mReadBack.picture = std::move(picture);
    mReadBack.frame = std::make_shared<CapturedFrame>();
    mReadBack.frame->width = width;
    mReadBack.frame->height = height;
    // Room for the whole picture, touched only as its rows arrive.
    mReadBack.frame->rgba.reserve(static_cast<size_t>(width) * height * 4);
    mReadBack.rowsRead = 0;
    mReadBack.captures.swap(mCaptures);
    // Nobody draws the next frames when headless stepping: the picture is read now.
    if (!mLoopDrawsFrames) finishReadBack();
}

void Director::drawScenes()
{
    const Transform identity;
    if (inTransition()) {
        // The old scene stays underneath while the new one slides in, or until the fade's midpoint.
        if (mTransition.outgoing->isVisible())
            mTransition.outgoing->drawWithChildren(mRenderer, identity, 255, Rgb::kWhite);
        if (mTransition.incoming && mTransition.incoming->isVisible())
            mTransition.incoming->drawWithChildren(mRenderer, identity, 255, Rgb::kWhite);
        if (mTransition.kind == TransitionKind::Fade) {
            const float t = mTransition.duration > 0 ? mTransition.elapsed / mTransition.duration : 1.0f;
            const float cover = mTransition.coverOnly ? 1.0f : t < 0.5f ? t * 2 : (1 - t) * 2;
            const Vec2 corners[4] = {
                {0, 0}, {mWindowSize.width, 0}, {mWindowSize.width, mWindowSize.height}, {0, mWindowSize.height}};
            const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            const auto alpha = static_cast<uint8_t>(std::clamp(cover, 0.0f, 1.0f) * 255);
            mRenderer.drawQuad(nullptr, corners, uvs, Rgba(mTransition.color, alpha));
        }
    } else if (mRunningScene) {
        mRunningScene->drawWithChildren(mRenderer, identity, 255, Rgb::kWhite);
    }
    if (mOverlay) mOverlay->drawWithChildren(mRenderer, identity, 255, Rgb::kWhite);
}

bool Director::fitsCapture(const Texture* texture) const
{
    return texture && texture->sdlTexture() && texture->pixelWidth() == static_cast<int>(mWindowSize.width) &&
           texture->pixelHeight() == static_cast<int>(mWindowSize.height);
}

Ptr<Texture> Director::makeCaptureTexture() const
{
    if (!mSDLRenderer) return nullptr;
    Ptr<Texture> texture =
        Texture::createTarget(static_cast<int>(mWindowSize.width), static_cast<int>(mWindowSize.height));
    if (!texture) {
        log("Director: no texture to capture into; captures read the window");
        return nullptr;
    }
    // Its pixels are the written picture's, and a picture loaded from that file would be this size.
    texture->setDrawnAtPixelSize(false);
    // Drawn onto an opaque clear, every pixel of a captured frame is opaque, so its colours read
    // the same taken as straight alpha; so taken, a sprite draws it with the renderer's plain blend
    // mode, which costs a software rasteriser less than the one for premultiplied colours.
    texture->setPremultiplied(false);
    return texture;
}

void Director::prepareCapture()
{
    if (!fitsCapture(mCaptureTexture.get())) mCaptureTexture = makeCaptureTexture();
}

Ptr<Texture> Director::takeCaptureTexture()
{
    Ptr<Texture> texture = std::move(mCaptureTexture);
    if (fitsCapture(texture.get())) return texture;
    // Held by the director alone, the last captured picture is one nobody shows any more.
    if (mCapturedPicture && mCapturedPicture->refCount() == 1 && fitsCapture(mCapturedPicture.get()))
        return std::move(mCapturedPicture);
    return makeCaptureTexture();
}

void Director::readBackRows(int rows)
{
    if (!mReadBack.frame) return;
    CapturedFrame& frame = *mReadBack.frame;
    const int count = std::min(rows, frame.height - mReadBack.rowsRead);
    SDL_Texture* source = mReadBack.picture ? mReadBack.picture->sdlTexture() : nullptr;
    bool ok = count >= 0 && source != nullptr;
    if (ok && count > 0) {
        const size_t pitch = static_cast<size_t>(frame.width) * 4;
        frame.rgba.resize(frame.rgba.size() + pitch * static_cast<size_t>(count));
        const SDL_Rect rect{0, mReadBack.rowsRead, frame.width, count};
        // RGBA in memory order is both the texture's format and what the JPEG writer takes, so
        // the rows come back unconverted.
        SDL_Texture* previous = SDL_GetRenderTarget(mSDLRenderer);
        ok = SDL_SetRenderTarget(mSDLRenderer, source) == 0 &&
             SDL_RenderReadPixels(mSDLRenderer, &rect, SDL_PIXELFORMAT_RGBA32,
                                  frame.rgba.data() + pitch * static_cast<size_t>(mReadBack.rowsRead),
                                  static_cast<int>(pitch)) == 0;
        if (!ok) log("Director: the captured picture could not be read back (%s)", SDL_GetError());
        SDL_SetRenderTarget(mSDLRenderer, previous);
        mReadBack.rowsRead += count;
    }
    if (ok && mReadBack.rowsRead < frame.height) return;

    // Whole (or failed): every capture of that frame gets its file, or its failure, from here.
    ReadBack whole = std::move(mReadBack);
    mReadBack = {};
    handOver(ok ? std::move(whole.frame) : nullptr, whole.captures, std::move(whole.picture));
}

void Director::handOver(std::shared_ptr<const CapturedFrame> frame, std::vector<Capture>& captures,
                        Ptr<Texture> picture)
{
    // The worker counts a capture done as it posts the answer.
    auto post = [this](std::function<void()> fn) {
        --mCapturesWriting;
        mScheduler.runOnMainThread(std::move(fn));
    };
    for (Capture& c : captures) {
        mPicturesWriting.push_back(picture);
        auto answer = [this, shown = picture.get(), done = std::move(c.done), path = c.path](bool written) {
            takeAnsweredPicture(shown);
            if (done) done(written, path);
        };
        if (!frame) {
            mScheduler.runOnMainThread([answer = std::move(answer)] { answer(false); });
            continue;
        }
        ++mCapturesWriting;
        FrameWriter::write(frame, c.path, std::move(answer), post);
    }
}

void Director::takeAnsweredPicture(const Texture* picture)
{
    const auto held = std::find_if(mPicturesWriting.begin(), mPicturesWriting.end(),
                                   [picture](const Ptr<Texture>& p) { return p.get() == picture; });
    if (held == mPicturesWriting.end()) return;
    mCapturedPicture = std::move(*held);
    mPicturesWriting.erase(held);
}

bool Director::readFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!mSDLRenderer) return false;
    width = static_cast<int>(mWindowSize.width);
    height = static_cast<int>(mWindowSize.height);
    int outWidth = 0, outHeight = 0;
    const bool scaled = SDL_GetRendererOutputSize(mSDLRenderer, &outWidth, &outHeight) == 0 &&
                        (outWidth != width || outHeight != height);
    if (!scaled) {
        rgba.resize(static_cast<size_t>(width) * height * 4);
        return SDL_RenderReadPixels(mSDLRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    }
    // The game is drawn scaled between bars: the whole window is read as it is shown, with the
    // scaling switched off for the read so that the size read is the window's.
    SDL_RenderSetLogicalSize(mSDLRenderer, 0, 0);
    SDL_RenderSetScale(mSDLRenderer, 1, 1);
    SDL_RenderSetViewport(mSDLRenderer, nullptr);
    width = outWidth;
    height = outHeight;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    const bool ok = SDL_RenderReadPixels(mSDLRenderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_RenderSetLogicalSize(mSDLRenderer, static_cast<int>(mWindowSize.width), static_cast<int>(mWindowSize.height));
    return ok;
}

void Director::finishPendingCaptures(bool drawn)
{
    if (mCaptures.empty()) return;
    std::vector<Capture> captures;
    captures.swap(mCaptures);
    // The window is read back at once, and its pixels go up as the captured picture; the JPEG is
    // still encoded and written by the worker, and each capture's answer comes on the main thread
    // once its file is complete.
    auto frame = std::make_shared<CapturedFrame>();
    const bool haveFrame = drawn && readFrame(frame->rgba, frame->width, frame->height);
    Ptr<Texture> picture;
    if (haveFrame) {
        if (SDL_Surface* over = SDL_CreateRGBSurfaceWithFormatFrom(frame->rgba.data(), frame->width, frame->height, 32,
                                                                   frame->width * 4, SDL_PIXELFORMAT_RGBA32)) {
            picture = Texture::fromSurface(over);
            SDL_FreeSurface(over);
        }
    }
    handOver(haveFrame ? std::move(frame) : nullptr, captures, std::move(picture));
}

void Director::captureFrame(std::function<void(bool, const std::string&)> done, const std::string& path)
{
    mCaptures.push_back({std::move(done), path});
}

bool Director::saveFramePng(const std::string& path)
{
    if (!hasView()) return false;
    mPendingPng = path;
    mPendingPngOk = false;
    drawFrame();
    return mPendingPngOk;
}

void Director::setOverlay(Ptr<Node> node)
{
    leave(mOverlay.get());
    mOverlay = std::move(node);
    if (mOverlay) {
        mOverlay->onEntered();
        mOverlay->onShown();
    }
}

void Director::reset()
{
    // Answers other threads posted still run, while the world they were posted for is there: each
    // is a callback its owner waits for (an HTTP answer runs once, whatever happened).
    mScheduler.runAllQueued();
    setOverlay(nullptr);
    if (inTransition()) finishTransition();
    leave(mRunningScene.get());
    mRunningScene = nullptr;
    mNextScene = nullptr;
    mCaptures.clear();
    // A frame already captured still gets its file.
    finishReadBack();
    mActionRunner.clear();
    mScheduler.clear();
    mInputDispatcher.clear();
    mAnimating = true;
    mEndRequested = false;
    mFrames = 0;
    mTotalTime = 0;
}

} // namespace engine
