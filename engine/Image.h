// A decoded picture in memory (RGBA, eight bits a channel, top row first), read from a file through
// the search paths or decoded from bytes (downloaded pictures). Decoding refuses pictures larger
// than kMaxPixels, before decoding when the header says so, so a hostile file cannot make us
// allocate gigabytes. Every failure logs one line naming the picture and gives null.
#pragma once

#include "engine/RefCounted.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Image : public RefCounted {
public:
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    // The file found through Files' search paths.
    static Ptr<Image> load(const std::string& fileName);
    // PNG, JPEG or any other format SDL_image reads; `name` is only used in log lines.
    static Ptr<Image> decode(const unsigned char* data, size_t size, const std::string& name = "picture in memory");
    // Takes ownership of the surface, converting it to RGBA.
    static Ptr<Image> fromSurface(SDL_Surface* surface);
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
    SDL_Surface* mSurface = nullptr;
};

} // namespace engine
