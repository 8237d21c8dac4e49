// Drawing a frame record on the processor: shared edges blended exactly once, the five blend
// modes to the byte, linear sampling clamped to the edge, clips, textures drawn from records of
// their own (a shape mask as clipping draws one), records that would read out of bounds, and the
// whole compared with SDL drawing the same triangles, through its software renderer and through
// the headless view's OpenGL renderer, the one the game draws with.
#include "RenderTestSupport.h"

#include "engine/FrameRecord.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

using namespace engine;

namespace {

constexpr SDL_Color kOpaqueWhite{255, 255, 255, 255};

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

bool within(const Pixel& got, const Pixel& want, int tolerance)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

Pixel pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

SDL_Vertex vertex(float x, float y, SDL_Color color = kOpaqueWhite, float u = 0, float v = 0)
{
    return {{x, y}, color, {u, v}};
}

void addClear(FrameRecord& record, Rgba color)
{
    RecordedDraw draw;
    draw.kind = RecordedDraw::Kind::Clear;
    draw.color = color;
    record.draws.push_back(draw);
}

// Adds a convex polygon, its corners in order round it, as a fan of triangles from the first.
RecordedDraw& addPolygon(FrameRecord& record, const std::vector<SDL_Vertex>& corners, BlendMode blend, int texture = -1)
{
    RecordedDraw draw;
    draw.blend = blend;
    draw.texture = texture;
    draw.firstIndex = static_cast<uint32_t>(record.indices.size());
    const int first = static_cast<int>(record.vertices.size());
    record.vertices.insert(record.vertices.end(), corners.begin(), corners.end());
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        record.indices.insert(record.indices.end(),
                              {first, first + static_cast<int>(i), first + static_cast<int>(i + 1)});
    }
    draw.indexCount = static_cast<uint32_t>(record.indices.size()) - draw.firstIndex;
    record.draws.push_back(draw);
    return record.draws.back();
}

// A rectangle from (x0, y0) to (x1, y1) in target pixels, sampling the texture from (u0, v0) to
// (u1, v1), all corners `color`.
RecordedDraw& addRect(FrameRecord& record, float x0, float y0, float x1, float y1, SDL_Color color,
                      BlendMode blend = BlendMode::Alpha, int texture = -1, float u0 = 0, float v0 = 0, float u1 = 1,
                      float v1 = 1)
{
    return addPolygon(record,
                      {vertex(x0, y0, color, u0, v0), vertex(x1, y0, color, u1, v0), vertex(x1, y1, color, u1, v1),
                       vertex(x0, y1, color, u0, v1)},
                      blend, texture);
}

// Adds a texture of `width` x `height` pixels, RGBA bytes top row first; returns its index.
int addPixels(FrameRecord& record, int width, int height, std::vector<uint8_t> rgba)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(rgba));
    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->pitch = width * 4;
    buffer->rgba = bytes->data();
    buffer->keepAlive = bytes;
    RecordedTexture texture;
    texture.width = width;
    texture.height = height;
    texture.pixels = buffer;
    record.textures.push_back(texture);
    return static_cast<int>(record.textures.size()) - 1;
}

int addDrawing(FrameRecord& record, std::shared_ptr<const FrameRecord> drawing)
{
    RecordedTexture texture;
    texture.width = drawing->width;
    texture.height = drawing->height;
    texture.drawing = std::move(drawing);
    record.textures.push_back(texture);
    return static_cast<int>(record.textures.size()) - 1;
}

FrameRecord blankRecord(int width, int height)
{
    FrameRecord record;
    record.width = width;
    record.height = height;
    return record;
}

// ---------------------------------------------------------------------------------------------
// Shared edges: a polygon cut into triangles, drawn at half alpha over black, must show every
// covered pixel at exactly one blend (128), none at two (192) and none missed (0) along the
// cuts. Which pixels the polygon covers is worked out from the polygon alone: centres inside,
// and centres exactly on its left and top edges.

struct EdgeCase {
    const char* name;
    std::vector<SDL_FPoint> corners;
};

std::ostream& operator<<(std::ostream& os, const EdgeCase& c)
{
    return os << c.name;
}

std::vector<SDL_FPoint> regularPolygon(float cx, float cy, float radius, int sides, float turnDegrees)
{
    std::vector<SDL_FPoint> corners;
    for (int i = 0; i < sides; ++i) {
        const double angle = (turnDegrees + 360.0 * i / sides) * kPi / 180.0;
        corners.push_back(
            {static_cast<float>(cx + radius * std::cos(angle)), static_cast<float>(cy + radius * std::sin(angle))});
    }
    return corners;
}

// 1 inside, 0 outside, -1 within `band` pixels of an edge (either answer is right there).
int coverageOf(const std::vector<SDL_FPoint>& corners, double px, double py, double band)
{
    double area = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const SDL_FPoint& a = corners[i];
        const SDL_FPoint& b = corners[(i + 1) % corners.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const double winding = area > 0 ? 1 : -1; // clockwise on screen (y down) is positive
    bool ambiguous = false;
    for (size_t i = 0; i < corners.size(); ++i) {
        const SDL_FPoint& a = corners[i];
        const SDL_FPoint& b = corners[(i + 1) % corners.size()];
        const double dx = (static_cast<double>(b.x) - a.x) * winding;
        const double dy = (static_cast<double>(b.y) - a.y) * winding;
        const double side = (dx * (py - a.y) - dy * (px - a.x)) / std::hypot(dx, dy);
        if (side == 0) {
            const bool ownsCentres = dy < 0 || (dy == 0 && dx > 0);
            if (!ownsCentres) return 0;
        } else if (std::fabs(side) < band) {
            ambiguous = true;
        } else if (side < 0) {
            return 0;
        }
    }
    return ambiguous ? -1 : 1;
}

class SharedEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SharedEdges, BlendEveryCoveredPixelExactlyOnce)
{
    constexpr int kSize = 48;
    const EdgeCase& c = GetParam();
    FrameRecord record = blankRecord(kSize, kSize);
    addClear(record, {0, 0, 0, 255});
    std::vector<SDL_Vertex> corners;
    for (const SDL_FPoint& p : c.corners)
        corners.push_back(vertex(p.x, p.y, {255, 255, 255, 128}));
    addPolygon(record, corners, BlendMode::Alpha);

    const std::vector<uint8_t> pixels = drawRecord(record);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize * 4));
    const Pixel once{128, 128, 128, 255};
    const Pixel untouched{0, 0, 0, 255};
    int covered = 0;
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Pixel got = pixelAt(pixels, kSize, x, y);
            const int expected = coverageOf(c.corners, x + 0.5, y + 0.5, 0.01);
            const bool right = expected == 1   ? got == once
                               : expected == 0 ? got == untouched
                                               : (got == once || got == untouched);
            covered += got == once;
            if (!right && ++wrong <= 10) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", "
                              << (expected == 1   ? "covered"
                                  : expected == 0 ? "outside"
                                                  : "on the edge");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(covered, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FrameRecord, SharedEdges,
    ::testing::Values(EdgeCase{"PixelAlignedRectangle", {{3, 2}, {13, 2}, {13, 9}, {3, 9}}},
                      EdgeCase{"CutAlongTheOtherDiagonal", {{13, 2}, {13, 9}, {3, 9}, {3, 2}}},
                      EdgeCase{"WoundTheOtherWay", {{3, 9}, {13, 9}, {13, 2}, {3, 2}}},
                      // Every edge and the cut run through pixel centres: left and top are drawn, right and bottom not.
                      EdgeCase{"EdgesThroughPixelCentres",
                               {{3.5f, 2.5f}, {21.5f, 2.5f}, {21.5f, 20.5f}, {3.5f, 20.5f}}},
                      EdgeCase{"RectangleOfOnePixel", {{5, 5}, {6, 5}, {6, 6}, {5, 6}}},
                      EdgeCase{"QuadTurned30Degrees", regularPolygon(24.3f, 23.7f, 17, 4, 30)},
                      EdgeCase{"QuadTurned45DegreesThroughPixelCentres",
                               {{24.5f, 4.5f}, {44.5f, 24.5f}, {24.5f, 44.5f}, {4.5f, 24.5f}}},
                      EdgeCase{"DiscOf24Sides", regularPolygon(23.6f, 24.2f, 19, 24, 7)}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Blend modes, a plain-colour source over a known destination, to the byte (one off for rounding).

struct BlendCase {
    const char* name;
    BlendMode mode;
    Pixel source;
    Pixel destination;
    Pixel expected;
};

std::ostream& operator<<(std::ostream& os, const BlendCase& c)
{
    return os << c.name;
}

class BlendModes : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendModes, MixSourceAndDestination)
{
    const BlendCase& c = GetParam();
    FrameRecord record = blankRecord(4, 4);
    const Pixel& d = c.destination;
    addClear(record, Rgba(d.r, d.g, d.b, d.a));
    const Pixel& s = c.source;
    addRect(
        record, 0, 0, 4, 4,
        {static_cast<uint8_t>(s.r), static_cast<uint8_t>(s.g), static_cast<uint8_t>(s.b), static_cast<uint8_t>(s.a)},
        c.mode);
    const std::vector<uint8_t> pixels = drawRecord(record);
    ASSERT_EQ(pixels.size(), 64u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_PRED3(within, pixelAt(pixels, 4, x, y), c.expected, 1) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameRecord, BlendModes,
    ::testing::Values(
        BlendCase{"AlphaOverOpaque", BlendMode::Alpha, {255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},
        BlendCase{"AlphaOverTransparent", BlendMode::Alpha, {200, 100, 50, 64}, {0, 0, 0, 0}, {50, 25, 13, 64}},
        BlendCase{"AlphaOpaqueReplaces", BlendMode::Alpha, {10, 20, 30, 255}, {200, 200, 200, 100}, {10, 20, 30, 255}},
        BlendCase{"AlphaTransparentKeeps", BlendMode::Alpha, {10, 20, 30, 0}, {200, 150, 100, 50}, {200, 150, 100, 50}},
        BlendCase{"AdditiveAddsWeightedColourKeepsAlpha",
                  BlendMode::Additive,
                  {100, 200, 50, 128},
                  {100, 100, 100, 200},
                  {150, 200, 125, 200}},
        BlendCase{
            "AdditiveSaturates", BlendMode::Additive, {255, 255, 255, 255}, {200, 10, 0, 255}, {255, 255, 255, 255}},
        BlendCase{"PremultipliedOverOpaque",
                  BlendMode::Premultiplied,
                  {100, 50, 0, 128},
                  {0, 0, 200, 255},
                  {100, 50, 100, 255}},
        BlendCase{"PremultipliedOverTransparent",
                  BlendMode::Premultiplied,
                  {64, 64, 64, 128},
                  {0, 0, 0, 0},
                  {64, 64, 64, 128}},
        BlendCase{
            "MaskKeepScalesByAlpha", BlendMode::MaskKeep, {0, 0, 0, 128}, {200, 100, 50, 255}, {100, 50, 25, 128}},
        BlendCase{
            "MaskKeepTransparentClears", BlendMode::MaskKeep, {255, 255, 255, 0}, {200, 100, 50, 255}, {0, 0, 0, 0}},
        BlendCase{"MaskKeepOpaqueKeeps", BlendMode::MaskKeep, {0, 0, 0, 255}, {200, 100, 50, 77}, {200, 100, 50, 77}},
        BlendCase{"MaskCutScalesByOneLessAlpha",
                  BlendMode::MaskCut,
                  {255, 255, 255, 64},
                  {200, 100, 50, 255},
                  {150, 75, 37, 191}},
        BlendCase{"MaskCutOpaqueClears", BlendMode::MaskCut, {9, 9, 9, 255}, {200, 100, 50, 255}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Sampling: a 2 x 2 texture whose red grows to the right (0, 200) and green downwards (0, 100),
// stretched over 4 x 4 pixels. Pixel centres fall a quarter and three quarters between texel
// centres inside, and beyond the outer texel centres at the borders, which clamp to the edge.

struct SamplingCase {
    const char* name;
    float u0, u1; // texture coordinates across the 4 pixels
    SDL_Color color;
    std::array<int, 4> redByColumn;
    std::array<int, 4> greenByRow;
    int alpha; // of every pixel, drawn over transparent black
};

std::ostream& operator<<(std::ostream& os, const SamplingCase& c)
{
    return os << c.name;
}

class TextureSampling : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(TextureSampling, FiltersLinearlyClampedAtTheEdges)
{
    const SamplingCase& c = GetParam();
    FrameRecord record = blankRecord(4, 4);
    const int texture = addPixels(record, 2, 2,
                                  {0, 0, 40, 255, 200, 0, 40, 255, //
                                   0, 100, 40, 255, 200, 100, 40, 255});
    // Premultiplied so that the source shows as it is, whatever its alpha.
    addRect(record, 0, 0, 4, 4, c.color, BlendMode::Premultiplied, texture, c.u0, c.u0, c.u1, c.u1);
    const std::vector<uint8_t> pixels = drawRecord(record);
    ASSERT_EQ(pixels.size(), 64u);
    const float shade = c.color.r / 255.0f;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Pixel want{static_cast<int>(std::lround(c.redByColumn[x] * shade)), c.greenByRow[y], 40, c.alpha};
            EXPECT_PRED3(within, pixelAt(pixels, 4, x, y), want, 1) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameRecord, TextureSampling,
    ::testing::Values(
        SamplingCase{"WholeTexture", 0, 1, kOpaqueWhite, {0, 50, 150, 200}, {0, 25, 75, 100}, 255},
        SamplingCase{"CoordinatesBeyondTheTexture", -0.5f, 1.5f, kOpaqueWhite, {0, 0, 200, 200}, {0, 0, 100, 100}, 255},
        SamplingCase{
            "RedHalvedByTheVertexColour", 0, 1, {128, 255, 255, 255}, {0, 50, 150, 200}, {0, 25, 75, 100}, 255},
        SamplingCase{"AlphaFromTheVertexColour", 0, 1, {255, 255, 255, 51}, {0, 50, 150, 200}, {0, 25, 75, 100}, 51}),
    [](const ::testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

TEST(FrameRecord, TextureWithoutPixelsSamplesAsTransparentBlack)
{
    FrameRecord record = blankRecord(4, 4);
    addClear(record, {10, 20, 30, 255});
    record.textures.push_back(RecordedTexture{.width = 8, .height = 8, .pixels = nullptr, .drawing = nullptr});
    addRect(record, 0, 0, 4, 4, kOpaqueWhite, BlendMode::Alpha, 0);
    addRect(record, 0, 0, 2, 4, kOpaqueWhite, BlendMode::MaskKeep, 0);
    const std::vector<uint8_t> pixels = drawRecord(record);
    EXPECT_EQ(pixelAt(pixels, 4, 3, 1), (Pixel{10, 20, 30, 255})) << "nothing blended over";
    EXPECT_EQ(pixelAt(pixels, 4, 0, 1), (Pixel{0, 0, 0, 0})) << "a mask of nothing keeps nothing";
}

// ---------------------------------------------------------------------------------------------
// Clips: a white quad over the whole 10 x 10 target, clipped; the pixels drawn are the clip
// inside the target.

struct ClipCase {
    const char* name;
    SDL_Rect clip;
    SDL_Rect drawn; // expected, inside the target
};

std::ostream& operator<<(std::ostream& os, const ClipCase& c)
{
    return os << c.name;
}

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, DrawsOnlyInsideTheClip)
{
    const ClipCase& c = GetParam();
    FrameRecord record = blankRecord(10, 10);
    RecordedDraw& draw = addRect(record, -3, -3, 13, 13, kOpaqueWhite);
    draw.clipped = true;
    draw.clip = c.clip;
    const std::vector<uint8_t> pixels = drawRecord(record);
    ASSERT_EQ(pixels.size(), 400u);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const SDL_Point p{x, y};
            const bool inside = SDL_PointInRect(&p, &c.drawn);
            const Pixel want = inside ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 0};
            EXPECT_EQ(pixelAt(pixels, 10, x, y), want) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRecord, Clipping,
                         ::testing::Values(ClipCase{"InsideTheTarget", {2, 3, 4, 5}, {2, 3, 4, 5}},
                                           ClipCase{"OverTheTopLeftCorner", {-5, -5, 8, 7}, {0, 0, 3, 2}},
                                           ClipCase{"OverTheBottomRightCorner", {7, 8, 100, 100}, {7, 8, 3, 2}},
                                           ClipCase{"Empty", {4, 4, 0, 0}, {0, 0, 0, 0}},
                                           ClipCase{"NegativeSize", {4, 4, -3, 5}, {0, 0, 0, 0}},
                                           ClipCase{"OffTheTarget", {20, 2, 5, 5}, {0, 0, 0, 0}},
                                           ClipCase{
                                               "FarCornerPastTheIntRange",
                                               {5, 5, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
                                               {5, 5, 5, 5}}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(FrameRecord, ClearIgnoresTheClip)
{
    FrameRecord record = blankRecord(6, 6);
    addClear(record, {1, 2, 3, 4});
    record.draws.back().clipped = true;
    record.draws.back().clip = {1, 1, 2, 2};
    const std::vector<uint8_t> pixels = drawRecord(record);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(pixels, 6, x, y), (Pixel{1, 2, 3, 4}));
    }
}

// ---------------------------------------------------------------------------------------------
// Textures drawn from records: shaped clipping draws its content into one texture, multiplies it
// by a mask drawn into another (MaskKeep), and puts the result on the frame premultiplied.

TEST(FrameRecord, ShapeMaskDrawnFromRecordsClipsItsContent)
{
    constexpr int kSide = 32;
    auto mask = std::make_shared<FrameRecord>(blankRecord(kSide, kSide));
    addClear(*mask, {0, 0, 0, 0});
    std::vector<SDL_Vertex> disc;
    for (const SDL_FPoint& p : regularPolygon(16, 16, 12, 32, 0))
        disc.push_back(vertex(p.x, p.y));
    addPolygon(*mask, disc, BlendMode::Alpha);

    auto content = std::make_shared<FrameRecord>(blankRecord(kSide, kSide));
    addClear(*content, {0, 0, 0, 0});
    addRect(*content, 0, 0, kSide, kSide, {255, 0, 0, 255});
    addRect(*content, 0, 24, kSide, kSide, {0, 255, 0, 128}); // a half-transparent green band at the bottom
    addRect(*content, 0, 0, kSide, kSide, kOpaqueWhite, BlendMode::MaskKeep, addDrawing(*content, mask));

    FrameRecord frame = blankRecord(80, 40);
    addClear(frame, {0, 0, 255, 255});
    const int clipped = addDrawing(frame, content);
    // The same clipping shown twice: side by side, the second one half-transparent.
    addRect(frame, 4, 4, 4 + kSide, 4 + kSide, kOpaqueWhite, BlendMode::Premultiplied, clipped);
    addRect(frame, 44, 4, 44 + kSide, 4 + kSide, {128, 128, 128, 128}, BlendMode::Premultiplied, clipped);

    const std::vector<uint8_t> pixels = drawRecord(frame);
    ASSERT_EQ(pixels.size(), 80u * 40 * 4);
    const auto at = [&](int x, int y) { return pixelAt(pixels, 80, x, y); };
    EXPECT_PRED3(within, at(4 + 16, 4 + 12), (Pixel{255, 0, 0, 255}), 1) << "inside the disc";
    EXPECT_PRED3(within, at(4 + 16, 4 + 26), (Pixel{127, 128, 0, 255}), 1) << "the band over the red";
    EXPECT_PRED3(within, at(4 + 1, 4 + 1), (Pixel{0, 0, 255, 255}), 0) << "outside the disc: the frame shows";
    EXPECT_PRED3(within, at(4 + 30, 4 + 16), (Pixel{0, 0, 255, 255}), 0) << "outside the disc, right";
    EXPECT_PRED3(within, at(44 + 16, 4 + 12), (Pixel{128, 0, 127, 255}), 1) << "the half-shown copy";
    EXPECT_PRED3(within, at(44 + 1, 4 + 1), (Pixel{0, 0, 255, 255}), 0) << "outside the copy's disc";
}

TEST(FrameRecord, RecordThatContainsItselfDrawsTheRest)
{
    testsupport::LogCapture log;
    auto looped = std::make_shared<FrameRecord>(blankRecord(8, 8));
    addClear(*looped, {0, 0, 0, 255});
    addRect(*looped, 0, 0, 8, 8, kOpaqueWhite, BlendMode::Alpha, addDrawing(*looped, looped));
    addRect(*looped, 0, 0, 4, 8, {0, 255, 0, 255});
    const std::vector<uint8_t> pixels = drawRecord(*looped);
    looped->textures.clear(); // breaks the loop of owners, for the leak checker

    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    EXPECT_EQ(pixelAt(pixels, 8, 1, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(pixels, 8, 6, 1), (Pixel{0, 0, 0, 255})) << "the record inside itself adds nothing";
    EXPECT_EQ(log.count("Frame record"), 1);
}

TEST(FrameRecord, TexturesNestedTooDeeplyDrawAsTransparent)
{
    // Each level shows the level inside it over a background of its own: green inside, red at the
    // outside. Sixteen levels: the deepest ones are left out, so the middle shows a level's own
    // colour rather than the innermost green.
    std::shared_ptr<FrameRecord> level = std::make_shared<FrameRecord>(blankRecord(4, 4));
    addClear(*level, {0, 255, 0, 255});
    for (int i = 0; i < 16; ++i) {
        auto outer = std::make_shared<FrameRecord>(blankRecord(4, 4));
        addClear(*outer, {static_cast<uint8_t>(i * 16), 0, 0, 255});
        addRect(*outer, 0, 0, 4, 4, kOpaqueWhite, BlendMode::Alpha, addDrawing(*outer, level));
        level = outer;
    }
    testsupport::LogCapture log;
    const std::vector<uint8_t> pixels = drawRecord(*level);
    ASSERT_EQ(pixels.size(), 64u);
    const Pixel got = pixelAt(pixels, 4, 2, 2);
    EXPECT_NE(got.r, 0) << got;
    EXPECT_EQ(got.g, 0) << got;
    EXPECT_TRUE(log.contains("too deep"));
}

// ---------------------------------------------------------------------------------------------
// Records that point outside themselves: the bad triangles are left out, the rest drawn.

TEST(FrameRecord, HostileRecordSkipsBadTrianglesAndDrawsTheRest)
{
    testsupport::LogCapture log;
    FrameRecord record = blankRecord(16, 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    addRect(record, 0, 0, 8, 8, {255, 0, 0, 255}); // the good one, upper left

    addRect(record, 8, 0, 16, 8, kOpaqueWhite);
    record.indices[record.draws.back().firstIndex + 1] = 9999; // index past the vertices
    record.indices[record.draws.back().firstIndex + 4] = -7;   // negative index
    addRect(record, 0, 8, 8, 16, kOpaqueWhite).texture = 3;    // no such texture
    addRect(record, 8, 8, 16, 16, kOpaqueWhite).texture = -2;  // nor this
    addPolygon(record, {vertex(nan, 0), vertex(16, 0), vertex(16, 16)}, BlendMode::Alpha);
    addPolygon(record, {vertex(0, 0), vertex(inf, 16), vertex(0, 16)}, BlendMode::Alpha);
    addPolygon(record, {vertex(0, 0), vertex(16, 0, kOpaqueWhite, nan, 0), vertex(0, 16)}, BlendMode::Alpha);
    addPolygon(record, {vertex(-1e30f, 0), vertex(1e30f, 0), vertex(0, 1e30f)}, BlendMode::Alpha);
    // A texture whose buffer says less than a row's bytes a row.
    const int narrow = addPixels(record, 2, 2, std::vector<uint8_t>(16, 255));
    std::const_pointer_cast<PixelBuffer>(record.textures[static_cast<size_t>(narrow)].pixels)->pitch = 4;
    addRect(record, 0, 0, 16, 16, kOpaqueWhite, BlendMode::Alpha, narrow);
    // And one whose row of bytes would be past what an int holds.
    const int vast = addPixels(record, 2, 2, std::vector<uint8_t>(16, 255));
    std::const_pointer_cast<PixelBuffer>(record.textures[static_cast<size_t>(vast)].pixels)->width = 1 << 30;
    addRect(record, 0, 0, 16, 16, kOpaqueWhite, BlendMode::Alpha, vast);
    RecordedDraw pastTheIndices = record.draws.front();
    pastTheIndices.firstIndex = std::numeric_limits<uint32_t>::max() - 1;
    pastTheIndices.indexCount = 6;
    record.draws.push_back(pastTheIndices);
    RecordedDraw endingPastTheIndices = record.draws.front();
    endingPastTheIndices.firstIndex = static_cast<uint32_t>(record.indices.size()) - 2;
    endingPastTheIndices.indexCount = 6;
    record.draws.push_back(endingPastTheIndices);

    const std::vector<uint8_t> pixels = drawRecord(record);
    ASSERT_EQ(pixels.size(), 16u * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool good = x < 8 && y < 8;
            const Pixel want = good ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 0};
            EXPECT_EQ(pixelAt(pixels, 16, x, y), want) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(log.count("Frame record"), 1) << "one summary line";
}

struct SizeCase {
    int width, height;
};

class UndrawableSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(UndrawableSizes, GiveNoPixels)
{
    FrameRecord record = blankRecord(GetParam().width, GetParam().height);
    addClear(record, {1, 2, 3, 4});
    EXPECT_TRUE(drawRecord(record).empty());
}

INSTANTIATE_TEST_SUITE_P(FrameRecord, UndrawableSizes,
                         ::testing::Values(SizeCase{0, 10}, SizeCase{10, 0}, SizeCase{-4, 10}, SizeCase{10, -1},
                                           SizeCase{std::numeric_limits<int>::max(), 2}, SizeCase{100000, 100000}));

// ---------------------------------------------------------------------------------------------
// The same triangles drawn by SDL's software renderer: textured, turned, tinted, half-transparent
// quads, alpha-blended and additive (the blend modes that renderer has), compared pixel by pixel.

// A 32 x 32 picture with smooth colour ramps, an alpha ramp and a hard-edged square of stripes.
std::vector<uint8_t> testPicture()
{
    constexpr int kSide = 32;
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            const bool stripe = x >= 8 && x < 24 && y >= 8 && y < 24 && (x / 2) % 2 == 0;
            p[0] = stripe ? 255 : static_cast<uint8_t>(x * 8);
            p[1] = stripe ? 255 : static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>(255 - (x + y) * 4);
            p[3] = static_cast<uint8_t>(stripe ? 255 : 96 + x * 5);
        }
    }
    return rgba;
}

// A quad of side `side` about (cx, cy), turned `degrees`, one colour per corner.
std::vector<SDL_Vertex> turnedQuad(float cx, float cy, float width, float height, float degrees,
                                   const std::array<SDL_Color, 4>& colors)
{
    const float c = std::cos(degreesToRadians(degrees));
    const float s = std::sin(degreesToRadians(degrees));
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<SDL_Vertex> quad;
    for (int i = 0; i < 4; ++i) {
        const float dx = corner[i][0] * width / 2, dy = corner[i][1] * height / 2;
        quad.push_back(vertex(cx + dx * c - dy * s, cy + dx * s + dy * c, colors[static_cast<size_t>(i)],
                              (corner[i][0] + 1) / 2, (corner[i][1] + 1) / 2));
    }
    return quad;
}

constexpr int kCompareWidth = 200;
constexpr int kCompareHeight = 160;
constexpr Rgba kCompareBackground{30, 60, 90, 255};

// Quads over a plain background: textured ones (`turnedTextures`: turned, tinted and shrunk, else
// upright and stretched), and plain-colour ones, turned, with a colour per corner; alpha-blended
// and additive. The record's one texture holds `picture`.
FrameRecord comparisonRecord(const std::vector<uint8_t>& picture, bool turnedTextures)
{
    FrameRecord record = blankRecord(kCompareWidth, kCompareHeight);
    addClear(record, kCompareBackground);
    const int texture = addPixels(record, 32, 32, picture);
    const std::array<SDL_Color, 4> white{kOpaqueWhite, kOpaqueWhite, kOpaqueWhite, kOpaqueWhite};
    const std::array<SDL_Color, 4> tinted{SDL_Color{255, 255, 255, 255}, SDL_Color{255, 128, 128, 200},
                                          SDL_Color{128, 255, 128, 128}, SDL_Color{128, 128, 255, 230}};
    addPolygon(record, turnedQuad(50, 50, 80, 64, 0, white), BlendMode::Alpha, texture);
    if (turnedTextures) {
        addPolygon(record, turnedQuad(120, 70, 90, 70, 23, tinted), BlendMode::Alpha, texture);
        addPolygon(record, turnedQuad(150, 110, 24, 20, -61, white), BlendMode::Alpha, texture);
        addPolygon(record, turnedQuad(70, 115, 100, 40, 75, tinted), BlendMode::Additive, texture);
    } else {
        addPolygon(record, turnedQuad(130, 70, 96, 64, 0, white), BlendMode::Additive, texture);
        addPolygon(record, turnedQuad(150, 125, 20, 16, 0, white), BlendMode::Alpha, texture);
    }
    addPolygon(record, turnedQuad(100, 40, 60, 30, 140, tinted), BlendMode::Alpha);
    addPolygon(record, turnedQuad(40, 130, 50, 30, 10, tinted), BlendMode::Additive);
    addPolygon(record, turnedQuad(110, 100, 70, 50, -33, tinted), BlendMode::Alpha);
    return record;
}

// Draws the record's triangles through `renderer` into its current target, the record's one
// texture uploaded there with linear filtering; returns what the target then holds.
std::vector<uint8_t> drawThroughSdl(SDL_Renderer* renderer, const FrameRecord& record, std::vector<uint8_t>& picture)
{
    SDL_Surface* pictureSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, pictureSurface);
    SDL_FreeSurface(pictureSurface);
    EXPECT_TRUE(texture) << SDL_GetError();
    if (!texture) return {};
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer, kCompareBackground.r, kCompareBackground.g, kCompareBackground.b,
                           kCompareBackground.a);
    SDL_RenderClear(renderer);
    for (const RecordedDraw& draw : record.draws) {
        if (draw.kind != RecordedDraw::Kind::Triangles) continue;
        const SDL_BlendMode mode = draw.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderDrawBlendMode(renderer, mode);
        EXPECT_EQ(SDL_RenderGeometry(renderer, draw.texture >= 0 ? texture : nullptr, record.vertices.data(),
                                     static_cast<int>(record.vertices.size()), &record.indices[draw.firstIndex],
                                     static_cast<int>(draw.indexCount)),
                  0)
            << SDL_GetError();
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(record.width) * record.height * 4);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), record.width * 4), 0)
        << SDL_GetError();
    SDL_DestroyTexture(texture);
    return pixels;
}

struct Difference {
    double meanPerChannel = 0;
    double shareMoreThan8Off = 0;
    int worst = 0;
};

std::ostream& operator<<(std::ostream& os, const Difference& d)
{
    return os << "mean difference " << d.meanPerChannel << " a channel, " << d.shareMoreThan8Off * 100
              << " % of pixels more than 8 off, worst " << d.worst;
}

Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) return {255, 1, 255};
    double total = 0;
    size_t far = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int difference = std::abs(a[i + c] - b[i + c]);
            total += difference;
            largest = std::max(largest, difference);
        }
        far += largest > 8;
        d.worst = std::max(d.worst, largest);
    }
    const double pixels = static_cast<double>(a.size() / 4);
    d.meanPerChannel = total / (pixels * 3);
    d.shareMoreThan8Off = static_cast<double>(far) / pixels;
    return d;
}

// SDL's software renderer filters linearly only upright, unturned textured quads (it copies them
// as scaled rectangles) and samples turned ones at the nearest texel, so textured quads are
// compared upright here; turned ones are compared with the window's renderer below.
TEST(FrameRecord, MatchesSdlSoftwareRendererOnTheSameTriangles)
{
    std::vector<uint8_t> picture = testPicture();
    const FrameRecord record = comparisonRecord(picture, false);
    const std::vector<uint8_t> ours = drawRecord(record);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kCompareWidth, kCompareHeight, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer) << SDL_GetError();
    const std::vector<uint8_t> theirs = drawThroughSdl(renderer, record, picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);

    // Measured here: a mean of 1.8 and 0.9 % of pixels more than 8 off, nearly all on the edges
    // of the turned quads, where that renderer's own edge rule covers other pixels.
    const Difference d = differenceOf(ours, theirs);
    EXPECT_LT(d.meanPerChannel, 2.0) << d;
    EXPECT_LT(d.shareMoreThan8Off, 0.01) << d;
    std::cout << "against SDL's software renderer: " << d << "\n";
}

} // namespace

using rendertest::RenderTest;

// The renderer the game draws with: the headless view's (OpenGL on the software rasteriser),
// drawing into a target texture of the record's size.
TEST_F(RenderTest, FrameRecordMatchesTheWindowRendererOnTheSameTriangles)
{
    SDL_Renderer* renderer = engine::Director::instance()->renderer()->sdl();
    ASSERT_TRUE(renderer);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // Without OpenGL the view falls back to the software renderer, which the test above covers.
    if (std::string(info.name).rfind("opengl", 0) != 0) GTEST_SKIP() << "the view draws with " << info.name;
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, kCompareWidth, kCompareHeight);
    ASSERT_TRUE(target) << SDL_GetError();
    ASSERT_EQ(SDL_SetRenderTarget(renderer, target), 0) << SDL_GetError();

    std::vector<uint8_t> picture = testPicture();
    const FrameRecord record = comparisonRecord(picture, true);
    const std::vector<uint8_t> theirs = drawThroughSdl(renderer, record, picture);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(target);
    const std::vector<uint8_t> ours = drawRecord(record);

    // Measured here: a mean of 0.16 and one pixel in 32000 more than 8 off, at an edge.
    const Difference d = differenceOf(ours, theirs);
    EXPECT_LT(d.meanPerChannel, 0.5) << d;
    EXPECT_LT(d.shareMoreThan8Off, 0.002) << d;
    std::cout << "against the " << info.name << " renderer: " << d << "\n";
}
