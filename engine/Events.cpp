#include "engine/Events.h"

#include "engine/Director.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

void InputDispatcher::addListener(Ptr<Listener> listener, Node* node)
{
    if (!listener || !node) return;
    listener->mNode = node;
    listener->mRemoved = false;
    mListeners.push_back(std::move(listener));
}

void InputDispatcher::removeListener(Listener* listener)
{
    auto it = std::find_if(mListeners.begin(), mListeners.end(),
                           [listener](const Ptr<Listener>& l) { return l.get() == listener; });
    if (it == mListeners.end()) return;
    (*it)->mRemoved = true;
    (*it)->mNode = nullptr;
    mListeners.erase(it);
}

void InputDispatcher::removeListenersOf(Node* node)
{
    for (const Ptr<Listener>& l : mListeners) {
        if (l->mNode == node) {
            l->mRemoved = true;
            l->mNode = nullptr;
        }
    }
    std::erase_if(mListeners, [](const Ptr<Listener>& l) { return l->mRemoved; });
}

namespace {
// Where a node stands in drawing order, as a sequence that compares lexicographically: the tree it
// is in (the running scene, or the overlay drawn after it), then each ancestor-to-child step's
// (z, arrival), then the node itself as a step of (0, 0). A parent is drawn after its children of
// negative z and before the others, which is where a step of z 0 and the smallest arrival falls.
// Only the listeners' own nodes get a key, so a touch costs the listeners' depth, not the tree's size.
using DrawStep = std::pair<int64_t, uint64_t>;

// Appends the node's key to `keys`; false (and nothing appended) for a node in neither tree that
// is drawn.
bool appendDrawKey(const Node* node, const Node* scene, const Node* overlay, std::vector<DrawStep>& keys)
{
    const size_t start = keys.size();
    keys.emplace_back(0, 0); // the node itself, below its children of z 0 and above
    const Node* n = node;
    for (; n->parent(); n = n->parent())
        keys.emplace_back(n->z(), n->arrival());
    if (n == scene) {
        keys.emplace_back(0, 0);
    } else if (n == overlay) {
        keys.emplace_back(1, 0);
    } else {
        keys.resize(start);
        return false;
    }
    std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.end());
    return true;
}
} // namespace

template <class T> std::vector<Ptr<T>> InputDispatcher::listenersOfKind() const
{
    Director* director = Director::instance();
    // A scene on its way out takes no input while the new one is still to be made.
    const Scene* scene = director->awaitingScene() ? nullptr : director->runningScene();
    std::vector<Ptr<T>> out;
    if (!scene) return out;
    const Node* overlay = director->overlay();
    // Every listener's key in one list, each listener with where its key lies in it.
    struct Ranked {
        size_t begin, end;
        T* listener;
    };
    std::vector<DrawStep> keys;
    std::vector<Ranked> ranked;
    for (const Ptr<Listener>& listener : mListeners) {
        T* l = dynamic_cast<T*>(listener.get());
        if (!l || !l->isEnabled() || !l->node() || !l->node()->isInRunningScene()) continue;
        const size_t begin = keys.size();
        if (!appendDrawKey(l->node(), scene, overlay, keys)) continue;
        ranked.push_back({begin, keys.size(), l});
    }
    // Top-most node first; listeners of one node in the order they were added.
    const auto key = [&keys](const Ranked& r) {
        return std::pair(keys.begin() + static_cast<std::ptrdiff_t>(r.begin),
                         keys.begin() + static_cast<std::ptrdiff_t>(r.end));
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&key](const Ranked& a, const Ranked& b) {
        const auto [a0, a1] = key(a);
        const auto [b0, b1] = key(b);
        return std::lexicographical_compare(b0, b1, a0, a1);
    });
    out.reserve(ranked.size());
    for (const Ranked& r : ranked)
        out.push_back(Ptr<T>(r.listener));
    return out;
}

void InputDispatcher::sendTouchBegan(Vec2 location)
{
    if (touchShut()) return;
    if (mTouchDown) finishTouch(true);
    mTouch.start(location);
    mTouchDown = true;
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<TouchListener>& l : listenersOfKind<TouchListener>()) {
        if (l->mRemoved || !l->onBegan) continue;
        Event event;
        const bool claimed = l->onBegan(&mTouch, &event);
        l->mClaimed = claimed;
        if (claimed && l->mSwallow) break;
        if (event.consumed()) break;
    }
}

void InputDispatcher::sendTouchMoved(Vec2 location)
{
    if (!mTouchDown || touchShut()) return;
    mTouch.setLocation(location);
    for (const Ptr<TouchListener>& l : listenersOfKind<TouchListener>()) {
        if (l->mRemoved || !l->mClaimed || !l->onMoved) continue;
        Event event;
        l->onMoved(&mTouch, &event);
        if (event.consumed()) break;
    }
}

void InputDispatcher::sendTouchEnded(Vec2 location)
{
    if (!mTouchDown || touchShut()) return;
    mTouch.setLocation(location);
    finishTouch(false);
}

void InputDispatcher::sendTouchCancelled()
{
    if (mTouchDown && !touchShut()) finishTouch(true);
}

void InputDispatcher::finishTouch(bool cancelled)
{
    mTouchDown = false;
    // Claimed listeners hear the end even if their node has left the scene since: they started it.
    std::vector<Ptr<TouchListener>> claimed;
    for (const Ptr<Listener>& l : mListeners) {
        auto* t = dynamic_cast<TouchListener*>(l.get());
        if (t && t->mClaimed) claimed.emplace_back(t);
    }
    // Keep priority order for those still in the scene.
    std::vector<Ptr<TouchListener>> ordered = listenersOfKind<TouchListener>();
    std::erase_if(ordered, [](const Ptr<TouchListener>& l) { return !l->mClaimed; });
    for (const auto& c : claimed)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    for (const Ptr<TouchListener>& l : ordered) {
        l->mClaimed = false;
        if (l->mRemoved) continue;
        Event event;
        if (cancelled) {
            if (l->onCancelled)
                l->onCancelled(&mTouch, &event);
            else if (l->onEnded)
                l->onEnded(&mTouch, &event);
        } else if (l->onEnded) {
            l->onEnded(&mTouch, &event);
        }
    }
}

void InputDispatcher::sendKeyPressed(Key key)
{
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<KeyListener>& l : listenersOfKind<KeyListener>()) {
        if (l->mRemoved || !l->onPressed) continue;
        Event event;
        l->onPressed(key, &event);
        if (event.consumed()) break;
    }
}

void InputDispatcher::sendKeyReleased(Key key)
{
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<KeyListener>& l : listenersOfKind<KeyListener>()) {
        if (l->mRemoved || !l->onReleased) continue;
        Event event;
        l->onReleased(key, &event);
        if (event.consumed()) break;
    }
}

void InputDispatcher::sendWheel(Vec2 at, float notches)
{
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<WheelListener>& l : listenersOfKind<WheelListener>()) {
        if (l->mRemoved || !l->onTurned) continue;
        Event event;
        l->onTurned(at, notches, &event);
        if (event.consumed()) break;
    }
}

std::vector<Ptr<Listener>> InputDispatcher::listenersInOrder() const
{
    return listenersOfKind<Listener>();
}

void InputDispatcher::cancelTouchExcept(Listener* keeper)
{
    if (!mTouchDown) return;
    std::vector<Ptr<TouchListener>> claimed;
    for (const Ptr<Listener>& l : mListeners) {
        auto* t = dynamic_cast<TouchListener*>(l.get());
        if (t && t->mClaimed && t != keeper) claimed.emplace_back(t);
    }
    for (const Ptr<TouchListener>& l : claimed) {
        l->mClaimed = false;
        if (l->mRemoved) continue;
        Event event;
        if (l->onCancelled)
            l->onCancelled(&mTouch, &event);
        else if (l->onEnded)
            l->onEnded(&mTouch, &event);
    }
}

void InputDispatcher::clear()
{
    for (const Ptr<Listener>& l : mListeners) {
        l->mRemoved = true;
        l->mNode = nullptr;
    }
    mListeners.clear();
    mTouchDown = false;
}

} // namespace engine
