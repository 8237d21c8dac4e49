// Offscreen render targets: drawing nodes into them, showing them as sprites, saving them.
#include "RenderTestSupport.h"

#include "engine/DrawNode.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"

using namespace engine;
using namespace rendertest;

namespace {

// A 100 x 80 target, blue, with a red 20 x 20 square whose lower-left corner is at (10, 10).
Ptr<RenderTexture> snapshot()
{
    Ptr<RenderTexture> rt = RenderTexture::create(100, 80);
    // Gtest's fatal assertions need a function returning void, so a failed create is passed on as
    // null and each caller asserts on the result.
    if (!rt) return nullptr;
    Ptr<Sprite> square = Sprite::create();
    // A blank sprite has size 0 x 0 until it gets a picture rectangle, which then sets its size in
    // scene units.
    square->setPictureRect(Rect(0, 0, 20, 20));
    square->setColor({255, 0, 0});
    // Sprites are anchored at their centre by default; with (0, 0) the position is the lower-left
    // corner, so the square covers 10..30 both ways.
    square->setAnchor({0, 0});
    square->setPosition(10, 10);
    rt->beginDrawingCleared(0, 0, 1, 1);
    rt->render(*square);
    rt->endDrawing();
    return rt;
}

} // namespace

TEST_F(RenderTest, RenderTextureShowsWhatWasDrawnIntoItUpright)
{
    Ptr<RenderTexture> rt = snapshot();
    ASSERT_TRUE(rt);
    Ptr<Scene> scene = runScene();
    Ptr<Sprite> shot = Sprite::createFromTexture(rt->texture());
    EXPECT_EQ(shot->size(), Size(100, 80));
    shot->setPosition(180, 300); // spans x 130..230, y 260..340
    scene->addChild(shot);
    rt->setPosition(10, 400); // the node itself shows the texture in its box: x 10..110, y 400..480
    scene->addChild(rt);
    drawFrame();
    // The sprite's lower-left corner is at (130, 260), so this is target point (15, 15), inside
    // the square. Drawn upside down, the square would span y 310..330 and this point would be
    // blue.
    EXPECT_PIXEL(145, 275, kRed);
    EXPECT_PIXEL(200, 320, kBlue);
    EXPECT_PIXEL(145, 335, kBlue) << "the square is at the bottom, not the top";
    EXPECT_PIXEL(128, 300, kBackground);
    // The same target point (15, 15), now seen through the node at (10, 400).
    EXPECT_PIXEL(25, 415, kRed);
    EXPECT_PIXEL(100, 470, kBlue);
}

TEST_F(RenderTest, RenderTextureSavesItsPixels)
{
    Ptr<RenderTexture> rt = snapshot();
    ASSERT_TRUE(rt);
    const std::string path = scratchDir() + "snapshot.png";
    ASSERT_TRUE(rt->save(path));
    Ptr<Image> image = Image::load(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 100);
    ASSERT_EQ(image->height(), 80);
    // Image rows run from the top down, and the pitch gives the bytes from one row to the next.
    auto at = [&](int x, int yDown) {
        const uint8_t* p = image->pixels() + yDown * image->pitch() + x * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    // 15 up from the bottom is row 65; the square fills rows 50..69.
    EXPECT_PRED2(near, at(15, 80 - 15), kRed);
    EXPECT_PRED2(near, at(15, 5), kBlue);
    EXPECT_PRED2(near, at(90, 70), kBlue);
}

TEST_F(RenderTest, SnapshotOfADrawingOutlivesItsRenderTexture)
{
    Ptr<DrawNode> drawing = DrawNode::create();
    const std::vector<Vec2> square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    drawing->addPolygon(square, RgbaF(0, 1, 0, 1), 0, RgbaF(1, 1, 1, 1));
    // Declared outside the block, so that the sprite remains when the only Ptr to the target goes
    // at the closing brace.
    Ptr<Sprite> shot;
    {
        Ptr<RenderTexture> rt = RenderTexture::create(60, 60);
        ASSERT_TRUE(rt);
        rt->beginDrawing();
        rt->render(*drawing);
        rt->endDrawing();
        shot = Sprite::createFromTexture(rt->texture());
    }
    shot->setPosition(100, 100); // spans 70..130
    shot->setOpacityCascades(true);
    Ptr<Scene> scene = runScene();
    scene->addChild(shot);
    drawFrame();
    EXPECT_PIXEL(100, 100, kGreen);
    // Target point (5, 5), outside the polygon's 10..50.
    EXPECT_PIXEL(75, 75, kBackground) << "the cleared part of the target is transparent";
}
