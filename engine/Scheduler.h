// Frame-time timers: per-frame updates of nodes, repeating and delayed callbacks keyed by name,
// and a queue of functions that any thread may post to run on the main thread.
//
// Timers belong to a node and tick only while it runs; a node's clean-up removes them.
#pragma once

#include "engine/Node.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    void startUpdates(Node* target);
    void stopUpdates(Node* target);
    void startTimer(std::function<void(float)> callback, Node* target, float interval, int repeat, float delay,
                    const std::string& key);
    void stopTimer(const std::string& key, Node* target);
    bool hasTimer(const std::string& key, const Node* target) const;
    void stopAllFor(Node* target);

    // Thread-safe: `fn` runs on the main thread at the start of the next frame.
    void runOnMainThread(std::function<void()> fn);
    // Runs what other threads have posted so far (the director calls it once a frame).
    void runQueued();
    // Runs what is posted until the queue is empty, also what those functions post, for at most a
    // few rounds (a function that posts itself again would loop for ever); the director's reset
    // calls it so that no answer another thread posted is dropped.
    void runAllQueued();
    // Number of posted functions not yet run.
    size_t queuedCount() const;

    // Calls the updates of running nodes, then their due timers.
    void update(float dt);
    // Drops every update and timer, and releases what is still queued (with what it captured).
    void clear();

private:
    struct Timer {
        Ptr<Node> target;
        std::string key;
        std::function<void(float)> callback;
        float interval = 0;
        int repeatsLeft = 0; // -1: forever
        float delay = 0;
        float elapsed = 0;
        bool started = false;
        bool removed = false;
    };
    struct Update {
        Ptr<Node> target;
        bool removed = false;
    };

    std::vector<Update> mUpdates;
    std::vector<Timer> mTimers;
    mutable std::mutex mQueueMutex;
    std::vector<std::function<void()>> mQueue;
};

} // namespace engine
