#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {

// Rounds of runAllQueued: a chain of posts deeper than this is taken for a function that keeps
// posting itself.
constexpr int kQueueRounds = 8;

} // namespace

void Scheduler::startUpdates(Node* target)
{
    for (Update& u : mUpdates)
        if (u.target.get() == target && !u.removed) return;
    mUpdates.push_back({Ptr<Node>(target), false});
}

void Scheduler::stopUpdates(Node* target)
{
    for (Update& u : mUpdates)
        if (u.target.get() == target) u.removed = true;
}

void Scheduler::startTimer(std::function<void(float)> callback, Node* target, float interval, int repeat, float delay,
                           const std::string& key)
{
    // Scheduling a key again replaces its timer.
    stopTimer(key, target);
    Timer t;
    t.target = target;
    t.key = key;
    t.callback = std::move(callback);
    t.interval = interval;
    t.repeatsLeft = repeat;
    t.delay = delay;
    mTimers.push_back(std::move(t));
}

void Scheduler::stopTimer(const std::string& key, Node* target)
{
    for (Timer& t : mTimers)
        if (t.target.get() == target && t.key == key) t.removed = true;
}

bool Scheduler::hasTimer(const std::string& key, const Node* target) const
{
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [&](const Timer& t) { return t.target.get() == target && t.key == key && !t.removed; });
}

void Scheduler::stopAllFor(Node* target)
{
    stopUpdates(target);
    for (Timer& t : mTimers)
        if (t.target.get() == target) t.removed = true;
}

void Scheduler::runOnMainThread(std::function<void()> fn)
{
    std::lock_guard lock(mQueueMutex);
    mQueue.push_back(std::move(fn));
}

void Scheduler::runQueued()
{
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(mQueueMutex);
        now.swap(mQueue);
    }
    for (auto& fn : now)
        fn();
}

void Scheduler::runAllQueued()
{
    for (int round = 0; round < kQueueRounds && queuedCount() > 0; ++round)
        runQueued();
}

size_t Scheduler::queuedCount() const
{
    std::lock_guard lock(mQueueMutex);
    return mQueue.size();
}

void Scheduler::update(float dt)
{
    const size_t updates = mUpdates.size();
    for (size_t i = 0; i < updates && i < mUpdates.size(); ++i) {
        if (mUpdates[i].removed || !mUpdates[i].target->isInRunningScene()) continue;
        Ptr<Node> target = mUpdates[i].target;
        target->update(dt);
    }

    const size_t timers = mTimers.size();
    for (size_t i = 0; i < timers && i < mTimers.size(); ++i) {
        if (mTimers[i].removed || !mTimers[i].target->isInRunningScene()) continue;
        mTimers[i].elapsed += dt;
        // A timer fires at most once a frame; the remainder carries over to keep its rhythm.
        const float due = mTimers[i].started ? mTimers[i].interval : mTimers[i].delay;
        if (mTimers[i].elapsed + 1e-5f < due) continue;
        const float passed = mTimers[i].elapsed;
        // An every-frame timer starts afresh each call; a timed one keeps the overshoot.
        mTimers[i].elapsed = due > 0 ? std::max(0.0f, passed - due) : 0.0f;
        const bool first = !mTimers[i].started;
        mTimers[i].started = true;
        if (!first && mTimers[i].repeatsLeft > 0) --mTimers[i].repeatsLeft;
        if (mTimers[i].repeatsLeft == 0) mTimers[i].removed = true;
        // Copy: the callback may start timers (reallocating mTimers) or stop its own.
        Ptr<Node> target = mTimers[i].target;
        auto callback = mTimers[i].callback;
        callback(passed);
    }

    std::vector<Update> goneUpdates;
    std::vector<Timer> goneTimers;
    auto u = std::stable_partition(mUpdates.begin(), mUpdates.end(), [](const Update& x) { return !x.removed; });
    std::move(u, mUpdates.end(), std::back_inserter(goneUpdates));
    mUpdates.erase(u, mUpdates.end());
    auto t = std::stable_partition(mTimers.begin(), mTimers.end(), [](const Timer& x) { return !x.removed; });
    std::move(t, mTimers.end(), std::back_inserter(goneTimers));
    mTimers.erase(t, mTimers.end());
}

void Scheduler::clear()
{
    std::vector<Update> u;
    std::vector<Timer> t;
    u.swap(mUpdates);
    t.swap(mTimers);
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard lock(mQueueMutex);
        queued.swap(mQueue);
    }
    // Released outside the lock: a captured owner's destructor may post again.
}

} // namespace engine
