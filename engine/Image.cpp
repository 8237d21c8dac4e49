#include "engine/Image.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The longest side we decode; with kMaxPixels it bounds every size computation far below overflow.
constexpr long long kMaxSide = 16384;
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

enum class Format { Png, Jpeg };

// What a picture's header says: its format (told by the signature alone, never by the decoder's
// guessing) and its size.
struct Header {
    Format format = Format::Png;
    long long width = 0;
    long long height = 0;
};

// Whether every chunk lies inside the data, up to and with the closing IEND chunk. The decoder
// reads from memory without noticing the end of it, so a chunk that claims more bytes than there
// are makes it wait for them for ever.
bool pngChunksInside(const unsigned char* data, size_t size)
{
    size_t at = 8;
    while (size - at >= 12) {
        const size_t length = readBigEndian32(data + at);
        if (length > size - at - 12) return false;
        const bool end = std::equal(data + at + 4, data + at + 8, "IEND");
        at += 12 + length;
        if (end) return true;
    }
    return false;
}

// A PNG's size is in its first chunk, which must be IHDR.
bool readPngHeader(const unsigned char* data, size_t size, Header& out)
{
    if (size < 24 || !std::equal(kPngSignature, kPngSignature + 8, data)) return false;
    if (!std::equal(data + 12, data + 16, "IHDR")) return false;
    out = {Format::Png, readBigEndian32(data + 16), readBigEndian32(data + 20)};
    return true;
}

// A JPEG's size is in its start-of-frame segment: walk the segments up to the first one.
bool readJpegHeader(const unsigned char* data, size_t size, Header& out)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 9 < size) {
        if (data[i] != 0xFF) return false;
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const size_t length = (size_t(data[i + 2]) << 8) | data[i + 3];
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            out = {Format::Jpeg, (static_cast<long long>(data[i + 7]) << 8) | data[i + 8],
                   (static_cast<long long>(data[i + 5]) << 8) | data[i + 6]};
            return true;
        }
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// The number of scans (start-of-scan segments) in a JPEG, counted up to `limit + 1`. Segments
// carry their length; the coded data after a scan's header is skipped up to the next marker (0xFF
// followed by anything but a stuffed zero, a restart marker or more 0xFF fill), as a decoder
// finds it. One pass over the bytes, without decoding.
int countJpegScans(const unsigned char* data, size_t size, int limit)
{
    int scans = 0;
    size_t i = 2;
    while (i + 1 < size && scans <= limit) {
        if (data[i] != 0xFF) {
            ++i; // garbage between segments: a decoder skips it too
            continue;
        }
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9) break; // end of picture
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2; // markers without a length
            continue;
        }
        if (i + 3 >= size) break;
        const size_t length = (size_t(data[i + 2]) << 8) | data[i + 3];
        if (length < 2) break;
        i += 2 + length;
        if (marker != 0xDA) continue;
        ++scans;
        while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] != 0x00 && data[i + 1] != 0xFF &&
                                 (data[i + 1] < 0xD0 || data[i + 1] > 0xD7)))
            ++i;
    }
    return scans;
}

// Each side is checked before the product is taken, so the product cannot overflow.
bool tooLarge(long long width, long long height, const std::string& name, long long maxPixels)
{
    if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= maxPixels) return false;
    log("Image: refusing %s: %lldx%lld pixels is outside the allowed size (at most %lld pixels)", name.c_str(), width,
        height, maxPixels);
    return true;
}

bool endsWith(std::string s, const std::string& suffix)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

Ptr<Image> Image::load(const std::string& fileName)
{
    const std::string path = Files::instance()->resolve(fileName);
    if (path.empty()) {
        log("Image: picture not found: %s", fileName.c_str());
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    if (!Files::instance()->readBytes(path, bytes)) {
        log("Image: could not read %s", path.c_str());
        return nullptr;
    }
    return decode(bytes.data(), bytes.size(), fileName);
}

Ptr<Image> Image::decode(const unsigned char* data, size_t size, const std::string& name, long long maxPixels)
{
    maxPixels = std::min(maxPixels, kMaxPixels);
    if (!data || size == 0) {
        log("Image: %s is empty", name.c_str());
        return nullptr;
    }
    Header header;
    if (!readPngHeader(data, size, header) && !readJpegHeader(data, size, header)) {
        log("Image: cannot decode %s: only PNG and JPEG pictures with a readable size are taken", name.c_str());
        return nullptr;
    }
    if (tooLarge(header.width, header.height, name, maxPixels)) return nullptr;
    if (header.format == Format::Jpeg && countJpegScans(data, size, kMaxJpegScans) > kMaxJpegScans) {
        log("Image: refusing %s: more than %d scans", name.c_str(), kMaxJpegScans);
        return nullptr;
    }
    if (header.format == Format::Png && !pngChunksInside(data, size)) {
        log("Image: cannot decode %s: a chunk runs past the end of the picture, or its end is missing", name.c_str());
        return nullptr;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        log("Image: %s is too big to read", name.c_str());
        return nullptr;
    }
    // The format's own decoder, never the library's guess: only these two are reachable.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = nullptr;
    if (rw) surface = header.format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    if (rw) SDL_RWclose(rw);
    if (!surface) {
        log("Image: cannot decode %s (%s)", name.c_str(), IMG_GetError());
        return nullptr;
    }
    if (tooLarge(surface->w, surface->h, name, maxPixels)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return fromSurface(surface);
}

Ptr<Image> Image::create(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    // Memory of its own, four bytes a pixel and no padding, which the picture's surface only points at.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_Surface* over =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!over) {
        log("Image: cannot hold a %dx%d picture (%s)", width, height, SDL_GetError());
        return nullptr;
    }
    Ptr<Image> image = make<Image>();
    image->mSurface = over;
    image->mPixels = std::move(pixels);
    return image;
}

Ptr<Image> Image::fromSurface(SDL_Surface* surface)
{
    if (!surface) return nullptr;
    Ptr<Image> image = create(surface->w, surface->h);
    bool converted = false;
    const Uint32 format = surface->format->format;
    if (image &&
        (format == SDL_PIXELFORMAT_RGBA32 || (!SDL_ISPIXELFORMAT_INDEXED(format) && !SDL_HasColorKey(surface)))) {
        // Straight into the picture's memory, converted on the way.
        SDL_LockSurface(surface);
        converted = SDL_ConvertPixels(surface->w, surface->h, format, surface->pixels, surface->pitch,
                                      SDL_PIXELFORMAT_RGBA32, image->mSurface->pixels, image->mSurface->pitch) == 0;
        SDL_UnlockSurface(surface);
    } else if (image) {
        // A palette or a colour key: SDL's surface conversion turns them into alpha, then the
        // rows are copied.
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_LockSurface(rgba);
            for (int row = 0; row < rgba->h; ++row)
                std::memcpy(static_cast<uint8_t*>(image->mSurface->pixels) + static_cast<size_t>(row) * image->pitch(),
                            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
            converted = true;
        }
    }
    SDL_FreeSurface(surface);
    if (image && !converted) {
        log("Image: cannot convert a picture to RGBA (%s)", SDL_GetError());
        return nullptr;
    }
    return image;
}

Image::~Image()
{
    if (mSurface) SDL_FreeSurface(mSurface);
}

bool Image::save(const std::string& path) const
{
    const bool jpeg = endsWith(path, ".jpg") || endsWith(path, ".jpeg");
    const int rc = jpeg ? IMG_SaveJPG(mSurface, path.c_str(), 90) : IMG_SavePNG(mSurface, path.c_str());
    if (rc != 0) log("Image: could not write %s (%s)", path.c_str(), IMG_GetError());
    return rc == 0;
}

} // namespace engine
