// The life listener behind RefCounted::setObjectLifeListener. Without a listener, making or
// dropping an object costs one atomic load; with one, a lock, because pictures are made and
// dropped on worker threads while the main thread makes nodes.
#include "engine/RefCounted.h"

#include <mutex>

namespace engine {

namespace {

struct LifeListener {
    std::mutex lock;
    std::function<void(const RefCounted*, bool)> listener;
    std::atomic<bool> set{false};
};

LifeListener& lifeListener()
{
    static LifeListener* const shared = new LifeListener; // outlives every object, also at exit
    return *shared;
}

void tell(const RefCounted* object, bool made)
{
    LifeListener& life = lifeListener();
    if (!life.set.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> hold(life.lock);
    if (life.listener) life.listener(object, made);
}

} // namespace

RefCounted::RefCounted()
{
    tell(this, true);
}

RefCounted::~RefCounted()
{
    tell(this, false);
}

void RefCounted::setObjectLifeListener(std::function<void(const RefCounted* object, bool made)> listener)
{
    LifeListener& life = lifeListener();
    const std::lock_guard<std::mutex> hold(life.lock);
    life.listener = std::move(listener);
    life.set.store(static_cast<bool>(life.listener), std::memory_order_release);
}

} // namespace engine
