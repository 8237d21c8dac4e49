#include "engine/TextureCache.h"

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

TextureCache* TextureCache::instance()
{
    static auto* instance = new TextureCache(); // lives for the process, like the director
    return instance;
}

std::string TextureCache::keyFor(const std::string& name) const
{
    const std::string path = Files::instance()->resolve(name);
    return path.empty() ? name : path;
}

Ptr<Texture> TextureCache::add(const std::string& fileName)
{
    const std::string key = keyFor(fileName);
    auto it = mTextures.find(key);
    // A texture whose renderer has gone is reloaded.
    if (it != mTextures.end() && it->second->sdlTexture()) return it->second;
    Ptr<Image> image = Image::load(fileName);
    if (!image) return nullptr;
    Ptr<Texture> texture = Texture::fromSurface(image->surface());
    if (!texture) {
        log("TextureCache: could not upload %s", fileName.c_str());
        return nullptr;
    }
    mTextures[key] = texture;
    return texture;
}

Ptr<Texture> TextureCache::add(const Image* image, const std::string& key)
{
    if (!image) return nullptr;
    Ptr<Texture> texture = Texture::fromSurface(image->surface());
    if (!texture) {
        log("TextureCache: could not upload %s", key.c_str());
        return nullptr;
    }
    mTextures[key] = texture;
    return texture;
}

Ptr<Texture> TextureCache::add(const unsigned char* data, size_t size, const std::string& key)
{
    Ptr<Image> image = Image::decode(data, size, key);
    return image ? add(image.get(), key) : nullptr;
}

Ptr<Texture> TextureCache::find(const std::string& key) const
{
    auto it = mTextures.find(key);
    if (it == mTextures.end()) it = mTextures.find(keyFor(key));
    return it == mTextures.end() ? nullptr : it->second;
}

void TextureCache::remove(const std::string& key)
{
    if (mTextures.erase(key) == 0) mTextures.erase(keyFor(key));
}

void TextureCache::clear()
{
    mTextures.clear();
}

} // namespace engine
