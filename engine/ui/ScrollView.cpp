/*
 * Scrolls a container node vertically inside a clipped view. A touch starts out as a possible tap
 * and becomes a drag once it passes the threshold; moves then go through moveContainerBy, which
 * resists or stops at the ends. finishDrag decides whether the container was left past an end, and
 * update pulls it back over the next frames. The container's y position is the whole scroll state,
 * read against topY and bottomY.
 */
#include "engine/ui/ScrollView.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine::ui {

namespace {
// Past an end, the content follows the finger at this fraction of its travel.
constexpr float kOverscrollResistance = 0.5f;
// How quickly a pulled container springs back (fraction of the gap closed per second, roughly).
constexpr float kSpringRate = 12;
} // namespace

Ptr<ScrollView> ScrollView::create()
{
    return createWithInit<ScrollView>();
}

bool ScrollView::init()
{
    setAnchorPoint({0, 0});
    mContainer = Node::create();
    // The qualified call runs Node's own addChild, bypassing any override. The touch catcher gets
    // the highest order so that it stays above the container.
    Node::addChild(mContainer, 0);
    mTouchCatcher = Node::create();
    Node::addChild(mTouchCatcher, INT_MAX);
    return true;
}

void ScrollView::setViewSize(Size size)
{
    setContentSize(size);
    // Passing the container's own size back in raises it to the new view size where needed and
    // returns to the top. A smaller view does not shrink the container.
    setInnerContainerSize(mContainer->getContentSize());
}

void ScrollView::setInnerContainerSize(Size size)
{
    const Size view = getContentSize();
    mContainer->setContentSize({std::max(size.width, view.width), std::max(size.height, view.height)});
    jumpToTop();
}

// With a view 400 high and a container 1000 high this is -600, which puts the container's top edge
// at 400, level with the view's. It is not positive while the container is at least as high as the
// view, as setInnerContainerSize makes it.
float ScrollView::topY() const
{
    return getContentSize().height - mContainer->getContentSize().height;
}

void ScrollView::jumpToTop()
{
    mSpringing = false;
    mContainer->setPosition(0, topY());
}

void ScrollView::jumpToBottom()
{
    mSpringing = false;
    mContainer->setPosition(0, bottomY());
}

// Zero at the top and growing as the container moves up: at y -450 with topY -600 it is 150. It is
// negative while the content is pulled past the top.
float ScrollView::getScrolledDistance() const
{
    return mContainer->getPositionY() - topY();
}

bool ScrollView::showsDescendantAt(Vec2 worldPoint) const
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

void ScrollView::onEnter()
{
    Widget::onEnter();
    scheduleUpdate();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                       Color3B parentColor)
{
    if (!isVisible()) return;
    const AffineTransform t = parentTransform * getNodeToParentTransform();
    const Size s = getContentSize();
    const Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    // Min and fabs keep the rectangle's size positive when a negative scale swaps the corners.
    const Rect clip(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    renderer.pushClipRect(clip);
    Widget::visit(renderer, parentTransform, parentOpacity, parentColor);
    renderer.popClipRect();
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    if (!isEnabled() || !isShownOnScreen() || !hitTest(touch->getLocation())) return false;
    mTracking = true;
    mDragging = false;
    // Touching the content while it springs back stops it under the finger.
    mSpringing = false;
    report(TouchEventType::Began);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    if (!mTracking) return;
    if (!mDragging) {
        if (touch->getLocation().distance(touch->getStartLocation()) < kDragThreshold) return;
        mDragging = true;
        // From here the touch is a drag: the buttons under the finger let go of it.
        Director::getInstance()->getEventDispatcher()->cancelTouchForOthers(getTouchListener());
        // The first drag step covers the whole travel since the touch began, including moves
        // ignored below the threshold; later steps add only the latest delta.
        moveContainerBy(touch->getLocation().y - touch->getStartLocation().y);
    } else {
        moveContainerBy(touch->getDelta().y);
    }
    report(TouchEventType::Moved);
}

void ScrollView::onTouchEnded(Touch*)
{
    if (!mTracking) return;
    finishDrag();
    report(TouchEventType::Ended);
}

void ScrollView::onTouchCancelled(Touch*)
{
    if (!mTracking) return;
    finishDrag();
    report(TouchEventType::Cancelled);
}

void ScrollView::finishDrag()
{
    mTracking = false;
    mDragging = false;
    const float y = mContainer->getPositionY();
    mSpringing = y < topY() || y > bottomY();
}

void ScrollView::moveContainerBy(float dy)
{
    const float y = mContainer->getPositionY();
    float next = y + dy;
    // Only travel past the end is halved. With topY -600, moving by -30 from -590 would reach
    // -620, and the 20 beyond become 10, giving -610. When y is already past the end, min and max
    // make y the base, so the entire step is halved, also on the way back.
    if (mBounce) {
        // Beyond an end the content lags behind the finger.
        if (next < topY()) next = std::min(y, topY()) + (next - std::min(y, topY())) * kOverscrollResistance;
        if (next > bottomY()) next = std::max(y, bottomY()) + (next - std::max(y, bottomY())) * kOverscrollResistance;
    } else {
        next = std::clamp(next, topY(), bottomY());
    }
    mContainer->setPositionY(next);
}

void ScrollView::update(float dt)
{
    if (!mSpringing) return;
    const float y = mContainer->getPositionY();
    const float target = std::clamp(y, topY(), bottomY());
    // At 60 frames a second each step closes a fifth of the gap, so 20 becomes 16. The cap at 1
    // keeps a long frame from overshooting the target.
    const float step = (target - y) * std::min(1.0f, kSpringRate * dt);
    // Steps shrink with the gap, so the last half unit is snapped to let the spring finish.
    if (std::fabs(target - y) < 0.5f) {
        mContainer->setPositionY(target);
        mSpringing = false;
        return;
    }
    mContainer->setPositionY(y + step);
}

} // namespace engine::ui
