/*
 * Fills a layer's box with a linear gradient by colouring only its four corners and sending two
 * triangles to the renderer. Colours are worked out at draw time from the stored ends and vector,
 * so a resize needs no update.
 */
#include "engine/GradientLayer.h"

#include "engine/Renderer.h"

#include <cmath>

namespace engine {

Ptr<GradientLayer> GradientLayer::create(Rgba start, Rgba end)
{
    return create(start, end, Vec2(0, -1));
}

Ptr<GradientLayer> GradientLayer::create(Rgba start, Rgba end, Vec2 vector)
{
    Ptr<GradientLayer> layer = make<GradientLayer>();
    if (!layer->initColors(start, end, vector)) return nullptr;
    return layer;
}

bool GradientLayer::initColors(Rgba start, Rgba end, Vec2 vector)
{
    if (!Layer::init()) return false;
    mStart = start;
    mEnd = end;
    mVector = vector;
    return true;
}

void GradientLayer::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    const Size s = size();
    if (s.width <= 0 || s.height <= 0) return;
    const float length = mVector.length();
    // Only the vector's direction counts; a zero vector falls back to top to bottom instead of
    // dividing by zero.
    const Vec2 dir = length > 0 ? mVector / length : Vec2(0, -1);
    // The gradient runs across the whole box: t = 0 at the corner furthest back along the vector.
    const float span = std::fabs(dir.x) * s.width + std::fabs(dir.y) * s.height;
    const Vec2 centre(s.width / 2, s.height / 2);
    auto colourAt = [&](Vec2 p) {
        // In a 100x50 box with vector (1, 1), corner (0, 0) gives 0, (100, 0) about 0.67 and (100,
        // 50) gives 1.
        const float t = span > 0 ? 0.5f + (p - centre).dot(dir) / span : 0.0f;
        auto mix = [t](uint8_t a, uint8_t b) { return a + (b - a) * t; };
        return Rgba(static_cast<uint8_t>(std::lround(mix(mStart.r, mEnd.r) * color.r / 255)),
                    static_cast<uint8_t>(std::lround(mix(mStart.g, mEnd.g) * color.g / 255)),
                    static_cast<uint8_t>(std::lround(mix(mStart.b, mEnd.b) * color.b / 255)),
                    static_cast<uint8_t>(std::lround(mix(mStart.a, mEnd.a) * opacity / 255)));
    };
    const Vec2 p[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    Vertex v[4];
    // Colours use the untransformed corner, so the gradient turns with the node.
    for (int i = 0; i < 4; ++i)
        v[i] = {transform.apply(p[i]), colourAt(p[i]), {0, 0}};
    // Colour varies linearly across the box, so both triangles agree along their shared diagonal.
    const Vertex triangles[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    renderer.drawTriangles(nullptr, triangles, 6);
}

} // namespace engine
