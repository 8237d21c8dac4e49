/*
 * Gives a node its touch handling: a listener that lives from onEnter to onExit, the test of
 * whether a touch belongs to the widget, the highlight and the reports to the touch callback. A
 * touch claimed in onTouchBegan leads to moved reports and then to an ended or cancelled one.
 * Subclasses change this by overriding the touch methods, hitTest() or onHighlightChanged().
 */
#include "engine/ui/Widget.h"

#include "engine/Director.h"

namespace engine::ui {

bool Widget::hitTest(Vec2 worldPoint) const
{
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local) && isShownThroughClipping(this, worldPoint);
}

bool isShownThroughClipping(const Node* node, Vec2 worldPoint)
{
    // The walk starts at the parent, so a widget's own clipping does not count against itself. One
    // refusing ancestor is enough, however far up, and plain nodes are passed over.
    for (const Node* p = node->getParent(); p; p = p->getParent()) {
        const auto* clipper = dynamic_cast<const Widget*>(p);
        if (clipper && !clipper->showsDescendantAt(worldPoint)) return false;
    }
    return true;
}

bool Widget::isShownOnScreen() const
{
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void Widget::onEnter()
{
    Node::onEnter();
    // A listener that is still there is kept, so entering again does not register a second one.
    if (mListener) return;
    mListener = EventListenerTouchOneByOne::create();
    mListener->setSwallowTouches(swallowsTouches());
    // The handlers hold a bare this pointer, which is why onExit has to take the listener out
    // again.
    mListener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    mListener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    mListener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    mListener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(mListener,
                                                                                          touchListenerNode());
}

void Widget::onExit()
{
    if (mListener) Director::getInstance()->getEventDispatcher()->removeEventListener(mListener.get());
    mListener = nullptr;
    setHighlighted(false);
    Node::onExit();
}

bool Widget::onTouchBegan(Touch* touch)
{
    if (!mEnabled || !isShownOnScreen() || !hitTest(touch->getLocation())) return false;
    setHighlighted(true);
    report(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch)
{
    // Sliding off the widget drops the highlight and sliding back restores it, while the touch
    // stays claimed.
    setHighlighted(hitTest(touch->getLocation()));
    report(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch)
{
    // Let go away from the widget, the touch counts as cancelled.
    const bool inside = hitTest(touch->getLocation());
    setHighlighted(false);
    report(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Widget::onTouchCancelled(Touch*)
{
    setHighlighted(false);
    report(TouchEventType::Cancelled);
}

void Widget::report(TouchEventType type)
{
    if (!mTouchCallback) return;
    Ptr<Widget> keep(this); // the callback may remove the widget
    // The callback may set a new one, so a copy is run rather than the member.
    TouchCallback callback = mTouchCallback;
    callback(this, type);
}

void Widget::setHighlighted(bool on)
{
    // The hook runs on real changes only, so repeated moves inside the widget cost no redraw work.
    if (mHighlighted == on) return;
    mHighlighted = on;
    onHighlightChanged();
}

} // namespace engine::ui
