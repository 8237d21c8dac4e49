// Shows its children only inside (or, inverted, only outside) the shape of a stencil node.
//
// SDL's renderer has no stencil buffer, so there are two ways to clip:
// - a stencil that is one axis-aligned rectangle (a blank sprite, a colour layer, a drawing of one
//   solid rectangle) becomes a plain clip rectangle, which costs nothing;
// - any other shape: the children are drawn into an offscreen texture, the stencil into a second
//   one, the first is multiplied by the second's alpha and the result drawn in place. This needs
//   custom blend modes; renderers without them (the software renderer) clip to the stencil's
//   bounding box instead, and an inverted stencil there does not clip at all.
//
// The alpha threshold: at 1 (the default) the stencil's whole geometry counts, whatever its
// opacity; below 1 the stencil's drawn alpha is the coverage, so the transparent parts of a
// picture used as a mask let nothing through.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class ClippingNode : public Node {
public:
    static Ptr<ClippingNode> create();
    static Ptr<ClippingNode> create(Ptr<Node> stencil);

    // The stencil is placed in this node's space, like a child, but is never drawn itself.
    void setStencil(Ptr<Node> stencil) { mStencil = std::move(stencil); }
    Node* stencil() const { return mStencil.get(); }
    void setInverted(bool inverted) { mInverted = inverted; }
    bool isInverted() const { return mInverted; }
    void setAlphaThreshold(float threshold) { mAlphaThreshold = threshold; }
    float alphaThreshold() const { return mAlphaThreshold; }

    void drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                          Rgb parentColor) override;

    void onEntered() override;
    void onLeaving() override;
    void halt() override;

private:
    bool stencilAsClipRect(const Transform& transform, Rect& out) const;
    bool visitMasked(Renderer& renderer, const Transform& parentTransform, const Transform& transform,
                     uint8_t parentOpacity, Rgb parentColor);
    bool ensureTargets(int width, int height);

    Ptr<Node> mStencil;
    bool mInverted = false;
    float mAlphaThreshold = 1;
    Ptr<Texture> mContent;
    Ptr<Texture> mMask;
};

} // namespace engine
