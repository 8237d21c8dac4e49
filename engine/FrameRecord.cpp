// Draws a frame record on the processor, as SDL's GL renderer draws the same triangles: pixel
// centres, a top-left fill rule, colours and texture coordinates interpolated across the triangle,
// linear filtering clamped to the edge, and the engine's five blend modes on an 8-bit target.
//
// Positions are snapped to 1/256 pixel, as graphics hardware does, so the edge functions are
// exact 64-bit integers: the two halves of a quad then agree exactly on their shared edge, and
// the fill rule gives every pixel centre on it to one of them, never both, never neither. Each
// row's run of covered pixels is solved from the edges, so the inner loop shades only pixels
// that are inside. Colours are worked in integers 0..255 and rounded after every step, as an
// 8-bit target holds them; texture coordinates step along a row in fixed-point texel units.
//
// It runs on a worker thread: everything it touches is in the record or on its own stack, and it
// logs at most one line a call, after drawing.
#include "engine/FrameRecord.h"

#include "engine/Log.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {

namespace {

// Positions snap to 1/256 pixel.
constexpr int kSubpixelBits = 8;
constexpr int64_t kSubpixels = int64_t{1} << kSubpixelBits;
// No drawing of ours lies a million pixels away; the bound keeps the edge functions' products
// well inside 64 bits.
constexpr float kMaxCoordinate = 1 << 20;
// The largest texture side graphics drivers make; a larger target is not a frame of ours.
constexpr int kMaxTargetSide = 16384;
// How deeply textures drawn from records may nest (a clipping inside a render texture, ...).
constexpr int kMaxNesting = 8;

// Texels a triangle samples. A null `rgba` samples as transparent black.
struct Texels {
    const uint8_t* rgba = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// The picture being drawn: RGBA bytes, top row first, tightly packed.
struct Target {
    uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
};

// The pixels [x0, x1) x [y0, y1) a draw may touch.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A colour as one word, a byte a channel: red in the low byte, alpha in the high one, whatever
// the machine's byte order. Blending works two channels side by side in one word, 16 bits apart
// (red and blue, or green and alpha), so that one multiply weighs both: a byte times a byte
// stays inside its 16 bits.
constexpr uint32_t kChannelPair = 0x00FF00FF;

uint32_t loadWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void storeWord(uint8_t* p, uint32_t word)
{
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
    p[2] = static_cast<uint8_t>(word >> 16);
    p[3] = static_cast<uint8_t>(word >> 24);
}

uint32_t channel(uint32_t word, int index)
{
    return (word >> (8 * index)) & 255;
}

uint32_t wordOf(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// x / 255, rounded to nearest, for 0 <= x <= 255 * 255.
uint32_t divide255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// divide255 of both channels of a pair.
uint32_t divide255Pairs(uint32_t pairs)
{
    pairs += 0x00800080;
    return ((pairs + ((pairs >> 8) & kChannelPair)) >> 8) & kChannelPair;
}

// Each channel of the word times `factor` (0..255) / 255, rounded.
uint32_t scaleWord(uint32_t word, uint32_t factor)
{
    return divide255Pairs((word & kChannelPair) * factor) | divide255Pairs((word >> 8 & kChannelPair) * factor) << 8;
}

// The channels of two words added, each held at 255.
uint32_t addSaturated(uint32_t a, uint32_t b)
{
    const auto addPairs = [](uint32_t x, uint32_t y) {
        const uint32_t sum = x + y;                    // each channel 0..510
        const uint32_t over = (sum >> 8) & 0x00010001; // the channels past 255
        return (sum | over * 255) & kChannelPair;
    };
    return addPairs(a & kChannelPair, b & kChannelPair) | addPairs(a >> 8 & kChannelPair, b >> 8 & kChannelPair) << 8;
}

// A vertex snapped to the subpixel grid, with what it carries.
constexpr int kAttributes = 6;
struct SnappedVertex {
    int64_t x = 0;
    int64_t y = 0;
    float attribute[kAttributes] = {}; // r, g, b, a (0..255), u, v (0..1 over the texture)
};

bool snap(const SDL_Vertex& v, SnappedVertex& out)
{
    const float values[] = {v.position.x, v.position.y, v.tex_coord.x, v.tex_coord.y};
    for (float value : values) {
        if (!std::isfinite(value)) return false;
    }
    if (std::fabs(v.position.x) > kMaxCoordinate || std::fabs(v.position.y) > kMaxCoordinate) return false;
    out.x = std::llround(static_cast<double>(v.position.x) * kSubpixels);
    out.y = std::llround(static_cast<double>(v.position.y) * kSubpixels);
    out.attribute[0] = v.color.r;
    out.attribute[1] = v.color.g;
    out.attribute[2] = v.color.b;
    out.attribute[3] = v.color.a;
    out.attribute[4] = v.tex_coord.x;
    out.attribute[5] = v.tex_coord.y;
    return true;
}

// Floor of a / b for b > 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// One edge a -> b of a triangle wound clockwise on screen (y down), as a function of the pixel:
// zero on the edge, positive inside. Pixel centres exactly on the edge belong to the triangle
// only when the edge is a top edge (flat, interior below) or a left edge (going up), so that of
// two triangles sharing an edge exactly one owns them.
struct Edge {
    int64_t atFirst = 0; // at the centre of the box's first pixel, less one when the edge does not own its centres
    int64_t perColumn = 0;
    int64_t perRow = 0;
};

Edge makeEdge(const SnappedVertex& a, const SnappedVertex& b, int64_t firstX, int64_t firstY)
{
    const int64_t dx = b.x - a.x;
    const int64_t dy = b.y - a.y;
    const bool ownsCentres = dy < 0 || (dy == 0 && dx > 0);
    Edge e;
    e.atFirst = dx * (firstY - a.y) - dy * (firstX - a.x) - (ownsCentres ? 0 : 1);
    e.perColumn = -dy * kSubpixels;
    e.perRow = dx * kSubpixels;
    return e;
}

// Narrows the columns [from, to] of a row to those where the edge, `value` at column 0, is not
// negative.
void narrowRun(int64_t value, int64_t perColumn, int64_t& from, int64_t& to)
{
    if (perColumn > 0) {
        from = std::max(from, -floorDiv(value, perColumn));
    } else if (perColumn < 0) {
        to = std::min(to, floorDiv(value, -perColumn));
    } else if (value < 0) {
        to = from - 1;
    }
}

// A place on a texture in texel units, texel centres on whole numbers, 2^kTexelFractionBits
// steps between them; stepped along a row in integers.
struct TexelPoint {
    int64_t x = 0;
    int64_t y = 0;
};
constexpr int kTexelFractionBits = 16;
// Far beyond any texture, and small enough that a row's steps stay inside 64 bits.
constexpr double kTexelLimit = static_cast<double>(int64_t{1} << 40);

int64_t toTexelFixed(double texels)
{
    // Written so that a value that is not a number lands on the limit rather than past it.
    const double scaled = std::max(-kTexelLimit, std::min(texels * (1 << kTexelFractionBits), kTexelLimit));
    return std::llround(scaled);
}

// a and b, pairs of channels, weighed (0..256) and rounded; with weights that add up to 256 each
// channel stays inside its 16 bits.
uint32_t mixPairs(uint32_t a, uint32_t b, uint32_t weightOfB)
{
    return ((a * (256 - weightOfB) + b * weightOfB + 0x00800080) >> 8) & kChannelPair;
}

// Linear filtering clamped to the edge. The weights between neighbouring texels are worked in
// 1/256 steps, as graphics hardware does.
[[gnu::always_inline]] inline uint32_t sampleLinear(const Texels& t, TexelPoint at)
{
    const int64_t x = std::clamp<int64_t>(at.x, 0, static_cast<int64_t>(t.width - 1) << kTexelFractionBits);
    const int64_t y = std::clamp<int64_t>(at.y, 0, static_cast<int64_t>(t.height - 1) << kTexelFractionBits);
    const int x0 = static_cast<int>(x >> kTexelFractionBits);
    const int y0 = static_cast<int>(y >> kTexelFractionBits);
    const auto wx = static_cast<uint32_t>((x >> (kTexelFractionBits - 8)) & 255);
    const auto wy = static_cast<uint32_t>((y >> (kTexelFractionBits - 8)) & 255);
    const int right = x0 + 1 < t.width ? 4 : 0;
    const int down = y0 + 1 < t.height ? t.pitch : 0;
    const uint8_t* p = t.rgba + static_cast<ptrdiff_t>(y0) * t.pitch + x0 * 4;
    const uint32_t topLeft = loadWord(p);
    const uint32_t topRight = loadWord(p + right);
    const uint32_t bottomLeft = loadWord(p + down);
    const uint32_t bottomRight = loadWord(p + down + right);
    const uint32_t redBlue = mixPairs(mixPairs(topLeft & kChannelPair, topRight & kChannelPair, wx),
                                      mixPairs(bottomLeft & kChannelPair, bottomRight & kChannelPair, wx), wy);
    const uint32_t greenAlpha =
        mixPairs(mixPairs(topLeft >> 8 & kChannelPair, topRight >> 8 & kChannelPair, wx),
                 mixPairs(bottomLeft >> 8 & kChannelPair, bottomRight >> 8 & kChannelPair, wx), wy);
    return redBlue | greenAlpha << 8;
}

// Whether blending `s` changes nothing, so the pixel can be left alone.
template <BlendMode Mode> bool blendChangesNothing(uint32_t s)
{
    const uint32_t alpha = s >> 24;
    switch (Mode) {
    case BlendMode::Alpha:
    case BlendMode::Additive:
    case BlendMode::MaskCut:
        return alpha == 0;
    case BlendMode::Premultiplied:
        return s == 0;
    case BlendMode::MaskKeep:
        return alpha == 255;
    }
    return false;
}

// What blending source `s` onto destination `d` leaves.
template <BlendMode Mode> [[gnu::always_inline]] inline uint32_t blend(uint32_t s, uint32_t d)
{
    const uint32_t alpha = s >> 24;
    const uint32_t keep = 255 - alpha;
    switch (Mode) {
    case BlendMode::Alpha: {
        // Colour s.rgb * s.a + d.rgb * (1 - s.a); alpha s.a + d.a * (1 - s.a), which is the same
        // sum with 255 in the source's alpha place. Each channel's sum stays within 255 * 255.
        const uint32_t source = s | 0xFF000000;
        const uint32_t redBlue = (source & kChannelPair) * alpha + (d & kChannelPair) * keep;
        const uint32_t greenAlpha = (source >> 8 & kChannelPair) * alpha + (d >> 8 & kChannelPair) * keep;
        return divide255Pairs(redBlue) | divide255Pairs(greenAlpha) << 8;
    }
    case BlendMode::Additive: {
        const uint32_t light = scaleWord(s & 0x00FFFFFF, alpha);
        return addSaturated(light, d & 0x00FFFFFF) | (d & 0xFF000000);
    }
    case BlendMode::Premultiplied:
        // Colours larger than their alpha (not truly premultiplied) would pass 255: held there.
        return addSaturated(s, scaleWord(d, keep));
    case BlendMode::MaskKeep:
        return scaleWord(d, alpha);
    case BlendMode::MaskCut:
        return scaleWord(d, keep);
    }
    return d;
}

// The source colour: the texel times the vertex colour, channel by channel.
[[gnu::always_inline]] inline uint32_t modulate(uint32_t texel, uint32_t colour)
{
    return wordOf(divide255(channel(texel, 0) * channel(colour, 0)), divide255(channel(texel, 1) * channel(colour, 1)),
                  divide255(channel(texel, 2) * channel(colour, 2)), divide255(channel(texel, 3) * channel(colour, 3)));
}

// The interpolated vertex colour, rounded to bytes.
uint32_t colourChannel(float value)
{
    return static_cast<uint32_t>(std::min(std::max(value, 0.0f), 255.0f) + 0.5f);
}

// Where a triangle's source colour comes from. Each has a loop of its own, so that the loop
// over a run of pixels carries no test that is the same for the whole triangle.
enum class Shading {
    Flat,          // one colour, no texture
    Gradient,      // colours interpolated between the corners, no texture
    Picture,       // texels as they are (untinted)
    TintedPicture, // texels times the corners' colour
};

// What a run of pixels along a row needs: the source at its first pixel and the steps to the next.
struct Run {
    uint32_t flat = 0;
    bool oneColour = true;
    float colour[4] = {};
    float colourStep[4] = {};
    Texels texels;
    TexelPoint texel;
    TexelPoint texelStep;
};

template <BlendMode Mode, Shading Shade> void fillRun(uint8_t* pixel, int64_t count, const Run& run)
{
    const Texels texels = run.texels;
    TexelPoint texel = run.texel;
    for (int64_t i = 0; i < count; ++i, pixel += 4) {
        uint32_t s = run.flat;
        const float step = static_cast<float>(i);
        if (Shade == Shading::Gradient || (Shade == Shading::TintedPicture && !run.oneColour)) {
            s = wordOf(colourChannel(run.colour[0] + run.colourStep[0] * step),
                       colourChannel(run.colour[1] + run.colourStep[1] * step),
                       colourChannel(run.colour[2] + run.colourStep[2] * step),
                       colourChannel(run.colour[3] + run.colourStep[3] * step));
        }
        if constexpr (Shade == Shading::Picture || Shade == Shading::TintedPicture) {
            const uint32_t sampled = sampleLinear(texels, texel);
            s = Shade == Shading::Picture ? sampled : modulate(sampled, s);
            texel.x += run.texelStep.x;
            texel.y += run.texelStep.y;
        }
        if (Shade != Shading::Flat && blendChangesNothing<Mode>(s)) continue;
        storeWord(pixel, blend<Mode>(s, loadWord(pixel)));
    }
}

// Fills one triangle into `target` inside `box`. `texels` null: plain colour.
template <BlendMode Mode>
void fillTriangle(const Target& target, const PixelBox& box, SnappedVertex v0, SnappedVertex v1, SnappedVertex v2,
                  const Texels* texels)
{
    int64_t area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
    if (area == 0) return;
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }

    // The pixels whose centres the triangle's bounds hold, inside the box.
    const auto firstPixel = [](int64_t lowest) { return floorDiv(lowest - kSubpixels / 2, kSubpixels); };
    const int64_t x0 = std::max<int64_t>(box.x0, firstPixel(std::min({v0.x, v1.x, v2.x})));
    const int64_t y0 = std::max<int64_t>(box.y0, firstPixel(std::min({v0.y, v1.y, v2.y})));
    const int64_t x1 = std::min<int64_t>(box.x1, firstPixel(std::max({v0.x, v1.x, v2.x})) + 2);
    const int64_t y1 = std::min<int64_t>(box.y1, firstPixel(std::max({v0.y, v1.y, v2.y})) + 2);
    if (x0 >= x1 || y0 >= y1) return;

    const int64_t centreX = x0 * kSubpixels + kSubpixels / 2;
    const int64_t centreY = y0 * kSubpixels + kSubpixels / 2;
    Edge edges[3] = {makeEdge(v0, v1, centreX, centreY), makeEdge(v1, v2, centreX, centreY),
                     makeEdge(v2, v0, centreX, centreY)};

    // Each attribute as a plane over the pixel grid: its value at the first pixel's centre and
    // its change a column and a row further.
    const double ax = static_cast<double>(v1.x - v0.x) / kSubpixels;
    const double ay = static_cast<double>(v1.y - v0.y) / kSubpixels;
    const double bx = static_cast<double>(v2.x - v0.x) / kSubpixels;
    const double by = static_cast<double>(v2.y - v0.y) / kSubpixels;
    const double det = ax * by - ay * bx;
    const double offsetX = static_cast<double>(centreX - v0.x) / kSubpixels;
    const double offsetY = static_cast<double>(centreY - v0.y) / kSubpixels;
    double atFirst[kAttributes];
    float perColumn[kAttributes];
    double perRow[kAttributes];
    for (int i = 0; i < kAttributes; ++i) {
        const double da = static_cast<double>(v1.attribute[i]) - v0.attribute[i];
        const double db = static_cast<double>(v2.attribute[i]) - v0.attribute[i];
        const double gx = (da * by - db * ay) / det;
        const double gy = (db * ax - da * bx) / det;
        atFirst[i] = v0.attribute[i] + gx * offsetX + gy * offsetY;
        perColumn[i] = static_cast<float>(gx);
        perRow[i] = gy;
    }

    // Sprites and texts give all three corners one colour: then it is worked out once.
    const bool oneColour = std::equal(v0.attribute, v0.attribute + 4, v1.attribute) &&
                           std::equal(v0.attribute, v0.attribute + 4, v2.attribute);
    const uint32_t corner = wordOf(colourChannel(v0.attribute[0]), colourChannel(v0.attribute[1]),
                                   colourChannel(v0.attribute[2]), colourChannel(v0.attribute[3]));
    const bool textured = texels != nullptr && texels->rgba != nullptr;
    Shading shading = Shading::Flat;
    uint32_t flat = corner;
    if (texels != nullptr && !textured) {
        flat = 0; // a texture without pixels is transparent black everywhere
    } else if (textured) {
        // Most pictures are drawn untinted: their texels are the source as they are.
        shading = oneColour && corner == 0xFFFFFFFF ? Shading::Picture : Shading::TintedPicture;
    } else if (!oneColour) {
        shading = Shading::Gradient;
    }
    if (shading == Shading::Flat && blendChangesNothing<Mode>(flat)) return;

    Run run;
    run.flat = flat;
    run.oneColour = oneColour;
    if (textured) run.texels = *texels;
    for (int i = 0; i < 4; ++i)
        run.colourStep[i] = perColumn[i];

    for (int64_t y = y0; y < y1; ++y) {
        const int64_t row = y - y0;
        int64_t from = 0;
        int64_t to = x1 - x0 - 1;
        for (const Edge& e : edges) {
            narrowRun(e.atFirst + e.perRow * row, e.perColumn, from, to);
        }
        if (from > to) continue;

        const double atRow = static_cast<double>(row);
        const double atColumn = static_cast<double>(from);
        for (int i = 0; i < 4; ++i) {
            run.colour[i] = static_cast<float>(atFirst[i] + perRow[i] * atRow + perColumn[i] * atColumn);
        }
        if (textured) {
            // Texture coordinates 0..1 over the texture become texel units, texel centres at
            // (i + 0.5) / width.
            const double u = atFirst[4] + perRow[4] * atRow + static_cast<double>(perColumn[4]) * atColumn;
            const double v = atFirst[5] + perRow[5] * atRow + static_cast<double>(perColumn[5]) * atColumn;
            run.texel = {toTexelFixed(u * run.texels.width - 0.5), toTexelFixed(v * run.texels.height - 0.5)};
            run.texelStep = {toTexelFixed(static_cast<double>(perColumn[4]) * run.texels.width),
                             toTexelFixed(static_cast<double>(perColumn[5]) * run.texels.height)};
        }
        uint8_t* pixel = target.rgba + (static_cast<size_t>(y) * target.width + static_cast<size_t>(x0 + from)) * 4;
        const int64_t count = to - from + 1;
        switch (shading) {
        case Shading::Flat:
            fillRun<Mode, Shading::Flat>(pixel, count, run);
            break;
        case Shading::Gradient:
            fillRun<Mode, Shading::Gradient>(pixel, count, run);
            break;
        case Shading::Picture:
            fillRun<Mode, Shading::Picture>(pixel, count, run);
            break;
        case Shading::TintedPicture:
            fillRun<Mode, Shading::TintedPicture>(pixel, count, run);
            break;
        }
    }
}

void fillTriangle(BlendMode mode, const Target& target, const PixelBox& box, const SnappedVertex& v0,
                  const SnappedVertex& v1, const SnappedVertex& v2, const Texels* texels)
{
    switch (mode) {
    case BlendMode::Alpha:
        return fillTriangle<BlendMode::Alpha>(target, box, v0, v1, v2, texels);
    case BlendMode::Additive:
        return fillTriangle<BlendMode::Additive>(target, box, v0, v1, v2, texels);
    case BlendMode::Premultiplied:
        return fillTriangle<BlendMode::Premultiplied>(target, box, v0, v1, v2, texels);
    case BlendMode::MaskKeep:
        return fillTriangle<BlendMode::MaskKeep>(target, box, v0, v1, v2, texels);
    case BlendMode::MaskCut:
        return fillTriangle<BlendMode::MaskCut>(target, box, v0, v1, v2, texels);
    }
    fillTriangle<BlendMode::Alpha>(target, box, v0, v1, v2, texels);
}

bool sizeIsDrawable(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxTargetSide && height <= kMaxTargetSide;
}

// Draws one top-level record and every texture drawn from a record inside it, each of those
// once, and counts what it had to leave out.
class RecordPainter {
public:
    std::vector<uint8_t> draw(const FrameRecord& record, int width, int height);
    void logSummary() const;

private:
    // The texels of the record's texture `index` (>= 0), drawing them first when they are a drawing.
    Texels texelsOf(const FrameRecord& record, int index);
    void drawTriangles(const FrameRecord& record, const RecordedDraw& draw, const Target& target);

    // Textures drawn from records, by record and size.
    std::map<std::tuple<const FrameRecord*, int, int>, std::vector<uint8_t>> mDrawn;
    // The records being drawn, outermost first: a texture drawn from one of them would contain itself.
    std::vector<const FrameRecord*> mOpen;
    int mSkippedTriangles = 0;
    int mEmptyTextureDraws = 0;
    int mRefusedDrawings = 0;
};

std::vector<uint8_t> RecordPainter::draw(const FrameRecord& record, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const Target target{pixels.data(), width, height};
    mOpen.push_back(&record);
    for (const RecordedDraw& d : record.draws) {
        switch (d.kind) {
        case RecordedDraw::Kind::Clear:
            for (size_t i = 0; i < pixels.size(); i += 4) {
                pixels[i] = d.color.r;
                pixels[i + 1] = d.color.g;
                pixels[i + 2] = d.color.b;
                pixels[i + 3] = d.color.a;
            }
            break;
        case RecordedDraw::Kind::Triangles:
            drawTriangles(record, d, target);
            break;
        }
    }
    mOpen.pop_back();
    return pixels;
}

void RecordPainter::drawTriangles(const FrameRecord& record, const RecordedDraw& draw, const Target& target)
{
    const uint64_t triangles = draw.indexCount / 3;
    if (draw.texture < -1 || draw.texture >= static_cast<int>(record.textures.size())) {
        mSkippedTriangles += static_cast<int>(std::min<uint64_t>(triangles, INT32_MAX - mSkippedTriangles));
        return;
    }

    PixelBox box{0, 0, target.width, target.height};
    if (draw.clipped) {
        // Worked in 64 bits: a clip's far corner may lie past what an int holds.
        const int64_t right = static_cast<int64_t>(draw.clip.x) + std::max(draw.clip.w, 0);
        const int64_t bottom = static_cast<int64_t>(draw.clip.y) + std::max(draw.clip.h, 0);
        box.x0 = std::max(box.x0, draw.clip.x);
        box.y0 = std::max(box.y0, draw.clip.y);
        box.x1 = static_cast<int>(std::min<int64_t>(box.x1, right));
        box.y1 = static_cast<int>(std::min<int64_t>(box.y1, bottom));
    }
    if (box.empty()) return;

    Texels texels;
    if (draw.texture >= 0) texels = texelsOf(record, draw.texture);
    const Texels* sampled = draw.texture >= 0 ? &texels : nullptr;

    const size_t indexCount = record.indices.size();
    const size_t vertexCount = record.vertices.size();
    for (uint64_t t = 0; t < triangles; ++t) {
        SnappedVertex corners[3];
        bool usable = true;
        for (int k = 0; k < 3 && usable; ++k) {
            const uint64_t at = static_cast<uint64_t>(draw.firstIndex) + t * 3 + static_cast<uint64_t>(k);
            usable = at < indexCount;
            if (!usable) break;
            const int index = record.indices[at];
            usable = index >= 0 && static_cast<size_t>(index) < vertexCount &&
                     snap(record.vertices[static_cast<size_t>(index)], corners[k]);
        }
        if (!usable) {
            if (mSkippedTriangles < INT32_MAX) ++mSkippedTriangles;
            continue;
        }
        fillTriangle(draw.blend, target, box, corners[0], corners[1], corners[2], sampled);
    }
}

Texels RecordPainter::texelsOf(const FrameRecord& record, int index)
{
    const RecordedTexture& texture = record.textures[static_cast<size_t>(index)];
    if (texture.pixels) {
        const PixelBuffer& p = *texture.pixels;
        if (p.rgba && p.width > 0 && p.height > 0 && p.pitch >= int64_t{p.width} * 4) {
            return {p.rgba, p.pitch, p.width, p.height};
        }
        ++mEmptyTextureDraws;
        return {};
    }
    if (!texture.drawing) {
        ++mEmptyTextureDraws;
        return {};
    }
    const FrameRecord* drawing = texture.drawing.get();
    if (!sizeIsDrawable(texture.width, texture.height) || mOpen.size() >= kMaxNesting ||
        std::find(mOpen.begin(), mOpen.end(), drawing) != mOpen.end()) {
        ++mRefusedDrawings;
        return {};
    }
    const auto key = std::make_tuple(drawing, texture.width, texture.height);
    auto found = mDrawn.find(key);
    if (found == mDrawn.end()) {
        std::vector<uint8_t> pixels = draw(*drawing, texture.width, texture.height);
        found = mDrawn.emplace(key, std::move(pixels)).first;
    }
    return {found->second.data(), texture.width * 4, texture.width, texture.height};
}

void RecordPainter::logSummary() const
{
    if (mSkippedTriangles == 0 && mEmptyTextureDraws == 0 && mRefusedDrawings == 0) return;
    log("Frame record: drew without %d triangles (bad index, position or texture), %d draws sampled a texture "
        "without pixels, %d drawn textures were too deep, too large or contained themselves",
        mSkippedTriangles, mEmptyTextureDraws, mRefusedDrawings);
}

} // namespace

std::vector<uint8_t> drawRecord(const FrameRecord& record)
{
    if (record.width <= 0 || record.height <= 0) return {};
    if (!sizeIsDrawable(record.width, record.height)) {
        log("Frame record: %d x %d pixels is larger than any target; nothing drawn", record.width, record.height);
        return {};
    }
    RecordPainter painter;
    std::vector<uint8_t> pixels = painter.draw(record, record.width, record.height);
    painter.logSummary();
    return pixels;
}

} // namespace engine
