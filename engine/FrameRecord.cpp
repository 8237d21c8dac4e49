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
#include <cstring>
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

// A colour with channels 0..255, worked in integers as the target's bytes are.
struct Colour {
    int r, g, b, a;
    bool operator==(const Colour&) const = default;
};

// x / 255, rounded to nearest, for 0 <= x <= 255 * 255.
int divide255(int x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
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

// A place on a texture in texel units, texel centres on whole numbers, with kTexelFraction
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

// Linear filtering clamped to the edge. The weights between neighbouring texels are worked in
// 1/256 steps, as graphics hardware does.
[[gnu::always_inline]] inline Colour sampleLinear(const Texels& t, TexelPoint at)
{
    const int64_t x = std::clamp<int64_t>(at.x, 0, static_cast<int64_t>(t.width - 1) << kTexelFractionBits);
    const int64_t y = std::clamp<int64_t>(at.y, 0, static_cast<int64_t>(t.height - 1) << kTexelFractionBits);
    const int x0 = static_cast<int>(x >> kTexelFractionBits);
    const int y0 = static_cast<int>(y >> kTexelFractionBits);
    const int wx = static_cast<int>((x >> (kTexelFractionBits - 8)) & 255);
    const int wy = static_cast<int>((y >> (kTexelFractionBits - 8)) & 255);
    const int right = x0 + 1 < t.width ? 4 : 0;
    const int down = y0 + 1 < t.height ? t.pitch : 0;
    const uint8_t* p = t.rgba + static_cast<ptrdiff_t>(y0) * t.pitch + x0 * 4;
    int c[4];
    for (int i = 0; i < 4; ++i) {
        const int top = p[i] * (256 - wx) + p[right + i] * wx;
        const int bottom = p[down + i] * (256 - wx) + p[down + right + i] * wx;
        c[i] = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
    }
    return {c[0], c[1], c[2], c[3]};
}

// Whether blending `s` changes nothing, so the pixel can be left alone.
template <BlendMode Mode> bool blendChangesNothing(const Colour& s)
{
    switch (Mode) {
    case BlendMode::Alpha:
    case BlendMode::Additive:
    case BlendMode::MaskCut:
        return s.a == 0;
    case BlendMode::Premultiplied:
        return s == Colour{0, 0, 0, 0};
    case BlendMode::MaskKeep:
        return s.a == 255;
    }
    return false;
}

// Blends `s` into the pixel. The pixel is read and written whole, four bytes at once: written
// byte by byte, each write may alias anything and makes the compiler fetch everything again.
template <BlendMode Mode> [[gnu::always_inline]] inline void blendPixel(uint8_t* pixel, const Colour& s)
{
    uint8_t d[4];
    std::memcpy(d, pixel, 4);
    const int keep = 255 - s.a;
    uint8_t out[4] = {d[0], d[1], d[2], d[3]};
    const auto byte = [](int value) { return static_cast<uint8_t>(value); };
    switch (Mode) {
    case BlendMode::Alpha:
        out[0] = byte(divide255(s.r * s.a + d[0] * keep));
        out[1] = byte(divide255(s.g * s.a + d[1] * keep));
        out[2] = byte(divide255(s.b * s.a + d[2] * keep));
        out[3] = byte(divide255(s.a * 255 + d[3] * keep));
        break;
    case BlendMode::Additive:
        out[0] = byte(std::min(255, divide255(s.r * s.a) + d[0]));
        out[1] = byte(std::min(255, divide255(s.g * s.a) + d[1]));
        out[2] = byte(std::min(255, divide255(s.b * s.a) + d[2]));
        break;
    case BlendMode::Premultiplied:
        // Colours larger than their alpha (not truly premultiplied) would pass 255.
        out[0] = byte(std::min(255, s.r + divide255(d[0] * keep)));
        out[1] = byte(std::min(255, s.g + divide255(d[1] * keep)));
        out[2] = byte(std::min(255, s.b + divide255(d[2] * keep)));
        out[3] = byte(s.a + divide255(d[3] * keep));
        break;
    case BlendMode::MaskKeep:
        for (int i = 0; i < 4; ++i)
            out[i] = byte(divide255(d[i] * s.a));
        break;
    case BlendMode::MaskCut:
        for (int i = 0; i < 4; ++i)
            out[i] = byte(divide255(d[i] * keep));
        break;
    }
    std::memcpy(pixel, out, 4);
}

// The interpolated vertex colour, rounded to bytes.
int colourChannel(float value)
{
    return static_cast<int>(std::min(std::max(value, 0.0f), 255.0f) + 0.5f);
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
    const Colour corner{colourChannel(v0.attribute[0]), colourChannel(v0.attribute[1]), colourChannel(v0.attribute[2]),
                        colourChannel(v0.attribute[3])};
    // Most pictures are drawn untinted: their texels are the source as they are.
    const bool opaqueWhite = oneColour && corner == Colour{255, 255, 255, 255};
    // Copies, so that the loop holds them in registers.
    const bool textured = texels != nullptr && texels->rgba != nullptr;
    const Texels source = textured ? *texels : Texels{};
    // A texture without pixels is transparent black everywhere.
    const bool transparent = texels != nullptr && texels->rgba == nullptr;

    for (int64_t y = y0; y < y1; ++y) {
        const int64_t row = y - y0;
        int64_t from = 0;
        int64_t to = x1 - x0 - 1;
        for (const Edge& e : edges) {
            narrowRun(e.atFirst + e.perRow * row, e.perColumn, from, to);
        }
        if (from > to) continue;

        // The colour at the run's first pixel (the texture coordinates follow below).
        float value[4];
        for (int i = 0; i < 4; ++i) {
            value[i] = static_cast<float>(atFirst[i] + perRow[i] * static_cast<double>(row) +
                                          static_cast<double>(perColumn[i]) * static_cast<double>(from));
        }
        // Texture coordinates 0..1 over the texture become texel units, texel centres at
        // (i + 0.5) / width.
        TexelPoint texel;
        TexelPoint texelStep;
        if (textured) {
            const double atRow = static_cast<double>(row);
            const double atColumn = static_cast<double>(from);
            const double u = atFirst[4] + perRow[4] * atRow + static_cast<double>(perColumn[4]) * atColumn;
            const double v = atFirst[5] + perRow[5] * atRow + static_cast<double>(perColumn[5]) * atColumn;
            texel = {toTexelFixed(u * source.width - 0.5), toTexelFixed(v * source.height - 0.5)};
            texelStep = {toTexelFixed(static_cast<double>(perColumn[4]) * source.width),
                         toTexelFixed(static_cast<double>(perColumn[5]) * source.height)};
        }
        uint8_t* pixel = target.rgba + (static_cast<size_t>(y) * target.width + static_cast<size_t>(x0 + from)) * 4;
        for (int64_t column = from; column <= to;
             ++column, pixel += 4, texel.x += texelStep.x, texel.y += texelStep.y) {
            const float step = static_cast<float>(column - from);
            Colour s = corner;
            if (!oneColour) {
                s = {colourChannel(value[0] + perColumn[0] * step), colourChannel(value[1] + perColumn[1] * step),
                     colourChannel(value[2] + perColumn[2] * step), colourChannel(value[3] + perColumn[3] * step)};
            }
            if (textured) {
                const Colour t = sampleLinear(source, texel);
                s = opaqueWhite ? t
                                : Colour{divide255(s.r * t.r), divide255(s.g * t.g), divide255(s.b * t.b),
                                         divide255(s.a * t.a)};
            } else if (transparent) {
                s = {0, 0, 0, 0};
            }
            if (blendChangesNothing<Mode>(s)) continue;
            blendPixel<Mode>(pixel, s);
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
        if (p.rgba && p.width > 0 && p.height > 0 && p.pitch >= p.width * 4) {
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
