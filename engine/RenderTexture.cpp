/*
 * Lets nodes be drawn into a texture, shows that texture through a sprite, and reads it back as an
 * image. beginDrawing() pushes the texture as the renderer's target and endDrawing() pops it, with
 * mDrawing keeping the two paired. render() works only between them, while clear() opens and
 * closes a drawing of its own when none is running.
 */
#include "engine/RenderTexture.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <algorithm>
#include <vector>

namespace engine {

Ptr<RenderTexture> RenderTexture::create(int width, int height)
{
    Ptr<RenderTexture> rt = make<RenderTexture>();
    if (!rt->initSize(width, height)) return nullptr;
    return rt;
}

bool RenderTexture::initSize(int width, int height)
{
    mTexture = Texture::createTarget(width, height);
    if (!mTexture) {
        log("RenderTexture: no %dx%d offscreen target", width, height);
        return false;
    }
    mSprite = Sprite::createFromTexture(mTexture);
    setSize(Size(static_cast<float>(width), static_cast<float>(height)));
    mSprite->setPosition(width / 2.0f, height / 2.0f);
    clear(Rgba(0, 0, 0, 0));
    return true;
}

RenderTexture::~RenderTexture()
{
    if (mDrawing) endDrawing();
}

void RenderTexture::beginDrawing()
{
    // Calls do not nest: a second begin is ignored, and one endDrawing() closes the drawing.
    // Without an SDL texture mDrawing stays false, so the matching end pops nothing.
    if (mDrawing || !mTexture->sdlTexture()) return;
    mDrawing = true;
    Director::instance()->renderer()->pushTarget(*mTexture);
}

void RenderTexture::beginDrawingCleared(Rgba color)
{
    beginDrawing();
    if (mDrawing) Director::instance()->renderer()->clear(color);
}

void RenderTexture::beginDrawingCleared(float r, float g, float b, float a)
{
    // Rounds to the nearest byte: 0.5 becomes 128. The clamp keeps the result within 0 to 255
    // before the cast.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    beginDrawingCleared(Rgba(byte(r), byte(g), byte(b), byte(a)));
}

void RenderTexture::endDrawing()
{
    if (!mDrawing) return;
    mDrawing = false;
    Director::instance()->renderer()->popTarget();
}

void RenderTexture::clear(Rgba color)
{
    const bool wasDrawing = mDrawing;
    if (!wasDrawing) beginDrawing();
    if (mDrawing) Director::instance()->renderer()->clear(color);
    if (!wasDrawing) endDrawing();
}

void RenderTexture::render(Node& node)
{
    if (!mDrawing) {
        log("RenderTexture: render() outside beginDrawing() / endDrawing() draws nothing");
        return;
    }
    // Starts from identity, full opacity and white, so nothing from the node's parents affects the
    // picture.
    node.drawWithChildren(*Director::instance()->renderer(), Transform::identity(), 255, Rgb::kWhite);
}

Ptr<Image> RenderTexture::readImage() const
{
    Renderer* renderer = Director::instance()->renderer();
    SDL_Renderer* sdl = renderer->sdl();
    if (!sdl || !mTexture->sdlTexture()) return nullptr;
    // Drawing still waiting in the renderer's batch must reach the texture before its pixels are
    // read.
    renderer->flush();
    const int w = mTexture->pixelWidth(), h = mTexture->pixelHeight();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, mTexture->sdlTexture());
    const int rc = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch);
    // Restored before the result is checked, so a failed read also leaves the earlier target in
    // place.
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
            // Divides by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
            // = 128. The cap at 255 catches colours larger than their alpha, which would overflow
            // the byte.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a));
        }
    }
    return Image::fromSurface(surface);
}

bool RenderTexture::save(const std::string& fileName) const
{
    const std::string path =
        !fileName.empty() && fileName[0] == '/' ? fileName : Files::instance()->writableDir() + fileName;
    Ptr<Image> image = readImage();
    if (!image) {
        log("RenderTexture: nothing to save to %s", path.c_str());
        return false;
    }
    return image->save(path);
}

void RenderTexture::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    // initSize() does not add the sprite as a child, so it is drawn here with this node's
    // transform, opacity and colour.
    mSprite->drawWithChildren(renderer, transform, opacity, color);
}

} // namespace engine
