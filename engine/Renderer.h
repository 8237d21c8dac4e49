// Draws the scene graph with SDL's renderer. Nodes hand it triangles in window units (y-up);
// it converts them to pixels (y-down), batches consecutive triangles that share a texture and
// blend mode into one SDL_RenderGeometry call, and flushes when the texture, blend mode, clip or
// target changes.
#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <SDL.h>

#include <vector>

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position; // window units, y-up
    Color4B color;
    Vec2 uv; // 0..1, v down the picture
};

enum class BlendMode { Alpha, Additive };

class Renderer {
public:
    void setSDLRenderer(SDL_Renderer* renderer, int pixelWidth, int pixelHeight);
    SDL_Renderer* getSDLRenderer() const { return mSDL; }
    int getPixelWidth() const { return mPixelWidth; }
    int getPixelHeight() const { return mPixelHeight; }

    void beginFrame(Color4B clearColor);
    void endFrame();

    // Adds triangles (three vertices each). A null texture draws plain colour.
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int count, BlendMode blend = BlendMode::Alpha);
    // Adds a quad given its corners in order lower-left, lower-right, upper-right, upper-left.
    void drawQuad(Texture2D* texture, const Vec2 corners[4], const Vec2 uvs[4], Color4B color,
                  BlendMode blend = BlendMode::Alpha);
    void flush();

    // Clipping to a window-unit rectangle (nested clips intersect).
    void pushClipRect(const Rect& windowRect);
    void popClipRect();

    // Redirects drawing into a texture (render textures); its size in pixels sets the mapping.
    void pushTarget(SDL_Texture* target, int pixelWidth, int pixelHeight);
    void popTarget();

    int getDrawCallCount() const { return mDrawCalls; }

private:
    void applyClip();

    SDL_Renderer* mSDL = nullptr;
    int mPixelWidth = 0;
    int mPixelHeight = 0;

    std::vector<SDL_Vertex> mBatch;
    SDL_Texture* mBatchTexture = nullptr;
    BlendMode mBatchBlend = BlendMode::Alpha;
    int mDrawCalls = 0;

    struct Target {
        SDL_Texture* texture;
        int width;
        int height;
    };
    std::vector<Target> mTargets;
    std::vector<SDL_Rect> mClips;
};

} // namespace engine
