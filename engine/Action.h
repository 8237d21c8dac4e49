// The base of every action. An action changes its target over time while the target runs;
// the ActionManager steps it once a frame until it is done, then lets it go.
//
// Interval actions see their progress as t in [0, 1]; `update(t)` is called with t = 1 exactly
// once at the end, so end values are exact whatever the frame steps were.
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { mTarget = target; }
    // Called when the action is removed before it is done, or after it finished.
    virtual void stop() { mTarget = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return mTarget; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

protected:
    Node* mTarget = nullptr;
    int mTag = -1;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return mDuration; }
    void setDuration(float d) { mDuration = d; }

protected:
    float mDuration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override
    {
        FiniteTimeAction::startWithTarget(target);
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
    float getElapsed() const { return mElapsed; }
    // Sets the state for progress t (0 at the start, 1 at the end).
    virtual void update(float t) = 0;

protected:
    static constexpr float kTimeEpsilon = 1e-4f;
    float progress() const
    {
        if (mDuration <= 0 || mElapsed >= mDuration - kTimeEpsilon) return 1.0f;
        return mElapsed <= 0 ? 0.0f : mElapsed / mDuration;
    }
    float mElapsed = 0;
};

} // namespace engine
