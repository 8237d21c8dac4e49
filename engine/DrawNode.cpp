/*
 * Turns shapes into coloured triangles held in node space and draws them in one call, moved by the
 * node's transform and tinted on the way. The shape methods reduce to addTriangle and addDisc;
 * discs wait in mDiscsDue until makeDiscs expands them into mTriangles. That happens before a
 * triangle is added and before drawing or measuring, so shapes paint in the order they were added.
 * Alongside runs mSingleRect, which addRect alone can set and other shapes clear.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace engine {

namespace {
Rgba toBytes(RgbaF c)
{
    // Clamping first keeps the cast within a byte; 0.5 becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}
// The triangles of a disc, as a fan around its centre.
void appendDisc(std::vector<Vertex>& triangles, Vec2 centre, float radius, Rgba color)
{
    // Enough sides that the edge stays within a quarter unit of the true circle.
    const int sides =
        std::clamp(static_cast<int>(std::ceil(kPi / std::acos(std::max(0.0f, 1 - 0.25f / radius)))), 8, 128);
    // The points of a unit circle with that many sides, worked out once per count: a screen's
    // rounded corners are many discs of a few sizes, and the sines and cosines were most of
    // building them.
    thread_local std::map<int, std::vector<Vec2>> unitCircles;
    // A new count gets an empty entry here, so empty means not yet worked out. A radius of 100
    // gives 45 sides; a radius of 0.25 or less gives the minimum of 8.
    std::vector<Vec2>& unit = unitCircles[sides];
    if (unit.empty())
        for (int i = 1; i <= sides; ++i) {
            // Starts at step 1 and ends on the full turn, which closes the circle; the point at
            // angle 0 is supplied by `previous` below.
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            unit.emplace_back(std::cos(a), std::sin(a));
        }
    // Written in place rather than appended one by one.
    const size_t first = triangles.size();
    triangles.resize(first + 3 * unit.size());
    // Taken after the resize, which may move the storage.
    Vertex* out = triangles.data() + first;
    const Vertex middle{centre, color, {0, 0}};
    Vec2 previous = centre + Vec2(radius, 0);
    for (const Vec2 u : unit) {
        const Vec2 next = centre + Vec2(radius * u.x, radius * u.y);
        *out++ = middle;
        *out++ = {previous, color, {0, 0}};
        *out++ = {next, color, {0, 0}};
        previous = next;
    }
}
} // namespace

Ptr<DrawNode> DrawNode::create()
{
    return createWithInit<DrawNode>();
}

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, Rgba color)
{
    makeDiscs(); // they were added before this triangle
    mTriangles.push_back({a, color, {0, 0}});
    mTriangles.push_back({b, color, {0, 0}});
    mTriangles.push_back({c, color, {0, 0}});
}

void DrawNode::addDisc(Vec2 centre, float radius, Rgba color)
{
    // appendDisc divides by the radius, so zero must not get through.
    if (radius > 0) mDiscsDue.push_back({centre, radius, color});
}

void DrawNode::makeDiscs() const
{
    for (const Disc& disc : mDiscsDue)
        appendDisc(mTriangles, disc.centre, disc.radius, disc.color);
    // Emptied so that a later call appends only newer discs.
    mDiscsDue.clear();
}

void DrawNode::addPolygon(const Vec2* vertices, int count, RgbaF fillColor, float borderWidth, RgbaF borderColor)
{
    if (!vertices || count < 3) return;
    mSingleRect = false;
    const Rgba fill = toBytes(fillColor);
    // Tested after rounding, so an alpha of 0.001 counts as no fill. Five vertices make three
    // triangles.
    if (fill.a > 0)
        for (int i = 1; i + 1 < count; ++i)
            addTriangle(vertices[0], vertices[i], vertices[i + 1], fill);
    if (borderWidth > 0 && borderColor.a > 0) {
        // The modulo joins the last vertex to the first. The border is centred on the edge: a
        // width of 4 reaches 2 to each side.
        for (int i = 0; i < count; ++i)
            addSegment(vertices[i], vertices[(i + 1) % count], borderWidth / 2, borderColor);
    }
}

void DrawNode::addSegment(Vec2 from, Vec2 to, float radius, RgbaF color)
{
    if (radius <= 0) return;
    mSingleRect = false;
    const Rgba c = toBytes(color);
    const Vec2 d = to - from;
    const float length = d.length();
    // A segment of no length would divide by zero; it is left as its end discs, a dot.
    if (length > 0) {
        // The normal scaled to the radius: from (0, 0) to (10, 0) with radius 2 it is (0, 2).
        const Vec2 n = Vec2(-d.y, d.x) * (radius / length);
        addTriangle(from + n, from - n, to - n, c);
        addTriangle(from + n, to - n, to + n, c);
    }
    addDisc(from, radius, c);
    addDisc(to, radius, c);
}

void DrawNode::addDot(Vec2 position, float radius, RgbaF color)
{
    mSingleRect = false;
    addDisc(position, radius, toBytes(color));
}

void DrawNode::addRect(Vec2 origin, Vec2 destination, RgbaF color)
{
    // Read before the triangles go in, and discs still waiting count as content.
    const bool wasEmpty = mTriangles.empty() && mDiscsDue.empty();
    const Rgba c = toBytes(color);
    const Vec2 a = origin, b(destination.x, origin.y), d = destination, e(origin.x, destination.y);
    addTriangle(a, b, d, c);
    addTriangle(a, d, e, c);
    mSingleRect = wasEmpty && c.a == 255;
    // The corners may come in any order: (10, 5) and (2, 9) give origin (2, 5), size 8 by 4.
    mRect = Rect(std::min(origin.x, destination.x), std::min(origin.y, destination.y),
                 std::fabs(destination.x - origin.x), std::fabs(destination.y - origin.y));
}

void DrawNode::addLine(Vec2 from, Vec2 to, RgbaF color)
{
    mSingleRect = false;
    const Vec2 d = to - from;
    const float length = d.length();
    if (length <= 0) return;
    // Half a unit to each side; with no discs added, the ends are square.
    const Vec2 n = Vec2(-d.y, d.x) * (0.5f / length);
    const Rgba c = toBytes(color);
    addTriangle(from + n, from - n, to - n, c);
    addTriangle(from + n, to - n, to + n, c);
}

void DrawNode::clear()
{
    mDiscsDue.clear();
    mTriangles.clear();
    mSingleRect = false;
}

bool DrawNode::drawnBounds(Rect& out) const
{
    makeDiscs();
    if (mTriangles.empty()) return false;
    // Seeded from a real vertex, since starting at zero would pull the origin into the box.
    float minX = mTriangles[0].position.x, maxX = minX, minY = mTriangles[0].position.y, maxY = minY;
    for (const Vertex& v : mTriangles) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    out = Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

bool DrawNode::isSingleRect(Rect& out) const
{
    if (!mSingleRect) return false;
    out = mRect;
    return true;
}

void DrawNode::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    // Returning before makeDiscs leaves the discs of an invisible drawing unbuilt.
    if (opacity == 0) return;
    makeDiscs();
    if (mTriangles.empty()) return;
    mScratch.resize(mTriangles.size());
    const bool tinted = opacity != 255 || !(color == Rgb::kWhite);
    for (size_t i = 0; i < mTriangles.size(); ++i) {
        // A copy, so the stored triangles keep their node-space positions and own colours for the
        // next frame.
        Vertex v = mTriangles[i];
        v.position = transform.apply(v.position);
        if (tinted) {
            // Multiplied before dividing, and rounded down: 200 tinted by 128 gives 100.
            v.color = {static_cast<uint8_t>(v.color.r * color.r / 255), static_cast<uint8_t>(v.color.g * color.g / 255),
                       static_cast<uint8_t>(v.color.b * color.b / 255),
                       static_cast<uint8_t>(v.color.a * opacity / 255)};
        }
        mScratch[i] = v;
    }
    renderer.drawTriangles(nullptr, mScratch.data(), static_cast<int>(mScratch.size()));
}

} // namespace engine
