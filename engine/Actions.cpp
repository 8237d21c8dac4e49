/*
 * Implements the actions that move, turn, scale, colour, show, call on or remove a node, and the
 * composites that chain, combine, repeat and ease them. Factories store only settings; start()
 * reads the node's present state, and update(t) derives the new state from that start and the
 * progress rather than adding increments. Composites drive their children directly: Sequence,
 * Together, Repeat and EasedAction through update(t), Forever through step(dt). A child must be
 * started before its first update and stopped after its last. Callbacks can stop an action in the
 * middle of its own update, so the code tests mTarget again after running a child.
 */
#include "engine/Actions.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

// Rounding can leave the result at t = 1 slightly off b, which is why the callers below assign
// their stored end value at t >= 1 instead of relying on this.
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Interpolates in float, so a falling channel cannot wrap round, and rounds to nearest: 200 to 100
// at t = 0.25 gives 175, 0 to 255 at t = 0.5 gives 128.
uint8_t lerpChannel(uint8_t a, uint8_t b, float t)
{
    return static_cast<uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}

// Cubic Bezier for one coordinate: a and d are the ends, b and c the control values. It gives a at
// t = 0 and d at t = 1.
float bezierAt(float a, float b, float c, float d, float t)
{
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Nodes an OrbitTurn is turning, with the turn's factor and the x scale the node would have
// unturned. Scale actions write through this so that a scale and a turn running together compose
// in either stepping order; an entry lives exactly as long as its turn runs.
struct TurnState {
    // Tells the turn in charge from an earlier one on the same node; compared by address, never
    // followed.
    const OrbitTurn* owner = nullptr;
    float factor = 1;
    float unturnedScaleX = 1;
};

// Keyed by plain node pointers that keep nothing alive, so an entry has to go before its node
// does; OrbitTurn::stop() sees to that.
std::unordered_map<const Node*, TurnState>& turns()
{
    // Never destroyed, so actions stopped while the program exits still find it.
    static auto* map = new std::unordered_map<const Node*, TurnState>();
    return *map;
}

// The pointer stays good while other nodes' entries come and go, since unordered_map does not move
// its elements, but not after this node's own entry is erased.
TurnState* findTurn(const Node* node)
{
    auto it = turns().find(node);
    return it == turns().end() ? nullptr : &it->second;
}

float unturnedScaleX(const Node* node)
{
    const TurnState* turn = findTurn(node);
    return turn ? turn->unturnedScaleX : node->scaleX();
}

// With a factor of 0.5, asking for sx = 3 records 3 as the unturned scale and gives the node 1.5.
// The turn's next update multiplies the recorded 3, not the 1.5, so the factor is never applied
// twice.
void setScaleUnderTurn(Node* node, float sx, float sy)
{
    if (TurnState* turn = findTurn(node)) {
        turn->unturnedScaleX = sx;
        sx *= turn->factor;
    }
    node->setScale(sx, sy);
}

// The children of a composite, without empty slots.
std::vector<Ptr<TimedAction>> withoutNulls(std::vector<Ptr<TimedAction>> actions, const char* who)
{
    const auto before = actions.size();
    // Dropping empty slots here lets the composites call their children without null checks.
    std::erase_if(actions, [](const Ptr<TimedAction>& a) { return !a; });
    if (actions.size() != before) log("%s: ignored %zu missing action(s)", who, before - actions.size());
    return actions;
}

} // namespace

// --- moves ---------------------------------------------------------------------------------------

void PathAction::start(Node* target)
{
    TimedAction::start(target);
    mOrigin = mStart = mPrevious = target->position();
}

// pathAt(t) is an offset from mStart, so shifting mStart shifts the rest of the path. If we last
// put x at 10 and find it at 13, mStart.x grows by 3 and every later position is 3 further on.
void PathAction::update(float t)
{
    if (!mTarget) return;
    // Whatever moved the node since our last step (physics, code, another move) is kept.
    mStart += mTarget->position() - mPrevious;
    Vec2 next = mStart + pathAt(t);
    // The given end point applies only while nothing else has moved the node; otherwise jumping to
    // it would throw away the other movement.
    if (t >= 1 && mHasExactEnd && mStart == mOrigin) next = mExactEnd;
    mTarget->setPosition(next);
    mPrevious = next;
}

Ptr<Move> Move::by(float duration, Vec2 offset)
{
    Ptr<Move> a = make<Move>();
    a->mDuration = duration;
    a->mOffset = offset;
    return a;
}

Ptr<Move> Move::to(float duration, Vec2 point)
{
    Ptr<Move> a = make<Move>();
    a->mDuration = duration;
    a->mEnd = point;
    a->mToPoint = true;
    return a;
}

void Move::start(Node* target)
{
    PathAction::start(target);
    if (!mToPoint) return;
    // Worked out at start, not in the factory, because earlier actions in a sequence may have
    // moved the node by then. The exact end then covers any rounding in start plus offset.
    mOffset = mEnd - target->position();
    setExactEnd(mEnd);
}

Ptr<Curve> Curve::by(float duration, const CurvePoints& points)
{
    Ptr<Curve> a = make<Curve>();
    a->mDuration = duration;
    a->mRelative = points;
    return a;
}

Ptr<Curve> Curve::to(float duration, const CurvePoints& points)
{
    Ptr<Curve> a = make<Curve>();
    a->mDuration = duration;
    a->mAbsolute = points;
    a->mToPoint = true;
    return a;
}

void Curve::start(Node* target)
{
    PathAction::start(target);
    if (!mToPoint) return;
    const Vec2 p = target->position();
    // The absolute points stay untouched, so the curve can be started again from another position.
    mRelative = {mAbsolute.control1 - p, mAbsolute.control2 - p, mAbsolute.end - p};
    setExactEnd(mAbsolute.end);
}

Vec2 Curve::pathAt(float t) const
{
    return {bezierAt(0, mRelative.control1.x, mRelative.control2.x, mRelative.end.x, t),
            bezierAt(0, mRelative.control1.y, mRelative.control2.y, mRelative.end.y, t)};
}

Ptr<Jump> Jump::by(float duration, Vec2 offset, float height, int jumps)
{
    Ptr<Jump> a = make<Jump>();
    a->mDuration = duration;
    a->mOffset = offset;
    a->mHeight = height;
    a->mJumps = std::max(jumps, 1);
    return a;
}

Ptr<Jump> Jump::to(float duration, Vec2 point, float height, int jumps)
{
    // The zero offset is a placeholder that start() replaces once the node's position is known.
    Ptr<Jump> a = by(duration, {}, height, jumps);
    a->mEnd = point;
    a->mToPoint = true;
    return a;
}

void Jump::start(Node* target)
{
    PathAction::start(target);
    if (!mToPoint) return;
    mOffset = mEnd - target->position();
    setExactEnd(mEnd);
}

Vec2 Jump::pathAt(float t) const
{
    // Each hop is a parabola over its share of the time, 0 at both ends and `height` at the top.
    const float phase = std::fmod(t * static_cast<float>(mJumps), 1.0f);
    // 4 * phase * (1 - phase) peaks at 1 when phase is 0.5; with a height of 80, phase 0.25 gives
    // 60. At t = 1 the phase wraps to 0, so the node lands without any hop left.
    const float hop = mHeight * 4 * phase * (1 - phase);
    return {mOffset.x * t, mOffset.y * t + hop};
}

// --- rotation, scale -----------------------------------------------------------------------------

Ptr<Rotate> Rotate::by(float duration, float degrees)
{
    Ptr<Rotate> a = make<Rotate>();
    a->mDuration = duration;
    a->mDiff = degrees;
    return a;
}

Ptr<Rotate> Rotate::to(float duration, float angle)
{
    Ptr<Rotate> a = make<Rotate>();
    a->mDuration = duration;
    a->mEnd = angle;
    a->mToAngle = true;
    return a;
}

void Rotate::start(Node* target)
{
    TimedAction::start(target);
    mStart = target->rotation();
    if (!mToAngle) return;
    // The difference brought into [-180, 180): the shorter way round.
    mDiff = std::fmod(mEnd - mStart, 360.0f);
    // From 350 to 10 the remainder is -340, which becomes +20; from 10 to 350 it is 340, which
    // becomes -20. Exactly half a turn goes the negative way, as -180.
    if (mDiff >= 180) mDiff -= 360;
    if (mDiff < -180) mDiff += 360;
}

void Rotate::update(float t)
{
    if (!mTarget) return;
    // A turn to an angle lands on the angle as given, which looks the same as start + diff.
    mTarget->setRotation(t >= 1 && mToAngle ? mEnd : mStart + mDiff * t);
}

Ptr<Scale> Scale::to(float duration, float scale)
{
    return to(duration, scale, scale);
}

Ptr<Scale> Scale::to(float duration, float scaleX, float scaleY)
{
    Ptr<Scale> a = make<Scale>();
    a->mDuration = duration;
    a->mEndX = scaleX;
    a->mEndY = scaleY;
    return a;
}

Ptr<Scale> Scale::by(float duration, float factor)
{
    return by(duration, factor, factor);
}

Ptr<Scale> Scale::by(float duration, float factorX, float factorY)
{
    Ptr<Scale> a = make<Scale>();
    a->mDuration = duration;
    a->mFactorX = factorX;
    a->mFactorY = factorY;
    a->mRelative = true;
    return a;
}

void Scale::start(Node* target)
{
    TimedAction::start(target);
    // Read without the turn's factor, or a scale started in mid-turn would take the narrowed width
    // as its starting point. A turn leaves y alone, so y is read directly.
    mStartX = unturnedScaleX(target);
    mStartY = target->scaleY();
    // The factors apply to the scale found at each start, so repeats compound: a factor of 2 run
    // three times takes 1 to 8.
    if (mRelative) {
        mEndX = mStartX * mFactorX;
        mEndY = mStartY * mFactorY;
    }
}

void Scale::update(float t)
{
    if (!mTarget) return;
    const float sx = t >= 1 ? mEndX : lerp(mStartX, mEndX, t);
    const float sy = t >= 1 ? mEndY : lerp(mStartY, mEndY, t);
    setScaleUnderTurn(mTarget, sx, sy);
}

Ptr<OrbitTurn> OrbitTurn::create(float duration, float startAngle, float deltaAngle)
{
    Ptr<OrbitTurn> a = make<OrbitTurn>();
    a->mDuration = duration;
    a->mStartAngle = startAngle;
    a->mDeltaAngle = deltaAngle;
    return a;
}

float OrbitTurn::turnFactor(float angleDegrees)
{
    // Whole quarter turns give exact factors, so a full turn leaves the scale exactly as it was.
    float a = std::fmod(angleDegrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 here and meets the exact cases below.
    if (a < 0) a += 360;
    if (a == 0) return 1;
    if (a == 90 || a == 270) return 0;
    if (a == 180) return -1;
    return std::cos(degreesToRadians(a));
}

void OrbitTurn::start(Node* target)
{
    TimedAction::start(target);
    // A turn that takes over from another keeps the scale the node had unturned.
    const float unturned = unturnedScaleX(target);
    mFactor = turnFactor(mStartAngle);
    // Overwriting the entry disowns any earlier turn on this node: its updates then do nothing,
    // and its stop() leaves this entry in place.
    turns()[target] = {this, mFactor, unturned};
}

void OrbitTurn::update(float t)
{
    if (!mTarget) return;
    TurnState* turn = findTurn(mTarget);
    if (!turn || turn->owner != this) return; // a later turn took the node over
    mFactor = turnFactor(mStartAngle + mDeltaAngle * (t >= 1 ? 1.0f : t));
    turn->factor = mFactor;
    mTarget->setScale(turn->unturnedScaleX * mFactor, mTarget->scaleY());
}

// The entry is erased before the base class clears mTarget, which is the key needed to find it.
void OrbitTurn::stop()
{
    if (mTarget) {
        auto it = turns().find(mTarget);
        if (it != turns().end() && it->second.owner == this) turns().erase(it);
    }
    TimedAction::stop();
}

// --- colour --------------------------------------------------------------------------------------

Ptr<Fade> Fade::to(float duration, uint8_t opacity)
{
    Ptr<Fade> a = make<Fade>();
    a->mDuration = duration;
    a->mEnd = opacity;
    return a;
}

void Fade::start(Node* target)
{
    TimedAction::start(target);
    mStart = target->opacity();
}

void Fade::update(float t)
{
    if (mTarget) mTarget->setOpacity(t >= 1 ? mEnd : lerpChannel(mStart, mEnd, t));
}

Ptr<Tint> Tint::to(float duration, Rgb color)
{
    Ptr<Tint> a = make<Tint>();
    a->mDuration = duration;
    a->mEnd = color;
    return a;
}

void Tint::start(Node* target)
{
    TimedAction::start(target);
    mStart = target->color();
}

void Tint::update(float t)
{
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setColor(mEnd);
        return;
    }
    mTarget->setColor(
        {lerpChannel(mStart.r, mEnd.r, t), lerpChannel(mStart.g, mEnd.g, t), lerpChannel(mStart.b, mEnd.b, t)});
}

Ptr<Blink> Blink::create(float duration, int times)
{
    Ptr<Blink> a = make<Blink>();
    a->mDuration = duration;
    a->mTimes = std::max(times, 1);
    return a;
}

void Blink::start(Node* target)
{
    TimedAction::start(target);
    mOriginalVisible = target->isVisible();
}

void Blink::update(float t)
{
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setVisible(mOriginalVisible);
        return;
    }
    // Each blink hides the node for its first half and shows it for the second. With two blinks, t
    // = 0.1 gives phase 0.2, hidden, and t = 0.3 gives 0.6, visible.
    const float phase = std::fmod(t * static_cast<float>(mTimes), 1.0f);
    mTarget->setVisible(phase >= 0.5f);
}

// Restores the visibility when the action is removed in the middle of a blink, while mTarget is
// still set.
void Blink::stop()
{
    if (mTarget) mTarget->setVisible(mOriginalVisible);
    TimedAction::stop();
}

Ptr<Delay> Delay::create(float duration)
{
    Ptr<Delay> a = make<Delay>();
    a->mDuration = duration;
    return a;
}

// --- instant actions -----------------------------------------------------------------------------

Ptr<Show> Show::create()
{
    return make<Show>();
}

Ptr<Hide> Hide::create()
{
    return make<Hide>();
}

Ptr<Call> Call::create(std::function<void()> function)
{
    Ptr<Call> a = make<Call>();
    a->mFunction = std::move(function);
    return a;
}

void Call::execute()
{
    // The callback may stop this action or drop the last owner of whatever holds it.
    const Ptr<Call> self(this);
    if (mFunction) mFunction();
}

Ptr<Remove> Remove::create()
{
    return make<Remove>();
}

void Remove::execute()
{
    // Halting stops this action too; the runner's entry keeps the node alive until the frame's
    // stepping is over.
    const Ptr<Node> target(mTarget);
    target->detach(true);
}

// --- composites ----------------------------------------------------------------------------------

Ptr<Sequence> Sequence::of(std::vector<Ptr<TimedAction>> actions)
{
    Ptr<Sequence> a = make<Sequence>();
    a->mActions = withoutNulls(std::move(actions), "Sequence");
    float end = 0;
    for (const Ptr<TimedAction>& action : a->mActions) {
        // Running totals: durations 1, 2 and 0.5 give ends 1, 3 and 3.5. They are fixed here, so
        // set the children's durations before building the sequence.
        end += std::max(action->duration(), 0.0f);
        a->mEnds.push_back(end);
    }
    a->mDuration = end;
    return a;
}

// No child starts here. Each is started by update() when its turn comes, so it reads the state its
// predecessors left.
void Sequence::start(Node* target)
{
    TimedAction::start(target);
    mCurrent = 0;
    mCurrentStarted = false;
}

// One call can pass several children. With durations 1 and 2 and now = 1.5, the first gets
// update(1) and stop(), then the second starts and gets (1.5 - 1) / 2 = 0.25. Children jumped over
// by a long frame still start and finish, in order.
void Sequence::update(float t)
{
    const float now = t >= 1 ? mDuration : t * mDuration;
    while (mTarget && mCurrent < mActions.size()) {
        TimedAction* action = mActions[mCurrent].get();
        Node* target = mTarget;
        if (!mCurrentStarted) {
            action->start(target);
            mCurrentStarted = true;
        }
        const float end = mEnds[mCurrent];
        const float length = action->duration();
        // Within rounding of its end counts as the end, as for the top-level step.
        if (t >= 1 || now >= end - kTimeEpsilon || length <= 0) {
            action->update(1);
            if (!mTarget) return; // a callback stopped us; stop() has already stopped the action
            action->stop();
            ++mCurrent;
            mCurrentStarted = false;
            continue;
        }
        action->update(std::clamp((now - (end - length)) / length, 0.0f, 1.0f));
        return;
    }
}

void Sequence::stop()
{
    // Only a started child is stopped; clearing the flag afterwards makes a second stop() harmless
    // to it.
    if (mCurrentStarted && mCurrent < mActions.size()) mActions[mCurrent]->stop();
    mCurrentStarted = false;
    TimedAction::stop();
}

Ptr<Together> Together::of(std::vector<Ptr<TimedAction>> actions)
{
    Ptr<Together> a = make<Together>();
    a->mActions = withoutNulls(std::move(actions), "Together");
    for (const Ptr<TimedAction>& action : a->mActions)
        a->mDuration = std::max(a->mDuration, action->duration());
    return a;
}

void Together::start(Node* target)
{
    TimedAction::start(target);
    // Reset on every start, so that the group can run again inside a repeat.
    mFinished.assign(mActions.size(), false);
    for (const Ptr<TimedAction>& action : mActions)
        action->start(target);
}

void Together::update(float t)
{
    const float now = t >= 1 ? mDuration : t * mDuration;
    for (size_t i = 0; i < mActions.size() && mTarget; ++i) {
        if (mFinished[i]) continue;
        TimedAction* action = mActions[i].get();
        const float length = action->duration();
        const bool ends = t >= 1 || length <= 0 || now >= length - kTimeEpsilon;
        // A length of zero or less already counts as ended, so the division is never by zero. With
        // lengths 1 and 3 at now = 1.5, the first child gets 1 and the second 0.5.
        action->update(ends ? 1.0f : now / length);
        if (!mTarget) return;
        if (ends) {
            mFinished[i] = true;
            action->stop();
        }
    }
}

void Together::stop()
{
    // Before the first start mFinished is empty, so nothing is stopped. Marking a child before
    // stopping it keeps it from being stopped twice.
    for (size_t i = 0; i < mActions.size() && i < mFinished.size(); ++i)
        if (!mFinished[i]) {
            mFinished[i] = true;
            mActions[i]->stop();
        }
    TimedAction::stop();
}

Ptr<Repeat> Repeat::create(Ptr<TimedAction> action, int times)
{
    if (!action) {
        log("Repeat: no action to repeat");
        return nullptr;
    }
    Ptr<Repeat> a = make<Repeat>();
    a->mInner = std::move(action);
    a->mTimes = std::max(times, 0);
    // Zero or fewer times gives a duration of 0, and update() then never starts the inner action.
    a->mDuration = std::max(a->mInner->duration(), 0.0f) * static_cast<float>(a->mTimes);
    return a;
}

void Repeat::start(Node* target)
{
    TimedAction::start(target);
    mPassesDone = 0;
    mInnerStarted = false;
}

// With length 2, three times and now = 4.5, two passes finish and the third gets (4.5 - 4) / 2 =
// 0.25. The inner action starts afresh for each pass, so a relative move of 10 ends 30 away.
void Repeat::update(float t)
{
    const float length = mInner->duration();
    const float now = t >= 1 ? mDuration : t * mDuration;
    while (mTarget && mPassesDone < mTimes) {
        if (!mInnerStarted) {
            mInner->start(mTarget);
            mInnerStarted = true;
        }
        const float passEnd = length * static_cast<float>(mPassesDone + 1);
        if (t >= 1 || length <= 0 || now >= passEnd - kTimeEpsilon) {
            mInner->update(1);
            if (!mTarget) return;
            mInner->stop();
            ++mPassesDone;
            mInnerStarted = false;
            continue;
        }
        mInner->update(std::clamp((now - (passEnd - length)) / length, 0.0f, 1.0f));
        return;
    }
}

void Repeat::stop()
{
    if (mInnerStarted) mInner->stop();
    mInnerStarted = false;
    TimedAction::stop();
}

Ptr<Forever> Forever::create(Ptr<TimedAction> action)
{
    if (!action) {
        log("Forever: no action to repeat");
        return nullptr;
    }
    Ptr<Forever> a = make<Forever>();
    a->mInner = std::move(action);
    return a;
}

void Forever::start(Node* target)
{
    Action::start(target);
    mInner->start(target);
}

void Forever::step(float dt)
{
    if (!mTarget) return;
    // The inner action is stepped, not updated, because its own elapsed time decides when a pass
    // ends.
    mInner->step(dt);
    if (!mTarget || !mInner->isDone()) return;
    // One pass at most per step, so an inner action of no length runs once a frame.
    const float leftover = std::max(mInner->elapsed() - mInner->duration(), 0.0f);
    mInner->stop();
    mInner->start(mTarget);
    // Carrying the excess over keeps the rhythm: a 1 s pass that reached 1.02 s begins the next
    // one 0.02 s in.
    if (leftover > 0) mInner->step(leftover);
}

void Forever::stop()
{
    if (mTarget) mInner->stop();
    Action::stop();
}

// --- easing --------------------------------------------------------------------------------------

Ptr<EasedAction> EasedAction::create(Ptr<TimedAction> action, Shape shape, float rate)
{
    if (!action) {
        log("Ease: no action to ease");
        return nullptr;
    }
    Ptr<EasedAction> e = make<EasedAction>();
    e->mInner = std::move(action);
    e->mDuration = e->mInner->duration();
    e->mShape = shape;
    e->mRate = rate;
    return e;
}

void EasedAction::start(Node* target)
{
    TimedAction::start(target);
    mInner->start(target);
}

void EasedAction::update(float t)
{
    if (!mTarget) return;
    // The ends bypass the curve, so the inner action receives exactly 1 and sets its exact end
    // values whatever rounding the shape has.
    mInner->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t));
}

void EasedAction::stop()
{
    if (mTarget) mInner->stop();
    TimedAction::stop();
}

// At t = 0.5 with rate 2, In gives 0.25, a slow beginning, and Out about 0.71, a fast one. SineOut
// ignores the rate.
float EasedAction::ease(float t) const
{
    switch (mShape) {
    case Shape::In:
        return std::pow(t, mRate);
    case Shape::Out:
        return std::pow(t, 1 / mRate);
    case Shape::SineOut:
        return std::sin(t * kPi / 2);
    }
    return t;
}

} // namespace engine
