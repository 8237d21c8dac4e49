#include "games/GameStickBridge.h"

#include "base/Games.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// World settings of the game's physics scene.
constexpr engine::Vec2 kGravity{0, -256};
constexpr float kPhysicsSpeed = 2;

// Sizes in 1280-wide design units.
constexpr float kHeroSize = 128;
constexpr float kStickSize = 48;
constexpr float kCoinSize = 48;
constexpr float kGrowSpeedStart = 2560;
constexpr float kGrowSpeedMax = 5120;

// One half turn of the rolling hero.
constexpr float kRollStepTime = 0.25f;
// The stick falls slower at the start of a run and faster as the score grows.
constexpr float kFallTimeStart = 0.618f;
constexpr float kFallTimeMin = 0.382f;
constexpr float kStickDownAngle = 90;
// Fading a stick in or out, sliding the screen, turning the hero upright.
constexpr float kShortAnimeTime = 0.25f;
// A wedged hero stops that far short of the width it would need to clear the gap.
constexpr float kWedgedRollFactor = 0.8f;
constexpr float kHopFactor = 1.618f;
// A wedged hero struggles four times, 0.618 s apart, and the run ends after five such beats.
constexpr float kStruggleBeat = 0.618f;
constexpr int kStruggleCount = 4;
constexpr int kWedgedEndBeats = 5;

constexpr int kGroundTagBase = 10000;
constexpr int kCoinTagBase = 20000;
constexpr int kStickTagBase = 30000;

constexpr const char* kCoinPicture = "game_coin.png";

const engine::Material kHeroMaterial{1.0f, 0.75f, 0.5f};

// A turn to an angle that always goes clockwise, the way a wheel rolling to the right turns. A
// turn to an angle by the shorter way would go either way at exactly half a turn, which is what
// every roll step asks for. A start already a little past the target turns back that little.
class TurnClockwiseTo : public engine::TimedAction {
public:
    static engine::Ptr<TurnClockwiseTo> create(float duration, float angle)
    {
        engine::Ptr<TurnClockwiseTo> turn = engine::make<TurnClockwiseTo>();
        turn->mDuration = duration;
        turn->mEnd = angle;
        return turn;
    }
    void start(engine::Node* target) override
    {
        engine::TimedAction::start(target);
        mStart = target->rotation();
        mDiff = std::fmod(mEnd - mStart, 360.0f);
        if (mDiff < -90) mDiff += 360;
        if (mDiff >= 270) mDiff -= 360;
    }
    void update(float t) override
    {
        if (mTarget) mTarget->setRotation(t >= 1 ? mEnd : mStart + mDiff * t);
    }

private:
    float mEnd = 0, mStart = 0, mDiff = 0;
};

float leftEdge(const engine::Node* block)
{
    return block->x() - block->size().width / 2;
}

} // namespace

GameStickBridge::GameStickBridge() : mRollStepTime(kRollStepTime) {}

engine::Ptr<engine::Scene> GameStickBridge::createScene()
{
    return physicsSceneWith(create(), kGravity, kPhysicsSpeed);
}

int GameStickBridge::getGroundObjTag(int index)
{
    return kGroundTagBase + index;
}

int GameStickBridge::getCoinObjTag(int index)
{
    return kCoinTagBase + index;
}

int GameStickBridge::getStickObjTag(int index)
{
    return kStickTagBase + index;
}

void GameStickBridge::buildGame()
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    mHeroWidth = mHeroHeight = UtilitiesView::fitSize1280(kHeroSize);
    mHeroCircumference = mHeroWidth * static_cast<float>(kDesignPi);
    mStickWidth = mStickBaseLength = UtilitiesView::fitSize1280(kStickSize);
    mStickMaxLength = h + 2 * UtilitiesView::fitSize1280(kStickSize);
    mCoinSize = UtilitiesView::fitSize1280(kCoinSize);
    mGroundHeight = h * 0.5f;
    mGroundMinWidth = mHeroWidth + mStickWidth;
    mGroundMaxWidth = 2 * mHeroWidth + mStickWidth;
    mGapMin = mGroundMaxWidth;
    mGapMax = w - 2 * mGroundMaxWidth;
    mGrowSpeedStart = UtilitiesView::fitSize1280(kGrowSpeedStart);
    mGrowSpeedMax = UtilitiesView::fitSize1280(kGrowSpeedMax);

    mScore = 0;
    mGameStatus = kStateReady;
    mStickLength = mStickBaseLength;
    createGround(0);
    createHero();
    createGround(1);
    startUpdates();
}

void GameStickBridge::createGround(int index)
{
    const float h = mVisibleSize.height;
    float left = 0;
    if (index == 0) {
        mGap = 0;
        mGroundWidth = mGroundMaxWidth;
    } else {
        mGap = UtilitiesFunc::fRandom(mGapMin, mGapMax);
        left = mGrounds.back()->x() + mGroundWidth / 2 + mGap;
        mGroundWidth = UtilitiesFunc::fRandom(mGroundMinWidth, mGroundMaxWidth);
    }
    mGroundColor = UtilitiesColor::rainbowRandom(mGroundColor);
    const float right = left + mGroundWidth;

    engine::Ptr<engine::Sprite> ground = UtilitiesObject::createColorRectSprite(
        mGroundColor, mGroundWidth, mGroundHeight, left + mGroundWidth / 2, h * 0.25f, true);
    addChild(ground, kZGround, getGroundObjTag(index));
    mGrounds.push_back(ground);
    UtilitiesView::fadeInAnime(ground.get(), 1.0f);

    // Never shown: it marks the middle of the block's top, where a star bursts.
    engine::Ptr<engine::Sprite> coin = UtilitiesObject::createResizeSprite(kCoinPicture, mCoinSize, mCoinSize);
    coin->setPosition(left + mGroundWidth / 2, h * 0.5f - mCoinSize / 2);
    coin->setOpacity(0);
    addChild(coin, kZCoin, getCoinObjTag(index));
    mCoins.push_back(coin);

    // Hidden inside the block's top right corner until the player grows it.
    engine::Ptr<engine::Sprite> stick = UtilitiesObject::createColorRectSprite(
        mGroundColor, mStickWidth, mStickBaseLength, right - mStickWidth / 2, h * 0.5f - mStickBaseLength / 2, true);
    stick->setOpacity(0);
    addChild(stick, kZStick, getStickObjTag(index));
    mSticks.push_back(stick);
}

void GameStickBridge::createHero()
{
    const float x = mGroundWidth - mHeroWidth / 2 - mStickWidth;
    const float y = mVisibleSize.height * 0.5f + mHeroHeight / 2;
    mHero = UtilitiesObject::createCharacterSprite(UtilitiesObject::getHeroBmp(), mHeroWidth, mHeroHeight, x, y,
                                                   kHeroMaterial);
    addChild(mHero, kZHero);
}

engine::Sprite* GameStickBridge::currentStick() const
{
    return dynamic_cast<engine::Sprite*>(child(getStickObjTag(mScore)));
}

void GameStickBridge::setStickLength(float length)
{
    mStickLength = std::min(length, mStickMaxLength);
    // The stick keeps its centre, so it grows both ways; its top rises by half of what it gains.
    if (engine::Sprite* stick = currentStick()) stick->setScale(1, mStickLength / mStickBaseLength);
}

void GameStickBridge::touchBegan(engine::Touch*)
{
    if (mGameStatus != kStateReady) return;
    startRun();
    mGameStatus = kStateGrowing;
    mGrowSpeed = speedUp(mGrowSpeedStart, mGrowSpeedMax, mScore);
    if (engine::Sprite* stick = currentStick()) stick->run(engine::Fade::to(kShortAnimeTime, 255));
}

void GameStickBridge::touchEnded(engine::Touch*)
{
    if (mGameStatus != kStateGrowing) return;
    mGameStatus = kStateFalling;
    mFallTime = speedUp(kFallTimeStart, kFallTimeMin, mScore);
    engine::Sprite* stick = currentStick();
    if (!stick) return;
    stick->run(engine::Sequence::create(engine::Rotate::to(mFallTime, kStickDownAngle),
                                        engine::Call::create([this] { doneStickRotate(); })));
}

void GameStickBridge::update(float dt)
{
    if (mGameStatus == kStateGrowing) {
        setStickLength(mStickLength + mGrowSpeed * dt);
    } else if (mGameStatus == kStateLost && mMoveResult == kMoveFalls && mHero && mHero->y() < mHeroHeight / 2) {
        doneHeroOver();
    }
}

void GameStickBridge::doneStickRotate()
{
    mGameStatus = kStateRolling;
    const float a = stickReach();
    const float g = mGap, w = mGroundWidth, h = mHeroWidth, s = mStickWidth, c = mCoinSize;
    // Rolling s + a + h brings the hero's left side to the stick's tip: it drops off there.
    const float toTheTip = s + a + h;
    if (a < g - h) {
        engine::log("HERO落ちる");
        mMoveResult = kMoveFalls;
        moveHeroAnime(toTheTip);
    } else if (a < g - h / 2) {
        engine::log("HERO嵌る");
        mMoveResult = kMoveWedged;
        // Over the gap between the tip and the next block, which is too narrow to fall through.
        moveHeroAnime(s + a + kWedgedRollFactor * h);
    } else if (a < g) {
        engine::log("HERO頑張って通る");
        mMoveResult = kMoveScrambles;
        moveHeroAnime(g + w);
        trapHeroJump(a);
    } else if (a < g + w) {
        engine::log("HEROクリア");
        const bool star = g + (w - c) / 2 <= a && a <= g + (w + c) / 2;
        mMoveResult = star ? kMoveStar : kMoveReached;
        moveHeroAnime(g + w);
        if (star && mCoins.size() > 1) earnStar(mCoins[1]->position());
    } else {
        engine::log("HERO通りすぎて落ちる");
        mMoveResult = kMoveFalls;
        moveHeroAnime(toTheTip);
    }
}

void GameStickBridge::moveHeroAnime(float distance)
{
    mRollDistance = distance;
    if (!mHero) return;
    const float half = mHeroCircumference / 2;
    const int n = static_cast<int>(distance / half);
    const engine::Vec2 start = mHero->position();

    mHero->setRotation(1);
    for (int r = 0; r < n; ++r) {
        const float angle = static_cast<float>((r % 2) * 180 + 180);
        engine::log("round(%d) = %f", r, angle);
        const engine::Vec2 to(start.x + half * static_cast<float>(r + 1), start.y);
        mHero->run(engine::Sequence::create(engine::Delay::create(mRollStepTime * static_cast<float>(r)),
                                            engine::Together::create(TurnClockwiseTo::create(mRollStepTime, angle),
                                                                     engine::Move::to(mRollStepTime, to))));
    }
    const float rest = distance - half * static_cast<float>(n);
    const float restTime = mRollStepTime * 2 * rest / mHeroCircumference;
    const float restAngle = rest * 360 / mHeroCircumference + static_cast<float>((n % 2) * 180);
    mHero->run(engine::Sequence::create(
        engine::Delay::create(mRollStepTime * static_cast<float>(n)),
        engine::Together::create(TurnClockwiseTo::create(restTime, restAngle),
                                 engine::Move::to(restTime, engine::Vec2(start.x + distance, start.y))),
        engine::Call::create([this] { doneHeroMove(); })));
}

void GameStickBridge::trapHeroJump(float reach)
{
    // The moment the hero's centre passes the stick's tip.
    const float half = mHeroCircumference / 2;
    const float delay = mRollStepTime * (mStickWidth + reach + mHeroWidth / 2) / half;
    run(engine::Sequence::create(engine::Delay::create(delay), engine::Call::create([this] { trapHeroJumpAnime(); })));
}

void GameStickBridge::trapHeroJumpAnime()
{
    if (mHero && mHero->body()) mHero->body()->applyImpulse({0, mHeroHeight});
}

void GameStickBridge::doneHeroMove()
{
    switch (mMoveResult) {
    case kMoveFalls:
        loseRun();
        dropHeroOverAnime();
        // A gap barely wider than the hero can still catch it on the way down; the run then
        // ends as a wedged one would instead of waiting for a fall that never comes.
        run(engine::Sequence::create(engine::Delay::create(kWedgedEndBeats * kStruggleBeat),
                                     engine::Call::create([this] { doneHeroOver(); })));
        break;
    case kMoveWedged: {
        loseRun();
        for (int k = 0; k < kStruggleCount; ++k)
            run(engine::Sequence::create(engine::Delay::create(static_cast<float>(k + 1) * kStruggleBeat),
                                         engine::Call::create([this] { trapHeroOverAnime(); })));
        run(engine::Sequence::create(engine::Delay::create(kWedgedEndBeats * kStruggleBeat),
                                     engine::Call::create([this] { doneHeroOver(); })));
        break;
    }
    default:
        setNextGround();
        break;
    }
}

void GameStickBridge::dropHeroOverAnime()
{
    // A push off the tip; gravity does the rest and update() ends the run.
    if (mHero && mHero->body()) mHero->body()->applyImpulse({mHeroWidth, 0});
}

void GameStickBridge::trapHeroOverAnime()
{
    if (mHero && mHero->body()) mHero->body()->applyImpulse({0, mHeroHeight});
}

void GameStickBridge::setNextGround()
{
    ++mScore;
    createGround(mScore + 1);
    setNextGroundAnime();
}

void GameStickBridge::setNextGroundAnime()
{
    if (mGrounds.size() < 2 || !mHero) return;
    const engine::Sprite* reached = mGrounds[1].get();
    const engine::Vec2 shift(-leftEdge(reached), 0);
    for (auto* list : {&mGrounds, &mCoins, &mSticks})
        for (const engine::Ptr<engine::Sprite>& node : *list)
            node->run(engine::Move::by(kShortAnimeTime, shift));
    for (size_t i = 0; i < std::min<size_t>(2, mCoins.size()); ++i)
        mCoins[i]->run(engine::Fade::to(kShortAnimeTime, 0));
    mSticks.front()->run(engine::Fade::to(kShortAnimeTime, 0));

    // The blocks sweep left under the hero and their friction would set it rolling backwards, so
    // it rides the slide as a driven body and falls under gravity again when it hops.
    if (mHero->body()) mHero->body()->setDynamic(false);
    const engine::Vec2 heroTo(reached->size().width - mHeroWidth / 2 - mStickWidth, mHero->y());
    mHero->run(engine::Sequence::create(engine::Move::to(kShortAnimeTime, heroTo),
                                        engine::Call::create([this] { readyHeroJumpAnime(); })));
}

void GameStickBridge::readyHeroJumpAnime()
{
    if (!mHero) return;
    if (engine::Body* body = mHero->body()) {
        body->setDynamic(true);
        body->applyImpulse({0, mHeroHeight * kHopFactor});
    }
    mHero->run(engine::Sequence::create(engine::Rotate::to(kShortAnimeTime, 0),
                                        engine::Call::create([this] { doneHeroJump(); })));
    showScore();
}

void GameStickBridge::doneHeroJump()
{
    const int leftBehind = mScore - 1;
    if (!mGrounds.empty() && mGrounds.front()->tag() == getGroundObjTag(leftBehind)) {
        UtilitiesObject::removeSelf(mGrounds.front().get());
        mGrounds.erase(mGrounds.begin());
    }
    if (!mCoins.empty() && mCoins.front()->tag() == getCoinObjTag(leftBehind)) {
        UtilitiesObject::removeSelf(mCoins.front().get());
        mCoins.erase(mCoins.begin());
    }
    if (!mSticks.empty() && mSticks.front()->tag() == getStickObjTag(leftBehind)) {
        UtilitiesObject::removeSelf(mSticks.front().get());
        mSticks.erase(mSticks.begin());
    }
    mStickLength = mStickBaseLength;
    mGameStatus = kStateReady;
}

void GameStickBridge::doneHeroOver()
{
    finishRun();
}

engine::Ptr<engine::Scene> makeStickBridgeScene()
{
    return GameStickBridge::createScene();
}
