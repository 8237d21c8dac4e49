// A screenshot of one scene that exercises the drawing conventions at once: y-up coordinates,
// anchors, child placement, clockwise rotation, picture orientation and size, and text.
#include "RenderTestSupport.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

Ptr<Sprite> bar(Rgb colour, float w, float h)
{
    Ptr<Sprite> s = Sprite::create();
    s->setPictureRect(Rect(0, 0, w, h));
    s->setColor(colour);
    return s;
}

} // namespace

TEST_F(RenderTest, ScreenshotFollowsTheDrawingConventions)
{
    Ptr<Scene> scene = runScene();

    // Centred anchor: a 100 x 50 bar at (80, 560) spans x 30..130, y 535..585.
    Ptr<Sprite> centred = bar({255, 0, 0}, 100, 50);
    centred->setPosition(80, 560);
    scene->addChild(centred);

    // Lower-left anchor at (20, 20), with a child placed at its content box's upper-right corner.
    Ptr<Sprite> anchored = bar({0, 0, 255}, 60, 60);
    anchored->setAnchor({0, 0});
    anchored->setPosition(20, 20);
    Ptr<Sprite> child = bar({255, 255, 0}, 10, 10);
    child->setPosition(60, 60); // centred on the parent's upper-right corner: x, y 75..85
    anchored->addChild(child);
    scene->addChild(anchored);

    // Upper-right anchor at (340, 620): spans x 300..340, y 600..620.
    Ptr<Sprite> upperRight = bar({0, 255, 0}, 40, 20);
    upperRight->setAnchor({1, 1});
    upperRight->setPosition(340, 620);
    scene->addChild(upperRight);

    // A bar that starts at its anchor and points right, turned 90 degrees clockwise: it points down.
    Ptr<Sprite> turned = bar({0, 255, 0}, 100, 10);
    turned->setAnchor({0, 0.5f});
    turned->setPosition(200, 400);
    turned->setRotation(90);
    scene->addChild(turned);

    // A 40 x 40 picture, red upper left, green upper right, blue lower left, yellow lower right,
    // at scale 2: spans x 140..220, y 160..240.
    writeQuadrantPicture("quadrants.png", 40, 40, kRed, kGreen, kBlue, kYellow);
    Ptr<Sprite> picture = Sprite::create("quadrants.png");
    ASSERT_TRUE(picture);
    picture->setPosition(180, 200);
    picture->setScale(2);
    scene->addChild(picture);

    Ptr<Label> label = Label::create("Hello", "fonts/Skia.ttf", 40);
    ASSERT_TRUE(label);
    label->setPosition(180, 80);
    scene->addChild(label);

    const std::string shot = scratchDir() + "conventions.png";
    ASSERT_TRUE(Director::instance()->saveFramePng(shot));
    if (const char* keep = std::getenv("RENDER_TEST_SCREENSHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
    drawFrame();

    EXPECT_PIXEL(31, 536, kRed);
    EXPECT_PIXEL(129, 584, kRed);
    EXPECT_PIXEL(28, 560, kBackground);
    EXPECT_PIXEL(80, 588, kBackground);

    EXPECT_PIXEL(21, 21, kBlue);
    EXPECT_PIXEL(72, 72, kBlue);
    EXPECT_PIXEL(18, 18, kBackground);
    EXPECT_PIXEL(84, 84, kYellow);
    EXPECT_PIXEL(87, 87, kBackground);

    EXPECT_PIXEL(301, 601, kGreen);
    EXPECT_PIXEL(339, 619, kGreen);
    EXPECT_PIXEL(298, 610, kBackground);
    EXPECT_PIXEL(320, 622, kBackground);

    EXPECT_PIXEL(200, 350, kGreen);
    EXPECT_PIXEL(200, 305, kGreen);
    EXPECT_PIXEL(200, 450, kBackground);
    EXPECT_PIXEL(250, 400, kBackground);

    EXPECT_PIXEL(150, 230, kRed);
    EXPECT_PIXEL(210, 230, kGreen);
    EXPECT_PIXEL(150, 170, kBlue);
    EXPECT_PIXEL(210, 170, kYellow);
    EXPECT_PIXEL(137, 200, kBackground);
    EXPECT_PIXEL(223, 200, kBackground);

    // The text's ink lies inside the label's box, centred on its position, and nowhere else.
    const Rect box = label->bounds();
    EXPECT_NEAR(box.midX(), 180, 0.5);
    EXPECT_NEAR(box.midY(), 80, 0.5);
    int inside = 0, outside = 0;
    for (int y = 40; y < 120; ++y) {
        for (int x = 90; x < 300; ++x) {
            const bool ink = pixel(x, y).r > 128;
            const bool inBox = box.contains(Vec2(x + 0.5f, y + 0.5f));
            (inBox ? inside : outside) += ink ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}
