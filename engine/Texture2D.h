// A picture uploaded to the renderer. Its size in scene units is its pixel size divided by the
// content scale factor.
#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <SDL.h>

#include <string>

namespace engine {

class Texture2D : public Ref {
public:
    // Takes ownership of the SDL texture.
    static Ptr<Texture2D> createWithSDLTexture(SDL_Texture* texture, int pixelWidth, int pixelHeight);
    // Uploads a surface (any format); null when there is no renderer or the upload fails.
    static Ptr<Texture2D> createWithSurface(SDL_Surface* surface);
    ~Texture2D() override;

    SDL_Texture* getSDLTexture() const { return mTexture; }
    int getPixelsWide() const { return mPixelWidth; }
    int getPixelsHigh() const { return mPixelHeight; }
    // Size in scene units at the current content scale factor.
    Size getContentSize() const;

private:
    SDL_Texture* mTexture = nullptr;
    int mPixelWidth = 0;
    int mPixelHeight = 0;
};

} // namespace engine
