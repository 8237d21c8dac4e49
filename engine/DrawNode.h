// Shapes drawn in the node's own space: filled polygons with a border, thick segments with round
// ends, dots, rectangles and lines. Shapes are kept as triangles until clear(), so a drawing
// costs nothing to rebuild per frame; the node's colour and opacity tint them all.
//
// Discs (dots and the ends of segments) are many triangles each, and a screen can hold many that
// it never shows (the rounded corners of hidden panels): they are turned into triangles only when
// the drawing is first drawn or measured, in the order they were added.
//
// Polygons are filled as a fan from their first vertex, which is exact for convex shapes (the
// game draws regular polygons and rounded rectangles).
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <vector>

namespace engine {

class DrawNode : public Node {
public:
    static Ptr<DrawNode> create();

    void addPolygon(const Vec2* vertices, int count, RgbaF fillColor, float borderWidth, RgbaF borderColor);
    void addPolygon(const std::vector<Vec2>& vertices, RgbaF fillColor, float borderWidth, RgbaF borderColor)
    {
        addPolygon(vertices.data(), static_cast<int>(vertices.size()), fillColor, borderWidth, borderColor);
    }
    // A segment `radius` thick on each side of the line, with round ends.
    void addSegment(Vec2 from, Vec2 to, float radius, RgbaF color);
    void addDot(Vec2 position, float radius, RgbaF color);
    void addRect(Vec2 origin, Vec2 destination, RgbaF color);
    // A line one unit wide.
    void addLine(Vec2 from, Vec2 to, RgbaF color);
    void clear();

    // The axis-aligned box around everything drawn, in node space; false when empty.
    bool drawnBounds(Rect& out) const;
    // True when the drawing is exactly one opaque axis-aligned rectangle (clipping uses a plain clip for it).
    bool isSingleRect(Rect& out) const;

    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Rgba color);
    void addDisc(Vec2 centre, float radius, Rgba color);
    // Appends the triangles of the discs added since the last call.
    void makeDiscs() const;

    struct Disc {
        Vec2 centre;
        float radius;
        Rgba color;
    };
    // Made when first needed (drawn or measured), so both change in const calls.
    mutable std::vector<Disc> mDiscsDue;    // drawn after every triangle, in this order
    mutable std::vector<Vertex> mTriangles; // node space
    std::vector<Vertex> mScratch;           // the same, transformed, reused each frame
    bool mSingleRect = false;
    Rect mRect;
};

} // namespace engine
