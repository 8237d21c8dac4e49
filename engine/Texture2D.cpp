/*
 * Gives each SDL texture one owning object and a size in scene units. Both the surface upload and
 * the render target path check the renderer first, create the SDL texture, set alpha blending and
 * hand it to createWithSDLTexture, which records the pixel size and the director's current
 * renderer. A set of live objects lets releaseSDLTexturesOf find the handles that belong to a
 * renderer about to go.
 */
#include "engine/Texture2D.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <unordered_set>

namespace engine {

namespace {
// Every live texture, so that they can all drop their SDL textures when the renderer is destroyed.
std::unordered_set<Texture2D*>& liveTextures()
{
    // Left allocated for the whole process, because destructors that run late in the exit still
    // erase from it.
    static auto* textures = new std::unordered_set<Texture2D*>();
    return *textures;
}
} // namespace

Texture2D::Texture2D()
{
    liveTextures().insert(this);
}

Texture2D::~Texture2D()
{
    liveTextures().erase(this);
    if (mTexture) SDL_DestroyTexture(mTexture);
}

// Call this while the renderer still exists, since destroying it frees its textures too. Objects
// survive with a null handle, which their destructor then skips. Only handles are cleared, so the
// set does not change during the loop.
void Texture2D::releaseSDLTexturesOf(SDL_Renderer* renderer)
{
    for (Texture2D* t : liveTextures()) {
        if (t->mOwner != renderer) continue;
        if (t->mTexture) SDL_DestroyTexture(t->mTexture);
        t->mTexture = nullptr;
    }
}

Ptr<Texture2D> Texture2D::createWithSDLTexture(SDL_Texture* texture, int pixelWidth, int pixelHeight)
{
    // A failed creation can be passed straight in and comes back as null, with no object made.
    if (!texture) return nullptr;
    Ptr<Texture2D> t = make<Texture2D>();
    t->mTexture = texture;
    t->mPixelWidth = pixelWidth;
    t->mPixelHeight = pixelHeight;
    t->mOwner = Director::getInstance()->getRenderer()->getSDLRenderer();
    return t;
}

Ptr<Texture2D> Texture2D::createWithSurface(SDL_Surface* surface)
{
    SDL_Renderer* renderer = Director::getInstance()->getRenderer()->getSDLRenderer();
    if (!surface || !renderer) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        log("Texture2D: upload failed (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return createWithSDLTexture(texture, surface->w, surface->h);
}

Ptr<Texture2D> Texture2D::createRenderTarget(int pixelWidth, int pixelHeight)
{
    SDL_Renderer* renderer = Director::getInstance()->getRenderer()->getSDLRenderer();
    if (!renderer || pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    if (!SDL_RenderTargetSupported(renderer)) {
        log("Texture2D: this renderer cannot draw into textures");
        return nullptr;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, pixelWidth, pixelHeight);
    if (!texture) {
        log("Texture2D: no %dx%d target texture (%s)", pixelWidth, pixelHeight, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Ptr<Texture2D> t = createWithSDLTexture(texture, pixelWidth, pixelHeight);
    t->mDrawnAtPixelSize = true;
    t->mPremultiplied = true;
    return t;
}

Size Texture2D::getContentSize() const
{
    // At content scale 2, a 200 pixel wide upload is 100 units wide, while a 200 pixel render
    // target stays 200.
    const float scale = mDrawnAtPixelSize ? 1.0f : Director::getInstance()->getContentScaleFactor();
    return {mPixelWidth / scale, mPixelHeight / scale};
}

} // namespace engine
