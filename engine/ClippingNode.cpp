/*
 * Draws a node's children only where another node, the shape, draws, or only where it does not.
 * The shape is held apart from the children, so entering, leaving and halting are passed on to it
 * by hand. Drawing tries the cheapest way first: an upright plain rectangle becomes a clip
 * rectangle of the renderer. Other shapes go through two textures, one for the children and one
 * for the shape's coverage, which are multiplied and drawn in place. Where that cannot be done,
 * the shape's bounding box clips instead, or nothing is cut when the outside is shown.
 */
#include "engine/ClippingNode.h"

#include "engine/DrawNode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The part of a node's own space it draws into (before children).
Rect ownDrawnRect(const Node& node)
{
    if (const auto* draw = dynamic_cast<const DrawNode*>(&node)) {
        Rect r;
        return draw->drawnBounds(r) ? r : Rect();
    }
    const Size box = node.size();
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        // The drawn size can differ from the box and is centred on it: a box 100 wide with 120
        // drawn starts at x = -10.
        const Size drawn = sprite->drawnSize();
        return Rect((box.width - drawn.width) / 2, (box.height - drawn.height) / 2, drawn.width, drawn.height);
    }
    return Rect(0, 0, box.width, box.height);
}

// Bounds of a node and its visible children, in the space `parentTransform` maps to.
Rect drawnBounds(const Node& node, const Transform& parentTransform)
{
    if (!node.isVisible()) return {};
    const Transform t = parentTransform * node.toParentTransform();
    Rect bounds = t.boundsOf(ownDrawnRect(node));
    for (const Ptr<Node>& child : node.children())
        bounds = bounds.united(drawnBounds(*child, t));
    return bounds;
}

// Rectangles that only touch do not overlap, and `out` is then left as it was. `out` may be `a` or
// `b` itself, since all edges are read before it is written.
bool intersect(const Rect& a, const Rect& b, Rect& out)
{
    const float minX = std::max(a.minX(), b.minX()), maxX = std::min(a.maxX(), b.maxX());
    const float minY = std::max(a.minY(), b.minY()), maxY = std::min(a.maxY(), b.maxY());
    if (maxX <= minX || maxY <= minY) return false;
    out = {minX, minY, maxX - minX, maxY - minY};
    return true;
}

} // namespace

Ptr<ClippingNode> ClippingNode::create()
{
    return createWithInit<ClippingNode>();
}

Ptr<ClippingNode> ClippingNode::create(Ptr<Node> shape)
{
    Ptr<ClippingNode> node = create();
    node->setShape(std::move(shape));
    return node;
}

void ClippingNode::onEntered()
{
    Node::onEntered();
    // The check keeps a shape that is already in the running scene from being entered twice.
    if (mShape && !mShape->isInRunningScene()) mShape->onEntered();
}

void ClippingNode::onLeaving()
{
    // The reverse of entering: the shape leaves before this node does.
    if (mShape && mShape->isInRunningScene()) mShape->onLeaving();
    Node::onLeaving();
}

void ClippingNode::halt()
{
    if (mShape) mShape->halt();
    Node::halt();
}

// Succeeds only if the shape covers exactly one upright rectangle; `out` is set only then.
// Children could draw beyond that rectangle, so a shape that has them is refused.
bool ClippingNode::shapeAsClipRect(const Transform& transform, Rect& out) const
{
    if (!mShape->children().empty()) return false;
    Rect local;
    if (const auto* draw = dynamic_cast<const DrawNode*>(mShape.get())) {
        if (!draw->isSingleRect(local)) return false;
    } else if (const auto* sprite = dynamic_cast<const Sprite*>(mShape.get())) {
        // A texture may have transparent parts, so only an untextured sprite counts as a full
        // rectangle.
        if (sprite->texture()) return false;
        local = ownDrawnRect(*sprite);
    } else if (dynamic_cast<const ColorLayer*>(mShape.get())) {
        local = ownDrawnRect(*mShape);
    } else {
        return false;
    }
    const Transform t = transform * mShape->toParentTransform();
    if (std::fabs(t.b) > 1e-4f || std::fabs(t.c) > 1e-4f) return false; // turned: not a rectangle on screen
    out = t.boundsOf(local);
    return true;
}

void ClippingNode::drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                                    Rgb parentColor)
{
    if (!isVisible()) return;
    // With no shape at all the children are drawn unclipped in either mode; a hidden shape lets
    // them through only when the outside is shown.
    if (!mShape || !mShape->isVisible()) {
        // No shape to clip to: a node that shows outside shows everything, a plain one nothing.
        if (!mShape || mShowsOutside) Node::drawWithChildren(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    // Used for the shape only. Node::drawWithChildren gets the parent's transform, as it applies
    // this node's own itself.
    const Transform transform = parentTransform * toParentTransform();
    Rect clip;
    if (!mShowsOutside && shapeAsClipRect(transform, clip)) {
        renderer.pushClipRect(clip);
        Node::drawWithChildren(renderer, parentTransform, parentOpacity, parentColor);
        renderer.popClipRect();
        return;
    }
    // visitMasked fails only before it has drawn anything, so going on to the fallbacks below
    // draws nothing twice.
    if (renderer.supportsMasking() && visitMasked(renderer, parentTransform, transform, parentOpacity, parentColor))
        return;
    if (mShowsOutside) {
        Node::drawWithChildren(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    renderer.pushClipRect(drawnBounds(*mShape, transform));
    Node::drawWithChildren(renderer, parentTransform, parentOpacity, parentColor);
    renderer.popClipRect();
}

// Both textures are made at the same size, so measuring the content one is enough and one set of
// texture coordinates fits both.
bool ClippingNode::ensureTargets(int width, int height)
{
    if (mContent && mContent->sdlTexture() && mContent->pixelWidth() >= width && mContent->pixelHeight() >= height &&
        mMask && mMask->sdlTexture())
        return true;
    // Grown in steps so that a moving or growing shape does not make new textures every frame.
    auto roundUp = [](int v) { return (v + 63) / 64 * 64; };
    mContent = Texture::createTarget(roundUp(width), roundUp(height));
    mMask = Texture::createTarget(roundUp(width), roundUp(height));
    return mContent && mMask;
}

// True means handled, also when nothing would be visible; false means the textures could not be
// had.
bool ClippingNode::visitMasked(Renderer& renderer, const Transform& parentTransform, const Transform& transform,
                               uint8_t parentOpacity, Rgb parentColor)
{
    // The region of the current target that can show anything.
    Rect region(0, 0, static_cast<float>(renderer.targetWidth()), static_cast<float>(renderer.targetHeight()));
    Rect clip;
    if (renderer.clipRect(clip) && !intersect(region, clip, region)) return true;
    // With the outside shown, children far from the shape count too, so the shape does not narrow
    // the region.
    if (!mShowsOutside && !intersect(region, drawnBounds(*mShape, transform), region)) return true;
    // Rounded outwards to keep partly covered pixels: 10.3 to 20.2 gives rx = 10 and rw = 11.
    const int rx = static_cast<int>(std::floor(region.minX()));
    const int ry = static_cast<int>(std::floor(region.minY()));
    const int rw = static_cast<int>(std::ceil(region.maxX())) - rx;
    const int rh = static_cast<int>(std::ceil(region.maxY())) - ry;
    if (rw <= 0 || rh <= 0) return true;
    if (!ensureTargets(rw, rh)) return false;

    const int tw = mContent->pixelWidth(), th = mContent->pixelHeight();
    // Moves the region's corner to the texture's origin, so the textures need only the region's
    // size.
    const Transform toRegion = Transform::translation(static_cast<float>(-rx), static_cast<float>(-ry));
    const Rgba transparent(0, 0, 0, 0);

    // 1. The children, as they would be drawn, into the content texture.
    renderer.pushTarget(*mContent);
    renderer.clear(transparent);
    Node::drawWithChildren(renderer, toRegion * parentTransform, parentOpacity, parentColor);
    renderer.popTarget();

    // 2. The shape's coverage into the mask texture.
    renderer.pushTarget(*mMask);
    renderer.clear(transparent);
    renderer.setForceOpaque(!mMasksByAlpha);
    // Full opacity and white, because the parent's fade and tint are already in the content and
    // must not weaken the mask.
    mShape->drawWithChildren(renderer, toRegion * transform, 255, Rgb::kWhite);
    // Flushed while the opaque setting still holds, so that drawing the renderer has held back
    // does not miss it.
    renderer.flush();
    renderer.setForceOpaque(false);
    renderer.popTarget();

    // 3. Content times coverage (or times what the coverage leaves out).
    const float u = static_cast<float>(rw) / static_cast<float>(tw);
    // The textures may be larger than the region, which lies at the v = 1 end: rh = 48 in th = 64
    // gives vTop = 0.25.
    const float vTop = 1 - static_cast<float>(rh) / static_cast<float>(th);
    const Vec2 uvs[4] = {{0, 1}, {u, 1}, {u, vTop}, {0, vTop}};
    const float w = static_cast<float>(rw), h = static_cast<float>(rh);
    const Vec2 local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    renderer.pushTarget(*mContent);
    renderer.drawQuad(mMask.get(), local, uvs, Rgba(255, 255, 255, 255),
                      mShowsOutside ? BlendMode::MaskCut : BlendMode::MaskKeep);
    renderer.popTarget();

    // 4. The result in place; its colours are already multiplied by alpha.
    const float x = static_cast<float>(rx), y = static_cast<float>(ry);
    const Vec2 placed[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Drawn untinted at full opacity: the parent's opacity went in with the children, and a second
    // time would fade them twice.
    renderer.drawQuad(mContent.get(), placed, uvs, Rgba(255, 255, 255, 255), BlendMode::Premultiplied);
    return true;
}

} // namespace engine
