/*
 * Turns a texture rectangle, or a blank rectangle, into one quad and hands it to the renderer. The
 * factories make a node, run one of the init methods and return null when that fails; the texture
 * inits end in setTexture and setPictureRect, which settle the rectangle and the content size.
 * Setters only mark the kept quad stale, and the geometry waits for drawSelf, which has
 * prepareQuad redo it when a setter or the draw's own inputs changed. A new property that shapes
 * the quad must therefore call forgetQuad in its setter or become part of DrawnWith.
 */
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

#include <cstring>

namespace engine {

Ptr<Sprite> Sprite::create()
{
    return createWithInit<Sprite>();
}

Ptr<Sprite> Sprite::create(const std::string& fileName)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initFromFile(fileName)) return nullptr;
    return sprite;
}

Ptr<Sprite> Sprite::create(const std::string& fileName, const Rect& rect)
{
    Ptr<Sprite> sprite = create(fileName);
    if (sprite) sprite->setPictureRect(rect);
    return sprite;
}

Ptr<Sprite> Sprite::createFromTexture(Ptr<Texture> texture)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initFromTexture(std::move(texture))) return nullptr;
    return sprite;
}

Ptr<Sprite> Sprite::createFromTexture(Ptr<Texture> texture, const Rect& rect)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initFromTexture(std::move(texture), rect)) return nullptr;
    return sprite;
}

bool Sprite::init()
{
    setAnchor({0.5f, 0.5f});
    return true;
}

bool Sprite::initFromFile(const std::string& fileName)
{
    Ptr<Texture> texture = TextureCache::instance()->add(fileName);
    return texture && initFromTexture(texture);
}

bool Sprite::initFromTexture(Ptr<Texture> texture)
{
    if (!texture) return false;
    init();
    setTexture(std::move(texture));
    return true;
}

bool Sprite::initFromTexture(Ptr<Texture> texture, const Rect& rect)
{
    if (!initFromTexture(std::move(texture))) return false;
    // Has to follow the texture: setTexture resets the rectangle to the whole picture and would
    // overwrite this one.
    setPictureRect(rect);
    return true;
}

void Sprite::setTexture(Ptr<Texture> texture)
{
    // Giving the sprite the texture it already has keeps its current rectangle and content size.
    if (texture.get() == mTexture.get()) return;
    mTexture = std::move(texture);
    forgetQuad();
    // With null the old rectangle stays, and drawnSize then reads it as scene units.
    if (mTexture) {
        setPictureRect(
            Rect(0, 0, static_cast<float>(mTexture->pixelWidth()), static_cast<float>(mTexture->pixelHeight())));
    }
}

void Sprite::setTexture(const std::string& fileName)
{
    setTexture(TextureCache::instance()->add(fileName));
}

void Sprite::setPictureRect(const Rect& rect)
{
    mRect = rect;
    forgetQuad();
    // mRect must already be set, because drawnSize reads it. A picture rectangle 100 pixels wide
    // at content scale 2 gives a content width of 50.
    setSize(drawnSize());
}

void Sprite::setMirrored(bool flipped)
{
    mFlippedX = flipped;
    forgetQuad();
}

void Sprite::setUpsideDown(bool flipped)
{
    mFlippedY = flipped;
    forgetQuad();
}

void Sprite::setBlend(BlendMode mode)
{
    mBlend = mode;
    forgetQuad();
}

void Sprite::setSize(const Size& size)
{
    // The picture is centred on the content box.
    Node::setSize(size);
    forgetQuad();
}

Size Sprite::drawnSize() const
{
    if (!mTexture || mTexture->isDrawnAtPixelSize()) return mRect.size;
    return mRect.size / Director::instance()->contentScale();
}

void Sprite::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    if (opacity == 0) return;
    DrawnWith with;
    with.transform = transform;
    with.opacityAndColor =
        uint32_t{opacity} | uint32_t{color.r} << 8 | uint32_t{color.g} << 16 | uint32_t{color.b} << 24;
    with.contentScale = Director::instance()->contentScale();
    if (mTexture)
        with.textureFlags = (mTexture->isPremultiplied() ? 1u : 0u) | (mTexture->isDrawnAtPixelSize() ? 2u : 0u);
    // Padding bytes would hold arbitrary values and make memcmp see differences where there are
    // none. A field added to DrawnWith changes this size and must leave no gap.
    static_assert(sizeof(DrawnWith) == 36, "DrawnWith is compared as bytes: it must have no padding");
    if (!mQuadKept || std::memcmp(&with, &mDrawnWith, sizeof with) != 0 || !renderer.fitsTarget(mQuad)) {
        // Stored before the call because prepareQuad takes its transform from mDrawnWith. An empty
        // result is kept too, so a sprite with nothing to draw is not worked out again while its
        // inputs stay the same.
        mDrawnWith = with;
        mQuadEmpty = !prepareQuad(renderer, opacity, color);
        mQuadKept = true;
    }
    if (mQuadEmpty) return;
    // Asked for at every draw and not kept with the quad, since the texture can lose its SDL
    // texture while the quad still matches.
    SDL_Texture* sdlTexture = mTexture ? mTexture->sdlTexture() : nullptr;
    if (mTexture && !sdlTexture) return; // its renderer has gone
    renderer.drawPreparedQuad(mTexture.get(), sdlTexture, mQuad, mQuadBlend);
}

bool Sprite::prepareQuad(const Renderer& renderer, uint8_t opacity, Rgb color)
{
    const Size drawn = drawnSize();
    if (drawn.width <= 0 || drawn.height <= 0) return false;
    const Size box = size();
    // Half the difference centres the picture: a 100 by 60 box with a 40 by 20 picture starts it
    // at (30, 20). A picture larger than its box gets a negative start and sticks out equally on
    // both sides.
    const float x0 = (box.width - drawn.width) / 2;
    const float y0 = (box.height - drawn.height) / 2;
    const Transform& transform = mDrawnWith.transform;
    const Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x0 + drawn.width, y0}),
                             transform.apply({x0 + drawn.width, y0 + drawn.height}),
                             transform.apply({x0, y0 + drawn.height})};
    Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mQuadBlend = mBlend;
    Rgba tint(color, opacity);
    if (mTexture) {
        const float tw = static_cast<float>(mTexture->pixelWidth());
        const float th = static_cast<float>(mTexture->pixelHeight());
        // Pixels become 0..1 coordinates: in a 200 by 100 picture, a rectangle at (50, 20) sized
        // 100 by 40 gives u 0.25 to 0.75 and v 0.2 to 0.6. Flips swap these ends and leave the
        // corners alone, so a flipped sprite covers the same area.
        float u0 = mRect.minX() / tw, u1 = mRect.maxX() / tw;
        float vTop = mRect.minY() / th, vBottom = mRect.maxY() / th; // rect y runs down the picture
        if (mFlippedX) std::swap(u0, u1);
        if (mFlippedY) std::swap(vTop, vBottom);
        uvs[0] = {u0, vBottom};
        uvs[1] = {u1, vBottom};
        uvs[2] = {u1, vTop};
        uvs[3] = {u0, vTop};
        // Premultiplied colours already carry their alpha, so the tint has to carry the opacity in
        // its colour as well: red 200 at opacity 128 becomes 200 * 128 / 255 = 100. Other blend
        // modes keep the plain tint.
        if (mTexture->isPremultiplied() && mBlend == BlendMode::Alpha) {
            mQuadBlend = BlendMode::Premultiplied;
            tint = Rgba(static_cast<uint8_t>(color.r * opacity / 255), static_cast<uint8_t>(color.g * opacity / 255),
                        static_cast<uint8_t>(color.b * opacity / 255), opacity);
        }
    }
    renderer.prepareQuad(mTexture.get(), corners, uvs, tint, mQuad);
    return true;
}

} // namespace engine
