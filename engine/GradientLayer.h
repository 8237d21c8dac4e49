// A layer filled with a linear gradient: the start colour and opacity at the start of the
// vector, the end colour and opacity at its end. The default vector (0, -1) runs from the top
// edge to the bottom edge. The node's own colour and opacity tint the whole gradient.
#pragma once

#include "engine/Scene.h"

namespace engine {

class GradientLayer : public Layer {
public:
    static Ptr<GradientLayer> create(Rgba start, Rgba end);
    static Ptr<GradientLayer> create(Rgba start, Rgba end, Vec2 vector);
    bool initColors(Rgba start, Rgba end, Vec2 vector);

    // The colours (with their opacity) at the two ends, and the direction of the gradient.
    Rgba startColor() const { return mStart; }
    Rgba endColor() const { return mEnd; }
    Vec2 direction() const { return mVector; }

    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;

private:
    Rgba mStart;
    Rgba mEnd;
    Vec2 mVector{0, -1};
};

} // namespace engine
