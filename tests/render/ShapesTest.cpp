// Gradient layers and drawing nodes, checked on the drawn frame.
#include "RenderTestSupport.h"

#include "engine/DrawNode.h"
#include "engine/GradientLayer.h"

using namespace engine;
using namespace rendertest;

TEST_F(RenderTest, GradientRunsFromStartToEndAlongItsVector)
{
    struct Case {
        Vec2 vector;
        Vec2 startEnd; // where the start colour shows, in the 200 x 200 layer at (50, 50)
        Vec2 endEnd;
    } cases[] = {
        {{0, -1}, {150, 248}, {150, 52}}, // the default: top to bottom
        {{1, 0}, {52, 150}, {248, 150}},
        {{0, 1}, {150, 52}, {150, 248}},
    };
    for (const Case& c : cases) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene({0, 0, 0});
        Ptr<GradientLayer> g = GradientLayer::create(Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 255), c.vector);
        g->setSize(Size(200, 200));
        g->setPosition(50, 50);
        scene->addChild(g);
        drawFrame();
        EXPECT_PRED3(nearWithin, pixel(int(c.startEnd.x), int(c.startEnd.y)), kRed, 6);
        EXPECT_PRED3(nearWithin, pixel(int(c.endEnd.x), int(c.endEnd.y)), kBlue, 6);
        EXPECT_PRED3(nearWithin, pixel(150, 150), (Pixel{128, 0, 128, 255}), 6);
        EXPECT_PIXEL(45, 45, (Pixel{0, 0, 0, 255}));
    }
    // Start and end opacity: a flat white fading to transparent over black.
    Director::instance()->reset();
    Ptr<Scene> scene = runScene({0, 0, 0});
    Ptr<GradientLayer> fade = GradientLayer::create(Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 0));
    scene->addChild(fade);
    drawFrame();
    EXPECT_PRED3(nearWithin, pixel(100, kHeight - 2), kWhite, 6);
    EXPECT_PRED3(nearWithin, pixel(100, kHeight / 2), (Pixel{128, 128, 128, 255}), 6);
    EXPECT_PRED3(nearWithin, pixel(100, 1), (Pixel{0, 0, 0, 255}), 6);
}

TEST_F(RenderTest, DrawNodeFillsShapesWhereTheyAre)
{
    Ptr<Scene> scene = runScene();
    Ptr<DrawNode> d = DrawNode::create();
    d->setPosition(10, 10); // every shape below is offset by (10, 10)
    const std::vector<Vec2> triangle = {{0, 0}, {100, 0}, {0, 100}};
    d->addPolygon(triangle, RgbaF(1, 0, 0, 1), 4, RgbaF(0, 1, 0, 1));
    d->addSegment({150, 50}, {250, 50}, 10, RgbaF(0, 0, 1, 1));
    d->addDot({100, 300}, 30, RgbaF(1, 1, 0, 1));
    d->addRect({200, 200}, {300, 260}, RgbaF(1, 1, 1, 1));
    d->addLine({20, 500.5f}, {300, 500.5f}, RgbaF(1, 1, 1, 1));
    scene->addChild(d);
    drawFrame();

    EXPECT_PIXEL(40, 40, kRed);                    // inside the triangle
    EXPECT_PIXEL(95, 95, kBackground);             // beyond its long edge
    EXPECT_PIXEL(60, 11, kGreen);                  // on its border
    EXPECT_PIXEL(210, 60, kBlue);                  // inside the segment
    EXPECT_PIXEL(155, 60, kBlue);                  // in the round end beyond its start
    EXPECT_PIXEL(210, 73, kBackground);            // beyond its thickness
    EXPECT_PIXEL(110, 310, kYellow);               // the dot's centre
    EXPECT_PIXEL(110 + 27, 310, kYellow);          // near its edge
    EXPECT_PIXEL(110 + 22, 310 + 22, kBackground); // outside the circle, inside its square
    EXPECT_PIXEL(215, 215, kWhite);
    EXPECT_PIXEL(309, 269, kWhite);
    EXPECT_PIXEL(312, 272, kBackground);
    EXPECT_PIXEL(160, 510, kWhite); // the one-unit line
    EXPECT_PIXEL(160, 512, kBackground);

    d->clear();
    drawFrame();
    EXPECT_PIXEL(40, 40, kBackground);
    EXPECT_PIXEL(215, 215, kBackground);
}

// Discs are made into triangles only when first needed; what overlaps still follows the order in
// which the shapes were added, and the bounds count a disc not yet drawn.
TEST_F(RenderTest, DrawNodeKeepsTheOrderOfDiscsAndOtherShapes)
{
    Ptr<Scene> scene = runScene();
    Ptr<DrawNode> d = DrawNode::create();
    d->addDot({100, 100}, 40, RgbaF(1, 0, 0, 1));                 // under the rectangle
    d->addRect({100, 60}, {200, 140}, RgbaF(0, 1, 0, 1));         // over the dot's right half
    d->addSegment({200, 100}, {260, 100}, 20, RgbaF(0, 0, 1, 1)); // its round start over the rectangle
    Rect bounds;
    ASSERT_TRUE(d->drawnBounds(bounds));
    EXPECT_NEAR(bounds.minX(), 60, 0.5f);
    EXPECT_NEAR(bounds.maxX(), 280, 0.5f);
    EXPECT_NEAR(bounds.minY(), 60, 0.5f);
    EXPECT_NEAR(bounds.maxY(), 140, 0.5f);
    Rect unused;
    EXPECT_FALSE(d->isSingleRect(unused));
    scene->addChild(d);
    drawFrame();
    EXPECT_PIXEL(80, 100, kRed);    // the dot's left half
    EXPECT_PIXEL(120, 100, kGreen); // the rectangle over its right half
    EXPECT_PIXEL(190, 100, kBlue);  // the segment's round start over the rectangle
    EXPECT_PIXEL(190, 130, kGreen);

    // A dot added after drawing joins the drawing at the next frame; cleared, nothing is left.
    d->addDot({100, 300}, 20, RgbaF(1, 1, 0, 1));
    drawFrame();
    EXPECT_PIXEL(100, 300, kYellow);
    d->addDot({100, 400}, 20, RgbaF(1, 1, 0, 1));
    d->clear();
    drawFrame();
    EXPECT_PIXEL(100, 400, kBackground);
    EXPECT_PIXEL(100, 300, kBackground);
    EXPECT_PIXEL(80, 100, kBackground);
}
