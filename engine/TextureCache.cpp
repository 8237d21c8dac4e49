#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

TextureCache* TextureCache::getInstance()
{
    static auto* instance = new TextureCache(); // lives for the process, like the director
    return instance;
}

std::string TextureCache::keyFor(const std::string& name) const
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    return path.empty() ? name : path;
}

Ptr<Texture2D> TextureCache::addImage(const std::string& fileName)
{
    const std::string key = keyFor(fileName);
    auto it = mTextures.find(key);
    // A texture whose renderer has gone is reloaded.
    if (it != mTextures.end() && it->second->getSDLTexture()) return it->second;
    Ptr<Image> image = Image::createFromFile(fileName);
    if (!image) return nullptr;
    Ptr<Texture2D> texture = Texture2D::createWithSurface(image->getSurface());
    if (!texture) {
        log("TextureCache: could not upload %s", fileName.c_str());
        return nullptr;
    }
    mTextures[key] = texture;
    return texture;
}

Ptr<Texture2D> TextureCache::addImage(const Image* image, const std::string& key)
{
    if (!image) return nullptr;
    Ptr<Texture2D> texture = Texture2D::createWithSurface(image->getSurface());
    if (!texture) {
        log("TextureCache: could not upload %s", key.c_str());
        return nullptr;
    }
    mTextures[key] = texture;
    return texture;
}

Ptr<Texture2D> TextureCache::addImage(const unsigned char* data, size_t size, const std::string& key)
{
    Ptr<Image> image = Image::decode(data, size, key);
    return image ? addImage(image.get(), key) : nullptr;
}

Ptr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = mTextures.find(key);
    if (it == mTextures.end()) it = mTextures.find(keyFor(key));
    return it == mTextures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    if (mTextures.erase(key) == 0) mTextures.erase(keyFor(key));
}

void TextureCache::removeAllTextures()
{
    mTextures.clear();
}

} // namespace engine
