// A decoded picture in memory (RGBA, eight bits a channel, top row first), read from a file through
// the search paths or decoded from bytes (downloaded pictures). Decoding refuses pictures larger
// than kMaxPixels, before decoding when the header says so, so a hostile file cannot make us
// allocate gigabytes. Every failure logs one line naming the picture and gives null.
#pragma once

#include "engine/Ref.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Image : public Ref {
public:
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    // The file found through FileUtils' search paths.
    static Ptr<Image> createFromFile(const std::string& fileName);
    // PNG, JPEG or any other format SDL_image reads; `name` is only used in log lines.
    static Ptr<Image> decode(const unsigned char* data, size_t size, const std::string& name = "picture in memory");
    // Takes ownership of the surface, converting it to RGBA.
    static Ptr<Image> createWithSurface(SDL_Surface* surface);
    ~Image() override;

    int getWidth() const { return mSurface ? mSurface->w : 0; }
    int getHeight() const { return mSurface ? mSurface->h : 0; }
    // RGBA pixels, `getPitch()` bytes a row.
    const uint8_t* getData() const { return static_cast<const uint8_t*>(mSurface->pixels); }
    int getPitch() const { return mSurface->pitch; }
    SDL_Surface* getSurface() const { return mSurface; }

    // Writes a PNG, or a JPEG when the name ends in .jpg / .jpeg.
    bool saveToFile(const std::string& path) const;

private:
    SDL_Surface* mSurface = nullptr;
};

} // namespace engine
