// A layer filled with a linear gradient: the start colour and opacity at the start of the
// vector, the end colour and opacity at its end. The default vector (0, -1) runs from the top
// edge to the bottom edge. The node's own colour and opacity tint the whole gradient.
#pragma once

#include "engine/Scene.h"

namespace engine {

class GradientLayer : public Layer {
public:
    static Ptr<GradientLayer> create(Color4B start, Color4B end);
    static Ptr<GradientLayer> create(Color4B start, Color4B end, Vec2 vector);
    bool initWithColor(Color4B start, Color4B end, Vec2 vector);

    void setStartColor(Color3B color) { mStart = Color4B(color, mStart.a); }
    Color3B getStartColor() const { return {mStart.r, mStart.g, mStart.b}; }
    void setEndColor(Color3B color) { mEnd = Color4B(color, mEnd.a); }
    Color3B getEndColor() const { return {mEnd.r, mEnd.g, mEnd.b}; }
    void setStartOpacity(uint8_t opacity) { mStart.a = opacity; }
    uint8_t getStartOpacity() const { return mStart.a; }
    void setEndOpacity(uint8_t opacity) { mEnd.a = opacity; }
    uint8_t getEndOpacity() const { return mEnd.a; }
    // The direction of the gradient; its length does not matter.
    void setVector(Vec2 vector) { mVector = vector; }
    Vec2 getVector() const { return mVector; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

private:
    Color4B mStart;
    Color4B mEnd;
    Vec2 mVector{0, -1};
};

} // namespace engine
