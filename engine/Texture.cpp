/*
 * Wraps SDL textures in counted objects and ties them to the renderer that made them. Surfaces,
 * images and targets all pass through fromSdlTexture, which records the owning renderer; a part of
 * a page holds no SDL texture and borrows its page's. The constructor and destructor keep a set of
 * live objects, which dropTexturesOf walks to release what one renderer made.
 */
#include "engine/Texture.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"

#include <unordered_set>

namespace engine {

namespace {
// Every live texture, so that they can all drop their SDL textures when the renderer is destroyed.
std::unordered_set<Texture*>& liveTextures()
{
    // Never deleted, so a texture destroyed during program exit still finds the set to remove
    // itself from.
    static auto* textures = new std::unordered_set<Texture*>();
    return *textures;
}
} // namespace

Texture::Texture()
{
    liveTextures().insert(this);
}

Texture::~Texture()
{
    liveTextures().erase(this);
    if (mTexture) SDL_DestroyTexture(mTexture);
}

// Must run while the renderer still exists, because SDL frees a renderer's textures along with it.
// Parts have no owner and are passed over; they read their page's pointer, so they turn null with
// it.
void Texture::dropTexturesOf(SDL_Renderer* renderer)
{
    for (Texture* t : liveTextures()) {
        if (t->mOwner != renderer) continue;
        if (t->mTexture) SDL_DestroyTexture(t->mTexture);
        // Cleared so that the destructor does not destroy it a second time.
        t->mTexture = nullptr;
    }
}

Ptr<Texture> Texture::fromSdlTexture(SDL_Texture* texture, int pixelWidth, int pixelHeight)
{
    if (!texture) return nullptr;
    Ptr<Texture> t = make<Texture>();
    t->mTexture = texture;
    t->mPixelWidth = pixelWidth;
    t->mPixelHeight = pixelHeight;
    t->mOwner = Director::instance()->renderer()->sdl();
    return t;
}

Ptr<Texture> Texture::partOf(Ptr<Texture> page, int x, int y, int pixelWidth, int pixelHeight)
{
    // A part has no SDL texture of its own, so it is refused as a page and parts cannot be nested.
    if (!page || !page->mTexture || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    Ptr<Texture> t = make<Texture>();
    const auto pageWidth = static_cast<float>(page->mPixelWidth);
    const auto pageHeight = static_cast<float>(page->mPixelHeight);
    // A 128 by 64 part at (256, 128) of a 1024 by 512 page gets origin (0.25, 0.25) and scale
    // (0.125, 0.125), so its middle (0.5, 0.5) lands at (0.3125, 0.3125) on the page.
    t->mUvOrigin = {static_cast<float>(x) / pageWidth, static_cast<float>(y) / pageHeight};
    t->mUvScale = {static_cast<float>(pixelWidth) / pageWidth, static_cast<float>(pixelHeight) / pageHeight};
    t->mPixelWidth = pixelWidth;
    t->mPixelHeight = pixelHeight;
    // Holding the page keeps its SDL texture from being destroyed while a part still uses it.
    t->mPage = std::move(page);
    return t;
}

// The surface is only read here and stays the caller's to free.
Ptr<Texture> Texture::fromSurface(SDL_Surface* surface)
{
    SDL_Renderer* renderer = Director::instance()->renderer()->sdl();
    if (!surface || !renderer) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        log("Texture: upload failed (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Pictures are rotated and scaled all the time (the rolling hero, the turning stars, the
    // falling stick): sampled linearly their edges stay smooth instead of stair-stepped.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return fromSdlTexture(texture, surface->w, surface->h);
}

Ptr<Texture> Texture::fromImage(const Image& image)
{
    return fromSurface(image.surface());
}

Ptr<Texture> Texture::createTarget(int pixelWidth, int pixelHeight)
{
    SDL_Renderer* renderer = Director::instance()->renderer()->sdl();
    if (!renderer || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    if (!SDL_RenderTargetSupported(renderer)) {
        log("Texture: this renderer cannot draw into textures");
        return nullptr;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, pixelWidth, pixelHeight);
    if (!texture) {
        log("Texture: no %dx%d target texture (%s)", pixelWidth, pixelHeight, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Ptr<Texture> t = fromSdlTexture(texture, pixelWidth, pixelHeight);
    t->mDrawnAtPixelSize = true;
    // Makes a sprite that shows this target with Alpha blending switch to the Premultiplied blend,
    // so alpha is not applied twice.
    t->mPremultiplied = true;
    return t;
}

Size Texture::size() const
{
    const float scale = mDrawnAtPixelSize ? 1.0f : Director::instance()->contentScale();
    // The scale is a float, so odd sizes keep their half: 101 pixels at scale 2 give 50.5 units.
    return {mPixelWidth / scale, mPixelHeight / scale};
}

} // namespace engine
