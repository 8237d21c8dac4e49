// The base of the touch widgets (Button, ScrollView, Slider): an enabled flag, a touch listener
// that swallows the touches the widget claims, a hit test on the content box, and one callback
// that hears the phases of a claimed touch with the widget as sender.
//
// A widget inside a scroll view is hit only where the scroll view shows it: content scrolled out
// of the view is clipped away on screen and does not take touches either.
#pragma once

#include "engine/Events.h"
#include "engine/Node.h"

#include <functional>

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// No widget among the node's ancestors clips the point (in scene space) away: what a scroll view
// does not show cannot be touched. Menus inside scroll views ask it too.
bool isShownThroughClipping(const Node* node, Vec2 worldPoint);

class TouchWidget : public Node {
public:
    using TouchCallback = std::function<void(RefCounted* sender, TouchPhase type)>;

    void setTouchCallback(TouchCallback callback) { mTouchCallback = std::move(callback); }
    virtual void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    // Whether the finger is down on the widget right now.
    bool isHeld() const { return mHighlighted; }

    // The point (in scene space) is on the widget's content box and not clipped away.
    virtual bool hits(Vec2 worldPoint) const;
    // Where this widget clips its descendants (scroll views): the point is inside the shown area.
    virtual bool showsDescendantAt(Vec2 worldPoint) const { return true; }

    void onEntered() override;
    void onLeaving() override;

protected:
    // The widget's own reaction; return false from touchBegan to leave the touch to others.
    virtual bool touchBegan(Touch* touch);
    virtual void touchMoved(Touch* touch);
    virtual void touchEnded(Touch* touch);
    virtual void touchCancelled(Touch* touch);
    virtual void onHeldChanged() {}
    // The node whose listener hears the touches; the widget itself unless a subclass needs the
    // touch before its own children do (scroll views).
    virtual Node* touchListenerNode() { return this; }
    virtual bool swallowsTouches() const { return true; }
    void report(TouchPhase type);
    void setHeld(bool on);
    // The widget and every ancestor are visible.
    bool isShownOnScreen() const;
    TouchListener* touchListener() const { return mListener.get(); }

private:
    Ptr<TouchListener> mListener;
    TouchCallback mTouchCallback;
    bool mEnabled = true;
    bool mHighlighted = false;
};

} // namespace engine
