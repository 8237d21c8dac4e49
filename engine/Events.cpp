#include "engine/Events.h"

#include "engine/Director.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(Ptr<EventListener> listener, Node* node)
{
    if (!listener || !node) return;
    listener->mNode = node;
    listener->mRemoved = false;
    mListeners.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    auto it = std::find_if(mListeners.begin(), mListeners.end(),
                           [listener](const Ptr<EventListener>& l) { return l.get() == listener; });
    if (it == mListeners.end()) return;
    (*it)->mRemoved = true;
    (*it)->mNode = nullptr;
    mListeners.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node)
{
    for (const Ptr<EventListener>& l : mListeners) {
        if (l->mNode == node) {
            l->mRemoved = true;
            l->mNode = nullptr;
        }
    }
    std::erase_if(mListeners, [](const Ptr<EventListener>& l) { return l->mRemoved; });
}

namespace {
// Numbers every node of the tree in drawing order (children below the parent first).
void drawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next)
{
    const std::vector<Node*> children = node->sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) drawOrder(children[i], order, next);
}
} // namespace

template <class T>
std::vector<Ptr<T>> EventDispatcher::listenersInPriorityOrder() const
{
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    std::vector<Ptr<T>> out;
    if (!scene) return out;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    drawOrder(scene, order, next);
    // The overlay is drawn last, so it is the top-most.
    if (Node* overlay = director->getOverlayNode()) drawOrder(overlay, order, next);
    std::vector<std::pair<int, Ptr<T>>> ranked;
    for (size_t i = 0; i < mListeners.size(); ++i) {
        T* l = dynamic_cast<T*>(mListeners[i].get());
        if (!l || !l->isEnabled() || !l->getNode() || !l->getNode()->isRunning()) continue;
        auto it = order.find(l->getNode());
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, Ptr<T>(l));
    }
    // Top-most node first; listeners of one node in the order they were added.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& r : ranked) out.push_back(std::move(r.second));
    return out;
}

void EventDispatcher::dispatchTouchBegan(Vec2 location)
{
    if (mTouchDown) finishTouch(true);
    mTouch.start(location);
    mTouchDown = true;
    if (!mEnabled || Director::getInstance()->isInTransition()) return;
    for (const Ptr<EventListenerTouchOneByOne>& l : listenersInPriorityOrder<EventListenerTouchOneByOne>()) {
        if (l->mRemoved || !l->onTouchBegan) continue;
        Event event;
        const bool claimed = l->onTouchBegan(&mTouch, &event);
        l->mClaimed = claimed;
        if (claimed && l->mSwallow) break;
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(Vec2 location)
{
    if (!mTouchDown) return;
    mTouch.setLocation(location);
    for (const Ptr<EventListenerTouchOneByOne>& l : listenersInPriorityOrder<EventListenerTouchOneByOne>()) {
        if (l->mRemoved || !l->mClaimed || !l->onTouchMoved) continue;
        Event event;
        l->onTouchMoved(&mTouch, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchEnded(Vec2 location)
{
    if (!mTouchDown) return;
    mTouch.setLocation(location);
    finishTouch(false);
}

void EventDispatcher::dispatchTouchCancelled()
{
    if (mTouchDown) finishTouch(true);
}

void EventDispatcher::finishTouch(bool cancelled)
{
    mTouchDown = false;
    // Claimed listeners hear the end even if their node has left the scene since: they started it.
    std::vector<Ptr<EventListenerTouchOneByOne>> claimed;
    for (const Ptr<EventListener>& l : mListeners) {
        auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (t && t->mClaimed) claimed.emplace_back(t);
    }
    // Keep priority order for those still in the scene.
    std::vector<Ptr<EventListenerTouchOneByOne>> ordered = listenersInPriorityOrder<EventListenerTouchOneByOne>();
    std::erase_if(ordered, [](const Ptr<EventListenerTouchOneByOne>& l) { return !l->mClaimed; });
    for (const auto& c : claimed)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    for (const Ptr<EventListenerTouchOneByOne>& l : ordered) {
        l->mClaimed = false;
        if (l->mRemoved) continue;
        Event event;
        if (cancelled) {
            if (l->onTouchCancelled) l->onTouchCancelled(&mTouch, &event);
            else if (l->onTouchEnded) l->onTouchEnded(&mTouch, &event);
        } else if (l->onTouchEnded) {
            l->onTouchEnded(&mTouch, &event);
        }
    }
}

void EventDispatcher::dispatchKeyPressed(KeyCode key)
{
    if (!mEnabled || Director::getInstance()->isInTransition()) return;
    for (const Ptr<EventListenerKeyboard>& l : listenersInPriorityOrder<EventListenerKeyboard>()) {
        if (l->mRemoved || !l->onKeyPressed) continue;
        Event event;
        l->onKeyPressed(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKeyReleased(KeyCode key)
{
    if (!mEnabled || Director::getInstance()->isInTransition()) return;
    for (const Ptr<EventListenerKeyboard>& l : listenersInPriorityOrder<EventListenerKeyboard>()) {
        if (l->mRemoved || !l->onKeyReleased) continue;
        Event event;
        l->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
}

std::vector<Ptr<EventListener>> EventDispatcher::getListenersInPriorityOrder() const
{
    return listenersInPriorityOrder<EventListener>();
}

void EventDispatcher::cancelTouchForOthers(EventListener* keeper)
{
    if (!mTouchDown) return;
    std::vector<Ptr<EventListenerTouchOneByOne>> claimed;
    for (const Ptr<EventListener>& l : mListeners) {
        auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (t && t->mClaimed && t != keeper) claimed.emplace_back(t);
    }
    for (const Ptr<EventListenerTouchOneByOne>& l : claimed) {
        l->mClaimed = false;
        if (l->mRemoved) continue;
        Event event;
        if (l->onTouchCancelled) l->onTouchCancelled(&mTouch, &event);
        else if (l->onTouchEnded) l->onTouchEnded(&mTouch, &event);
    }
}

void EventDispatcher::clear()
{
    for (const Ptr<EventListener>& l : mListeners) {
        l->mRemoved = true;
        l->mNode = nullptr;
    }
    mListeners.clear();
    mTouchDown = false;
}

} // namespace engine
