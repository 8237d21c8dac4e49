/*
 * Packs small pictures onto shared textures and hands each back as a region of its page. place()
 * refuses pictures that are too large, lets findRoom() choose a page and position, copies the
 * bordered pixels there and returns the inner part. Space is booked by roomOn(), which only moves
 * usedWidth and usedHeight forward. All of this measures against mSize, so place() calls
 * pageSize() first. When SDL cannot create a page, mNoPages makes place() answer null until
 * clear().
 */
#include "engine/PicturePages.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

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
        // Clamping makes the rows above and below repeat the first and last row, corners included:
        // for a picture 2 rows high, output rows 0 to 3 come from rows 0, 0, 1, 1. Needs a height
        // of at least 1, which place() checks.
        const int from = std::clamp(row - kBorder, 0, h - 1);
        // The source is stepped by its own pitch, which may include padding; the output rows are
        // packed tightly.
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

// "ui/game_hero_3.png" gives "game_hero_", and "logo.png", having no underscore, gives "logo".
std::string PicturePages::familyOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t underscore = name.rfind('_');
    if (underscore != std::string::npos) return name.substr(0, underscore + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

long long PicturePages::areaOnPage(const Image& image)
{
    return static_cast<long long>(image.width() + 2 * kBorder) * (image.height() + 2 * kBorder);
}

long long PicturePages::freeArea(const Page& page) const
{
    // With a page side of 1024 and one shelf 100 high filled to 300, this is 924 * 1024 + 724 *
    // 100 = 1018576. It is a total, not one rectangle, so a block smaller than this may still not
    // fit.
    long long area = static_cast<long long>(mSize - page.usedHeight) * mSize;
    for (const Shelf& s : page.shelves)
        area += static_cast<long long>(mSize - s.usedWidth) * s.height;
    return area;
}

PicturePages::Shelf* PicturePages::lowestShelfFor(Page& page, int width, int height) const
{
    // The lowest, so that small pictures do not fill tall shelves.
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
        if (s.height >= height && mSize - s.usedWidth >= width && (!best || s.height < best->height)) best = &s;
    return best;
}

// Books the space as well as finding it; x and y are written only on success. A new shelf is
// exactly as high as the block that opens it: a 32x22 block on an empty page lands at (0, 0), and
// a 40x20 block then goes beside it at (32, 0).
bool PicturePages::roomOn(Page& page, int width, int height, int& x, int& y)
{
    Shelf* best = lowestShelfFor(page, width, height);
    if (!best) {
        if (mSize - page.usedHeight < height) return false;
        page.shelves.push_back({page.usedHeight, height, 0});
        page.usedHeight += height;
        best = &page.shelves.back();
    }
    x = best->usedWidth;
    y = best->y;
    best->usedWidth += width;
    return true;
}

// The returned pointer points into mPages, so it holds only until a page is added or erased.
PicturePages::Page* PicturePages::findRoom(int width, int height, const std::string& family, long long familyArea,
                                           int& x, int& y)
{
    // A page whose renderer has gone can take nothing more.
    std::erase_if(mPages, [](const Page& p) { return !p.texture->sdlTexture(); });
    const auto holds = [&family](const Page& p) {
        return !family.empty() && std::find(p.families.begin(), p.families.end(), family) != p.families.end();
    };
    // Where the family already is.
    for (Page& p : mPages)
        if (holds(p) && roomOn(p, width, height, x, y)) return &p;
    // A family that starts, with its size known: a page with room for all of it (and a little
    // more, since shelves leave gaps), or a new page.
    if (familyArea > 0) {
        // A quarter more than the family needs: 8000 pixels ask for 10000 free. When the family's
        // first page is full, its next picture comes here too, with the area still to be placed.
        const long long wanted = familyArea + familyArea / 4;
        for (Page& p : mPages)
            if (!holds(p) && freeArea(p) >= wanted && roomOn(p, width, height, x, y)) {
                // Recorded so that the family's next pictures find this page in the first loop.
                p.families.push_back(family);
                return &p;
            }
    } else {
        // Size unknown: the lowest shelf anywhere, then any page with room below its shelves.
        Page* bestPage = nullptr;
        const Shelf* best = nullptr;
        for (Page& p : mPages)
            if (const Shelf* s = lowestShelfFor(p, width, height); s && (!best || s->height < best->height)) {
                best = s;
                bestPage = &p;
            }
        // Runs to effect only when no shelf fits anywhere, and then takes the first page with
        // enough height left.
        for (Page& p : mPages)
            if (!bestPage && mSize - p.usedHeight >= height) bestPage = &p;
        if (bestPage) {
            roomOn(*bestPage, width, height, x, y);
            if (!holds(*bestPage) && !family.empty()) bestPage->families.push_back(family);
            return bestPage;
        }
    }
    if (!newPage()) return nullptr;
    Page& page = mPages.back();
    if (!family.empty()) page.families.push_back(family);
    // Cannot fail on an empty page, because place() has already refused blocks wider or higher
    // than a page.
    roomOn(page, width, height, x, y);
    return &page;
}

Ptr<Texture> PicturePages::place(const Image& image, const std::string& family, long long familyArea)
{
    const int w = image.width();
    const int h = image.height();
    SDL_Renderer* renderer = Director::instance()->renderer()->sdl();
    if (w <= 0 || h <= 0 || !renderer || mNoPages) return nullptr;
    const int blockWidth = w + 2 * kBorder;
    const int blockHeight = h + 2 * kBorder;
    const int size = pageSize(renderer);
    // The limit includes the border: on a 1024 page an eighth is 131072 pixels, so a 360x360 block
    // (129600) is accepted and a 364x364 one (132496) is not.
    if (blockWidth > size || blockHeight > size ||
        static_cast<long long>(blockWidth) * blockHeight > static_cast<long long>(size) * size / 8)
        return nullptr;
    int x = 0, y = 0;
    Page* page = findRoom(blockWidth, blockHeight, family, familyArea, x, y);
    if (!page) return nullptr;
    const std::vector<uint8_t> pixels = withBorder(image);
    const SDL_Rect at{x, y, blockWidth, blockHeight};
    if (SDL_UpdateTexture(page->texture->sdlTexture(), &at, pixels.data(), blockWidth * 4) != 0) {
        log("PicturePages: could not write a %dx%d picture onto a page (%s)", w, h, SDL_GetError());
        return nullptr;
    }
    // Steps over the border, so a block at x = 32 gives a picture starting at x = 33.
    return Texture::partOf(page->texture, x + kBorder, y + kBorder, w, h);
}

void PicturePages::clear()
{
    mPages.clear();
    mNoPages = false;
}

} // namespace engine
