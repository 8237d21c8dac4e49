// Pictures uploaded once and shared: every sprite made from "hero.png" draws the same texture.
//
// Decoding a picture is the slow part, so the pictures a game will need can be decoded ahead of
// time on the work queue's shared workers (preload); the main thread then uploads a few a frame
// (uploadPreloaded, called by the director), because uploads belong to the renderer's thread. A
// picture asked for before its turn is taken from the worker when it is ready, waited for while
// it is being decoded, or decoded at once when the worker has not started it.
// Textures are keyed by the picture's full path (so two spellings of one file share an entry);
// pictures that come from elsewhere (downloads) are keyed by the name the caller gives them.
// The pictures named to preload are the game's own set, uploaded once: the small ones share
// texture pages (PicturePages), so screens of many pictures draw in few draw calls. Other
// pictures (downloads, the screenshot, files never preloaded) each get a texture of their own,
// since they may be replaced and a page does not reuse space.
// Of the pictures that did not come from a file (added as a decoded picture or as bytes), the cache
// keeps the last kMaxOutsidePictures: an older one is let go when a new one comes, and lives on
// only in the sprites that still draw it.
#pragma once

#include "engine/Image.h"
#include "engine/PicturePages.h"
#include "engine/Texture.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class TextureCache {
public:
    static TextureCache* instance();

    static constexpr size_t kMaxOutsidePictures = 4;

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

    // Starts decoding these picture files (through the search paths) in the background; files
    // already uploaded or queued are skipped.
    void preload(const std::vector<std::string>& fileNames);
    // Uploads at most `count` pictures the worker has decoded (main thread, once a frame).
    void uploadPreloaded(int count);
    // Pictures queued or decoded but not yet uploaded.
    size_t pendingPreloads() const;
    // The pictures kept that did not come from a file.
    size_t outsidePictureCount() const { return mOutsideKeys.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    // The preloaded picture under `key`, waited for if the worker is decoding it; null when it
    // was never queued (or failed). Takes it off the preload queue.
    Ptr<Image> takePreloaded(const std::string& key);
    // `familyArea`: the pixels of the picture's family still to go up, when known (see PicturePages).
    Ptr<Texture> upload(const Image* image, const std::string& key, const std::string& name, long long familyArea = 0);

    std::unordered_map<std::string, Ptr<Texture>> mTextures;
    // The textures of file names as sprites ask for them, so that a screen of pictures already
    // uploaded costs one short lookup each instead of finding each name's path and looking that
    // up. Forgotten whenever a texture is uploaded or removed, or the search paths change
    // (mNamesSearchVersion), since a name may then stand for another texture.
    std::unordered_map<std::string, Ptr<Texture>> mByName;
    uint64_t mNamesSearchVersion = 0;
    // Keys of the pictures named to preload, which go onto the pages.
    std::unordered_set<std::string> mGamePictures;
    // Keys of the pictures that did not come from a file, oldest first.
    std::deque<std::string> mOutsideKeys;
    PicturePages mPages;
};

} // namespace engine
