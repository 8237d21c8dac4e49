// Draws the scene graph with SDL's renderer. Nodes hand it triangles in window units (y-up);
// it converts them to pixels (y-down), batches consecutive triangles that share a texture and
// blend mode into one SDL_RenderGeometry call, and flushes when the texture, blend mode, clip or
// target changes.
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
    void pushTarget(SDL_Texture* target, int pixelWidth, int pixelHeight);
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
    // Makes room in the batch for this many more vertices and indices.
    void reserveBatch(int vertices, int indices);
    std::vector<SDL_Rect>& clips() { return mTargets.empty() ? mWindowClips : mTargets.back().clips; }
    const std::vector<SDL_Rect>& clips() const { return mTargets.empty() ? mWindowClips : mTargets.back().clips; }

    SDL_Renderer* mSDL = nullptr;
    int mPixelWidth = 0;
    int mPixelHeight = 0;
    bool mDrawingEnabled = true;
    bool mForceOpaque = false;
    int mMaskingSupport = -1; // unknown until asked

    // The batch fills the first mBatchVertices vertices and mBatchIndices indices (three a
    // triangle) of storage that keeps its size from frame to frame: a quad is written in place, not
    // appended element by element.
    std::vector<SDL_Vertex> mBatch;
    std::vector<int> mIndices;
    int mBatchVertices = 0;
    int mBatchIndices = 0;
    SDL_Texture* mBatchTexture = nullptr;
    BlendMode mBatchBlend = BlendMode::Alpha;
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
