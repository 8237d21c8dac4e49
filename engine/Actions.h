// Every action the game runs on its nodes: moves along lines, curves and jumps, turns, scales,
// fades, tints, visibility changes, waits, callbacks, and the composites that chain them
// (one after another, side by side, repeated) or reshape their time (easing).
//
// Each kind is made by a verb that reads as a sentence where it is used:
//
//     hero->run(Sequence::create(Ease::out(Move::to(0.25f, home), 2), Call::create([] { ... })));
//
// Shapes that matter to the game:
// - Moves (Move, Curve, Jump) are stackable: each step adds the change of the path since the
//   previous step to wherever the node is now. Two moves on one node add up, and a node pushed by
//   physics or by code during a move keeps that push. The `to` forms take their offset from the
//   position at start and land exactly on the target when nothing else moved the node.
// - Rotate, scale, fade and tint set absolute values.
// - An instant action is a timed action of no length: its first step is also its last, so it runs
//   once and is done. Composites drive instants exactly like timed actions, so an instant inside a
//   sequence or repeat runs once per pass.
// - Composites take ownership of their children. An action instance runs on one target at a time.
// - Actions never own their target; the ActionRunner's entry does. A callback may stop every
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
class PathAction : public TimedAction {
public:
    void start(Node* target) override;
    void update(float t) override;

protected:
    // The offset of the path from its start at progress t; zero at t = 0.
    virtual Vec2 pathAt(float t) const = 0;
    // For the `to` forms: where the node ends when nothing else moved it.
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

// A straight move.
class Move : public PathAction {
public:
    // By `offset` from wherever the node is at start.
    static Ptr<Move> by(float duration, Vec2 offset);
    // To `point` in the parent's space.
    static Ptr<Move> to(float duration, Vec2 point);
    void start(Node* target) override;

protected:
    Vec2 pathAt(float t) const override { return mOffset * t; }

private:
    Vec2 mOffset;
    Vec2 mEnd;
    bool mToPoint = false;
};

// A cubic Bézier path: from the start through two control points to the end.
struct CurvePoints {
    Vec2 control1;
    Vec2 control2;
    Vec2 end;
};

class Curve : public PathAction {
public:
    // The control points and end are relative to the position at start.
    static Ptr<Curve> by(float duration, const CurvePoints& points);
    // The control points and end are absolute positions in the parent's space.
    static Ptr<Curve> to(float duration, const CurvePoints& points);
    void start(Node* target) override;

protected:
    Vec2 pathAt(float t) const override;

private:
    CurvePoints mRelative;
    CurvePoints mAbsolute;
    bool mToPoint = false;
};

// `jumps` parabolic hops of `height` while travelling.
class Jump : public PathAction {
public:
    static Ptr<Jump> by(float duration, Vec2 offset, float height, int jumps);
    static Ptr<Jump> to(float duration, Vec2 point, float height, int jumps);
    void start(Node* target) override;

protected:
    Vec2 pathAt(float t) const override;

private:
    Vec2 mOffset;
    Vec2 mEnd;
    float mHeight = 0;
    int mJumps = 1;
    bool mToPoint = false;
};

// --- rotation, scale -----------------------------------------------------------------------------

// Degrees, clockwise-positive.
class Rotate : public TimedAction {
public:
    // Turns by `degrees` from the angle at start.
    static Ptr<Rotate> by(float duration, float degrees);
    // Turns the shortest way (at most 180° either way) and ends exactly on `angle`.
    static Ptr<Rotate> to(float duration, float angle);
    void start(Node* target) override;
    void update(float t) override;

private:
    float mStart = 0;
    float mDiff = 0;
    float mEnd = 0;
    bool mToAngle = false;
};

class Scale : public TimedAction {
public:
    static Ptr<Scale> to(float duration, float scale);
    static Ptr<Scale> to(float duration, float scaleX, float scaleY);
    // Multiplies the scale at start.
    static Ptr<Scale> by(float duration, float factor);
    static Ptr<Scale> by(float duration, float factorX, float factorY);
    void start(Node* target) override;
    void update(float t) override;

private:
    float mEndX = 1, mEndY = 1;
    float mStartX = 1, mStartY = 1;
    float mFactorX = 1, mFactorY = 1;
    bool mRelative = false;
};

// A turn about the node's vertical axis, the way a card turns on a table seen from the front.
// In 2D its visible effect is the x scale: scaleX = cos(angle) × the node's own x scale, so the
// node narrows to an edge at 90°, shows mirrored (its back) between 90° and 270°, and is whole
// again at 360°. Angles in degrees from startAngle through deltaAngle.
//
// A scale action running at the same time (side by side) keeps working: it sets the node's own
// scale and the turn applies on top, whichever of the two steps first.
class OrbitTurn : public TimedAction {
public:
    static Ptr<OrbitTurn> create(float duration, float startAngle, float deltaAngle);
    void start(Node* target) override;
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
class Fade : public TimedAction {
public:
    static Ptr<Fade> to(float duration, uint8_t opacity);
    static Ptr<Fade> in(float duration) { return to(duration, 255); }
    static Ptr<Fade> out(float duration) { return to(duration, 0); }
    void start(Node* target) override;
    void update(float t) override;

private:
    uint8_t mEnd = 255;
    uint8_t mStart = 255;
};

class Tint : public TimedAction {
public:
    static Ptr<Tint> to(float duration, Rgb color);
    static Ptr<Tint> to(float duration, uint8_t r, uint8_t g, uint8_t b) { return to(duration, Rgb{r, g, b}); }
    void start(Node* target) override;
    void update(float t) override;

private:
    Rgb mEnd;
    Rgb mStart;
};

// Toggles visibility `times` times over the duration (hidden for the first half of each blink);
// when it ends or is stopped the node gets back the visibility it had at start.
class Blink : public TimedAction {
public:
    static Ptr<Blink> create(float duration, int times);
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int mTimes = 1;
    bool mOriginalVisible = true;
};

// Waits.
class Delay : public TimedAction {
public:
    static Ptr<Delay> create(float duration);
    void update(float) override {}
};

// --- instant actions -----------------------------------------------------------------------------

class InstantAction : public TimedAction {
public:
    // Composites call update(1) once per pass; the runner's first step does the same.
    void update(float t) override
    {
        if (mTarget) execute();
    }

protected:
    virtual void execute() = 0;
};

class Show : public InstantAction {
public:
    static Ptr<Show> create();

protected:
    void execute() override { mTarget->setVisible(true); }
};

class Hide : public InstantAction {
public:
    static Ptr<Hide> create();

protected:
    void execute() override { mTarget->setVisible(false); }
};

// Calls a function.
class Call : public InstantAction {
public:
    static Ptr<Call> create(std::function<void()> function);

protected:
    void execute() override;

private:
    std::function<void()> mFunction;
};

// Removes the target from its parent and halts it, which stops its actions and timers.
class Remove : public InstantAction {
public:
    static Ptr<Remove> create();

protected:
    void execute() override;
};

// --- composites ----------------------------------------------------------------------------------

// Runs its actions one after another; its duration is the sum of theirs.
class Sequence : public TimedAction {
public:
    static Ptr<Sequence> of(std::vector<Ptr<TimedAction>> actions);
    template <class... Actions> static Ptr<Sequence> create(Actions&&... actions)
    {
        return of({Ptr<TimedAction>(std::forward<Actions>(actions))...});
    }
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<TimedAction>> mActions;
    std::vector<float> mEnds; // the time each action ends, from the start of the sequence
    size_t mCurrent = 0;      // the action being played; size() once all are done
    bool mCurrentStarted = false;
};

// Runs its actions side by side; its duration is the longest of theirs.
class Together : public TimedAction {
public:
    static Ptr<Together> of(std::vector<Ptr<TimedAction>> actions);
    template <class... Actions> static Ptr<Together> create(Actions&&... actions)
    {
        return of({Ptr<TimedAction>(std::forward<Actions>(actions))...});
    }
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<Ptr<TimedAction>> mActions;
    std::vector<bool> mFinished;
};

// Plays its action `times` times in a row; an instant action runs `times` times.
class Repeat : public TimedAction {
public:
    static Ptr<Repeat> create(Ptr<TimedAction> action, int times);
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Ptr<TimedAction> mInner;
    int mTimes = 1;
    int mPassesDone = 0;
    bool mInnerStarted = false;
};

// Plays its action again and again until stopped; the time left over when a pass ends goes to
// the next pass, so the rhythm does not drift.
class Forever : public Action {
public:
    static Ptr<Forever> create(Ptr<TimedAction> action);
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    Ptr<TimedAction> mInner;
};

// --- easing --------------------------------------------------------------------------------------

// A timed action played with its progress reshaped. Ends are exact: progress 0 and 1 pass through
// unchanged.
class EasedAction : public TimedAction {
public:
    enum class Shape {
        In,      // t^rate: starts slowly
        Out,     // t^(1/rate): starts quickly and settles
        SineOut, // sin(t · π/2)
    };
    static Ptr<EasedAction> create(Ptr<TimedAction> action, Shape shape, float rate = 1);
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;
    // The reshaped progress at t.
    float ease(float t) const;

private:
    Ptr<TimedAction> mInner;
    Shape mShape = Shape::In;
    float mRate = 1;
};

// The easings the game uses, by name.
struct Ease {
    static Ptr<EasedAction> in(Ptr<TimedAction> action, float rate)
    {
        return EasedAction::create(std::move(action), EasedAction::Shape::In, rate);
    }
    static Ptr<EasedAction> out(Ptr<TimedAction> action, float rate)
    {
        return EasedAction::create(std::move(action), EasedAction::Shape::Out, rate);
    }
    static Ptr<EasedAction> sineOut(Ptr<TimedAction> action)
    {
        return EasedAction::create(std::move(action), EasedAction::Shape::SineOut);
    }
};

} // namespace engine
