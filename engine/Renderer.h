// Draws the scene graph with SDL's renderer. Nodes hand it triangles in window units (y-up);
// it converts them to pixels (y-down) and batches triangles that share a texture and blend mode
// into one SDL_RenderGeometry call. Every call costs the driver a fixed amount of work, and a
// screen of cards or cells alternates a plain panel with a picture, which would break the batch at
// every node. So a few batches stay open at once: new triangles join the latest open batch of their
// texture and blend mode when nothing drawn after that batch overlaps them (their bounding boxes,
// with a pixel to spare), and otherwise start a batch of their own. Moving a draw ahead of draws
// it does not touch leaves every pixel as it was. All open batches go out, in order, when the clip
// or target changes, the target is cleared, or the frame ends; the oldest goes out early when
// there are too many.
//
// Offscreen targets (render textures, shaped clipping) are a stack; each target keeps its own
// clip stack, so a clip pushed on the window does not leak into a texture drawn meanwhile.
#pragma once

#include "engine/Math.h"
#include "engine/RefCounted.h"

#include <SDL.h>

#include <vector>

namespace engine {

class Texture;

struct Vertex {
    Vec2 position; // window units, y-up
    Rgba color;
    Vec2 uv; // 0..1, v down the picture
};

enum class BlendMode {
    Alpha,         // straight alpha over what is there
    Additive,      // light: adds colour
    Premultiplied, // source colours already multiplied by their alpha (offscreen results)
    MaskKeep,      // multiplies what is there by the source alpha (shape masks)
    MaskCut,       // multiplies what is there by one minus the source alpha (inverted masks)
    Replace,       // the source replaces what is there (a finished frame copied to the window)
};

class Renderer {
public:
    void attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight);
    SDL_Renderer* sdl() const { return mSDL; }
    int pixelWidth() const { return mPixelWidth; }
    int pixelHeight() const { return mPixelHeight; }

    void beginFrame(Rgba clearColor);
    void endFrame();

    // Adds triangles (three vertices each). A null texture draws plain colour.
    void drawTriangles(Texture* texture, const Vertex* vertices, int count, BlendMode blend = BlendMode::Alpha);
    // Adds a quad given its corners in order lower-left, lower-right, upper-right, upper-left.
    void drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], Rgba color,
                  BlendMode blend = BlendMode::Alpha);
    void flush();

    // Clears the current target (the whole of it, whatever the clip).
    void clear(Rgba color);

    // Clipping to a window-unit rectangle of the current target (nested clips intersect).
    void pushClipRect(const Rect& windowRect);
    void popClipRect();
    // The current clip in units of the current target, or false when nothing clips.
    bool clipRect(Rect& out) const;

    // Redirects drawing into a texture (render textures); its size in pixels sets the mapping.
    // The caller keeps the texture alive until popTarget.
    void pushTarget(Texture& target);
    void popTarget();
    // Size of what is drawn into now: the top texture target, or the window.
    int targetWidth() const { return mTargets.empty() ? mPixelWidth : mTargets.back().width; }
    int targetHeight() const { return mTargets.empty() ? mPixelHeight : mTargets.back().height; }

    // Whether the renderer can draw the mask blend modes (custom blending); the software renderer cannot.
    bool supportsMasking();

    // With drawing off, nodes are still traversed and batched but no SDL call is made: this
    // measures the scene graph's own work.
    void setDrawingEnabled(bool on) { mDrawingEnabled = on; }
    bool isDrawingEnabled() const { return mDrawingEnabled; }

    // While on, vertex alpha is taken as fully opaque (shape stencils count their whole geometry).
    void setForceOpaque(bool on) { mForceOpaque = on; }

    int drawCallCount() const { return mDrawCalls; }

private:
    void applyClip();
    std::vector<SDL_Rect>& clips() { return mTargets.empty() ? mWindowClips : mTargets.back().clips; }
    const std::vector<SDL_Rect>& clips() const { return mTargets.empty() ? mWindowClips : mTargets.back().clips; }

    SDL_Renderer* mSDL = nullptr;
    int mPixelWidth = 0;
    int mPixelHeight = 0;
    bool mDrawingEnabled = true;
    bool mForceOpaque = false;
    int mMaskingSupport = -1; // unknown until asked

    // One open batch. It fills the first `vertexCount` vertices and `indexCount` indices (three a
    // triangle) of storage that keeps its size from frame to frame: a quad is written in place, not
    // appended element by element. `texture` keeps the picture alive until the batch is drawn.
    struct Batch {
        Ptr<RefCounted> texture;
        SDL_Texture* sdlTexture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        int vertexCount = 0;
        int indexCount = 0;
        // Bounding box of its triangles, in target pixels.
        Rect box;
    };
    // How many batches may be open at once; more sends the oldest out.
    static constexpr int kOpenBatches = 8;
    // The batch that triangles of this texture and blend mode within `box` (target pixels) join,
    // opened when none can take them, with room for this many more vertices and indices.
    Batch& batchFor(Texture* texture, SDL_Texture* sdlTexture, BlendMode blend, const Rect& box, int vertices,
                    int indices);
    // Sends the oldest open batch to SDL.
    void drawOldestBatch();
    // Closes the open batches undrawn, letting go of their textures.
    void dropOpenBatches();

    // Open batches, oldest first, are the first mOpenBatches of mBatches; the rest is storage kept
    // for later frames.
    std::vector<Batch> mBatches;
    int mOpenBatches = 0;
    int mDrawCalls = 0;

    struct Target {
        SDL_Texture* texture;
        int width;
        int height;
        std::vector<SDL_Rect> clips;
    };
    std::vector<Target> mTargets;
    std::vector<SDL_Rect> mWindowClips;
};

} // namespace engine
