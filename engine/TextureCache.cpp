#include "engine/TextureCache.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>

namespace engine {

namespace {

// What the preload tasks share with the main thread: the queue of full paths to decode, the one
// being decoded, and what has been decoded. Never destroyed, so a task still running at exit is safe.
struct Preloads {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::string decoding;
    std::map<std::string, Ptr<Image>> decoded; // null for a picture that failed to decode
    bool decoderPosted = false;                // a task on the shared workers decodes the queue's front
};

Preloads& preloads()
{
    static auto* p = new Preloads();
    return *p;
}

// Decodes the picture at the front of the queue on one of the work queue's shared workers, then
// posts itself again while pictures wait: one picture a task, one after another, so that a frame
// without threads pays for one decode at a time and the main thread waits for at most one.
void decodeNext()
{
    Preloads& p = preloads();
    std::unique_lock lock(p.mutex);
    if (!p.queue.empty()) {
        p.decoding = p.queue.front();
        p.queue.pop_front();
        const std::string path = p.decoding;
        lock.unlock();
        Ptr<Image> image = Image::load(path); // a full path: no search paths are read here
        lock.lock();
        p.decoded[path] = std::move(image);
        p.decoding.clear();
    }
    const bool more = !p.queue.empty();
    p.decoderPosted = more;
    p.changed.notify_all();
    lock.unlock();
    if (more) WorkQueue::instance()->postShared(decodeNext);
}

} // namespace

TextureCache* TextureCache::instance()
{
    static auto* instance = new TextureCache(); // lives for the process, like the director
    return instance;
}

std::string TextureCache::keyFor(const std::string& name) const
{
    // A sprite of a picture already uploaded then costs a lookup, not a search of the disk.
    const std::string path = Files::instance()->resolveRemembered(name);
    return path.empty() ? name : path;
}

Ptr<Texture> TextureCache::add(const std::string& fileName)
{
    // Refused before any lookup: the empty name is also what the preload worker's "decoding nothing"
    // looks like, so waiting for it would never end.
    if (!Files::isFileName(fileName)) {
        log("TextureCache: refusing a picture name that cannot be a file (%zu bytes: \"%s\")", fileName.size(),
            clipForLog(fileName, 64).c_str());
        return nullptr;
    }
    const uint64_t searchVersion = Files::instance()->searchVersion();
    if (searchVersion != mNamesSearchVersion) {
        mByName.clear();
        mNamesSearchVersion = searchVersion;
    }
    // A texture whose renderer has gone is reloaded.
    if (const auto known = mByName.find(fileName); known != mByName.end() && known->second->sdlTexture())
        return known->second;
    const std::string key = keyFor(fileName);
    auto it = mTextures.find(key);
    if (it != mTextures.end() && it->second->sdlTexture()) {
        mByName[fileName] = it->second;
        return it->second;
    }
    Ptr<Image> image = takePreloaded(key);
    if (!image) image = Image::load(fileName);
    if (!image) return nullptr;
    Ptr<Texture> texture = upload(image.get(), key, fileName);
    if (texture) mByName[fileName] = texture;
    return texture;
}

Ptr<Texture> TextureCache::upload(const Image* image, const std::string& key, const std::string& name,
                                  long long familyArea)
{
    Ptr<Texture> texture =
        mGamePictures.count(key) ? mPages.place(*image, PicturePages::familyOf(key), familyArea) : nullptr;
    if (!texture) texture = Texture::fromImage(*image);
    if (!texture) {
        log("TextureCache: could not upload %s", name.c_str());
        return nullptr;
    }
    mTextures[key] = texture;
    mByName.clear(); // a name may have stood for what the key held
    return texture;
}

Ptr<Image> TextureCache::takePreloaded(const std::string& key)
{
    Preloads& p = preloads();
    std::unique_lock lock(p.mutex);
    if (const auto queued = std::find(p.queue.begin(), p.queue.end(), key); queued != p.queue.end()) {
        p.queue.erase(queued); // not started: the caller decodes it now rather than waiting its turn
        return nullptr;
    }
    if (key.empty()) return nullptr; // "" is what the worker decodes when it decodes nothing
    p.changed.wait(lock, [&] { return p.decoding != key; });
    const auto done = p.decoded.find(key);
    if (done == p.decoded.end()) return nullptr;
    Ptr<Image> image = std::move(done->second);
    p.decoded.erase(done);
    return image;
}

void TextureCache::preload(const std::vector<std::string>& fileNames)
{
    Preloads& p = preloads();
    std::unique_lock lock(p.mutex);
    for (const std::string& name : fileNames) {
        const std::string path = Files::instance()->resolve(name);
        if (path.empty()) continue;
        mGamePictures.insert(path);
        if (mTextures.count(path) || p.decoded.count(path) || p.decoding == path) continue;
        if (std::find(p.queue.begin(), p.queue.end(), path) == p.queue.end()) p.queue.push_back(path);
    }
    if (p.decoderPosted || p.queue.empty()) return;
    p.decoderPosted = true;
    lock.unlock();
    WorkQueue::instance()->postShared(decodeNext);
}

void TextureCache::uploadPreloaded(int count)
{
    const auto blockArea = [](const Image* picture) { return picture ? PicturePages::areaOnPage(*picture) : 0LL; };
    for (int i = 0; i < count; ++i) {
        std::string key;
        Ptr<Image> image;
        long long familyArea = 0;
        {
            Preloads& p = preloads();
            std::lock_guard lock(p.mutex);
            if (p.decoded.empty()) return;
            // A family of pictures with one still to decode waits, so that the size of the whole
            // family is known before its first picture goes onto a page.
            std::unordered_set<std::string> waiting;
            for (const std::string& path : p.queue)
                waiting.insert(PicturePages::familyOf(path));
            if (!p.decoding.empty()) waiting.insert(PicturePages::familyOf(p.decoding));
            const auto next = std::find_if(p.decoded.begin(), p.decoded.end(), [&waiting](const auto& entry) {
                return !waiting.count(PicturePages::familyOf(entry.first));
            });
            if (next == p.decoded.end()) return;
            key = next->first;
            image = std::move(next->second);
            p.decoded.erase(next);
            const std::string family = PicturePages::familyOf(key);
            familyArea = blockArea(image.get());
            for (const auto& [path, decoded] : p.decoded)
                if (PicturePages::familyOf(path) == family) familyArea += blockArea(decoded.get());
        }
        if (image && !mTextures.count(key)) upload(image.get(), key, key, familyArea);
    }
}

size_t TextureCache::pendingPreloads() const
{
    Preloads& p = preloads();
    std::lock_guard lock(p.mutex);
    return p.queue.size() + p.decoded.size() + (p.decoding.empty() ? 0 : 1);
}

Ptr<Texture> TextureCache::add(const Image* image, const std::string& key)
{
    if (!image) return nullptr;
    Ptr<Texture> texture = upload(image, key, key);
    if (!texture) return nullptr;
    if (std::find(mOutsideKeys.begin(), mOutsideKeys.end(), key) == mOutsideKeys.end()) mOutsideKeys.push_back(key);
    while (mOutsideKeys.size() > kMaxOutsidePictures) {
        mTextures.erase(mOutsideKeys.front());
        mOutsideKeys.pop_front();
    }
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
    mByName.clear();
    std::string erased = key;
    if (mTextures.erase(key) == 0) {
        erased = keyFor(key);
        mTextures.erase(erased);
    }
    if (const auto outside = std::find(mOutsideKeys.begin(), mOutsideKeys.end(), erased); outside != mOutsideKeys.end())
        mOutsideKeys.erase(outside);
    // The file may be written anew, or appear earlier in the search paths, before it is asked for again.
    Files::instance()->forgetResolved(key);
}

void TextureCache::clear()
{
    mByName.clear();
    mTextures.clear();
    mOutsideKeys.clear();
    mPages.clear();
    Preloads& p = preloads();
    std::lock_guard lock(p.mutex);
    p.queue.clear();
    p.decoded.clear();
}

} // namespace engine
