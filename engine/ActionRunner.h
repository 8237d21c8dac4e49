// Steps every running action once a frame. Actions are kept per target in the order they were
// started; a running action holds its target, so a node with actions lives until they end or
// the node is cleaned up. Targets that are not running (not in a running scene) are skipped.
#pragma once

#include "engine/Action.h"
#include "engine/Node.h"

#include <vector>

namespace engine {

class ActionRunner {
public:
    void add(Ptr<Action> action, Node* target);
    void removeAllFor(Node* target);
    void remove(Action* action);
    void removeTagged(int tag, Node* target);
    Action* actionTagged(int tag, const Node* target) const;
    int countFor(const Node* target) const;
    // Steps every action whose target runs; finished actions are stopped and released.
    void update(float dt);
    // Drops everything (used when the director resets).
    void clear();

private:
    struct Entry {
        Ptr<Node> target;
        Ptr<Action> action;
        bool removed = false;
    };
    std::vector<Entry> mEntries;
};

} // namespace engine
