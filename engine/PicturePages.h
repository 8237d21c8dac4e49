// Small pictures share a few large textures, "pages", so that a screen of many pictures draws in
// few draw calls. The renderer batches triangles by the SDL texture they sample and every draw
// call costs the driver a fixed amount of work; the main menu's six card heroes and its option
// buttons were nine draw calls as nine textures, and are one on a page. A picture on a page is
// a Texture of its own (its own size, its own flags) that names a part of the page; the renderer
// maps its 0..1 texture coordinates onto that part.
//
// Each picture is written with a one-pixel border that repeats its edge pixels. Pictures are
// sampled linearly, and at the edge of a picture the sampler reads half a pixel beyond it: alone in
// its texture that read is clamped to the edge pixel, and the border gives the same value on a page,
// so a picture draws the same pixels on a page as alone.
//
// Pictures go onto shelves, rows as high as their first picture, in a page's free space; a
// picture that fits no shelf opens a new shelf or a new page. Pictures of one family (their names
// up to the last underscore: "game_hero_") are drawn together, a hero over its shadow in every
// cell of the character screen: split over two pages they would alternate between the two and
// break the batch in every cell. So a family stays on the page it started on while that page has
// room, and a family whose size is known (preloaded pictures go up once their whole family is
// decoded) starts on a page with room for all of it. Space is not reused: the pages hold
// the game's own picture set, which is uploaded once. A page lives while any picture on it does.
// Main thread only, like every upload.
//
// A new page costs the driver the memory of the whole page at once (a software rasteriser clears
// it, in time that grows with its area), so pages are kept small enough
// that the one the first menu needs adds little to the start; the large pictures (the logo, the
// colour wheel) keep textures of their own.
#pragma once

#include "engine/Image.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace engine {

class PicturePages {
public:
    // Pages are this many pixels wide and high, or the renderer's largest texture if smaller.
    static constexpr int kPageSize = 1024;

    // The picture written onto a page, or null when it is too large to share one (more than an
    // eighth of a page) or no page could be made; the caller then gives it a texture of its own.
    // `family` is familyOf the picture's name; `familyArea` the pixels of the family's pictures
    // not yet placed, this one included, or 0 when not known.
    Ptr<Texture> place(const Image& image, const std::string& family = {}, long long familyArea = 0);
    static std::string familyOf(const std::string& fileName);
    // The pixels a picture takes on a page, its border included (what `familyArea` adds up).
    static long long areaOnPage(const Image& image);
    // New pictures go onto new pages (which are tried again if one could not be made); the old
    // pages stay while pictures on them are in use.
    void clear();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int usedWidth = 0;
    };
    struct Page {
        Ptr<Texture> texture;
        std::vector<Shelf> shelves;
        int usedHeight = 0; // below the last shelf
        std::vector<std::string> families;
    };
    // Room for a block of this size: on a page's shelf, a new shelf, or a new page; null when no
    // page can be made.
    Page* findRoom(int width, int height, const std::string& family, long long familyArea, int& x, int& y);
    // The lowest of the page's shelves that takes a block of this size, or null.
    Shelf* lowestShelfFor(Page& page, int width, int height) const;
    // A place on this page's shelves or a new shelf of it.
    bool roomOn(Page& page, int width, int height, int& x, int& y);
    // Pixels not yet taken: the rows below the shelves and the shelves' ends.
    long long freeArea(const Page& page) const;
    bool newPage();
    // The side of a page on this renderer.
    int pageSize(SDL_Renderer* renderer);

    std::vector<Page> mPages;
    int mSize = 0;         // known once the renderer was asked
    bool mNoPages = false; // the renderer could not make one
};

} // namespace engine
