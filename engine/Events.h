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
    Vec2 getLocation() const { return mLocation; }
    Vec2 getPreviousLocation() const { return mPrevious; }
    Vec2 getStartLocation() const { return mStart; }
    Vec2 getDelta() const { return mLocation - mPrevious; }
    int getId() const { return 0; }

    void setLocation(Vec2 p) { mPrevious = mLocation; mLocation = p; }
    void start(Vec2 p) { mStart = mPrevious = mLocation = p; }

private:
    Vec2 mLocation, mPrevious, mStart;
};

class Event {
public:
    void stopPropagation() { mStopped = true; }
    bool isStopped() const { return mStopped; }

private:
    bool mStopped = false;
};

enum class KeyCode { Unknown, Escape, Backspace, Back, Enter, Space, Left, Right, Up, Down, Other };

class EventListener : public Ref {
public:
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    Node* getNode() const { return mNode; }

private:
    friend class EventDispatcher;
    Node* mNode = nullptr; // not owned: the node removes its listeners when it goes away
    bool mEnabled = true;
    bool mRemoved = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static Ptr<EventListenerTouchOneByOne> create() { return make<EventListenerTouchOneByOne>(); }
    // Answer true to claim the touch: only claiming listeners hear its moves and its end.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    // A swallowing listener that claims a touch hides it from every listener below it.
    void setSwallowTouches(bool on) { mSwallow = on; }
    bool isSwallowTouches() const { return mSwallow; }

private:
    friend class EventDispatcher;
    bool mSwallow = false;
    bool mClaimed = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static Ptr<EventListenerKeyboard> create() { return make<EventListenerKeyboard>(); }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(Ptr<EventListener> listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }

    // Single-touch input in scene units.
    void dispatchTouchBegan(Vec2 location);
    void dispatchTouchMoved(Vec2 location);
    void dispatchTouchEnded(Vec2 location);
    void dispatchTouchCancelled();
    bool isTouchDown() const { return mTouchDown; }
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);
    void clear();

    // Enabled listeners whose node is in the running scene, the top-most first (physics contacts
    // are handed out in this order).
    std::vector<Ptr<EventListener>> getListenersInPriorityOrder() const;
    // Ends the current touch as cancelled for every listener that claimed it except `keeper`, which
    // goes on hearing it: a scroll view that starts dragging takes the touch from the buttons in it.
    void cancelTouchForOthers(EventListener* keeper);

private:
    // Listeners whose node is in the running scene, the top-most first.
    template <class T>
    std::vector<Ptr<T>> listenersInPriorityOrder() const;
    void finishTouch(bool cancelled);

    std::vector<Ptr<EventListener>> mListeners;
    Touch mTouch;
    bool mTouchDown = false;
    bool mEnabled = true;
};

} // namespace engine
