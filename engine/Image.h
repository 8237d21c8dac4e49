// A decoded picture in memory (RGBA, eight bits a channel, top row first), read from a file through
// the search paths or decoded from bytes (downloaded pictures). Only PNG and JPEG are taken, told by
// their signatures, and each goes to its own decoder, so no other decoder of the image library can
// be reached by a downloaded file. The size is read from the header and a picture larger than
// kMaxPixels is refused before decoding, so a hostile file cannot make us allocate gigabytes, and a
// JPEG's scans are counted first (kMaxJpegScans), so none can keep the decoder busy for long.
// Every failure logs one line naming the picture and gives null.
#pragma once

#include "engine/RefCounted.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image : public RefCounted {
public:
    static constexpr long long kMaxPixels = 4096LL * 4096LL;
    // A progressive JPEG draws itself in scans, each decoded over the whole picture; real ones
    // have about ten. A file of thousands of tiny scans keeps the decoder busy for minutes, so a
    // JPEG with more than this is refused before decoding.
    static constexpr int kMaxJpegScans = 100;

    // The file found through Files' search paths.
    static Ptr<Image> load(const std::string& fileName);
    // PNG or JPEG; `name` is only used in log lines. A picture of more than `maxPixels` (at most
    // kMaxPixels) is refused.
    static Ptr<Image> decode(const unsigned char* data, size_t size, const std::string& name = "picture in memory",
                             long long maxPixels = kMaxPixels);
    // Takes ownership of the surface; its pixels are copied as RGBA.
    static Ptr<Image> fromSurface(SDL_Surface* surface);
    // A picture of transparent black, to be drawn into through surface() before it is uploaded.
    static Ptr<Image> create(int width, int height);
    ~Image() override;

    int width() const { return mSurface ? mSurface->w : 0; }
    int height() const { return mSurface ? mSurface->h : 0; }
    // RGBA pixels, `pitch()` bytes a row.
    const uint8_t* pixels() const { return static_cast<const uint8_t*>(mSurface->pixels); }
    int pitch() const { return mSurface->pitch; }
    SDL_Surface* surface() const { return mSurface; }

    // Writes a PNG, or a JPEG when the name ends in .jpg / .jpeg.
    bool save(const std::string& path) const;

private:
    // A surface over mPixels, which it does not own.
    SDL_Surface* mSurface = nullptr;
    std::vector<uint8_t> mPixels;
};

} // namespace engine
