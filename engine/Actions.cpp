#include "engine/Actions.h"

#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

uint8_t lerpChannel(uint8_t a, uint8_t b, float t)
{
    return static_cast<uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}

uint8_t clampChannel(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

float bezierAt(float a, float b, float c, float d, float t)
{
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Nodes an OrbitTurn is turning, with the turn's factor and the x scale the node would have
// unturned. Scale actions write through this so that a scale and a turn running together compose
// in either stepping order; an entry lives exactly as long as its turn runs.
struct TurnState {
    const OrbitTurn* owner = nullptr;
    float factor = 1;
    float unturnedScaleX = 1;
};

std::unordered_map<const Node*, TurnState>& turns()
{
    // Never destroyed, so actions stopped while the program exits still find it.
    static auto* map = new std::unordered_map<const Node*, TurnState>();
    return *map;
}

TurnState* findTurn(const Node* node)
{
    auto it = turns().find(node);
    return it == turns().end() ? nullptr : &it->second;
}

float unturnedScaleX(const Node* node)
{
    const TurnState* turn = findTurn(node);
    return turn ? turn->unturnedScaleX : node->getScaleX();
}

void setScaleUnderTurn(Node* node, float sx, float sy)
{
    if (TurnState* turn = findTurn(node)) {
        turn->unturnedScaleX = sx;
        sx *= turn->factor;
    }
    node->setScale(sx, sy);
}

// The children of a composite, without empty slots.
std::vector<Ptr<ActionInterval>> withoutNulls(std::vector<Ptr<ActionInterval>> actions, const char* who)
{
    const auto before = actions.size();
    std::erase_if(actions, [](const Ptr<ActionInterval>& a) { return !a; });
    if (actions.size() != before) log("%s: ignored %zu missing action(s)", who, before - actions.size());
    return actions;
}

} // namespace

// --- moves ---------------------------------------------------------------------------------------

void PathAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mOrigin = mStart = mPrevious = target->getPosition();
}

void PathAction::update(float t)
{
    if (!mTarget) return;
    // Whatever moved the node since our last step (physics, code, another move) is kept.
    mStart += mTarget->getPosition() - mPrevious;
    Vec2 next = mStart + pathAt(t);
    if (t >= 1 && mHasExactEnd && mStart == mOrigin) next = mExactEnd;
    mTarget->setPosition(next);
    mPrevious = next;
}

Ptr<MoveBy> MoveBy::create(float duration, Vec2 delta)
{
    Ptr<MoveBy> a = make<MoveBy>();
    a->mDuration = duration;
    a->mDelta = delta;
    return a;
}

Ptr<MoveTo> MoveTo::create(float duration, Vec2 position)
{
    Ptr<MoveTo> a = make<MoveTo>();
    a->mDuration = duration;
    a->mEnd = position;
    return a;
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    mDelta = mEnd - target->getPosition();
    setExactEnd(mEnd);
}

Ptr<BezierBy> BezierBy::create(float duration, const BezierConfig& config)
{
    Ptr<BezierBy> a = make<BezierBy>();
    a->mDuration = duration;
    a->mConfig = config;
    return a;
}

Vec2 BezierBy::pathAt(float t) const
{
    return {bezierAt(0, mConfig.controlPoint1.x, mConfig.controlPoint2.x, mConfig.endPosition.x, t),
            bezierAt(0, mConfig.controlPoint1.y, mConfig.controlPoint2.y, mConfig.endPosition.y, t)};
}

Ptr<BezierTo> BezierTo::create(float duration, const BezierConfig& config)
{
    Ptr<BezierTo> a = make<BezierTo>();
    a->mDuration = duration;
    a->mAbsolute = config;
    return a;
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    const Vec2 p = target->getPosition();
    mConfig = {mAbsolute.controlPoint1 - p, mAbsolute.controlPoint2 - p, mAbsolute.endPosition - p};
    setExactEnd(mAbsolute.endPosition);
}

Ptr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, int jumps)
{
    Ptr<JumpBy> a = make<JumpBy>();
    a->mDuration = duration;
    a->mDelta = delta;
    a->mHeight = height;
    a->mJumps = std::max(jumps, 1);
    return a;
}

Vec2 JumpBy::pathAt(float t) const
{
    // Each hop is a parabola over its share of the time, 0 at both ends and `height` at the top.
    const float phase = std::fmod(t * static_cast<float>(mJumps), 1.0f);
    const float hop = mHeight * 4 * phase * (1 - phase);
    return {mDelta.x * t, mDelta.y * t + hop};
}

Ptr<JumpTo> JumpTo::create(float duration, Vec2 position, float height, int jumps)
{
    Ptr<JumpTo> a = make<JumpTo>();
    a->mDuration = duration;
    a->mEnd = position;
    a->mHeight = height;
    a->mJumps = std::max(jumps, 1);
    return a;
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    mDelta = mEnd - target->getPosition();
    setExactEnd(mEnd);
}

// --- rotation, scale -----------------------------------------------------------------------------

Ptr<RotateBy> RotateBy::create(float duration, float deltaAngle)
{
    Ptr<RotateBy> a = make<RotateBy>();
    a->mDuration = duration;
    a->mDelta = deltaAngle;
    return a;
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mStart = target->getRotation();
}

void RotateBy::update(float t)
{
    if (mTarget) mTarget->setRotation(mStart + mDelta * t);
}

Ptr<RotateTo> RotateTo::create(float duration, float angle)
{
    Ptr<RotateTo> a = make<RotateTo>();
    a->mDuration = duration;
    a->mEnd = angle;
    return a;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mStart = target->getRotation();
    // The difference brought into [-180, 180): the shorter way round.
    mDiff = std::fmod(mEnd - mStart, 360.0f);
    if (mDiff >= 180) mDiff -= 360;
    if (mDiff < -180) mDiff += 360;
}

void RotateTo::update(float t)
{
    if (!mTarget) return;
    // The last step lands on the angle as given, which looks the same as start + diff.
    mTarget->setRotation(t >= 1 ? mEnd : mStart + mDiff * t);
}

Ptr<ScaleTo> ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

Ptr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY)
{
    Ptr<ScaleTo> a = make<ScaleTo>();
    a->mDuration = duration;
    a->mEndX = scaleX;
    a->mEndY = scaleY;
    return a;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mStartX = unturnedScaleX(target);
    mStartY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (!mTarget) return;
    const float sx = t >= 1 ? mEndX : lerp(mStartX, mEndX, t);
    const float sy = t >= 1 ? mEndY : lerp(mStartY, mEndY, t);
    setScaleUnderTurn(mTarget, sx, sy);
}

Ptr<ScaleBy> ScaleBy::create(float duration, float factor)
{
    return create(duration, factor, factor);
}

Ptr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY)
{
    Ptr<ScaleBy> a = make<ScaleBy>();
    a->mDuration = duration;
    a->mFactorX = factorX;
    a->mFactorY = factorY;
    return a;
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    mEndX = mStartX * mFactorX;
    mEndY = mStartY * mFactorY;
}

Ptr<OrbitTurn> OrbitTurn::create(float duration, float startAngleZ, float deltaAngleZ)
{
    Ptr<OrbitTurn> a = make<OrbitTurn>();
    a->mDuration = duration;
    a->mStartAngle = startAngleZ;
    a->mDeltaAngle = deltaAngleZ;
    return a;
}

float OrbitTurn::turnFactor(float angleDegrees)
{
    // Whole quarter turns give exact factors, so a full turn leaves the scale exactly as it was.
    float a = std::fmod(angleDegrees, 360.0f);
    if (a < 0) a += 360;
    if (a == 0) return 1;
    if (a == 90 || a == 270) return 0;
    if (a == 180) return -1;
    return std::cos(degreesToRadians(a));
}

void OrbitTurn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // A turn that takes over from another keeps the scale the node had unturned.
    const float unturned = unturnedScaleX(target);
    mFactor = turnFactor(mStartAngle);
    turns()[target] = {this, mFactor, unturned};
}

void OrbitTurn::update(float t)
{
    if (!mTarget) return;
    TurnState* turn = findTurn(mTarget);
    if (!turn || turn->owner != this) return; // a later turn took the node over
    mFactor = turnFactor(mStartAngle + mDeltaAngle * (t >= 1 ? 1.0f : t));
    turn->factor = mFactor;
    mTarget->setScale(turn->unturnedScaleX * mFactor, mTarget->getScaleY());
}

void OrbitTurn::stop()
{
    if (mTarget) {
        auto it = turns().find(mTarget);
        if (it != turns().end() && it->second.owner == this) turns().erase(it);
    }
    ActionInterval::stop();
}

// --- colour --------------------------------------------------------------------------------------

Ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity)
{
    Ptr<FadeTo> a = make<FadeTo>();
    a->mDuration = duration;
    a->mEnd = opacity;
    return a;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mStart = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (mTarget) mTarget->setOpacity(t >= 1 ? mEnd : lerpChannel(mStart, mEnd, t));
}

Ptr<FadeIn> FadeIn::create(float duration)
{
    Ptr<FadeIn> a = make<FadeIn>();
    a->mDuration = duration;
    a->mEnd = 255;
    return a;
}

Ptr<FadeOut> FadeOut::create(float duration)
{
    Ptr<FadeOut> a = make<FadeOut>();
    a->mDuration = duration;
    a->mEnd = 0;
    return a;
}

Ptr<TintTo> TintTo::create(float duration, Color3B color)
{
    Ptr<TintTo> a = make<TintTo>();
    a->mDuration = duration;
    a->mEnd = color;
    return a;
}

Ptr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b)
{
    return create(duration, Color3B{r, g, b});
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mStart = target->getColor();
}

void TintTo::update(float t)
{
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setColor(mEnd);
        return;
    }
    mTarget->setColor(
        {lerpChannel(mStart.r, mEnd.r, t), lerpChannel(mStart.g, mEnd.g, t), lerpChannel(mStart.b, mEnd.b, t)});
}

Ptr<TintBy> TintBy::create(float duration, int deltaR, int deltaG, int deltaB)
{
    Ptr<TintBy> a = make<TintBy>();
    a->mDuration = duration;
    a->mDeltaR = deltaR;
    a->mDeltaG = deltaG;
    a->mDeltaB = deltaB;
    return a;
}

void TintBy::startWithTarget(Node* target)
{
    TintTo::startWithTarget(target);
    mEnd = {clampChannel(mStart.r + mDeltaR), clampChannel(mStart.g + mDeltaG), clampChannel(mStart.b + mDeltaB)};
}

Ptr<Blink> Blink::create(float duration, int times)
{
    Ptr<Blink> a = make<Blink>();
    a->mDuration = duration;
    a->mTimes = std::max(times, 1);
    return a;
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mOriginalVisible = target->isVisible();
}

void Blink::update(float t)
{
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setVisible(mOriginalVisible);
        return;
    }
    const float phase = std::fmod(t * static_cast<float>(mTimes), 1.0f);
    mTarget->setVisible(phase >= 0.5f);
}

void Blink::stop()
{
    if (mTarget) mTarget->setVisible(mOriginalVisible);
    ActionInterval::stop();
}

Ptr<DelayTime> DelayTime::create(float duration)
{
    Ptr<DelayTime> a = make<DelayTime>();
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
Ptr<ToggleVisibility> ToggleVisibility::create()
{
    return make<ToggleVisibility>();
}

Ptr<Place> Place::create(Vec2 position)
{
    Ptr<Place> a = make<Place>();
    a->mPosition = position;
    return a;
}

Ptr<CallFunc> CallFunc::create(std::function<void()> function)
{
    Ptr<CallFunc> a = make<CallFunc>();
    a->mFunction = std::move(function);
    return a;
}

void CallFunc::execute()
{
    // The callback may stop this action or drop the last owner of whatever holds it.
    const Ptr<CallFunc> self(this);
    if (mFunction) mFunction();
}

Ptr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function)
{
    Ptr<CallFuncN> a = make<CallFuncN>();
    a->mFunction = std::move(function);
    return a;
}

void CallFuncN::execute()
{
    const Ptr<CallFuncN> self(this);
    if (mFunction) mFunction(mTarget);
}

Ptr<RemoveSelf> RemoveSelf::create()
{
    return make<RemoveSelf>();
}

void RemoveSelf::execute()
{
    // The clean-up stops this action too; the manager's entry keeps the node alive until the
    // frame's stepping is over.
    const Ptr<Node> target(mTarget);
    target->removeFromParent(true);
}

// --- composites ----------------------------------------------------------------------------------

Ptr<Sequence> Sequence::createWithActions(std::vector<Ptr<ActionInterval>> actions)
{
    Ptr<Sequence> a = make<Sequence>();
    a->mActions = withoutNulls(std::move(actions), "Sequence");
    float end = 0;
    for (const Ptr<ActionInterval>& action : a->mActions) {
        end += std::max(action->getDuration(), 0.0f);
        a->mEnds.push_back(end);
    }
    a->mDuration = end;
    return a;
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mCurrent = 0;
    mCurrentStarted = false;
}

void Sequence::update(float t)
{
    const float now = t >= 1 ? mDuration : t * mDuration;
    while (mTarget && mCurrent < mActions.size()) {
        ActionInterval* action = mActions[mCurrent].get();
        Node* target = mTarget;
        if (!mCurrentStarted) {
            action->startWithTarget(target);
            mCurrentStarted = true;
        }
        const float end = mEnds[mCurrent];
        const float length = action->getDuration();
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
    if (mCurrentStarted && mCurrent < mActions.size()) mActions[mCurrent]->stop();
    mCurrentStarted = false;
    ActionInterval::stop();
}

Ptr<Spawn> Spawn::createWithActions(std::vector<Ptr<ActionInterval>> actions)
{
    Ptr<Spawn> a = make<Spawn>();
    a->mActions = withoutNulls(std::move(actions), "Spawn");
    for (const Ptr<ActionInterval>& action : a->mActions)
        a->mDuration = std::max(a->mDuration, action->getDuration());
    return a;
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mFinished.assign(mActions.size(), false);
    for (const Ptr<ActionInterval>& action : mActions)
        action->startWithTarget(target);
}

void Spawn::update(float t)
{
    const float now = t >= 1 ? mDuration : t * mDuration;
    for (size_t i = 0; i < mActions.size() && mTarget; ++i) {
        if (mFinished[i]) continue;
        ActionInterval* action = mActions[i].get();
        const float length = action->getDuration();
        const bool ends = t >= 1 || length <= 0 || now >= length - kTimeEpsilon;
        action->update(ends ? 1.0f : now / length);
        if (!mTarget) return;
        if (ends) {
            mFinished[i] = true;
            action->stop();
        }
    }
}

void Spawn::stop()
{
    for (size_t i = 0; i < mActions.size() && i < mFinished.size(); ++i)
        if (!mFinished[i]) {
            mFinished[i] = true;
            mActions[i]->stop();
        }
    ActionInterval::stop();
}

Ptr<Repeat> Repeat::create(Ptr<ActionInterval> action, int times)
{
    if (!action) {
        log("Repeat: no action to repeat");
        return nullptr;
    }
    Ptr<Repeat> a = make<Repeat>();
    a->mInner = std::move(action);
    a->mTimes = std::max(times, 0);
    a->mDuration = std::max(a->mInner->getDuration(), 0.0f) * static_cast<float>(a->mTimes);
    return a;
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mPassesDone = 0;
    mInnerStarted = false;
}

void Repeat::update(float t)
{
    const float length = mInner->getDuration();
    const float now = t >= 1 ? mDuration : t * mDuration;
    while (mTarget && mPassesDone < mTimes) {
        if (!mInnerStarted) {
            mInner->startWithTarget(mTarget);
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
    ActionInterval::stop();
}

Ptr<RepeatForever> RepeatForever::create(Ptr<ActionInterval> action)
{
    if (!action) {
        log("RepeatForever: no action to repeat");
        return nullptr;
    }
    Ptr<RepeatForever> a = make<RepeatForever>();
    a->mInner = std::move(action);
    return a;
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    mInner->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    if (!mTarget) return;
    mInner->step(dt);
    if (!mTarget || !mInner->isDone()) return;
    // One pass at most per step, so an inner action of no length runs once a frame.
    const float leftover = std::max(mInner->getElapsed() - mInner->getDuration(), 0.0f);
    mInner->stop();
    mInner->startWithTarget(mTarget);
    if (leftover > 0) mInner->step(leftover);
}

void RepeatForever::stop()
{
    if (mTarget) mInner->stop();
    Action::stop();
}

// --- easing --------------------------------------------------------------------------------------

bool ActionEase::initWithAction(Ptr<ActionInterval> action)
{
    if (!action) {
        log("Ease: no action to ease");
        return false;
    }
    mInner = std::move(action);
    mDuration = mInner->getDuration();
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    mInner->startWithTarget(target);
}

void ActionEase::update(float t)
{
    if (!mTarget) return;
    mInner->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t));
}

void ActionEase::stop()
{
    if (mTarget) mInner->stop();
    ActionInterval::stop();
}

namespace {
template <class Ease> Ptr<Ease> makeEase(Ptr<ActionInterval> action)
{
    Ptr<Ease> e = make<Ease>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    return e;
}
} // namespace

Ptr<EaseIn> EaseIn::create(Ptr<ActionInterval> action, float rate)
{
    Ptr<EaseIn> e = makeEase<EaseIn>(std::move(action));
    if (e) e->mRate = rate;
    return e;
}

float EaseIn::ease(float t) const
{
    return std::pow(t, mRate);
}

Ptr<EaseOut> EaseOut::create(Ptr<ActionInterval> action, float rate)
{
    Ptr<EaseOut> e = makeEase<EaseOut>(std::move(action));
    if (e) e->mRate = rate;
    return e;
}

float EaseOut::ease(float t) const
{
    return std::pow(t, 1 / mRate);
}

Ptr<EaseInOut> EaseInOut::create(Ptr<ActionInterval> action, float rate)
{
    Ptr<EaseInOut> e = makeEase<EaseInOut>(std::move(action));
    if (e) e->mRate = rate;
    return e;
}

float EaseInOut::ease(float t) const
{
    const float u = t * 2;
    return u < 1 ? 0.5f * std::pow(u, mRate) : 1 - 0.5f * std::pow(2 - u, mRate);
}

Ptr<EaseSineIn> EaseSineIn::create(Ptr<ActionInterval> action)
{
    return makeEase<EaseSineIn>(std::move(action));
}
float EaseSineIn::ease(float t) const
{
    return 1 - std::cos(t * kPi / 2);
}

Ptr<EaseSineOut> EaseSineOut::create(Ptr<ActionInterval> action)
{
    return makeEase<EaseSineOut>(std::move(action));
}
float EaseSineOut::ease(float t) const
{
    return std::sin(t * kPi / 2);
}

Ptr<EaseSineInOut> EaseSineInOut::create(Ptr<ActionInterval> action)
{
    return makeEase<EaseSineInOut>(std::move(action));
}
float EaseSineInOut::ease(float t) const
{
    return 0.5f * (1 - std::cos(t * kPi));
}

Ptr<EaseBackOut> EaseBackOut::create(Ptr<ActionInterval> action)
{
    return makeEase<EaseBackOut>(std::move(action));
}

float EaseBackOut::ease(float t) const
{
    // The classic back curve: about 10% past the end at its peak.
    constexpr float kOvershoot = 1.70158f;
    const float u = t - 1;
    return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
}

Ptr<EaseBounceOut> EaseBounceOut::create(Ptr<ActionInterval> action)
{
    return makeEase<EaseBounceOut>(std::move(action));
}

float EaseBounceOut::ease(float t) const
{
    // Four falling parabolas, each lower and shorter than the one before.
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

} // namespace engine
