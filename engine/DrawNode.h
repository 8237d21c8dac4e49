// Shapes drawn in the node's own space: filled polygons with a border, thick segments with round
// ends, dots, rectangles and lines. Shapes are kept as triangles until clear(), so a drawing
// costs nothing to rebuild per frame; the node's colour and opacity tint them all.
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

    void drawPolygon(const Vec2* vertices, int count, Color4F fillColor, float borderWidth, Color4F borderColor);
    void drawPolygon(const std::vector<Vec2>& vertices, Color4F fillColor, float borderWidth, Color4F borderColor)
    {
        drawPolygon(vertices.data(), static_cast<int>(vertices.size()), fillColor, borderWidth, borderColor);
    }
    // A segment `radius` thick on each side of the line, with round ends.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
    void drawDot(Vec2 position, float radius, Color4F color);
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
    // A line one unit wide.
    void drawLine(Vec2 from, Vec2 to, Color4F color);
    void clear();

    // The axis-aligned box around everything drawn, in node space; false when empty.
    bool getDrawnBounds(Rect& out) const;
    // True when the drawing is exactly one opaque axis-aligned rectangle (clipping uses a plain clip for it).
    bool isSingleRect(Rect& out) const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color);
    void addDisc(Vec2 centre, float radius, Color4B color);

    std::vector<Vertex> mTriangles; // node space
    std::vector<Vertex> mScratch;   // the same, transformed, reused each frame
    bool mSingleRect = false;
    Rect mRect;
};

} // namespace engine
