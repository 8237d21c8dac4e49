// The base of every action. An action changes its target over time while the target runs;
// the ActionRunner steps it once a frame until it is done, then lets it go.
//
// Timed actions see their progress as t in [0, 1]; `update(t)` is called with t = 1 exactly
// once at the end, so end values are exact whatever the frame steps were.
#pragma once

#include "engine/RefCounted.h"

namespace engine {

class Node;

class Action : public RefCounted {
public:
    virtual void start(Node* target) { mTarget = target; }
    // Called when the action is removed before it is done, or after it finished.
    virtual void stop() { mTarget = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* target() const { return mTarget; }
    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

protected:
    Node* mTarget = nullptr;
    int mTag = -1;
};

class TimedAction : public Action {
public:
    float duration() const { return mDuration; }
    void setDuration(float d) { mDuration = d; }

    void start(Node* target) override
    {
        Action::start(target);
        mElapsed = 0;
    }
    // Each step consumes its dt: a 1 s action started before a frame is done after 60 steps of
    // 1/60 s. Steps that add up to the duration within rounding count as the whole duration.
    void step(float dt) override
    {
        mElapsed += dt;
        update(progress());
    }
    bool isDone() const override { return mElapsed >= mDuration - kTimeEpsilon; }
    float elapsed() const { return mElapsed; }
    // Sets the state for progress t (0 at the start, 1 at the end).
    virtual void update(float t) = 0;

protected:
    static constexpr float kTimeEpsilon = 1e-4f;
    float progress() const
    {
        if (mDuration <= 0 || mElapsed >= mDuration - kTimeEpsilon) return 1.0f;
        return mElapsed <= 0 ? 0.0f : mElapsed / mDuration;
    }
    float mDuration = 0;
    float mElapsed = 0;
};

} // namespace engine
