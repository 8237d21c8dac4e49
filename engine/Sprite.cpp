#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace engine {

Ptr<Sprite> Sprite::create()
{
    return createWithInit<Sprite>();
}

Ptr<Sprite> Sprite::create(const std::string& fileName)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initWithFile(fileName)) return nullptr;
    return sprite;
}

Ptr<Sprite> Sprite::create(const std::string& fileName, const Rect& rect)
{
    Ptr<Sprite> sprite = create(fileName);
    if (sprite) sprite->setTextureRect(rect);
    return sprite;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture2D> texture)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initWithTexture(std::move(texture))) return nullptr;
    return sprite;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture2D> texture, const Rect& rect)
{
    Ptr<Sprite> sprite = make<Sprite>();
    if (!sprite->initWithTexture(std::move(texture), rect)) return nullptr;
    return sprite;
}

bool Sprite::init()
{
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& fileName)
{
    Ptr<Texture2D> texture = TextureCache::getInstance()->addImage(fileName);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Ptr<Texture2D> texture)
{
    if (!texture) return false;
    init();
    setTexture(std::move(texture));
    return true;
}

bool Sprite::initWithTexture(Ptr<Texture2D> texture, const Rect& rect)
{
    if (!initWithTexture(std::move(texture))) return false;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Ptr<Texture2D> texture)
{
    if (texture.get() == mTexture.get()) return;
    mTexture = std::move(texture);
    if (mTexture) {
        setTextureRect(
            Rect(0, 0, static_cast<float>(mTexture->getPixelsWide()), static_cast<float>(mTexture->getPixelsHigh())));
    }
}

void Sprite::setTexture(const std::string& fileName)
{
    setTexture(TextureCache::getInstance()->addImage(fileName));
}

void Sprite::setTextureRect(const Rect& rect)
{
    mRect = rect;
    setContentSize(getDrawnSize());
}

Size Sprite::getDrawnSize() const
{
    if (!mTexture || mTexture->isDrawnAtPixelSize()) return mRect.size;
    return mRect.size / Director::getInstance()->getContentScaleFactor();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color)
{
    const Size drawn = getDrawnSize();
    if (drawn.width <= 0 || drawn.height <= 0 || opacity == 0) return;
    const Size box = getContentSize();
    const float x0 = (box.width - drawn.width) / 2;
    const float y0 = (box.height - drawn.height) / 2;
    const Vec2 corners[4] = {transform.apply({x0, y0}), transform.apply({x0 + drawn.width, y0}),
                             transform.apply({x0 + drawn.width, y0 + drawn.height}),
                             transform.apply({x0, y0 + drawn.height})};
    Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    BlendMode blend = mBlend;
    Color4B tint(color, opacity);
    if (mTexture) {
        const float tw = static_cast<float>(mTexture->getPixelsWide());
        const float th = static_cast<float>(mTexture->getPixelsHigh());
        float u0 = mRect.getMinX() / tw, u1 = mRect.getMaxX() / tw;
        float vTop = mRect.getMinY() / th, vBottom = mRect.getMaxY() / th; // rect y runs down the picture
        if (mFlippedX) std::swap(u0, u1);
        if (mFlippedY) std::swap(vTop, vBottom);
        uvs[0] = {u0, vBottom};
        uvs[1] = {u1, vBottom};
        uvs[2] = {u1, vTop};
        uvs[3] = {u0, vTop};
        if (mTexture->hasPremultipliedAlpha() && blend == BlendMode::Alpha) {
            blend = BlendMode::Premultiplied;
            tint = Color4B(static_cast<uint8_t>(color.r * opacity / 255), static_cast<uint8_t>(color.g * opacity / 255),
                           static_cast<uint8_t>(color.b * opacity / 255), opacity);
        }
    }
    renderer.drawQuad(mTexture.get(), corners, uvs, tint, blend);
}

} // namespace engine
