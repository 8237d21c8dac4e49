#include "engine/PicturePages.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// The border of repeated edge pixels around each picture: one pixel, as withBorder writes it.
constexpr int kBorder = 1;

// The picture's pixels with a border that repeats its edges, `(width + 2) * 4` bytes a row.
std::vector<uint8_t> withBorder(const Image& image)
{
    const int w = image.width();
    const int h = image.height();
    const int outWidth = w + 2 * kBorder;
    const size_t rowBytes = static_cast<size_t>(outWidth) * 4;
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(h + 2 * kBorder));
    for (int row = 0; row < h + 2 * kBorder; ++row) {
        const int from = std::clamp(row - kBorder, 0, h - 1);
        const uint8_t* src = image.pixels() + static_cast<size_t>(from) * static_cast<size_t>(image.pitch());
        uint8_t* dst = out.data() + static_cast<size_t>(row) * rowBytes;
        std::memcpy(dst, src, 4);                                                                   // left border
        std::memcpy(dst + 4, src, static_cast<size_t>(w) * 4);                                      // the row
        std::memcpy(dst + 4 + static_cast<size_t>(w) * 4, src + static_cast<size_t>(w - 1) * 4, 4); // right
    }
    return out;
}
} // namespace

int PicturePages::pageSize(SDL_Renderer* renderer)
{
    if (mSize == 0) {
        SDL_RendererInfo info{};
        mSize = kPageSize;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
            mSize = std::min({mSize, info.max_texture_width, info.max_texture_height});
    }
    return mSize;
}

bool PicturePages::newPage()
{
    SDL_Renderer* renderer = Director::instance()->renderer()->sdl();
    if (!renderer) return false;
    SDL_Texture* sdl = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, mSize, mSize);
    if (!sdl) {
        log("PicturePages: no %dx%d page (%s); pictures get textures of their own", mSize, mSize, SDL_GetError());
        mNoPages = true; // not tried again for every picture
        return false;
    }
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    Page page;
    page.texture = Texture::fromSdlTexture(sdl, mSize, mSize);
    mPages.push_back(std::move(page));
    return true;
}

bool PicturePages::findRoom(int width, int height, Page*& page, int& x, int& y)
{
    // A page whose renderer has gone can take nothing more.
    std::erase_if(mPages, [](const Page& p) { return !p.texture->sdlTexture(); });
    // The lowest shelf that takes the block, so that small pictures do not fill tall shelves.
    Shelf* best = nullptr;
    Page* bestPage = nullptr;
    for (Page& p : mPages)
        for (Shelf& s : p.shelves)
            if (s.height >= height && mSize - s.usedWidth >= width && (!best || s.height < best->height)) {
                best = &s;
                bestPage = &p;
            }
    if (!best) {
        for (Page& p : mPages)
            if (mSize - p.usedHeight >= height) {
                bestPage = &p;
                break;
            }
        if (!bestPage) {
            if (!newPage()) return false;
            bestPage = &mPages.back();
        }
        bestPage->shelves.push_back({bestPage->usedHeight, height, 0});
        bestPage->usedHeight += height;
        best = &bestPage->shelves.back();
    }
    page = bestPage;
    x = best->usedWidth;
    y = best->y;
    best->usedWidth += width;
    return true;
}

Ptr<Texture> PicturePages::place(const Image& image)
{
    const int w = image.width();
    const int h = image.height();
    SDL_Renderer* renderer = Director::instance()->renderer()->sdl();
    if (w <= 0 || h <= 0 || !renderer || mNoPages) return nullptr;
    const int blockWidth = w + 2 * kBorder;
    const int blockHeight = h + 2 * kBorder;
    const int size = pageSize(renderer);
    if (blockWidth > size || blockHeight > size ||
        static_cast<long long>(blockWidth) * blockHeight > static_cast<long long>(size) * size / 8)
        return nullptr;
    Page* page = nullptr;
    int x = 0, y = 0;
    if (!findRoom(blockWidth, blockHeight, page, x, y)) return nullptr;
    const std::vector<uint8_t> pixels = withBorder(image);
    const SDL_Rect at{x, y, blockWidth, blockHeight};
    if (SDL_UpdateTexture(page->texture->sdlTexture(), &at, pixels.data(), blockWidth * 4) != 0) {
        log("PicturePages: could not write a %dx%d picture onto a page (%s)", w, h, SDL_GetError());
        return nullptr;
    }
    return Texture::partOf(page->texture, x + kBorder, y + kBorder, w, h);
}

void PicturePages::clear()
{
    mPages.clear();
    mNoPages = false;
}

} // namespace engine
