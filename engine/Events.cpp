#include "engine/Events.h"

#include "engine/Director.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

void EventDispatcher::addListener(Ptr<Listener> listener, Node* node)
{
    if (!listener || !node) return;
    listener->mNode = node;
    listener->mRemoved = false;
    mListeners.push_back(std::move(listener));
}

void EventDispatcher::removeListener(Listener* listener)
{
    auto it = std::find_if(mListeners.begin(), mListeners.end(),
                           [listener](const Ptr<Listener>& l) { return l.get() == listener; });
    if (it == mListeners.end()) return;
    (*it)->mRemoved = true;
    (*it)->mNode = nullptr;
    mListeners.erase(it);
}

void EventDispatcher::removeListenersOf(Node* node)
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
using DrawKey = std::vector<std::pair<int64_t, uint64_t>>;

bool drawKeyOf(const Node* node, const Node* scene, const Node* overlay, DrawKey& key)
{
    key.clear();
    key.emplace_back(0, 0); // the node itself, below its children of z 0 and above
    const Node* n = node;
    for (; n->parent(); n = n->parent())
        key.emplace_back(n->z(), n->arrival());
    if (n == scene)
        key.emplace_back(0, 0);
    else if (n == overlay)
        key.emplace_back(1, 0);
    else
        return false; // in neither tree that is drawn
    std::reverse(key.begin(), key.end());
    return true;
}
} // namespace

template <class T> std::vector<Ptr<T>> EventDispatcher::listenersOfKind() const
{
    Director* director = Director::instance();
    // A scene on its way out takes no input while the new one is still to be made.
    const Scene* scene = director->awaitingScene() ? nullptr : director->runningScene();
    std::vector<Ptr<T>> out;
    if (!scene) return out;
    const Node* overlay = director->overlay();
    std::vector<std::pair<DrawKey, Ptr<T>>> ranked;
    DrawKey key;
    for (const Ptr<Listener>& listener : mListeners) {
        T* l = dynamic_cast<T*>(listener.get());
        if (!l || !l->isEnabled() || !l->node() || !l->node()->isInRunningScene()) continue;
        if (!drawKeyOf(l->node(), scene, overlay, key)) continue;
        ranked.emplace_back(key, Ptr<T>(l));
    }
    // Top-most node first; listeners of one node in the order they were added.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.reserve(ranked.size());
    for (auto& r : ranked)
        out.push_back(std::move(r.second));
    return out;
}

void EventDispatcher::sendTouchBegan(Vec2 location)
{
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

void EventDispatcher::sendTouchMoved(Vec2 location)
{
    if (!mTouchDown) return;
    mTouch.setLocation(location);
    for (const Ptr<TouchListener>& l : listenersOfKind<TouchListener>()) {
        if (l->mRemoved || !l->mClaimed || !l->onMoved) continue;
        Event event;
        l->onMoved(&mTouch, &event);
        if (event.consumed()) break;
    }
}

void EventDispatcher::sendTouchEnded(Vec2 location)
{
    if (!mTouchDown) return;
    mTouch.setLocation(location);
    finishTouch(false);
}

void EventDispatcher::sendTouchCancelled()
{
    if (mTouchDown) finishTouch(true);
}

void EventDispatcher::finishTouch(bool cancelled)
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

void EventDispatcher::sendKeyPressed(Key key)
{
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<KeyListener>& l : listenersOfKind<KeyListener>()) {
        if (l->mRemoved || !l->onPressed) continue;
        Event event;
        l->onPressed(key, &event);
        if (event.consumed()) break;
    }
}

void EventDispatcher::sendKeyReleased(Key key)
{
    if (!mEnabled || Director::instance()->inTransition()) return;
    for (const Ptr<KeyListener>& l : listenersOfKind<KeyListener>()) {
        if (l->mRemoved || !l->onReleased) continue;
        Event event;
        l->onReleased(key, &event);
        if (event.consumed()) break;
    }
}

std::vector<Ptr<Listener>> EventDispatcher::listenersInOrder() const
{
    return listenersOfKind<Listener>();
}

void EventDispatcher::cancelTouchForOthers(Listener* keeper)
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

void EventDispatcher::clear()
{
    for (const Ptr<Listener>& l : mListeners) {
        l->mRemoved = true;
        l->mNode = nullptr;
    }
    mListeners.clear();
    mTouchDown = false;
}

} // namespace engine
