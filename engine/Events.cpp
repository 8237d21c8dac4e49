#include "engine/Events.h"

#include "engine/Director.h"

#include <algorithm>
#include <unordered_map>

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
// Numbers every node of the tree in drawing order (children below the parent first).
void drawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next)
{
    const std::vector<Node*> children = node->sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->z() < 0; ++i)
        drawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i)
        drawOrder(children[i], order, next);
}
} // namespace

template <class T> std::vector<Ptr<T>> EventDispatcher::listenersOfKind() const
{
    Director* director = Director::instance();
    Scene* scene = director->runningScene();
    std::vector<Ptr<T>> out;
    if (!scene) return out;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    drawOrder(scene, order, next);
    // The overlay is drawn last, so it is the top-most.
    if (Node* overlay = director->overlay()) drawOrder(overlay, order, next);
    std::vector<std::pair<int, Ptr<T>>> ranked;
    for (size_t i = 0; i < mListeners.size(); ++i) {
        T* l = dynamic_cast<T*>(mListeners[i].get());
        if (!l || !l->isEnabled() || !l->node() || !l->node()->isInRunningScene()) continue;
        auto it = order.find(l->node());
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, Ptr<T>(l));
    }
    // Top-most node first; listeners of one node in the order they were added.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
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
