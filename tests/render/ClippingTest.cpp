// Clipping to rectangles and to arbitrary stencil shapes, straight and inverted, under the headless
// OpenGL renderer and under the software renderer's fallback.
#include "RenderTestSupport.h"

#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

// A 200 x 200 red square whose lower-left corner is at the clipping node's origin.
Ptr<Sprite> redSquare()
{
    Ptr<Sprite> s = Sprite::create();
    s->setPictureRect(Rect(0, 0, 200, 200));
    s->setColor({255, 0, 0});
    s->setAnchor({0, 0});
    return s;
}

// A filled disc of radius 100 centred in that square.
Ptr<DrawNode> disc()
{
    Ptr<DrawNode> d = DrawNode::create();
    d->addDot({100, 100}, 100, RgbaF(1, 1, 1, 1));
    return d;
}

} // namespace

class ClippingTest : public RenderTest {
protected:
    // Draws a clipping node at (50, 50) over the red square; returns the draw calls of the frame.
    int drawClipped(Ptr<Node> stencil, bool inverted)
    {
        Ptr<Scene> scene = runScene();
        Ptr<ClippingNode> clip = ClippingNode::create(std::move(stencil));
        clip->setShowsOutside(inverted);
        clip->setPosition(50, 50);
        clip->addChild(redSquare());
        scene->addChild(clip);
        drawFrame();
        return Director::instance()->renderer()->drawCallCount();
    }
};

TEST_F(ClippingTest, RectangularStencilBecomesAClipRectangle)
{
    Ptr<DrawNode> rect = DrawNode::create();
    rect->addRect({50, 50}, {150, 120}, RgbaF(1, 1, 1, 1));
    const int calls = drawClipped(rect, false);
    EXPECT_EQ(calls, 2) << "the background and the clipped square, no offscreen passes";
    EXPECT_PIXEL(101, 101, kRed);
    EXPECT_PIXEL(199, 169, kRed);
    EXPECT_PIXEL(98, 101, kBackground);
    EXPECT_PIXEL(101, 172, kBackground);
    EXPECT_PIXEL(210, 101, kBackground);
}

TEST_F(ClippingTest, ShapedStencilsMaskTheirChildren)
{
    ASSERT_TRUE(Director::instance()->renderer()->supportsMasking()) << Director::instance()->rendererName();
    struct Case {
        bool inverted;
        Pixel centre, corner, outside;
    } cases[] = {
        {false, kRed, kBackground, kBackground},
        {true, kBackground, kRed, kBackground},
    };
    for (const Case& c : cases) {
        Director::instance()->reset();
        drawClipped(disc(), c.inverted);
        EXPECT_PIXEL(150, 150, c.centre) << "inverted " << c.inverted;
        EXPECT_PIXEL(55, 55, c.corner) << "inverted " << c.inverted; // in the square, outside the disc
        EXPECT_PIXEL(243, 243, c.corner) << "inverted " << c.inverted;
        EXPECT_PIXEL(150, 260, c.outside) << "inverted " << c.inverted; // beyond the square
        EXPECT_PIXEL(150, 245, c.centre) << "inverted " << c.inverted;  // inside the disc near its top
    }
}

TEST_F(ClippingTest, PictureStencilMasksByItsAlpha)
{
    // Opaque left half, transparent right half.
    writeQuadrantPicture("mask.png", 200, 200, kWhite, {0, 0, 0, 0}, kWhite, {0, 0, 0, 0});
    Ptr<Sprite> mask = Sprite::create("mask.png");
    mask->setAnchor({0, 0});
    Ptr<Scene> scene = runScene();
    Ptr<ClippingNode> clip = ClippingNode::create(mask);
    clip->setMasksByAlpha(true);
    clip->setPosition(50, 50);
    clip->addChild(redSquare());
    scene->addChild(clip);
    drawFrame();
    EXPECT_PIXEL(100, 150, kRed);
    EXPECT_PIXEL(200, 150, kBackground);
}

TEST_F(ClippingTest, ClippingInsideAClipAndAMovedParentStaysInPlace)
{
    Ptr<Scene> scene = runScene();
    Ptr<Node> parent = Node::create();
    parent->setPosition(20, 30);
    Ptr<ClippingNode> clip = ClippingNode::create(disc());
    clip->setPosition(30, 20); // the disc's centre lands at (150, 150)
    clip->addChild(redSquare());
    parent->addChild(clip);
    Ptr<DrawNode> outerStencil = DrawNode::create();
    outerStencil->addRect({0, 0}, {150, 400}, RgbaF(1, 1, 1, 1));
    Ptr<ClippingNode> outer = ClippingNode::create(outerStencil);
    outer->addChild(parent);
    scene->addChild(outer);
    drawFrame();
    EXPECT_PIXEL(140, 150, kRed);
    EXPECT_PIXEL(160, 150, kBackground) << "the outer clip still holds";
    EXPECT_PIXEL(140, 247, kRed);
    EXPECT_PIXEL(55, 55, kBackground);
}

TEST_F(ClippingTest, SoftwareRendererFallsBackToTheStencilBounds)
{
    // A second renderer drawing in software into a surface, beside the director's own.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(software);
    Renderer renderer;
    renderer.attach(software, kWidth, kHeight);
    EXPECT_FALSE(renderer.supportsMasking());

    Ptr<Scene> scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(40, 40, 40, 255)));
    Ptr<DrawNode> small = DrawNode::create();
    small->addDot({100, 100}, 40, RgbaF(1, 1, 1, 1)); // bounds 60..140 in the node
    Ptr<ClippingNode> clip = ClippingNode::create(small);
    clip->setPosition(50, 50);
    clip->addChild(redSquare());
    scene->addChild(clip);
    renderer.beginFrame(Rgba(0, 0, 0, 255));
    scene->drawWithChildren(renderer, Transform::identity(), 255, Rgb::kWhite);
    renderer.flush();
    mFrameWidth = kWidth;
    mFrameHeight = kHeight;
    mPixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    SDL_RenderReadPixels(software, nullptr, SDL_PIXELFORMAT_RGBA32, mPixels.data(), kWidth * 4);
    renderer.attach(nullptr, 0, 0);
    SDL_DestroyRenderer(software);
    SDL_FreeSurface(surface);

    EXPECT_PIXEL(150, 150, kRed);
    EXPECT_PIXEL(112, 112, kRed) << "inside the bounds, outside the disc";
    EXPECT_PIXEL(105, 150, kBackground);
    EXPECT_PIXEL(150, 195, kBackground);
}
