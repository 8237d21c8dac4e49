// Intrusive reference counting for everything that lives in the scene graph.
//
// A node is owned by whoever holds a Ptr to it: its parent, a running action, a pending
// request, a test. The count lives in the object so that a raw `this` can be turned back
// into an owning pointer (callbacks capture Ptr<Self>(this) safely).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace engine {

class RefCounted {
public:
    RefCounted();
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    void retain() const { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int refCount() const { return mRefCount.load(std::memory_order_relaxed); }

    // For tests and soak runs: told of every counted object (node, texture, action, listener,
    // picture, physics body...) as it is made (`made` true) and as it goes (false), so that a caller
    // can count what is alive and find what stays. Objects are made on worker threads too (decoded
    // pictures), so the listener is called under a lock, from whichever thread makes or drops the
    // object; it must not make or drop counted objects itself. Null removes it. While an object is
    // made or dropped its own class is not yet (or no longer) there: read its type later.
    static void setObjectLifeListener(std::function<void(const RefCounted* object, bool made)> listener);

private:
    mutable std::atomic<int> mRefCount{0};
};

template <class T> class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : mPtr(p)
    {
        if (mPtr) mPtr->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.mPtr) {}
    Ptr(Ptr&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    template <class U> Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
    ~Ptr()
    {
        if (mPtr) mPtr->release();
    }

    Ptr& operator=(Ptr o) noexcept
    {
        std::swap(mPtr, o.mPtr);
        return *this;
    }

    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    operator T*() const { return mPtr; }

private:
    T* mPtr = nullptr;
};

// Allocates a T and hands back the first owning pointer.
template <class T, class... Args> Ptr<T> make(Args&&... args)
{
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

// The shape of every create(): allocate, run init(), and give nothing back when init() fails.
template <class T, class... Args> Ptr<T> createWithInit(Args&&... args)
{
    Ptr<T> p = make<T>();
    if (!p->init(std::forward<Args>(args)...)) return nullptr;
    return p;
}

} // namespace engine
