// Shows its children only inside (or, when it shows outside, only outside) the shape of a node.
//
// SDL's renderer has no stencil buffer, so there are two ways to clip:
// - a shape that is one axis-aligned rectangle (a blank sprite, a colour layer, a drawing of one
//   solid rectangle) becomes a plain clip rectangle, which costs nothing;
// - any other shape: the children are drawn into an offscreen texture, the shape into a second
//   one, the first is multiplied by the second's alpha and the result drawn in place. This needs
//   custom blend modes; renderers without them (the software renderer) clip to the shape's
//   bounding box instead, and a node that shows outside its shape does not clip there at all.
//
// By default the shape's whole geometry counts, whatever its opacity; masking by alpha takes the
// shape's drawn alpha as the coverage, so the transparent parts of a picture used as a mask let
// nothing through.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class ClippingNode : public Node {
public:
    static Ptr<ClippingNode> create();
    static Ptr<ClippingNode> create(Ptr<Node> shape);

    // The shape is placed in this node's space, like a child, but is never drawn itself.
    void setShape(Ptr<Node> shape) { mShape = std::move(shape); }
    Node* shape() const { return mShape.get(); }
    void setShowsOutside(bool outside) { mShowsOutside = outside; }
    bool showsOutside() const { return mShowsOutside; }
    void setMasksByAlpha(bool on) { mMasksByAlpha = on; }
    bool masksByAlpha() const { return mMasksByAlpha; }

    void drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                          Rgb parentColor) override;

    void onEntered() override;
    void onLeaving() override;
    void halt() override;

private:
    bool shapeAsClipRect(const Transform& transform, Rect& out) const;
    bool visitMasked(Renderer& renderer, const Transform& parentTransform, const Transform& transform,
                     uint8_t parentOpacity, Rgb parentColor);
    bool ensureTargets(int width, int height);

    Ptr<Node> mShape;
    bool mShowsOutside = false;
    bool mMasksByAlpha = false;
    Ptr<Texture> mContent;
    Ptr<Texture> mMask;
};

} // namespace engine
