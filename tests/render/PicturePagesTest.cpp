// The game's own pictures share texture pages: they must draw the pixels they draw alone, in fewer
// draw calls, and pictures too large for a page, or more than one page holds, must still show.
#include "RenderTestSupport.h"

#include "engine/Sprite.h"

#include <string>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

// Declares the pictures as the game's own and lets them be decoded and uploaded.
void preloadAndUpload(const std::vector<std::string>& names)
{
    TextureCache* cache = TextureCache::instance();
    cache->preload(names);
    for (int frame = 0; frame < 600 && cache->pendingPreloads() > 0; ++frame) {
        Director::instance()->advance(1.0f / 60);
        SDL_Delay(1);
    }
}

} // namespace

// A picture's edges are where a page could show: the sampler reads half a pixel beyond them, and
// on a page that is a neighbour's pixel unless the border repeats the edge. Drawn ten times its
// size, off the pixel grid and turned, a picture on a page must match the same picture alone.
TEST_F(RenderTest, APictureOnAPageDrawsThePixelsItDrawsAlone)
{
    writeQuadrantPicture("paged.png", 6, 4, kRed, kGreen, kBlue, kYellow);
    writeQuadrantPicture("alone.png", 6, 4, kRed, kGreen, kBlue, kYellow);
    // Neighbours on the page, in colours the edges would pick up.
    writeQuadrantPicture("paged-white.png", 6, 4, kWhite, kWhite, kWhite, kWhite);
    preloadAndUpload({"paged-white.png", "paged.png"});
    Ptr<Scene> scene = runScene();
    Ptr<Sprite> paged = Sprite::create("paged.png");
    Ptr<Sprite> alone = Sprite::create("alone.png");
    ASSERT_TRUE(paged && alone);
    ASSERT_NE(paged->texture()->sdlTexture(), alone->texture()->sdlTexture());
    struct Case {
        float rotation;
        bool mirrored;
        Rect part; // zero: the whole picture
    } cases[] = {
        {0, false, Rect()},
        {17, false, Rect()},
        {0, true, Rect()},
        {0, false, Rect(3, 2, 3, 2)}, // the lower-right quarter: its outer edges are the picture's
    };
    for (const Case& c : cases) {
        for (Sprite* s : {paged.get(), alone.get()}) {
            if (c.part.size.width > 0) s->setPictureRect(c.part);
            s->setScale(10);
            s->setRotation(c.rotation);
            s->setMirrored(c.mirrored);
        }
        paged->setPosition(90.3f, 300.6f);
        alone->setPosition(270.3f, 300.6f); // 180 pixels to the right: the same place within a pixel
        if (!paged->parent()) {
            scene->addChild(paged);
            scene->addChild(alone);
        }
        drawFrame();
        int differing = 0;
        for (int y = 240; y < 360; ++y)
            for (int x = 20; x < 160; ++x)
                if (!nearWithin(pixel(x, y), pixel(x + 180, y), 1)) ++differing;
        EXPECT_EQ(differing, 0) << "rotation " << c.rotation << " mirrored " << c.mirrored;
    }
}

// Pictures alternating with plain panels, as the menu's cards are: on one page they draw in one
// call, where alone they draw one call each.
TEST_F(RenderTest, PicturesOnAPageDrawInOneCallBetweenPanels)
{
    std::vector<std::string> paged;
    std::vector<std::string> alone;
    const Pixel colours[] = {kRed, kGreen, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
        const Pixel c = colours[i];
        paged.push_back("card-" + std::to_string(i) + ".png");
        alone.push_back("loose-" + std::to_string(i) + ".png");
        writeQuadrantPicture(paged.back(), 20, 20, c, c, c, c);
        writeQuadrantPicture(alone.back(), 20, 20, c, c, c, c);
    }
    preloadAndUpload(paged);
    for (const std::vector<std::string>* names : {&paged, &alone}) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene();
        for (int i = 0; i < 4; ++i) {
            Ptr<Sprite> panel = Sprite::create();
            panel->setPictureRect(Rect(0, 0, 60, 60));
            panel->setPosition(50 + 80 * i, 200);
            scene->addChild(panel);
            Ptr<Sprite> picture = Sprite::create((*names)[static_cast<size_t>(i)]);
            picture->setPosition(50 + 80 * i, 200);
            scene->addChild(picture);
        }
        drawFrame();
        // The background and the panels in one call, then the pictures.
        const int want = names == &paged ? 2 : 5;
        EXPECT_EQ(Director::instance()->renderer()->drawCallCount(), want) << (*names)[0];
        for (int i = 0; i < 4; ++i) {
            EXPECT_PIXEL(50 + 80 * i, 200, colours[i]) << (*names)[static_cast<size_t>(i)];
            EXPECT_PIXEL(50 + 80 * i + 20, 200, kWhite) << "the panel around " << (*names)[static_cast<size_t>(i)];
        }
    }
}

// Pictures larger than an eighth of a page get textures of their own; more pictures than a page
// holds open a second one. Every picture shows in its own colours wherever it went.
TEST_F(RenderTest, LargePicturesAndAFullPageStillShowEveryPicture)
{
    // With their borders, two of these fill a row of a 1024-pixel page and two rows fill it; the
    // fifth opens another page.
    constexpr int kSide = 340;
    std::vector<std::string> names;
    const Pixel colours[] = {kRed, kGreen, kBlue, kYellow, kWhite};
    for (int i = 0; i < 5; ++i) {
        names.push_back("quarter-page-" + std::to_string(i) + ".png");
        writeQuadrantPicture(names.back(), kSide, kSide, colours[i], colours[i], colours[i], colours[i]);
    }
    names.push_back("too-large.png"); // more than an eighth of a page
    writeQuadrantPicture(names.back(), 400, 400, kRed, kGreen, kBlue, kYellow);
    preloadAndUpload(names);
    TextureCache* cache = TextureCache::instance();
    ASSERT_TRUE(cache->find(names[0]) && cache->find(names[4]) && cache->find(names[5]));
    EXPECT_EQ(cache->find(names[0])->sdlTexture(), cache->find(names[3])->sdlTexture());
    EXPECT_NE(cache->find(names[0])->sdlTexture(), cache->find(names[4])->sdlTexture());
    EXPECT_NE(cache->find(names[5])->sdlTexture(), cache->find(names[4])->sdlTexture());

    for (size_t i = 0; i < names.size(); ++i) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene();
        Ptr<Sprite> s = Sprite::create(names[i]);
        ASSERT_TRUE(s) << names[i];
        EXPECT_EQ(s->size(), i < 5 ? Size(kSide, kSide) : Size(400, 400));
        s->setScale(0.5f);
        s->setPosition(180, 320);
        scene->addChild(s);
        drawFrame();
        if (i < 5) {
            EXPECT_PIXEL(180, 320, colours[i]) << names[i];
            EXPECT_PIXEL(180 - 83, 320 + 83, colours[i]) << names[i] << ", near its corner";
            EXPECT_PIXEL(180 - 87, 320, kBackground) << names[i] << ", beside it";
        } else {
            EXPECT_PIXEL(180 - 90, 320 + 90, kRed);
            EXPECT_PIXEL(180 + 90, 320 - 90, kYellow);
        }
    }
}

// A family of pictures (one name up to its last underscore) drawn in turn, a cell over its shadow
// as on the character screen, stays on one page: split over two, each cell would change pages
// twice and break the batch. Here the family is larger than what the page before it has left, so
// it starts a page of its own.
TEST_F(RenderTest, AFamilyOfPicturesStaysOnOnePage)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("a_filler_" + std::to_string(i) + ".png");
        writeQuadrantPicture(names.back(), 300, 300, kBlue, kBlue, kBlue, kBlue);
    }
    constexpr int kCells = 20;
    std::vector<std::string> cells;
    for (int i = 0; i < kCells; ++i) {
        cells.push_back("cell_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
        writeQuadrantPicture(cells.back(), 180, 180, kRed, kRed, kRed, kRed);
    }
    writeQuadrantPicture("cell_shadow.png", 180, 180, kGreen, kGreen, kGreen, kGreen);
    names.insert(names.end(), cells.begin(), cells.end());
    names.push_back("cell_shadow.png");
    preloadAndUpload(names);

    TextureCache* cache = TextureCache::instance();
    SDL_Texture* const page = cache->find("cell_shadow.png")->sdlTexture();
    for (const std::string& name : cells)
        EXPECT_EQ(cache->find(name)->sdlTexture(), page) << name;
    EXPECT_NE(cache->find(names[0])->sdlTexture(), page);

    Ptr<Scene> scene = runScene();
    for (int i = 0; i < kCells; ++i) {
        const Vec2 at(40 + 70 * (i % 5), 80 + 120 * (i / 5));
        Ptr<Sprite> shadow = Sprite::create("cell_shadow.png");
        shadow->setScale(0.3f);
        shadow->setPosition(at + Vec2(0, -8));
        scene->addChild(shadow);
        Ptr<Sprite> cell = Sprite::create(cells[static_cast<size_t>(i)]);
        cell->setScale(0.3f);
        cell->setPosition(at);
        scene->addChild(cell);
    }
    drawFrame();
    EXPECT_EQ(Director::instance()->renderer()->drawCallCount(), 2); // the background, then every cell
    EXPECT_PIXEL(40, 80 + 10, kRed);
    EXPECT_PIXEL(40, 80 - 30, kGreen) << "the shadow below the first cell";
}

// When the renderer's textures are lost (its window remade, as a phone app's can be), the pages
// go with them. A picture asked for again afterwards goes onto a new page and shows. (The textures
// are dropped as a renderer that goes away drops them; remaking the view itself would also remake
// the graphics driver's context, which leaks inside the driver.)
TEST_F(RenderTest, PicturesComeBackOnANewPageAfterTheirTexturesAreLost)
{
    writeQuadrantPicture("remade.png", 20, 20, kYellow, kYellow, kYellow, kYellow);
    preloadAndUpload({"remade.png"});
    ASSERT_TRUE(TextureCache::instance()->find("remade.png"));
    ASSERT_NE(TextureCache::instance()->find("remade.png")->sdlTexture(), nullptr);

    Texture::dropTexturesOf(Director::instance()->renderer()->sdl());
    EXPECT_EQ(TextureCache::instance()->find("remade.png")->sdlTexture(), nullptr) << "its page was lost";

    Ptr<Scene> scene = runScene();
    Ptr<Sprite> s = Sprite::create("remade.png");
    ASSERT_TRUE(s && s->texture() && s->texture()->sdlTexture());
    int drawnWidth = 0;
    SDL_QueryTexture(s->texture()->sdlTexture(), nullptr, nullptr, &drawnWidth, nullptr);
    EXPECT_EQ(drawnWidth, PicturePages::kPageSize) << "on a page again, not a texture of its own";
    s->setPosition(100, 100);
    scene->addChild(s);
    drawFrame();
    EXPECT_PIXEL(100, 100, kYellow);
    EXPECT_PIXEL(100 + 15, 100, kBackground);
}
