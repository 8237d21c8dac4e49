// The node factory: stretched and cover pictures, solid rectangles, rounded rectangles and their
// masks, polygons and snapshots, two-state buttons, and the physics bodies of heroes and grounds.
#include "ToolkitTestSupport.h"

#include "base/UtilitiesColor.h"
#include "engine/Actions.h"
#include "engine/Physics.h"
#include "engine/RenderTexture.h"
#include "toolkit/UtilitiesObject.h"

#include <cmath>
#include <ostream>

using namespace engine;
using toolkittest::ToolkitTest;
using toolkittest::writePicture;

namespace {

// Absolute slack for scales, sizes and positions given in scene units. Checks on drawn outlines
// pass a wider 0.01 instead, and pixel colours are compared by level.
constexpr float kTol = 1e-3f;

// Both dimensions are checked without stopping the test, so one failure does not hide the other. A
// failure is reported at the lines in here, which is why callers that loop add a SCOPED_TRACE.
void expectSize(Size actual, Size expected, float tolerance = kTol)
{
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

void expectPoint(Vec2 actual, Vec2 expected, float tolerance = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The union of two rectangles.
Rect unite(const Rect& a, const Rect& b)
{
    // Worked out from corners, since sizes alone cannot be merged: an inner box from (0, 0) to
    // (260, 60) and a bar from (-20, 0) to (0, 60) give x0 = -20 and x1 = 260, so a width of 280.
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// What a node's children cover in the node's own space: sprites by their box, drawings by what
// they drew.
Rect childrenExtent(const Node& node, Rect extent)
{
    // `extent` comes in as the starting rectangle and stays part of the answer, so a node whose
    // children cover nothing gives that rectangle back. Only direct children are looked at.
    for (const Ptr<Node>& child : node.children()) {
        Rect r;
        if (auto* drawing = dynamic_cast<DrawNode*>(child.get())) {
            // A drawing that drew nothing has no bounds to add. Otherwise the bounds are in the
            // drawing's own space, and the shift by its position brings them into the parent's;
            // scale and rotation are not applied.
            if (!drawing->drawnBounds(r)) continue;
            r.origin += drawing->position();
        } else {
            r = child->bounds();
            // An empty box still has an origin, and uniting with it could stretch the extent to a
            // point where nothing is seen.
            if (r.size.width <= 0 || r.size.height <= 0) continue;
        }
        extent = unite(extent, r);
    }
    return extent;
}

} // namespace

// --- pictures ------------------------------------------------------------------------------------

struct StretchCase {
    // Also the picture's file name and the suffix of the test's name, so it must be unique in the
    // suite and made of letters, digits and underscores.
    const char* name;
    int pictureW, pictureH;
    float contentScale;
    float w, h;
    // The expected factors: wanted size over the picture's size in units, which is its pixels over
    // the content scale. For 200 pixels at content scale 2 and a wanted height of 50 that is 50 /
    // (200 / 2) = 0.5.
    float scaleX, scaleY;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's own
// namespace. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const StretchCase& c, std::ostream* os)
{
    *os << c.name;
}

class StretchedPicture : public ToolkitTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchedPicture, IsDrawnAtTheWantedSizeAndReportsIt)
{
    const StretchCase& c = GetParam();
    // Set before any sprite is made, because the expected factors count on it. TearDown puts it
    // back to 1 for the next test.
    director()->setContentScale(c.contentScale);
    // Only the bare name comes back; the sprite finds the file because SetUp put the scratch
    // directory on the search path.
    const std::string file = writePicture(std::string(c.name) + ".png", c.pictureW, c.pictureH);

    Ptr<Sprite> sprite = UtilitiesObject::createResizeSprite(file, c.w, c.h, 30, 40);
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_NEAR(sprite->scaleX(), c.scaleX, kTol);
    EXPECT_NEAR(sprite->scaleY(), c.scaleY, kTol);
    // size() already includes the stretch, while drawnSize() does not: for "square_halved" the
    // drawn 200 x 200 times 0.5 and 0.25 gives the 100 x 50 that size() reports directly.
    expectSize(sprite->size(), Size(c.w, c.h));
    // What reaches the screen is the wanted size, whatever the picture's own size.
    expectSize(Size(sprite->drawnSize().width * sprite->scaleX(), sprite->drawnSize().height * sprite->scaleY()),
               Size(c.w, c.h));
    expectPoint(sprite->position(), Vec2(30, 40));

    // Rescaling an existing sprite of the picture does the same.
    Ptr<Sprite> plain = Sprite::create(file);
    ASSERT_TRUE(plain);
    UtilitiesObject::resizeSprite(plain, c.w, c.h);
    EXPECT_NEAR(plain->scaleX(), c.scaleX, kTol);
    EXPECT_NEAR(plain->scaleY(), c.scaleY, kTol);
    expectSize(plain->size(), Size(c.w, c.h));
}

INSTANTIATE_TEST_SUITE_P(Pictures, StretchedPicture,
                         ::testing::Values(StretchCase{"square_halved", 200, 200, 1, 100, 50, 0.5f, 0.25f},
                                           StretchCase{"wide_enlarged", 50, 20, 1, 150, 60, 3, 3},
                                           // At content scale 2 a 200-pixel picture is 100 units wide.
                                           StretchCase{"square_scaled_content", 200, 200, 2, 100, 50, 1, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CoverCase {
    const char* name;
    int pictureW, pictureH;
    float w, h;
    // One factor for both axes, so the picture keeps its shape: the larger of the two ratios. For
    // 200 x 200 on 720 x 1280 these are 3.6 and 6.4, and 6.4 leaves no gap while the sides
    // overhang.
    float scale;
    // Text the factory logs for the branch it took. With equal shapes both ratios are 0.5, so this
    // line is the only sign of which one was used.
    const char* logged;
};
void PrintTo(const CoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoverBackground : public ToolkitTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverBackground, CoversTheWholeAreaCentred)
{
    const CoverCase& c = GetParam();
    const std::string file = writePicture(std::string(c.name) + ".png", c.pictureW, c.pictureH);

    Ptr<Sprite> background = UtilitiesObject::getBackgroundSprite(file, c.w, c.h);
    EXPECT_NEAR(background->scaleX(), c.scale, kTol);
    EXPECT_NEAR(background->scaleY(), c.scale, kTol);
    expectPoint(background->position(), Vec2(c.w / 2, c.h / 2));
    // The area counts as covered when neither drawn side falls short of it; the tolerance absorbs
    // rounding where a side fits exactly, as 100 * 3 = 300 does.
    EXPECT_GE(background->drawnSize().width * c.scale, c.w - kTol);
    EXPECT_GE(background->drawnSize().height * c.scale, c.h - kTol);
    EXPECT_TRUE(logMentions(c.logged));
}

INSTANTIATE_TEST_SUITE_P(Pictures, CoverBackground,
                         ::testing::Values(CoverCase{"screen_wider_than_picture", 100, 200, 300, 300, 3, "横長の端末"},
                                           CoverCase{"screen_taller_than_picture", 200, 200, 720, 1280, 6.4f,
                                                     "縦長の端末"},
                                           // Equal shapes take the scale by height.
                                           CoverCase{"same_shape", 100, 200, 50, 100, 0.5f, "縦長の端末"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, MissingPicturesLogAndGiveEmptyNodesOfTheWantedSize)
{
    const std::string missing = "no_such_picture.png";

    Ptr<Sprite> stretched = UtilitiesObject::createResizeSprite(missing, 100, 50, 7, 8);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->texture(), nullptr);
    expectSize(stretched->size(), Size(100, 50));
    expectPoint(stretched->position(), Vec2(7, 8));
    // Checked before the other nodes are made, so the mention can only come from the stretched
    // sprite.
    EXPECT_TRUE(logMentions(missing));

    Ptr<Sprite> background = UtilitiesObject::getBackgroundSprite(missing, 720, 1280);
    ASSERT_TRUE(background);
    expectPoint(background->position(), Vec2(360, 640));

    // Passing a material, even a default one, is what asks for a body. The body must come into
    // being although there is no picture to take a size from.
    Ptr<Sprite> hero = UtilitiesObject::createCharacterSprite(missing, 80, 80, 100, 100, Material{});
    ASSERT_TRUE(hero);
    EXPECT_NE(hero->body(), nullptr);

    Ptr<PictureItem> item = UtilitiesObject::createMenuItemSprite(missing, 120, 60, nullptr);
    ASSERT_TRUE(item);
    expectSize(item->size(), Size(120, 60));

    // A scene made of them runs and draws.
    scene->addChild(stretched);
    scene->addChild(background);
    scene->addChild(hero);
    scene->addChild(Menu::create({item}));
    // Nothing is asserted from here on: the point is that empty nodes, one of them with a body,
    // get through updates and a draw without a crash.
    step(3);
    director()->drawFrame();
}

// --- rectangles and backgrounds ------------------------------------------------------------------

TEST_F(ToolkitTest, SolidRectangleAndFlatBackgroundsHaveTheirColourAndSize)
{
    const Rgb red = UtilitiesColor::rainbowRed();
    Ptr<Sprite> rect = UtilitiesObject::createResizeSprite(red, 120, 30);
    // A solid rectangle has no texture; its size is carried by the picture rectangle and its look
    // by the colour alone.
    EXPECT_EQ(rect->texture(), nullptr);
    EXPECT_EQ(rect->color(), red);
    EXPECT_EQ(rect->pictureRect(), Rect(0, 0, 120, 30));
    expectSize(rect->size(), Size(120, 30));

    Ptr<Sprite> ground = UtilitiesObject::createColorRectSprite(red, 720, 40, 360, 20, false);
    EXPECT_EQ(ground->body(), nullptr);
    expectPoint(ground->position(), Vec2(360, 20));
    EXPECT_EQ(ground->color(), red);

    // The overload decides the kind of background: a size alone gives the two-tint gradient, a
    // colour and a size give a gradient with equal ends, and a file name gives a covering picture.
    Ptr<GradientLayer> screen = UtilitiesObject::getBackgroundSprite(720, 1280);
    EXPECT_EQ(screen->startColor(), (Rgba{243, 248, 250, 255}));
    EXPECT_EQ(screen->endColor(), (Rgba{236, 240, 241, 255}));
    expectSize(screen->size(), Size(720, 1280));
    expectPoint(screen->bounds().origin, Vec2(0, 0));

    const Rgba flat(10, 20, 30, 200);
    Ptr<GradientLayer> fill = UtilitiesObject::getBackgroundSprite(flat, 300, 400);
    EXPECT_EQ(fill->startColor(), (Rgba{10, 20, 30, 200}));
    EXPECT_EQ(fill->endColor(), (Rgba{10, 20, 30, 200}));
    expectSize(fill->size(), Size(300, 400));
    expectPoint(fill->bounds().origin, Vec2(0, 0));
}

TEST_F(ToolkitTest, ScreenBackgroundRunsFromTheFirstTintAtTheTopToTheSecondAtTheBottom)
{
    scene->addChild(UtilitiesObject::getBackgroundSprite(720, 1280));
    director()->drawFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(director()->readFrame(rgba, w, h));
    // The frame is read top row first with four bytes a pixel, so the middle of row 0 at width 720
    // starts at byte 360 * 4 = 1440. The cast comes before the multiplication to keep the index in
    // size_t.
    auto pixelAtRow = [&](int rowFromTop) {
        const size_t i = (static_cast<size_t>(rowFromTop) * w + w / 2) * 4;
        return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    const Rgb top = pixelAtRow(0), bottom = pixelAtRow(h - 1);
    // Two levels allow for rounding yet still tell the ends apart: red may be 241 to 245 at the
    // top and 234 to 238 at the bottom, so a gradient drawn upside down fails.
    EXPECT_NEAR(top.r, 243, 2);
    EXPECT_NEAR(top.b, 250, 2);
    EXPECT_NEAR(bottom.r, 236, 2);
    EXPECT_NEAR(bottom.b, 241, 2);
}

// --- rounded rectangles --------------------------------------------------------------------------

struct RoundCase {
    const char* name;
    float w, h, r;
};
void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundedRectangle : public ToolkitTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundedRectangle, InnerNodeIsCentredOnTheWholeShape)
{
    const RoundCase& c = GetParam();
    const Rgb color = UtilitiesColor::rainbowBlue();
    Ptr<Sprite> card = UtilitiesObject::createRoundSprite(color, c.w, c.h, c.r);

    // The card node is only the inner part, without the rounded border: 300 x 100 with radius 20
    // leaves 260 x 60. Anything placed by the card's size is therefore centred on the whole shape
    // too.
    const float iw = c.w - 2 * c.r, ih = c.h - 2 * c.r;
    expectSize(card->size(), Size(iw, ih));
    EXPECT_EQ(card->color(), color);
    // Eight pieces are expected at radius 0 as well, though there they add nothing to the extent.
    ASSERT_EQ(card->children().size(), 8u); // four bars, four corner discs

    // In the card's own space the pieces reach r beyond each side.
    const Rect extent = childrenExtent(*card, Rect(0, 0, iw, ih));
    // With radius 20 the extent starts at (-20, -20) and measures 260 + 40 by 60 + 40, so its
    // middle is (130, 30), the same as the middle of the inner node.
    EXPECT_NEAR(extent.minX(), -c.r, 0.01f);
    EXPECT_NEAR(extent.minY(), -c.r, 0.01f);
    expectSize(extent.size, Size(c.w, c.h), 0.01f);
    expectPoint(Vec2(extent.midX(), extent.midY()), Vec2(iw / 2, ih / 2), 0.01f);

    for (const Ptr<Node>& child : card->children()) {
        // The cast passes over the corner discs, which are not sprites; their colour is not
        // checked here.
        if (auto* bar = dynamic_cast<Sprite*>(child.get())) {
            EXPECT_EQ(bar->color(), color);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoundedRectangle,
                         ::testing::Values(RoundCase{"radius20", 300, 100, 20}, RoundCase{"radius0", 300, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, RoundedRectangleIsDrawnWithRoundCorners)
{
    // A black layer below the card, by its order of -1, so that a cut-off corner reads as dark.
    scene->addChild(ColorLayer::create(Rgba(0, 0, 0, 255)), -1);
    Ptr<Sprite> card = UtilitiesObject::createRoundSprite(Rgb{255, 255, 255}, 300, 100, 20);
    card->setPosition(360, 640); // the shape spans (210, 590) to (510, 690)
    scene->addChild(card);
    director()->drawFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(director()->readFrame(rgba, w, h));
    // Points are given with y up, but the rows are stored from the top, so y = 640 in a frame 1280
    // high is row 639. One channel is enough, since the scene holds only black and white.
    auto red = [&](int x, int y) { return rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; };

    EXPECT_GT(red(360, 640), 200); // centre
    EXPECT_GT(red(212, 640), 200); // left edge, middle
    EXPECT_GT(red(360, 688), 200); // top edge, middle
    // The lower-left disc is centred on (230, 610). This point is 14 units away on each axis,
    // about 19.8 in all, and so just inside the radius of 20.
    EXPECT_GT(red(216, 596), 200); // inside the lower-left corner's disc
    // Here the distance from the same disc centre is about 26, beyond the radius, although the
    // point lies inside the 300 x 100 rectangle.
    EXPECT_LT(red(211, 591), 50);  // the square corner is cut off
    EXPECT_LT(red(508, 688), 50);  // and so is the upper-right one
    EXPECT_LT(red(205, 640), 50);  // outside the shape
}

// --- Bezier samples and the rounded mask ---------------------------------------------------------

TEST(CubicBezier, WritesNSamplesFromTheStartAndNeverTheEndPoint)
{
    const Vec2 p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    // A value off the curve, so that a slot the sampler did not write can be recognised.
    const Vec2 untouched(-7, -7);
    // Sized beforehand, because samples go into existing slots: one guard in front, four samples
    // at indexes 1 to 4, and one guard behind that would catch a written end point.
    std::vector<Vec2> points(6, untouched);

    UtilitiesObject::appendCubicBezier(1, points, p0, p1, p2, p3, 4);

    EXPECT_EQ(points[0], untouched);
    EXPECT_EQ(points[5], untouched);
    // Samples at t = 0, 0.25, 0.5, 0.75 of this symmetric arch.
    const Vec2 expected[] = {{0, 0}, {15.625f, 56.25f}, {50, 75}, {84.375f, 56.25f}};
    // At t = 0.25 the weights of p1, p2 and p3 are 0.421875, 0.140625 and 0.015625, so x = 14.0625
    // + 1.5625 = 15.625 and y = 42.1875 + 14.0625 = 56.25.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectPoint(points[static_cast<size_t>(1 + i)], expected[i]);
    }
}

TEST(RoundedMask, OutlineHasFourCornersOfNSamplesAndCloses)
{
    const Size size(200, 100);
    // The lower-left control points are then (0, 8.9554) and (8.9554, 0). Halfway along, x is (3 *
    // 8.9554 + 20) / 8 = 5.8583, and y is the same by symmetry.
    const float r = 20;
    const std::vector<Vec2> outline = UtilitiesObject::roundedRectOutline(size, r, 10);

    // Four corners of ten samples make 40, and the repeated first point closes the outline.
    ASSERT_EQ(outline.size(), 41u);
    EXPECT_EQ(outline.front(), Vec2(0, 20));
    EXPECT_EQ(outline.back(), Vec2(0, 20));
    // Each corner starts where the previous straight edge ends.
    expectPoint(outline[10], Vec2(180, 0));
    // The corners run anticlockwise from the lower left, so corner k starts at index 10 * k: here
    // the upper right one, after the straight edge up the right side.
    expectPoint(outline[20], Vec2(200, 80));
    expectPoint(outline[30], Vec2(20, 100));
    // Halfway round the lower-left corner, with the corner's control points at 0.44777155 r.
    expectPoint(outline[5], Vec2(5.8583f, 5.8583f));
    for (const Vec2& p : outline) {
        EXPECT_GE(p.x, -kTol);
        EXPECT_LE(p.x, size.width + kTol);
        EXPECT_GE(p.y, -kTol);
        EXPECT_LE(p.y, size.height + kTol);
    }
}

TEST_F(ToolkitTest, RoundedMaskClipsToTheRectangleFromTheOrigin)
{
    Ptr<ClippingNode> mask = UtilitiesObject::createRoundedRectMaskNode(Size(200, 100), 20, 1, 10);
    auto* stencil = dynamic_cast<DrawNode*>(mask->shape());
    ASSERT_NE(stencil, nullptr);
    Rect drawn;
    // Must hold before `drawn` is used, as the rectangle means something only when the call
    // answers true.
    ASSERT_TRUE(stencil->drawnBounds(drawn));
    expectPoint(drawn.origin, Vec2(0, 0), 0.01f);
    expectSize(drawn.size, Size(200, 100), 0.01f);
    EXPECT_FALSE(mask->showsOutside());
    EXPECT_FALSE(mask->masksByAlpha());

    const std::string file = writePicture("masked.png", 160, 90);
    Ptr<Sprite> picture = Sprite::create(file);
    ASSERT_TRUE(picture);
    // The size passed here is deliberately unlike the picture's: the stencil still comes out at
    // 160 x 90, so the mask follows the sprite and not this argument.
    Ptr<ClippingNode> wrapped = UtilitiesObject::spriteToRoundedRectMaskNode(picture, Size(1, 1), 12);
    expectPoint(wrapped->position(), Vec2(0, 0));
    ASSERT_EQ(wrapped->children().size(), 1u);
    EXPECT_EQ(wrapped->children()[0].get(), picture.get());
    auto* wrappedStencil = dynamic_cast<DrawNode*>(wrapped->shape());
    ASSERT_NE(wrappedStencil, nullptr);
    ASSERT_TRUE(wrappedStencil->drawnBounds(drawn));
    expectSize(drawn.size, Size(160, 90), 0.01f);
}

// --- polygons and snapshots ----------------------------------------------------------------------

TEST(RegularPolygon, AnglesAreWholeDegreesByIntegerDivision)
{
    const std::vector<Vec2> vertices = UtilitiesObject::regularPolygonVertices(10, 20, 100, 7);
    ASSERT_EQ(vertices.size(), 7u);
    // Each angle is 90 + 360 * i / 7 with the multiplication first: for i = 6 that is 2160 / 7 =
    // 308, hence 398. Dividing first would give 6 * 51 = 306 and 396. Angles past 360 are not
    // wrapped.
    const int expectedDegrees[] = {90, 141, 192, 244, 295, 347, 398};
    for (size_t i = 0; i < vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const double a = expectedDegrees[i] * 3.1415926 / 180;
        expectPoint(vertices[i],
                    Vec2(static_cast<float>(10 + 100 * std::cos(a)), static_cast<float>(20 + 100 * std::sin(a))));
        EXPECT_NEAR(vertices[i].distance(Vec2(10, 20)), 100, kTol);
    }
    // The first corner points straight up.
    expectPoint(vertices[0], Vec2(10, 120));
}

TEST_F(ToolkitTest, PolygonIsDrawnIntoTheGivenNodeAndSnapshotted)
{
    Ptr<DrawNode> drawing = DrawNode::create();
    // Four corners at radius 40 fall at 90, 180, 270 and 360 degrees, which makes a diamond from
    // 10 to 90 on both axes.
    Ptr<DrawNode> same = UtilitiesObject::drawPolygonSprite(drawing, 50, 50, 40, Rgb{255, 0, 0}, 4);
    EXPECT_EQ(same.get(), drawing.get());
    Rect drawn;
    ASSERT_TRUE(drawing->drawnBounds(drawn));
    expectPoint(drawn.origin, Vec2(10, 10), 0.01f);
    expectSize(drawn.size, Size(80, 80), 0.01f);

    Ptr<Sprite> shot = UtilitiesObject::nodeToSprite(drawing, 100.9f, 100.2f, 300, 400);
    ASSERT_NE(shot->texture(), nullptr);
    EXPECT_EQ(shot->texture()->pixelWidth(), 100); // sizes are truncated to whole pixels
    EXPECT_EQ(shot->texture()->pixelHeight(), 100);
    expectPoint(shot->position(), Vec2(300, 400));
    EXPECT_TRUE(shot->opacityCascades());
    EXPECT_TRUE(logMentions("width = "));

    // The snapshot holds the polygon: red in the middle, clear in the corner.
    Ptr<RenderTexture> check = RenderTexture::create(100, 100);
    ASSERT_TRUE(check);
    // The snapshot was placed at (300, 400), outside the small target; its centre has to be at
    // (50, 50) for it to fill the 100 x 100 texture.
    shot->setPosition(50, 50);
    check->beginDrawing();
    check->render(*shot);
    check->endDrawing();
    Ptr<Image> image = check->readImage();
    ASSERT_TRUE(image);
    // Rows are stored top first and `pitch` bytes apart, which need not equal width * 4. The point
    // (2, 2) is row 97, byte 8.
    auto pixel = [&](int x, int yUp) { return image->pixels() + (99 - yUp) * image->pitch() + x * 4; };
    EXPECT_GT(pixel(50, 50)[0], 200);
    EXPECT_LT(pixel(50, 50)[1], 50);
    // The alpha channel: (2, 2) is 48 + 48 units from the centre along the axes, more than the
    // diamond's 40, so nothing was drawn there.
    EXPECT_LT(pixel(2, 2)[3], 50);
}

// --- menu items ----------------------------------------------------------------------------------

struct ItemCase {
    const char* name;
    bool picture;
};
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.name;
}

class TwoStateItem : public ToolkitTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(TwoStateItem, PressedImageIsTheSameAtHalfOpacityAndTheCallbackGetsTheItem)
{
    const std::string file = writePicture("button.png", 200, 200);
    // Starts as null, so a callback that is not called fails the last check. The callback writes
    // here by reference, so the item may be triggered only while this variable lives.
    RefCounted* received = nullptr;
    auto callback = [&](RefCounted* sender) { received = sender; };
    Ptr<PictureItem> item = GetParam().picture ? UtilitiesObject::createMenuItemSprite(file, 120, 60, callback)
                                               : UtilitiesObject::createMenuItemSprite(Rgb{1, 2, 3}, 120, 60, callback);

    auto* normal = dynamic_cast<Sprite*>(item->normalImage());
    auto* pressed = dynamic_cast<Sprite*>(item->pressedImage());
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(normal->opacity(), 255);
    EXPECT_EQ(pressed->opacity(), 128);
    // In the colour case both textures are null and so compare equal; the colour checks are what
    // count there.
    EXPECT_EQ(normal->texture(), pressed->texture());
    EXPECT_EQ(normal->color(), pressed->color());
    EXPECT_EQ(normal->scaleX(), pressed->scaleX());
    EXPECT_EQ(normal->scaleY(), pressed->scaleY());
    if (GetParam().picture) {
        EXPECT_NE(normal->texture(), nullptr);
    } else {
        EXPECT_EQ(normal->color(), (Rgb{1, 2, 3}));
    }

    // The whole button is tappable and the pictures fill it.
    expectSize(item->size(), Size(120, 60));
    expectPoint(normal->position(), Vec2(60, 30));
    Ptr<Menu> menu = Menu::create({item});
    menu->setPosition(360, 640);
    scene->addChild(menu);
    // The item is centred on the menu's position with half sizes 60 and 30. These two points lie 2
    // units inside opposite corners, and the third lies 2 units beyond the right side.
    EXPECT_TRUE(item->contains(Vec2(360 - 58, 640 - 28)));
    EXPECT_TRUE(item->contains(Vec2(360 + 58, 640 + 28)));
    EXPECT_FALSE(item->contains(Vec2(360 + 62, 640)));

    item->trigger();
    EXPECT_EQ(received, item.get());
}

INSTANTIATE_TEST_SUITE_P(Buttons, TwoStateItem, ::testing::Values(ItemCase{"picture", true}, ItemCase{"colour", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- physics bodies ------------------------------------------------------------------------------

TEST_F(ToolkitTest, HeroBodyIsARoundDynamicBodyAndGroundsAreStaticBoxes)
{
    const std::string file = writePicture("hero.png", 200, 200);
    // The fields are density, restitution and friction in that order, as the checks below read
    // them back.
    const Material bouncy{0.5f, 0.1f, 0.9f};
    Ptr<Sprite> hero = UtilitiesObject::createCharacterSprite(file, 100, 100, 360, 400, bouncy);
    Body* body = hero->body();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->canRotate());
    // The mass is fixed at 1 and does not follow from density and area: the far larger ground,
    // with another density, has the same value.
    EXPECT_FLOAT_EQ(body->mass(), 1);
    EXPECT_EQ(body->contactTestMask(), 1u);
    EXPECT_EQ(body->categoryMask(), kAllBits);
    EXPECT_EQ(body->collisionMask(), kAllBits);
    EXPECT_FLOAT_EQ(body->material().density, 0.5f);
    EXPECT_FLOAT_EQ(body->material().restitution, 0.1f);
    EXPECT_FLOAT_EQ(body->material().friction, 0.9f);
    expectSize(hero->size(), Size(100, 100));

    // Leaving out the material gives the same kind of sprite without a body, for heroes that
    // physics must not move.
    Ptr<Sprite> plainHero = UtilitiesObject::createCharacterSprite(file, 100, 100, 360, 400);
    EXPECT_EQ(plainHero->body(), nullptr);

    Ptr<Sprite> ground = UtilitiesObject::createColorRectSprite(Rgb{0, 0, 0}, 720, 40, 360, 100, true);
    Body* groundBody = ground->body();
    ASSERT_NE(groundBody, nullptr);
    EXPECT_FALSE(groundBody->isDynamic());
    EXPECT_FLOAT_EQ(groundBody->mass(), 1);
    EXPECT_EQ(groundBody->contactTestMask(), 1u);
    // No material was passed for the ground, so these three values are the factory's own defaults.
    EXPECT_FLOAT_EQ(groundBody->material().density, 0.1f);
    EXPECT_FLOAT_EQ(groundBody->material().restitution, 0.5f);
    EXPECT_FLOAT_EQ(groundBody->material().friction, 0.5f);
}

TEST_F(ToolkitTest, HeroFallsOntoAGroundAndRestsOnItsRadius)
{
    // SetUp has already started a scene. The director is reset so that one created with a physics
    // world can be run as the first scene in its place.
    director()->reset();
    Ptr<Scene> world = Scene::createWithWorld();
    world->world()->setGravity(Vec2(0, -980));
    director()->runFirstScene(world);

    const std::string file = writePicture("falling_hero.png", 200, 200);
    // A picture twice the wanted size: the body is sized in scene units, radius 50.
    Ptr<Sprite> hero = UtilitiesObject::createCharacterSprite(file, 100, 100, 360, 400, Material{0.1f, 0.0f, 0.5f});
    Ptr<Sprite> ground = UtilitiesObject::createColorRectSprite(Rgb{0, 0, 0}, 720, 40, 360, 100, true);
    world->addChild(ground);
    world->addChild(hero);

    // The hero's lowest point starts at 350 and the ground's top is at 100 + 20 = 120. Falling 230
    // units at 980 per second squared takes about 0.7 s, which leaves over two seconds to settle.
    stepSeconds(3);
    // The centre rests at 170 only if the body's radius is 50; one taken from the picture's 200
    // pixels would hold the hero at 220.
    EXPECT_NEAR(hero->y(), 120 + 50, 2); // ground top + radius
    EXPECT_NEAR(hero->x(), 360, 2);
    expectPoint(ground->position(), Vec2(360, 100)); // gravity does not move the ground
}

// --- removal -------------------------------------------------------------------------------------

TEST_F(ToolkitTest, RemoveSelfTakesTheNodeOutAndStopsItsActions)
{
    Ptr<Node> node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    // Adds a tick again and again with a delay of one frame between, so a node whose actions still
    // run shows it within a few steps.
    node->run(Forever::create(Sequence::create(Delay::create(kStep), Call::create([&ticks] { ++ticks; }))));
    step(3);
    const int before = ticks;
    // Without this the final comparison would pass even if the action had not run at all.
    EXPECT_GT(before, 0);

    UtilitiesObject::removeSelf(node);
    // Removal is given one frame to take effect, so the tick count to compare with is taken only
    // after it. The local pointer keeps the node alive for the checks once the scene has let go of
    // it.
    step(1);
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_EQ(node->actionCount(), 0);
    const int atRemoval = ticks;
    step(10);
    EXPECT_EQ(ticks, atRemoval);
}
