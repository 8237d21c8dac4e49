// A picture uploaded to the renderer. Its size in scene units is its pixel size divided by the
// content scale factor, except for textures the engine draws itself (text, offscreen targets),
// which are made at one pixel per scene unit.
//
// An SDL texture lives only as long as the renderer that made it; when that renderer goes, every
// Texture it made lets go of its SDL texture and draws nothing from then on.
#pragma once

#include "engine/Math.h"
#include "engine/RefCounted.h"

#include <SDL.h>

#include <string>

namespace engine {

class Image;

class Texture : public RefCounted {
public:
    // Takes ownership of the SDL texture, made by the director's renderer.
    static Ptr<Texture> fromSdlTexture(SDL_Texture* texture, int pixelWidth, int pixelHeight);
    // Uploads a surface (any format); null when there is no renderer or the upload fails.
    static Ptr<Texture> fromSurface(SDL_Surface* surface);
    // Uploads a picture.
    static Ptr<Texture> fromImage(const Image& image);
    // A texture that can be drawn into (render textures); null where targets are not supported.
    static Ptr<Texture> createTarget(int pixelWidth, int pixelHeight);
    // A texture that draws one part of `page`, in its pixels (pictures that share a page): its
    // size is the part's, and the 0..1 texture coordinates given to the renderer cover only it.
    static Ptr<Texture> partOf(Ptr<Texture> page, int x, int y, int pixelWidth, int pixelHeight);
    Texture();
    ~Texture() override;

    // The SDL texture drawn: a part's is its page's.
    SDL_Texture* sdlTexture() const { return mPage ? mPage->mTexture : mTexture; }
    // Where a point of this texture, in 0..1 coordinates, lies on the SDL texture drawn.
    Vec2 uvOnSdlTexture(Vec2 uv) const { return {mUvOrigin.x + uv.x * mUvScale.x, mUvOrigin.y + uv.y * mUvScale.y}; }
    int pixelWidth() const { return mPixelWidth; }
    int pixelHeight() const { return mPixelHeight; }
    // Size in scene units at the current content scale factor.
    Size size() const;

    // Drawn at one pixel per scene unit whatever the content scale (text, offscreen results).
    void setDrawnAtPixelSize(bool on) { mDrawnAtPixelSize = on; }
    bool isDrawnAtPixelSize() const { return mDrawnAtPixelSize; }
    // Colours already multiplied by alpha (what drawing onto a cleared target leaves behind).
    void setPremultiplied(bool on) { mPremultiplied = on; }
    bool isPremultiplied() const { return mPremultiplied; }

    // Called when a renderer goes away: every texture it made drops its SDL texture.
    static void dropTexturesOf(SDL_Renderer* renderer);

private:
    SDL_Texture* mTexture = nullptr; // null for a part of a page
    SDL_Renderer* mOwner = nullptr;
    Ptr<Texture> mPage;
    Vec2 mUvOrigin{0, 0};
    Vec2 mUvScale{1, 1};
    int mPixelWidth = 0;
    int mPixelHeight = 0;
    bool mDrawnAtPixelSize = false;
    bool mPremultiplied = false;
};

} // namespace engine
