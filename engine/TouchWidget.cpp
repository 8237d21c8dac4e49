/*
 * Turns touches on a node's box into phases for one callback. From entering the scene until
 * leaving it, a listener forwards touches to the virtual touch methods, which use the hit test to
 * update the held flag and then report. The flag changes before each report, so the callback
 * already sees the new state.
 */
#include "engine/TouchWidget.h"

#include "engine/Director.h"

namespace engine {

bool TouchWidget::hits(Vec2 worldPoint) const
{
    const Vec2 local = toLocal(worldPoint);
    const Size s = size();
    return Rect(0, 0, s.width, s.height).contains(local) && isShownThroughClipping(this, worldPoint);
}

bool isShownThroughClipping(const Node* node, Vec2 worldPoint)
{
    // Starts at the parent: a node's own clipping limits its descendants, not itself.
    for (const Node* p = node->parent(); p; p = p->parent()) {
        const auto* clipper = dynamic_cast<const TouchWidget*>(p);
        if (clipper && !clipper->showsDescendantAt(worldPoint)) return false;
    }
    return true;
}

bool TouchWidget::isShownOnScreen() const
{
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

void TouchWidget::onEntered()
{
    Node::onEntered();
    // Entering again without leaving keeps the one listener, so touches are not reported twice.
    if (mListener) return;
    mListener = TouchListener::create();
    mListener->setSwallowing(swallowsTouches());
    mListener->onBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    mListener->onMoved = [this](Touch* t, Event*) { touchMoved(t); };
    mListener->onEnded = [this](Touch* t, Event*) { touchEnded(t); };
    mListener->onCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    Director::instance()->events()->addListener(mListener, touchListenerNode());
}

void TouchWidget::onLeaving()
{
    if (mListener) Director::instance()->events()->removeListener(mListener.get());
    mListener = nullptr;
    // Drops the highlight without reporting a phase to the callback.
    setHeld(false);
    Node::onLeaving();
}

bool TouchWidget::touchBegan(Touch* touch)
{
    // Enabled and visible are checked only here; a touch once claimed is followed to its end.
    if (!mEnabled || !isShownOnScreen() || !hits(touch->location())) return false;
    setHeld(true);
    report(TouchPhase::Began);
    return true;
}

void TouchWidget::touchMoved(Touch* touch)
{
    // Sliding off releases the highlight and sliding back restores it; Moved is reported either
    // way.
    setHeld(hits(touch->location()));
    report(TouchPhase::Moved);
}

void TouchWidget::touchEnded(Touch* touch)
{
    // Let go away from the widget, the touch counts as cancelled.
    const bool inside = hits(touch->location());
    setHeld(false);
    report(inside ? TouchPhase::Ended : TouchPhase::Cancelled);
}

void TouchWidget::touchCancelled(Touch*)
{
    setHeld(false);
    report(TouchPhase::Cancelled);
}

void TouchWidget::report(TouchPhase type)
{
    if (!mTouchCallback) return;
    Ptr<TouchWidget> keep(this); // the callback may remove the widget
    // Runs a copy, since the callback may replace mTouchCallback while it is still executing.
    TouchCallback callback = mTouchCallback;
    callback(this, type);
}

void TouchWidget::setHeld(bool on)
{
    if (mHighlighted == on) return;
    mHighlighted = on;
    onHeldChanged();
}

} // namespace engine
