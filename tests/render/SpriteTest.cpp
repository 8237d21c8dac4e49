// Sprites: sizes in scene units, texture rectangles, flips, tint and opacity, and batching.
#include "RenderTestSupport.h"

#include "engine/DrawNode.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace rendertest;

TEST_F(RenderTest, SpriteSizeIsPicturePixelsOverContentScale)
{
    writeQuadrantPicture("size.png", 40, 20, kRed, kGreen, kBlue, kYellow);
    struct Case {
        float contentScale;
        Rect rect; // zero: the whole picture
        Size want;
    } cases[] = {
        {1, Rect(), Size(40, 20)},
        {2, Rect(), Size(20, 10)},
        {1, Rect(20, 0, 20, 10), Size(20, 10)},
        {2, Rect(20, 0, 20, 10), Size(10, 5)},
    };
    for (const Case& c : cases) {
        Director::instance()->setContentScale(c.contentScale);
        Ptr<Sprite> s = c.rect.size.width > 0 ? Sprite::create("size.png", c.rect) : Sprite::create("size.png");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size(), c.want) << "scale " << c.contentScale;
        EXPECT_EQ(s->anchor(), Vec2(0.5f, 0.5f));
    }
    // A blank sprite's texture rectangle is in scene units whatever the content scale.
    Director::instance()->setContentScale(2);
    Ptr<Sprite> blank = Sprite::create();
    EXPECT_EQ(blank->size(), Size(0, 0));
    blank->setPictureRect(Rect(0, 0, 30, 12));
    EXPECT_EQ(blank->size(), Size(30, 12));
}

TEST_F(RenderTest, ContentSizeMovesChildrenButNotThePicture)
{
    Ptr<Scene> scene = runScene();
    writeQuadrantPicture("white.png", 40, 40, kWhite, kWhite, kWhite, kWhite);
    Ptr<Sprite> s = Sprite::create("white.png");
    s->setAnchor({0, 0});
    s->setPosition(100, 100);
    s->setSize(Size(100, 100)); // box 100..200; the picture stays 40 wide, centred at 150
    Ptr<Sprite> marker = Sprite::create();
    marker->setPictureRect(Rect(0, 0, 4, 4));
    marker->setColor({255, 0, 0});
    marker->setPosition(100, 100); // the box's upper-right corner: (200, 200)
    s->addChild(marker);
    scene->addChild(s);
    drawFrame();
    EXPECT_PIXEL(131, 131, kWhite);
    EXPECT_PIXEL(169, 169, kWhite);
    EXPECT_PIXEL(127, 150, kBackground);
    EXPECT_PIXEL(173, 150, kBackground);
    EXPECT_PIXEL(199, 199, kRed);
}

TEST_F(RenderTest, FlipsMirrorThePictureInPlace)
{
    writeQuadrantPicture("flip.png", 40, 40, kRed, kGreen, kBlue, kYellow);
    struct Case {
        bool flipX, flipY;
        Pixel upperLeft, lowerRight;
    } cases[] = {
        {false, false, kRed, kYellow},
        {true, false, kGreen, kBlue},
        {false, true, kBlue, kGreen},
        {true, true, kYellow, kRed},
    };
    for (const Case& c : cases) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene();
        Ptr<Sprite> s = Sprite::create("flip.png");
        s->setPosition(100, 100);
        s->setMirrored(c.flipX);
        s->setUpsideDown(c.flipY);
        scene->addChild(s);
        drawFrame();
        EXPECT_PIXEL(85, 115, c.upperLeft) << "flip " << c.flipX << c.flipY;
        EXPECT_PIXEL(115, 85, c.lowerRight) << "flip " << c.flipX << c.flipY;
    }
}

TEST_F(RenderTest, TintMultipliesAndOpacityBlends)
{
    Ptr<Scene> scene = runScene({0, 0, 0});
    writeQuadrantPicture("tint.png", 20, 20, kWhite, kWhite, kWhite, kWhite);
    struct Case {
        Rgb colour;
        uint8_t opacity;
        Pixel want;
    } cases[] = {
        {{255, 128, 0}, 255, {255, 128, 0, 255}},
        {{255, 255, 255}, 128, {128, 128, 128, 255}},
        {{0, 0, 255}, 0, {0, 0, 0, 255}},
    };
    for (int i = 0; i < 3; ++i) {
        Ptr<Sprite> s = Sprite::create("tint.png");
        s->setPosition(50 + 50 * i, 50);
        s->setColor(cases[i].colour);
        s->setOpacity(cases[i].opacity);
        scene->addChild(s);
    }
    drawFrame();
    for (int i = 0; i < 3; ++i)
        EXPECT_PIXEL(50 + 50 * i, 50, cases[i].want) << "case " << i;
}

// Sprites of one texture share a draw call when nothing of another texture lies between them in
// draw order and on the screen; where pictures overlap, the later one must still be on top.
TEST_F(RenderTest, SpritesOfOneTextureShareADrawCallUnlessAnOverlapOrdersThem)
{
    writeQuadrantPicture("batch-a.png", 8, 8, kRed, kRed, kRed, kRed);
    writeQuadrantPicture("batch-b.png", 8, 8, kBlue, kBlue, kBlue, kBlue);
    struct Case {
        const char* pattern; // one letter a sprite
        float pitch;         // from one sprite's centre to the next (the pictures are 8 wide)
        bool rotated;        // each turned a little more than the one before
        int drawCalls;       // the background's call included
    } cases[] = {
        {"aaaaaaaaaa", 20, true, 2},
        {"aaaaabbbbb", 20, true, 3},
        // Apart on the screen: the order between a and b does not matter, so each texture draws once.
        {"ababababab", 20, true, 3},
        {"ababababab", 20, false, 3},
        // Touching edge to edge: kept in order, since the rasteriser may round them into one pixel.
        {"ababababab", 8, false, 11},
        // Each covering half of the one before: drawn in order.
        {"ababababab", 4, false, 11},
    };
    for (const Case& c : cases) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene();
        const int n = static_cast<int>(std::strlen(c.pattern));
        for (int i = 0; i < n; ++i) {
            Ptr<Sprite> s = Sprite::create(c.pattern[i] == 'a' ? "batch-a.png" : "batch-b.png");
            s->setPosition(20 + c.pitch * i, 100);
            if (c.rotated) s->setRotation(10.0f * i);
            scene->addChild(s);
        }
        drawFrame();
        EXPECT_EQ(Director::instance()->renderer()->drawCallCount(), c.drawCalls) << c.pattern << " " << c.pitch;
        if (c.rotated) continue;
        // Left of each centre, where only it and the one before can be: the sprite itself shows.
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(20 + c.pitch * i) - 1;
            EXPECT_PIXEL(x, 100, c.pattern[i] == 'a' ? kRed : kBlue) << c.pattern << " " << c.pitch << " sprite " << i;
        }
    }
}

// More textures than batches stay open: the oldest go out early, and every sprite still shows
// where it was drawn, above what it overlaps.
TEST_F(RenderTest, ManyTexturesInTurnStillDrawInOrder)
{
    const Pixel colours[] = {kRed, kGreen, kBlue};
    constexpr int kTextures = 12;
    for (int t = 0; t < kTextures; ++t)
        writeQuadrantPicture("many-" + std::to_string(t) + ".png", 8, 8, colours[t % 3], colours[t % 3], colours[t % 3],
                             colours[t % 3]);
    Ptr<Scene> scene = runScene();
    // Two rounds over every texture, apart from each other, then one more sprite of the last
    // round's second-to-last texture, over that round's last sprite: it must end on top, although
    // its texture's batch is still open beneath.
    constexpr int kRounds = 2;
    for (int r = 0; r < kRounds; ++r)
        for (int t = 0; t < kTextures; ++t) {
            Ptr<Sprite> s = Sprite::create("many-" + std::to_string(t) + ".png");
            s->setPosition(20 + 16 * t, 60 + 40 * r);
            scene->addChild(s);
        }
    Ptr<Sprite> last = Sprite::create("many-" + std::to_string(kTextures - 2) + ".png");
    last->setPosition(20 + 16 * (kTextures - 1), 100);
    scene->addChild(last);
    drawFrame();
    for (int r = 0; r < kRounds; ++r)
        for (int t = 0; t < kTextures; ++t) {
            const bool covered = r == 1 && t == kTextures - 1;
            const Pixel want = colours[(covered ? kTextures - 2 : t) % 3];
            EXPECT_PIXEL(20 + 16 * t, 60 + 40 * r, want) << "round " << r << " texture " << t;
        }
}

// One batch of thousands of blank sprites with a polygon among them grows the renderer's vertex
// storage several times within the frame; every shape must still be drawn, in one call, and a
// smaller next frame must show nothing left over from the larger one.
TEST_F(RenderTest, ABatchThatOutgrowsItsStorageDrawsEveryShapeAndLeavesNothingBehind)
{
    constexpr int kColumns = 50;
    constexpr int kSprites = 2500; // 10 000 vertices
    constexpr int kPitch = 6;
    constexpr int kSide = 4;
    const auto spriteCentre = [](int i) {
        return Vec2(10.0f + kPitch * (i % kColumns), 10.0f + kPitch * (i / kColumns));
    };
    Ptr<Scene> scene = runScene();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        if (i == kSprites / 2) {
            // A triangle list in the middle of the quads, high above them.
            Ptr<DrawNode> polygon = DrawNode::create();
            const Vec2 corners[4] = {{100, 500}, {200, 500}, {200, 600}, {100, 600}};
            polygon->addPolygon(corners, 4, RgbaF(0, 1, 0, 1), 0, RgbaF(0, 0, 0, 0));
            scene->addChild(polygon);
        }
        Ptr<Sprite> s = Sprite::create();
        s->setPictureRect(Rect(0, 0, kSide, kSide));
        s->setColor(Rgb(255, 0, 0));
        s->setPosition(spriteCentre(i));
        sprites.push_back(s.get());
        scene->addChild(s);
    }
    drawFrame();
    EXPECT_EQ(Director::instance()->renderer()->drawCallCount(), 1);
    for (const int i : {0, kSprites / 2 - 1, kSprites / 2, kSprites - 1}) {
        const Vec2 at = spriteCentre(i);
        EXPECT_PIXEL(static_cast<int>(at.x), static_cast<int>(at.y), kRed) << "sprite " << i;
    }
    EXPECT_PIXEL(150, 550, kGreen);

    // The next frame has far fewer quads: the storage keeps its size, but only this frame's shapes show.
    for (size_t i = 10; i < sprites.size(); ++i)
        scene->removeChild(sprites[i]);
    drawFrame();
    EXPECT_PIXEL(static_cast<int>(spriteCentre(9).x), static_cast<int>(spriteCentre(9).y), kRed);
    const Vec2 gone = spriteCentre(kSprites - 1);
    EXPECT_PIXEL(static_cast<int>(gone.x), static_cast<int>(gone.y), kBackground);
    EXPECT_PIXEL(150, 550, kGreen);
}

// Rotated and scaled pictures are sampled linearly: where white meets clear inside a turned,
// enlarged picture the frame holds in-between greys, where nearest sampling would leave only
// white and background (the stair-stepped edges of a rolling hero).
TEST_F(RenderTest, RotatedAndScaledPicturesHaveSmoothEdges)
{
    Ptr<Scene> scene = runScene();
    const Pixel clear{0, 0, 0, 0};
    writeQuadrantPicture("checks.png", 2, 2, kWhite, clear, clear, kWhite);
    Ptr<Sprite> s = Sprite::create("checks.png");
    ASSERT_TRUE(s);
    s->setPosition(200, 200);
    s->setScale(80);
    s->setRotation(30);
    scene->addChild(s);
    drawFrame();

    int between = 0;
    for (int x = 120; x <= 280; ++x) {
        const int r = pixel(x, 200).r;
        if (r > kBackground.r + 8 && r < kWhite.r - 8) ++between;
    }
    EXPECT_GE(between, 20) << "a row across the turned picture";
}

// A sprite keeps the quad it drew while nothing that shapes it changes. Each case draws a sprite
// under a parent twice, changes one thing, draws again and reads the pixels: whatever the change,
// the frame shows it. The sprite's picture is 40 x 40 (red, green / blue, yellow) and covers
// 80..120 on both axes, its parent standing at (100, 100).
struct KeptQuadCase {
    const char* change;
    std::function<void(Node& parent, Sprite& sprite)> apply;
    struct Probe {
        int x, y;
        Pixel want;
    };
    std::vector<Probe> probes;
};

inline void PrintTo(const KeptQuadCase& c, std::ostream* os)
{
    *os << c.change;
}

class KeptQuadTest : public RenderTest, public ::testing::WithParamInterface<KeptQuadCase> {};

TEST_P(KeptQuadTest, AChangeAfterStillFramesShowsInTheNextFrame)
{
    Ptr<Scene> scene = runScene();
    writeQuadrantPicture("kept.png", 40, 40, kRed, kGreen, kBlue, kYellow);
    writeQuadrantPicture("kept_white.png", 40, 40, kWhite, kWhite, kWhite, kWhite);
    Ptr<Node> parent = Node::create();
    parent->setPosition(100, 100);
    Ptr<Sprite> sprite = Sprite::create("kept.png");
    ASSERT_TRUE(sprite);
    sprite->setAnchor({0, 0});
    sprite->setPosition(-20, -20);
    parent->addChild(sprite);
    scene->addChild(parent);
    drawFrame();
    drawFrame();
    EXPECT_PIXEL(90, 110, kRed);
    EXPECT_PIXEL(110, 90, kYellow);

    GetParam().apply(*parent, *sprite);
    drawFrame();
    for (const KeptQuadCase::Probe& p : GetParam().probes)
        EXPECT_PIXEL(p.x, p.y, p.want) << "after: " << GetParam().change;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptQuadTest,
    ::testing::
        Values(
            KeptQuadCase{"the parent moves",
                         [](Node& parent, Sprite&) { parent.setPosition(200, 100); },
                         {{190, 110, kRed}, {210, 90, kYellow}, {90, 110, kBackground}}},
            KeptQuadCase{"the parent turns half a turn",
                         [](Node& parent, Sprite&) { parent.setRotation(180); },
                         {{90, 110, kYellow}, {110, 90, kRed}}},
            KeptQuadCase{"the parent doubles in size",
                         [](Node& parent, Sprite&) { parent.setScale(2); },
                         {{65, 135, kRed}, {135, 65, kYellow}}},
            KeptQuadCase{"the sprite moves",
                         [](Node&, Sprite& sprite) { sprite.setPosition(30, -20); },
                         {{140, 110, kRed}, {90, 110, kBackground}}},
            KeptQuadCase{"the picture's part",
                         [](Node&, Sprite& sprite) { sprite.setPictureRect(Rect(20, 20, 20, 20)); },
                         {{85, 85, kYellow}, {95, 95, kYellow}, {110, 110, kBackground}}},
            KeptQuadCase{"a mirror",
                         [](Node&, Sprite& sprite) { sprite.setMirrored(true); },
                         {{90, 110, kGreen}, {110, 90, kBlue}}},
            KeptQuadCase{"upside down",
                         [](Node&, Sprite& sprite) { sprite.setUpsideDown(true); },
                         {{90, 110, kBlue}, {110, 90, kGreen}}},
            KeptQuadCase{"half opacity",
                         [](Node&, Sprite& sprite) { sprite.setOpacity(128); },
                         {{90, 110, Pixel{148, 20, 20, 255}}}},
            KeptQuadCase{"a tint",
                         [](Node&, Sprite& sprite) {
                             sprite.setColor({128, 128, 128});
                         },
                         {{90, 110, Pixel{128, 0, 0, 255}}, {110, 90, Pixel{128, 128, 0, 255}}}},
            KeptQuadCase{"the parent's cascading opacity",
                         [](Node& parent, Sprite&) {
                             parent.setOpacityCascades(true);
                             parent.setOpacity(128);
                         },
                         {{90, 110, Pixel{148, 20, 20, 255}}}},
            KeptQuadCase{
                "the parent's cascading colour",
                [](Node& parent, Sprite&) {
                    parent.setColorCascades(true);
                    parent.setColor({128, 128, 128});
                },
                {{90, 110, Pixel{128, 0, 0, 255}}}},
            KeptQuadCase{"another picture",
                         [](Node&, Sprite& sprite) { sprite.setTexture("kept_white.png"); },
                         {{90, 110, kWhite}, {110, 90, kWhite}}},
            KeptQuadCase{"a larger content box, the picture centred on it",
                         [](Node&, Sprite& sprite) { sprite.setSize(Size(80, 80)); },
                         {{105, 135, kRed}, {135, 105, kYellow}, {90, 90, kBackground}}},
            KeptQuadCase{"the content scale",
                         [](Node&, Sprite&) { Director::instance()->setContentScale(2); },
                         {{92, 108, kRed}, {108, 92, kYellow}, {85, 115, kBackground}}},
            KeptQuadCase{"the sprite is hidden",
                         [](Node&, Sprite& sprite) { sprite.setVisible(false); },
                         {{90, 110, kBackground}}}),
    [](const ::testing::TestParamInfo<KeptQuadCase>& info) { return "Case" + std::to_string(info.index); });

// A still sprite drawn onto the window, into a render texture and onto the window again draws
// right each time, though the two targets differ in height (a kept quad is in its target's pixels).
TEST_F(RenderTest, AStillSpriteDrawnOnTargetsOfDifferentHeightsDrawsRightOnEach)
{
    Ptr<Scene> scene = runScene();
    writeQuadrantPicture("two_targets.png", 40, 40, kRed, kGreen, kBlue, kYellow);
    Ptr<Sprite> sprite = Sprite::create("two_targets.png");
    ASSERT_TRUE(sprite);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    drawFrame();
    Ptr<RenderTexture> canvas = RenderTexture::create(200, 300);
    ASSERT_TRUE(canvas);
    canvas->beginDrawingCleared(Rgba(0, 0, 0, 0));
    canvas->render(*sprite);
    canvas->endDrawing();
    Ptr<Image> image = canvas->readImage();
    ASSERT_TRUE(image);
    // (x, y) of the texture's y-up space.
    const auto canvasPixel = [&image](int x, int y) {
        const uint8_t* p = image->pixels() + static_cast<size_t>(image->height() - 1 - y) * image->pitch() + x * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_PRED2(near, canvasPixel(90, 110), kRed);
    EXPECT_PRED2(near, canvasPixel(110, 90), kYellow);
    drawFrame();
    EXPECT_PIXEL(90, 110, kRed);
    EXPECT_PIXEL(110, 90, kYellow);
}

// When the graphics context goes, every texture made on it goes with it, and pictures asked for
// again are read from their files: a picture that shared a page and one
// with a texture of its own both draw the same pixels as before.
TEST_F(RenderTest, PicturesAskedForAfterTheGraphicsContextWasLostDrawTheSame)
{
    writeQuadrantPicture("lost_small.png", 40, 40, kRed, kGreen, kBlue, kYellow);
    writeQuadrantPicture("lost_large.png", 400, 400, kYellow, kBlue, kGreen, kRed); // too large to share a page
    TextureCache::instance()->preload({"lost_small.png", "lost_large.png"});
    for (int frame = 0; frame < 600 && TextureCache::instance()->pendingPreloads() > 0; ++frame) {
        Director::instance()->advance(1.0f / 60);
        SDL_Delay(1);
    }
    ASSERT_EQ(TextureCache::instance()->pendingPreloads(), 0u);
    const auto drawBoth = [this] {
        Ptr<Scene> scene = runScene();
        Ptr<Sprite> small = Sprite::create("lost_small.png");
        Ptr<Sprite> large = Sprite::create("lost_large.png");
        ASSERT_TRUE(small && large);
        small->setPosition(60, 60);
        large->setScale(0.25f);
        large->setPosition(200, 200);
        scene->addChild(small);
        scene->addChild(large);
        drawFrame();
    };
    const int probes[][2] = {{50, 70}, {70, 70}, {50, 50}, {70, 50}, {170, 230}, {230, 230}, {170, 170}, {230, 170}};
    drawBoth();
    std::vector<Pixel> before;
    for (const auto& p : probes)
        before.push_back(pixel(p[0], p[1]));
    EXPECT_PRED2(near, before[0], kRed);
    EXPECT_PRED2(near, before[4], kYellow);

    Director* director = Director::instance();
    director->reset();
    // What losing the renderer does to every texture it made (without tearing the driver down).
    Texture::dropTexturesOf(director->renderer()->sdl());
    drawBoth();
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_PRED2(near, pixel(probes[i][0], probes[i][1]), before[i])
            << "at (" << probes[i][0] << ", " << probes[i][1] << ")";
}
