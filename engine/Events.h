// Touch and key events. Listeners belong to a node and hear events only while that node is in
// the running scene; they are asked in scene-graph order, the node drawn on top first.
//
// Touches are single: the mouse on desktop, the first finger on a phone, the driver's script.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"

#include <functional>
#include <vector>

namespace engine {

class Touch {
public:
    // In scene units (y-up, origin at the lower left of the visible area).
    Vec2 location() const { return mLocation; }
    Vec2 previousLocation() const { return mPrevious; }
    Vec2 startLocation() const { return mStart; }
    Vec2 delta() const { return mLocation - mPrevious; }

    void setLocation(Vec2 p)
    {
        mPrevious = mLocation;
        mLocation = p;
    }
    void start(Vec2 p) { mStart = mPrevious = mLocation = p; }

private:
    Vec2 mLocation, mPrevious, mStart;
};

class Event {
public:
    void consume() { mStopped = true; }
    bool consumed() const { return mStopped; }

private:
    bool mStopped = false;
};

enum class Key { Unknown, Escape, Backspace, Back, Enter, Space, Left, Right, Up, Down, Other };

// The phone's back key arrives as Escape (or Back); Backspace acts the same on desktop.
constexpr bool isBackKey(Key key)
{
    return key == Key::Escape || key == Key::Back || key == Key::Backspace;
}

class Listener : public RefCounted {
public:
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    Node* node() const { return mNode; }

private:
    friend class InputDispatcher;
    Node* mNode = nullptr; // not owned: the node removes its listeners when it goes away
    bool mEnabled = true;
    bool mRemoved = false;
};

class TouchListener : public Listener {
public:
    static Ptr<TouchListener> create() { return make<TouchListener>(); }
    // Answer true to claim the touch: only claiming listeners hear its moves and its end.
    std::function<bool(Touch*, Event*)> onBegan;
    std::function<void(Touch*, Event*)> onMoved;
    std::function<void(Touch*, Event*)> onEnded;
    std::function<void(Touch*, Event*)> onCancelled;
    // A swallowing listener that claims a touch hides it from every listener below it.
    void setSwallowing(bool on) { mSwallow = on; }
    bool isSwallowing() const { return mSwallow; }

private:
    friend class InputDispatcher;
    bool mSwallow = false;
    bool mClaimed = false;
};

class KeyListener : public Listener {
public:
    static Ptr<KeyListener> create() { return make<KeyListener>(); }
    std::function<void(Key, Event*)> onPressed;
    std::function<void(Key, Event*)> onReleased;
};

// The mouse wheel (desktop only; a phone has none): `notches` turned at a point in scene units,
// positive away from the player (towards the top of a list). Consuming the event stops it.
class WheelListener : public Listener {
public:
    static Ptr<WheelListener> create() { return make<WheelListener>(); }
    std::function<void(Vec2 at, float notches, Event*)> onTurned;
};

class InputDispatcher {
public:
    void addListener(Ptr<Listener> listener, Node* node);
    void removeListener(Listener* listener);
    void removeListenersOf(Node* node);
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }

    // Single-touch input in scene units.
    void sendTouchBegan(Vec2 location);
    void sendTouchMoved(Vec2 location);
    void sendTouchEnded(Vec2 location);
    void sendTouchCancelled();
    bool isTouchDown() const { return mTouchDown; }
    // While set, a touch (its beginning, moves and end) is taken only when `gate` answers true: a
    // played-back run takes its recorded touches and none of the player's. Empty takes every touch.
    void setTouchGate(std::function<bool()> gate) { mTouchGate = std::move(gate); }
    void sendKeyPressed(Key key);
    void sendKeyReleased(Key key);
    void sendWheel(Vec2 at, float notches);
    void clear();

    // Enabled listeners whose node is in the running scene, the top-most first (physics contacts
    // are handed out in this order).
    std::vector<Ptr<Listener>> listenersInOrder() const;
    // Ends the current touch as cancelled for every listener that claimed it except `keeper`, which
    // goes on hearing it: a scroll view that starts dragging takes the touch from the buttons in it.
    void cancelTouchExcept(Listener* keeper);

private:
    // Listeners whose node is in the running scene, the top-most first.
    template <class T> std::vector<Ptr<T>> listenersOfKind() const;
    void finishTouch(bool cancelled);

    std::vector<Ptr<Listener>> mListeners;
    Touch mTouch;
    bool mTouchDown = false;
    bool mEnabled = true;
    std::function<bool()> mTouchGate;
    bool touchShut() const { return mTouchGate && !mTouchGate(); }
};

} // namespace engine
