// Every action the game runs on its nodes: moves along lines, curves and jumps, turns, scales,
// fades, tints, visibility changes, waits, callbacks, and the composites that chain them
// (sequence, spawn, repeat) or reshape their time (easing).
//
// Shapes that matter to the game:
// - Moves (MoveBy/To, BezierBy/To, JumpBy/To) are stackable: each step adds the change of the path
//   since the previous step to wherever the node is now. Two moves on one node add up, and a node
//   pushed by physics or by code during a move keeps that push. The "To" forms take their delta
//   from the position at start and land exactly on the target when nothing else moved the node.
// - Rotate, scale, fade and tint set absolute values.
// - An instant action is an interval of no length: its first step is also its last, so it runs
//   once and is done. Composites drive instants exactly like intervals, so an instant inside a
//   sequence or repeat runs once per pass.
// - Composites take ownership of their children. An action instance runs on one target at a time.
// - Actions never own their target; the ActionManager's entry does. A callback may stop every
//   action of its target or remove the target: the composites stop stepping at once.
#pragma once

#include "engine/Action.h"
#include "engine/Math.h"
#include "engine/Node.h"

#include <functional>
#include <vector>

namespace engine {

// --- moves (stackable) ---------------------------------------------------------------------------

// Moves the node along a path given relative to its position at start.
class PathAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The offset of the path from its start at progress t; zero at t = 0.
    virtual Vec2 pathAt(float t) const = 0;
    // For "To" actions: where the node ends when nothing else moved it.
    void setExactEnd(Vec2 end)
    {
        mExactEnd = end;
        mHasExactEnd = true;
    }

private:
    Vec2 mOrigin;   // the position at start
    Vec2 mStart;    // the origin plus every move made by others since
    Vec2 mPrevious; // where this action last put the node
    Vec2 mExactEnd;
    bool mHasExactEnd = false;
};

class MoveBy : public PathAction {
public:
    static Ptr<MoveBy> create(float duration, Vec2 delta);

protected:
    Vec2 pathAt(float t) const override { return mDelta * t; }
    Vec2 mDelta;
};

class MoveTo : public MoveBy {
public:
    static Ptr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;

private:
    Vec2 mEnd;
};

// A cubic Bézier path: from the start through two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The control points and end are relative to the position at start.
class BezierBy : public PathAction {
public:
    static Ptr<BezierBy> create(float duration, const BezierConfig& config);

protected:
    Vec2 pathAt(float t) const override;
    BezierConfig mConfig;
};

// The control points and end are absolute positions in the parent's space.
class BezierTo : public BezierBy {
public:
    static Ptr<BezierTo> create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig mAbsolute;
};

// `jumps` parabolic hops of `height` while travelling `delta`.
class JumpBy : public PathAction {
public:
    static Ptr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);

protected:
    Vec2 pathAt(float t) const override;
    Vec2 mDelta;
    float mHeight = 0;
    int mJumps = 1;
};

class JumpTo : public JumpBy {
public:
    static Ptr<JumpTo> create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    Vec2 mEnd;
};

// --- rotation, scale -----------------------------------------------------------------------------

// Degrees, clockwise-positive.
class RotateBy : public ActionInterval {
public:
    static Ptr<RotateBy> create(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float mDelta = 0;
    float mStart = 0;
};

// Turns the shortest way (at most 180° either way) and ends exactly on the given angle.
class RotateTo : public ActionInterval {
public:
    static Ptr<RotateTo> create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float mEnd = 0;
    float mStart = 0;
    float mDiff = 0;
};

class ScaleTo : public ActionInterval {
public:
    static Ptr<ScaleTo> create(float duration, float scale);
    static Ptr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float mEndX = 1, mEndY = 1;
    float mStartX = 1, mStartY = 1;
};

// Multiplies the scale at start.
class ScaleBy : public ScaleTo {
public:
    static Ptr<ScaleBy> create(float duration, float factor);
    static Ptr<ScaleBy> create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

private:
    float mFactorX = 1, mFactorY = 1;
};

// A turn about the node's vertical axis, the way a card turns on a table seen from the front.
// In 2D its visible effect is the x scale: scaleX = cos(angle) × the node's own x scale, so the
// node narrows to an edge at 90°, shows mirrored (its back) between 90° and 270°, and is whole
// again at 360°. Angles in degrees from startAngleZ through deltaAngleZ.
//
// A scale action running at the same time (in a spawn, or side by side) keeps working: it sets
// the node's own scale and the turn applies on top, whichever of the two steps first.
class OrbitTurn : public ActionInterval {
public:
    static Ptr<OrbitTurn> create(float duration, float startAngleZ, float deltaAngleZ);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // True while the back of the node faces the viewer (between 90° and 270°).
    bool isShowingBack() const { return mFactor < 0; }
    // The x scale factor the turn applies at its current angle: cos(angle).
    static float turnFactor(float angleDegrees);

private:
    float mStartAngle = 0;
    float mDeltaAngle = 0;
    float mFactor = 1;
};

// --- colour --------------------------------------------------------------------------------------

// Opacity 0-255.
class FadeTo : public ActionInterval {
public:
    static Ptr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t mEnd = 255;
    uint8_t mStart = 255;
};

class FadeIn : public FadeTo {
public:
    static Ptr<FadeIn> create(float duration);
};

class FadeOut : public FadeTo {
public:
    static Ptr<FadeOut> create(float duration);
};

class TintTo : public ActionInterval {
public:
    static Ptr<TintTo> create(float duration, Color3B color);
    static Ptr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B mEnd;
    Color3B mStart;
};

// Adds to each channel of the colour at start (clamped to 0-255).
class TintBy : public TintTo {
public:
    static Ptr<TintBy> create(float duration, int deltaR, int deltaG, int deltaB);
    void startWithTarget(Node* target) override;

private:
    int mDeltaR = 0, mDeltaG = 0, mDeltaB = 0;
};

// Toggles visibility `times` times over the duration (hidden for the first half of each blink);
// when it ends or is stopped the node gets back the visibility it had at start.
class Blink : public ActionInterval {
public:
    static Ptr<Blink> create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int mTimes = 1;
    bool mOriginalVisible = true;
};

class DelayTime : public ActionInterval {
public:
    static Ptr<DelayTime> create(float duration);
    void update(float) override {}
};

// --- instant actions -----------------------------------------------------------------------------

class ActionInstant : public ActionInterval {
public:
    // Composites call update(1) once per pass; the manager's first step does the same.
    void update(float t) override
    {
        if (mTarget) execute();
    }

protected:
    virtual void execute() = 0;
};

class Show : public ActionInstant {
public:
    static Ptr<Show> create();

protected:
    void execute() override { mTarget->setVisible(true); }
};

class Hide : public ActionInstant {
public:
    static Ptr<Hide> create();

protected:
    void execute() override { mTarget->setVisible(false); }
};

class ToggleVisibility : public ActionInstant {
public:
    static Ptr<ToggleVisibility> create();

protected:
    void execute() override { mTarget->setVisible(!mTarget->isVisible()); }
};

class Place : public ActionInstant {
public:
    static Ptr<Place> create(Vec2 position);

protected:
    void execute() override { mTarget->setPosition(mPosition); }

private:
    Vec2 mPosition;
};

class CallFunc : public ActionInstant {
public:
    static Ptr<CallFunc> create(std::function<void()> function);

protected:
    void execute() override;

private:
    std::function<void()> mFunction;
};

// A callback that receives the target.
class CallFuncN : public ActionInstant {
public:
    static Ptr<CallFuncN> create(std::function<void(Node*)> function);

protected:
    void execute() override;

private:
    std::function<void(Node*)> mFunction;
};

// Removes the target from its parent with clean-up, which stops its actions and timers.
class RemoveSelf : public ActionInstant {
public:
    static Ptr<RemoveSelf> create();

protected:
    void execute() override;
};

// --- composites ----------------------------------------------------------------------------------

// Runs its actions one after another; its duration is the sum of theirs.
class Sequence : public ActionInterval {
public:
    static Ptr<Sequence> createWithActions(std::vector<Ptr<ActionInterval>> actions);
    template <class... Actions> static Ptr<Sequence> create(Actions&&... actions)
    {
        return createWithActions({Ptr<ActionInterval>(std::forward<Actions>(actions))...});
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<ActionInterval>> mActions;
    std::vector<float> mEnds; // the time each action ends, from the start of the sequence
    size_t mCurrent = 0;      // the action being played; size() once all are done
    bool mCurrentStarted = false;
};

// Runs its actions side by side; its duration is the longest of theirs.
class Spawn : public ActionInterval {
public:
    static Ptr<Spawn> createWithActions(std::vector<Ptr<ActionInterval>> actions);
    template <class... Actions> static Ptr<Spawn> create(Actions&&... actions)
    {
        return createWithActions({Ptr<ActionInterval>(std::forward<Actions>(actions))...});
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<ActionInterval>> mActions;
    std::vector<bool> mFinished;
};

// Plays its action `times` times in a row; an instant action runs `times` times.
class Repeat : public ActionInterval {
public:
    static Ptr<Repeat> create(Ptr<ActionInterval> action, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Ptr<ActionInterval> mInner;
    int mTimes = 1;
    int mPassesDone = 0;
    bool mInnerStarted = false;
};

// Plays its action again and again until stopped; the time left over when a pass ends goes to
// the next pass, so the rhythm does not drift.
class RepeatForever : public Action {
public:
    static Ptr<RepeatForever> create(Ptr<ActionInterval> action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    Ptr<ActionInterval> mInner;
};

// --- easing --------------------------------------------------------------------------------------

// Plays an interval action with its progress reshaped by ease(t). Ends are exact: progress 0 and 1
// pass through unchanged.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    bool initWithAction(Ptr<ActionInterval> action);

protected:
    virtual float ease(float t) const = 0;
    Ptr<ActionInterval> mInner;
};

// t^rate: starts slowly.
class EaseIn : public ActionEase {
public:
    static Ptr<EaseIn> create(Ptr<ActionInterval> action, float rate);

protected:
    float ease(float t) const override;
    float mRate = 2;
};

// t^(1/rate): starts quickly and settles.
class EaseOut : public ActionEase {
public:
    static Ptr<EaseOut> create(Ptr<ActionInterval> action, float rate);

protected:
    float ease(float t) const override;
    float mRate = 2;
};

// t^rate over the first half, mirrored over the second.
class EaseInOut : public ActionEase {
public:
    static Ptr<EaseInOut> create(Ptr<ActionInterval> action, float rate);

protected:
    float ease(float t) const override;
    float mRate = 2;
};

class EaseSineIn : public ActionEase {
public:
    static Ptr<EaseSineIn> create(Ptr<ActionInterval> action);

protected:
    float ease(float t) const override;
};

class EaseSineOut : public ActionEase {
public:
    static Ptr<EaseSineOut> create(Ptr<ActionInterval> action);

protected:
    float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
public:
    static Ptr<EaseSineInOut> create(Ptr<ActionInterval> action);

protected:
    float ease(float t) const override;
};

// Overshoots the end a little and comes back.
class EaseBackOut : public ActionEase {
public:
    static Ptr<EaseBackOut> create(Ptr<ActionInterval> action);

protected:
    float ease(float t) const override;
};

// Settles on the end with a few falling bounces.
class EaseBounceOut : public ActionEase {
public:
    static Ptr<EaseBounceOut> create(Ptr<ActionInterval> action);

protected:
    float ease(float t) const override;
};

} // namespace engine
