/*
 * Scrolling comes down to one number, the container's y, which runs from topY() (zero or negative)
 * up to bottomY(), zero. Touches, the wheel and the jumps to either end write it directly, and
 * update() eases it back after a release past an end. A touch sets mTracking, then mDragging once
 * it has moved far enough, and finishDrag() clears both and decides whether to spring. The sizes
 * have to be set through setViewSize() and setInnerSize(), which keep topY() from rising above
 * bottomY().
 */
#include "engine/widgets/ScrollView.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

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
    setAnchor({0, 0});
    mContainer = Node::create();
    // The call names Node because this class's own addChild would put the container into itself.
    Node::addChild(mContainer, 0);
    mTouchCatcher = Node::create();
    Node::addChild(mTouchCatcher, INT_MAX);
    return true;
}

void ScrollView::setViewSize(Size size)
{
    setSize(size);
    // Passing the container its own size again makes it grow if the view is now larger, and puts
    // it back at the top.
    setInnerSize(mContainer->size());
}

void ScrollView::setInnerSize(Size inner)
{
    const Size view = size();
    mContainer->setSize({std::max(inner.width, view.width), std::max(inner.height, view.height)});
    scrollToTop();
}

float ScrollView::topY() const
{
    // With a view 400 high and content 1000 high this is -600: the container hangs 600 below the
    // view's lower edge, so the tops line up.
    return size().height - mContainer->size().height;
}

void ScrollView::scrollToTop()
{
    mSpringing = false;
    mContainer->setPosition(0, topY());
}

void ScrollView::scrollToBottom()
{
    mSpringing = false;
    mContainer->setPosition(0, bottomY());
}

float ScrollView::scrolledDistance() const
{
    return mContainer->y() - topY();
}

bool ScrollView::showsDescendantAt(Vec2 worldPoint) const
{
    const Vec2 local = toLocal(worldPoint);
    const Size s = size();
    return Rect(0, 0, s.width, s.height).contains(local);
}

void ScrollView::onEntered()
{
    TouchWidget::onEntered();
    startUpdates();
    // The listener holds a bare `this`, so it lives only between entering and leaving; onLeaving()
    // clears the pointer so that entering again registers a new one.
    if (mWheelListener) return;
    mWheelListener = WheelListener::create();
    mWheelListener->onTurned = [this](Vec2 at, float notches, Event* event) { wheelTurned(at, notches, event); };
    Director::instance()->events()->addListener(mWheelListener, mTouchCatcher.get());
}

void ScrollView::onLeaving()
{
    if (mWheelListener) Director::instance()->events()->removeListener(mWheelListener.get());
    mWheelListener = nullptr;
    TouchWidget::onLeaving();
}

void ScrollView::wheelTurned(Vec2 at, float notches, Event* event)
{
    // While a finger is tracked the wheel is ignored, so the two never move the container against
    // each other. A turn refused here is left unconsumed.
    if (!isEnabled() || !isShownOnScreen() || !hits(at) || mTracking) return;
    event->consume();
    // Turned away from the player, the wheel brings the top of the content back into view.
    mSpringing = false;
    const float y = mContainer->y() - notches * size().height * kWheelNotchShare;
    mContainer->setY(std::clamp(y, topY(), bottomY()));
}

void ScrollView::drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                                  Rgb parentColor)
{
    if (!isVisible()) return;
    const Transform t = parentTransform * toParentTransform();
    const Size s = size();
    const Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    // The minimum and absolute values keep the rectangle's size positive when the transform
    // mirrors an axis.
    const Rect clip(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    renderer.pushClipRect(clip);
    TouchWidget::drawWithChildren(renderer, parentTransform, parentOpacity, parentColor);
    renderer.popClipRect();
}

bool ScrollView::touchBegan(Touch* touch)
{
    if (!isEnabled() || !isShownOnScreen() || !hits(touch->location())) return false;
    mTracking = true;
    mDragging = false;
    mSpringing = false;
    report(TouchPhase::Began);
    return true;
}

void ScrollView::touchMoved(Touch* touch)
{
    if (!mTracking) return;
    if (!mDragging) {
        if (touch->location().distance(touch->startLocation()) < kDragThreshold) return;
        mDragging = true;
        // From here the touch is a drag: the buttons under the finger let go of it.
        Director::instance()->events()->cancelTouchExcept(touchListener());
        // The first step covers the whole way from the touch's start, so the content makes up the
        // distance spent below the threshold; later steps add only the newest delta.
        moveContainerBy(touch->location().y - touch->startLocation().y);
    } else {
        moveContainerBy(touch->delta().y);
    }
    report(TouchPhase::Moved);
}

void ScrollView::touchEnded(Touch*)
{
    if (!mTracking) return;
    finishDrag();
    report(TouchPhase::Ended);
}

void ScrollView::touchCancelled(Touch*)
{
    if (!mTracking) return;
    finishDrag();
    report(TouchPhase::Cancelled);
}

void ScrollView::finishDrag()
{
    mTracking = false;
    mDragging = false;
    const float y = mContainer->y();
    // This looks at the position, not at mDragging: a plain tap that caught the container in the
    // middle of its spring must let it go on afterwards.
    mSpringing = y < topY() || y > bottomY();
}

void ScrollView::moveContainerBy(float dy)
{
    const float y = mContainer->y();
    // With topY() at -600, y at -590 and dy at -30, next is -620; the 20 past the end are halved
    // and the container lands on -610. From there another -10 gives -615, because only the new
    // travel is halved.
    float next = y + dy;
    if (mBounce) {
        // Beyond an end the content lags behind the finger.
        if (next < topY()) next = std::min(y, topY()) + (next - std::min(y, topY())) * kOverscrollResistance;
        if (next > bottomY()) next = std::max(y, bottomY()) + (next - std::max(y, bottomY())) * kOverscrollResistance;
    } else {
        next = std::clamp(next, topY(), bottomY());
    }
    mContainer->setY(next);
}

void ScrollView::update(float dt)
{
    if (!mSpringing) return;
    const float y = mContainer->y();
    const float target = std::clamp(y, topY(), bottomY());
    // At 60 frames a second each step closes a fifth of the gap, 20 units becoming 16. The cap at
    // 1 stops a long frame from overshooting the end.
    const float step = (target - y) * std::min(1.0f, kSpringRate * dt);
    // The steps shrink with the gap and would hardly ever land exactly, so the last half unit is
    // jumped.
    if (std::fabs(target - y) < 0.5f) {
        mContainer->setY(target);
        mSpringing = false;
        return;
    }
    mContainer->setY(y + step);
}

} // namespace engine
