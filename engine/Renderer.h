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

// An axis-aligned box in target pixels (y down), as its edges: what batching compares.
struct PixelBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    void unite(const PixelBox& o)
    {
        minX = o.minX < minX ? o.minX : minX;
        minY = o.minY < minY ? o.minY : minY;
        maxX = o.maxX > maxX ? o.maxX : maxX;
        maxY = o.maxY > maxY ? o.maxY : maxY;
    }
};

// A quad as the renderer sends it: four corners in target pixels (y down) with their colour and
// their texture coordinates on the SDL texture drawn, and the bounds of the four. A sprite that
// has not changed keeps one from frame to frame and hands it back as it is, so a still picture
// costs a copy, not a transform. It is good for the target height it was made for and while
// vertex alpha is forced opaque or not as it was then (fitsTarget).
struct PreparedQuad {
    SDL_Vertex vertices[4];
    PixelBox box;
    int targetHeight = -1;
    bool forcedOpaque = false;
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
    // The quad drawQuad would add, for the current target, without adding it.
    void prepareQuad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], Rgba color,
                     PreparedQuad& out) const;
    // Whether a quad prepared earlier still draws right on the current target.
    bool fitsTarget(const PreparedQuad& quad) const
    {
        return quad.targetHeight == targetHeight() && quad.forcedOpaque == mForceOpaque;
    }
    // Adds a quad prepared for the current target, with the texture it was prepared for.
    void drawPreparedQuad(Texture* texture, const PreparedQuad& quad, BlendMode blend = BlendMode::Alpha);
    // The same for a texture whose SDL texture is `sdlTexture` (null for plain colour).
    void drawPreparedQuad(Texture* texture, SDL_Texture* sdlTexture, const PreparedQuad& quad, BlendMode blend)
    {
        // Most quads join the batch the one before them joined: written here, without a call.
        if (mOpenBatches > 0) {
            Batch& latest = mBatches[static_cast<size_t>(mOpenBatches - 1)];
            if (latest.quadsOnly && latest.sdlTexture == sdlTexture && latest.blend == blend &&
                static_cast<size_t>(latest.vertexCount) + 4 <= latest.vertices.size()) {
                latest.box.unite(quad.box);
                SDL_Vertex* out = latest.vertices.data() + latest.vertexCount;
                for (int i = 0; i < 4; ++i)
                    out[i] = quad.vertices[i];
                latest.vertexCount += 4;
                latest.indexCount += 6;
                return;
            }
        }
        addPreparedQuad(texture, sdlTexture, quad, blend);
    }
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
    // A batch of quads alone writes no indices: every quad's six are the same pattern over its four
    // vertices, and mQuadIndices holds that pattern for all of them. Triangles joining such a batch
    // write its quads' indices out first.
    struct Batch {
        Ptr<RefCounted> texture;
        SDL_Texture* sdlTexture = nullptr;
        BlendMode blend = BlendMode::Alpha;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        int vertexCount = 0;
        int indexCount = 0;
        bool quadsOnly = true;
        // Bounding box of its triangles.
        PixelBox box;
    };
    // How many batches may be open at once; more sends the oldest out.
    static constexpr int kOpenBatches = 8;
    // The batch that triangles of this texture and blend mode within `box` (target pixels) join,
    // opened when none can take them, with room for this many more vertices (callers make room
    // for the indices they write).
    Batch& batchFor(Texture* texture, SDL_Texture* sdlTexture, BlendMode blend, const PixelBox& box, int vertices);
    // drawPreparedQuad's way when the quad does not simply join the latest batch.
    void addPreparedQuad(Texture* texture, SDL_Texture* sdlTexture, const PreparedQuad& quad, BlendMode blend);
    // Sends the oldest open batch to SDL.
    void drawOldestBatch();
    // Closes the open batches undrawn, letting go of their textures.
    void dropOpenBatches();

    // Open batches, oldest first, are the first mOpenBatches of mBatches; the rest is storage kept
    // for later frames.
    std::vector<Batch> mBatches;
    // 0 1 2 0 2 3, 4 5 6 4 6 7, ...: the indices of any number of quads in a row.
    std::vector<int> mQuadIndices;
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
