#include "engine/RenderTexture.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>
#include <vector>

namespace engine {

Ptr<RenderTexture> RenderTexture::create(int width, int height)
{
    Ptr<RenderTexture> rt = make<RenderTexture>();
    if (!rt->initWithSize(width, height)) return nullptr;
    return rt;
}

bool RenderTexture::initWithSize(int width, int height)
{
    mTexture = Texture2D::createRenderTarget(width, height);
    if (!mTexture) {
        log("RenderTexture: no %dx%d offscreen target", width, height);
        return false;
    }
    mSprite = Sprite::createWithTexture(mTexture);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    mSprite->setPosition(width / 2.0f, height / 2.0f);
    clear(Color4B(0, 0, 0, 0));
    return true;
}

RenderTexture::~RenderTexture()
{
    if (mDrawing) end();
}

void RenderTexture::begin()
{
    if (mDrawing || !mTexture->getSDLTexture()) return;
    mDrawing = true;
    Director::getInstance()->getRenderer()->pushTarget(mTexture->getSDLTexture(), mTexture->getPixelsWide(),
                                                       mTexture->getPixelsHigh());
}

void RenderTexture::beginWithClear(Color4B color)
{
    begin();
    if (mDrawing) Director::getInstance()->getRenderer()->clear(color);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    beginWithClear(Color4B(byte(r), byte(g), byte(b), byte(a)));
}

void RenderTexture::end()
{
    if (!mDrawing) return;
    mDrawing = false;
    Director::getInstance()->getRenderer()->popTarget();
}

void RenderTexture::clear(Color4B color)
{
    const bool wasDrawing = mDrawing;
    if (!wasDrawing) begin();
    if (mDrawing) Director::getInstance()->getRenderer()->clear(color);
    if (!wasDrawing) end();
}

void RenderTexture::render(Node& node)
{
    if (!mDrawing) {
        log("RenderTexture: render() outside begin() / end() draws nothing");
        return;
    }
    node.visit(*Director::getInstance()->getRenderer(), AffineTransform::identity(), 255, Color3B::WHITE);
}

Ptr<Image> RenderTexture::newImage() const
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    SDL_Renderer* sdl = renderer->getSDLRenderer();
    if (!sdl || !mTexture->getSDLTexture()) return nullptr;
    renderer->flush();
    const int w = mTexture->getPixelsWide(), h = mTexture->getPixelsHigh();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, mTexture->getSDLTexture());
    const int rc = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch);
    SDL_SetRenderTarget(sdl, previous);
    if (rc != 0) {
        log("RenderTexture: cannot read back the texture (%s)", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Undo the multiplication by alpha that drawing onto a cleared target leaves.
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + x * 4;
            const int a = p[3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a));
        }
    }
    return Image::createWithSurface(surface);
}

bool RenderTexture::saveToFile(const std::string& fileName) const
{
    const std::string path =
        !fileName.empty() && fileName[0] == '/' ? fileName : FileUtils::getInstance()->getWritablePath() + fileName;
    Ptr<Image> image = newImage();
    if (!image) {
        log("RenderTexture: nothing to save to %s", path.c_str());
        return false;
    }
    return image->saveToFile(path);
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color)
{
    mSprite->visit(renderer, transform, opacity, color);
}

} // namespace engine
