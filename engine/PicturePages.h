// Small pictures share a few large textures, "pages", so that a screen of many pictures draws in
// few draw calls. The renderer batches triangles by the SDL texture they sample and every draw
// call costs the driver a fixed amount of work; the main menu's six card heroes, its logo and its
// option buttons were ten draw calls as ten textures, and are one on a page. A picture on a page is
// a Texture of its own (its own size, its own flags) that names a part of the page; the renderer
// maps its 0..1 texture coordinates onto that part.
//
// Each picture is written with a one-pixel border that repeats its edge pixels. Pictures are
// sampled linearly, and at the edge of a picture the sampler reads half a pixel beyond it: alone in
// its texture that read is clamped to the edge pixel, and the border gives the same value on a page,
// so a picture draws the same pixels on a page as alone.
//
// Pictures go onto shelves, rows as high as their first picture, in a page's free space; a
// picture that fits no shelf opens a new shelf or a new page. Space is not reused: the pages hold
// the game's own picture set, which is uploaded once. A page lives while any picture on it does.
// Main thread only, like every upload.
//
// A new page costs the driver the memory of the whole page at once (a software rasteriser clears
// it: about 3 ms for 1024 x 1024 here, 11 ms for 2048 x 2048), so pages are kept small enough
// that the one the first menu needs adds little to the start; the large pictures (the logo, the
// colour wheel) keep textures of their own.
#pragma once

#include "engine/Image.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <vector>

namespace engine {

class PicturePages {
public:
    // Pages are this many pixels wide and high, or the renderer's largest texture if smaller.
    static constexpr int kPageSize = 1024;

    // The picture written onto a page, or null when it is too large to share one (more than an
    // eighth of a page) or no page could be made; the caller then gives it a texture of its own.
    Ptr<Texture> place(const Image& image);
    // New pictures go onto new pages (which are tried again if one could not be made); the old
    // pages stay while pictures on them are in use.
    void clear();
    // Pages made and still known (for tests and measurements).
    size_t pageCount() const { return mPages.size(); }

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
    };
    // Room for a block of this size: on a page's shelf, a new shelf, or a new page. False when
    // no page can be made.
    bool findRoom(int width, int height, Page*& page, int& x, int& y);
    bool newPage();
    // The side of a page on this renderer.
    int pageSize(SDL_Renderer* renderer);

    std::vector<Page> mPages;
    int mSize = 0;         // known once the renderer was asked
    bool mNoPages = false; // the renderer could not make one
};

} // namespace engine
