#include "engine/Image.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {

namespace {

uint32_t readBigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The size a PNG or JPEG header announces, without decoding; false when the format is another
// one or the header is not found (the decoded size is checked afterwards anyway).
bool peekSize(const unsigned char* data, size_t size, long long& width, long long& height)
{
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 24 && std::equal(kPng, kPng + 8, data)) {
        width = readBigEndian32(data + 16);
        height = readBigEndian32(data + 20);
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        // Walk the JPEG segments up to the first start-of-frame marker.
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
                height = (static_cast<long long>(data[i + 5]) << 8) | data[i + 6];
                width = (static_cast<long long>(data[i + 7]) << 8) | data[i + 8];
                return true;
            }
            if (length < 2) return false;
            i += 2 + length;
        }
    }
    return false;
}

bool tooLarge(long long width, long long height, const std::string& name)
{
    if (width > 0 && height > 0 && width * height <= Image::kMaxPixels) return false;
    log("Image: refusing %s: %lldx%lld pixels is outside the allowed size (at most %lld pixels)", name.c_str(), width,
        height, Image::kMaxPixels);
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

Ptr<Image> Image::decode(const unsigned char* data, size_t size, const std::string& name)
{
    if (!data || size == 0) {
        log("Image: %s is empty", name.c_str());
        return nullptr;
    }
    long long width = 0, height = 0;
    if (peekSize(data, size, width, height) && tooLarge(width, height, name)) return nullptr;
    if (size > static_cast<size_t>(INT32_MAX)) {
        log("Image: %s is too big to read", name.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        log("Image: cannot decode %s (%s)", name.c_str(), IMG_GetError());
        return nullptr;
    }
    if (tooLarge(surface->w, surface->h, name)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return fromSurface(surface);
}

Ptr<Image> Image::fromSurface(SDL_Surface* surface)
{
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            log("Image: cannot convert a picture to RGBA (%s)", SDL_GetError());
            return nullptr;
        }
    }
    Ptr<Image> image = make<Image>();
    image->mSurface = rgba;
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
