// Pictures uploaded once and shared: every sprite made from "hero.png" draws the same texture.
// Textures are keyed by the picture's full path (so two spellings of one file share an entry);
// pictures that come from elsewhere (downloads) are keyed by the name the caller gives them.
#pragma once

#include "engine/Image.h"
#include "engine/Texture.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    static TextureCache* instance();

    // The texture of a picture file found through the search paths; null (and a log line naming
    // the file) when it is missing or cannot be decoded.
    Ptr<Texture> add(const std::string& fileName);
    // Uploads a decoded picture under `key`, replacing what the key held.
    Ptr<Texture> add(const Image* image, const std::string& key);
    // Decodes bytes (a downloaded picture) and uploads them under `key`.
    Ptr<Texture> add(const unsigned char* data, size_t size, const std::string& key);
    // The texture under a file name or key, or null.
    Ptr<Texture> find(const std::string& key) const;

    void remove(const std::string& key);
    void clear();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;

    std::unordered_map<std::string, Ptr<Texture>> mTextures;
};

} // namespace engine
