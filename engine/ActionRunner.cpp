#include "engine/ActionRunner.h"

#include <algorithm>

namespace engine {

void ActionRunner::add(Ptr<Action> action, Node* target)
{
    if (!action || !target) return;
    action->start(target);
    mEntries.push_back({Ptr<Node>(target), std::move(action), false});
}

void ActionRunner::removeAllFor(Node* target)
{
    for (Entry& e : mEntries) {
        if (e.target.get() == target && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    }
}

void ActionRunner::remove(Action* action)
{
    for (Entry& e : mEntries) {
        if (e.action.get() == action && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    }
}

void ActionRunner::removeTagged(int tag, Node* target)
{
    for (Entry& e : mEntries) {
        if (e.target.get() == target && !e.removed && e.action->tag() == tag) {
            e.removed = true;
            e.action->stop();
            return;
        }
    }
}

Action* ActionRunner::actionTagged(int tag, const Node* target) const
{
    for (const Entry& e : mEntries)
        if (e.target.get() == target && !e.removed && e.action->tag() == tag) return e.action.get();
    return nullptr;
}

int ActionRunner::countFor(const Node* target) const
{
    return static_cast<int>(std::count_if(mEntries.begin(), mEntries.end(),
                                          [target](const Entry& e) { return e.target.get() == target && !e.removed; }));
}

void ActionRunner::update(float dt)
{
    // Actions started during this update are appended and first stepped next frame.
    const size_t count = mEntries.size();
    // Bounded by the current size too: a callback may clear the manager (a director reset).
    for (size_t i = 0; i < count && i < mEntries.size(); ++i) {
        if (mEntries[i].removed || !mEntries[i].target->isInRunningScene()) continue;
        // Hold the action: its own callback may stop it (or every action of its target).
        Ptr<Action> action = mEntries[i].action;
        action->step(dt);
        if (!mEntries[i].removed && action->isDone()) {
            mEntries[i].removed = true;
            action->stop();
        }
    }
    // Releasing may destroy targets whose destructors touch this manager, so take the
    // finished entries out first and let them go afterwards.
    std::vector<Entry> finished;
    auto keep = std::stable_partition(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.removed; });
    std::move(keep, mEntries.end(), std::back_inserter(finished));
    mEntries.erase(keep, mEntries.end());
}

void ActionRunner::clear()
{
    std::vector<Entry> all;
    all.swap(mEntries);
    for (Entry& e : all)
        if (!e.removed) e.action->stop();
}

} // namespace engine
