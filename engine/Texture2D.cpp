#include "engine/Texture2D.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

Ptr<Texture2D> Texture2D::createWithSDLTexture(SDL_Texture* texture, int pixelWidth, int pixelHeight)
{
    if (!texture) return nullptr;
    Ptr<Texture2D> t = make<Texture2D>();
    t->mTexture = texture;
    t->mPixelWidth = pixelWidth;
    t->mPixelHeight = pixelHeight;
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

Texture2D::~Texture2D()
{
    if (mTexture) SDL_DestroyTexture(mTexture);
}

Size Texture2D::getContentSize() const
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    return {mPixelWidth / scale, mPixelHeight / scale};
}

} // namespace engine
