#include "games/GameJumpWall.h"

#include "base/Games.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"

#include <cmath>

namespace {

// No gravity: every movement is an action and the world only reports contacts. Four steps a frame
// find a contact within a quarter of a frame's slide.
constexpr engine::Vec2 kGravity{0, 0};
constexpr float kPhysicsSpeed = 4;

// Sizes in 1280-wide design units.
constexpr float kHeroSize = 128;
constexpr float kJumpHeight = 256;
constexpr float kWallWidth = 64;
constexpr float kWallGap = 384;
constexpr float kWallLowMin = 320;
constexpr float kWallLowMax = 832;
constexpr float kStarToleranceX = 16;
constexpr float kStarToleranceY = 32;

// The floor fills the bottom quarter of the screen; the ceiling lies just above the top.
constexpr float kBlockHeightShare = 0.25f;
constexpr float kHeroXShare = 0.25f;
// A new pair starts between the right edge and this many screen widths.
constexpr float kWallStartFar = 1.382f;

// One full turn of the spinning hero.
constexpr float kSpinTime = 0.5f;
constexpr float kSpinDegrees = 360;
// The jump: a quick rise that settles at the top, tilted at the start.
constexpr float kRiseTime = 0.25f;
constexpr float kRiseEaseRate = 2;
constexpr float kJumpTilt = 45;
// The drop takes longer the higher it starts (one hero size ten times a second, plus a moment),
// speeding up as it goes, and ends half a turn round.
constexpr float kDropSpeedInHeroSizes = 10;
constexpr float kDropExtraTime = 0.125f;
constexpr float kDropEaseRate = 2;
constexpr float kDropAngle = 180;

// The walls slide as fast as a hero rolling one turn in the spin time at the start, and as fast
// as one turning in 0.382 s at 20 points. The 0.382 is the single-precision value.
constexpr double kWallSpeedStartTurnTime = 0.5;
constexpr double kWallSpeedMaxTurnTime = static_cast<double>(0.382f);

const engine::Material kHeroMaterial{1.0f, 0.0f, 0.5f};

} // namespace

engine::Ptr<engine::Scene> GameJumpWall::createScene()
{
    return physicsSceneWith(create(), kGravity, kPhysicsSpeed);
}

void GameJumpWall::buildGame()
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    mHeroSize = UtilitiesView::fitSize1280(kHeroSize);
    mHeroX = w * kHeroXShare;
    mHeroRestY = h * kBlockHeightShare + mHeroSize / 2;
    mJumpHeight = UtilitiesView::fitSize1280(kJumpHeight);
    mBlockWidth = w;
    mBlockHeight = h * kBlockHeightShare;
    mWallWidth = UtilitiesView::fitSize1280(kWallWidth);
    mWallGap = UtilitiesView::fitSize1280(kWallGap);
    mWallLowMin = UtilitiesView::fitSize1280(kWallLowMin);
    mWallLowMax = UtilitiesView::fitSize1280(kWallLowMax);
    mSpinTime = kSpinTime;
    mWallSpeedStart = static_cast<float>(mHeroSize * kDesignPi / kWallSpeedStartTurnTime);
    mWallSpeedMax = static_cast<float>(mHeroSize * kDesignPi / kWallSpeedMaxTurnTime);
    mStarToleranceX = UtilitiesView::fitSize1280(kStarToleranceX);
    mStarToleranceY = UtilitiesView::fitSize1280(kStarToleranceY);

    mScore = 0;
    mGameStatus = kStateReady;
    mGroundColor = UtilitiesColor::rainbowRandom(mGroundColor);
    addChild(UtilitiesObject::createColorRectSprite(mGroundColor, mBlockWidth, mBlockHeight, w / 2,
                                                    h + mBlockHeight / 2, true),
             kZBlock, kTagCeiling);
    addChild(
        UtilitiesObject::createColorRectSprite(mGroundColor, mBlockWidth, mBlockHeight, w / 2, mBlockHeight / 2, true),
        kZBlock, kTagFloor);

    mHero = UtilitiesObject::createCharacterSprite(UtilitiesObject::getHeroBmp(), mHeroSize, mHeroSize, mHeroX,
                                                   mHeroRestY, kHeroMaterial);
    addChild(mHero, kZHero, kTagHero);
    mWallSpeed = mWallSpeedStart;
}

void GameJumpWall::entered()
{
    startUpdates();
    heroRote();
}

void GameJumpWall::heroRote()
{
    if (mHero) mHero->run(engine::Forever::create(engine::Rotate::by(mSpinTime, kSpinDegrees)));
}

void GameJumpWall::touchBegan(engine::Touch*)
{
    if (mGameStatus == kStateReady) {
        startRun();
        createWall();
        heroJump();
    } else if (inPlay()) {
        heroJump();
    }
}

void GameJumpWall::heroJump()
{
    mGameStatus = kStateRising;
    if (!mHero) return;
    mHero->stopActions();
    mHero->setRotation(kJumpTilt);
    mHero->run(engine::Sequence::create(
        engine::Ease::out(engine::Move::by(kRiseTime, engine::Vec2(0, mJumpHeight)), kRiseEaseRate),
        engine::Call::create([this] { heroDrop(); })));
}

void GameJumpWall::heroDrop()
{
    // Only a rise in play ends in a drop: a lost run stays lost.
    if (mGameStatus != kStateRising) return;
    mGameStatus = kStateFalling;
    if (!mHero) return;
    const float height = mHero->y() - mHeroRestY;
    const float time = height / (mHeroSize * kDropSpeedInHeroSizes) + kDropExtraTime;
    mHero->run(engine::Sequence::create(
        engine::Ease::in(engine::Together::create(engine::Move::to(time, engine::Vec2(mHero->x(), mHeroRestY)),
                                                  engine::Rotate::to(time, kDropAngle)),
                         kDropEaseRate),
        engine::Call::create([this] { heroRote(); })));
}

void GameJumpWall::createWall()
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    const float lowHeight = UtilitiesFunc::fRandom(mWallLowMin, mWallLowMax);
    const float x = UtilitiesFunc::fRandom(w, w * kWallStartFar);
    mWallColor = UtilitiesColor::rainbowRandom(mGroundColor, mWallColor);

    mLowerWall = UtilitiesObject::createColorRectSprite(mWallColor, mWallWidth, lowHeight, x,
                                                        mBlockHeight + lowHeight / 2, true);
    addChild(mLowerWall, kZWall, kTagLowerWall);
    // Hangs from the top of the screen, leaving the gap above the lower wall.
    const float upHeight = h - (mBlockHeight + lowHeight) - mWallGap;
    mUpperWall = UtilitiesObject::createColorRectSprite(mWallColor, mWallWidth, upHeight, x, h - upHeight / 2, true);
    addChild(mUpperWall, kZWall, kTagUpperWall);

    // Off the left edge at the pair's speed, then gone.
    const float time = (x + mWallWidth) / mWallSpeed;
    for (engine::Sprite* wall : {mLowerWall.get(), mUpperWall.get()})
        wall->run(engine::Sequence::create(engine::Move::to(time, engine::Vec2(-mWallWidth, wall->y())),
                                           engine::Remove::create()));
    mStarArmed = true;
}

float GameJumpWall::starHeight() const
{
    if (!mLowerWall || !mUpperWall) return 0;
    return (mLowerWall->y() + mUpperWall->y()) / 2;
}

void GameJumpWall::update(float)
{
    if (!inPlay() || !mHero || !mLowerWall || !mUpperWall) return;
    // The newest pair has left the hero behind by more than a wall and a hero between centres.
    if (mLowerWall->x() + mWallWidth + mHeroSize < mHero->x()) {
        // The new pair slides at the speed from before this point.
        createWall();
        addScore();
        mStarArmed = true;
    }
    const float dx = std::fabs(mLowerWall->x() - mHero->x());
    const float dy = std::fabs(starHeight() - mHero->y());
    if (mStarArmed && dx < mStarToleranceX && dy < mStarToleranceY) {
        mStarArmed = false;
        earnStar(mHero->position());
    }
}

void GameJumpWall::addScore()
{
    scorePoint();
    mWallSpeed = speedUp(mWallSpeedStart, mWallSpeedMax, mScore);
}

void GameJumpWall::contactBegan(engine::Contact& contact)
{
    const auto [hero, other] = taggedAndOther(contact, kTagHero);
    if (!hero || !other) return;
    const bool wall = other->tag() == kTagUpperWall || other->tag() == kTagLowerWall;
    if (wall && inPlay()) loseRun();
    if (mGameStatus != kStateLost) return;
    // The pair that was hit stays where it is while the result comes up.
    if (mUpperWall) mUpperWall->stopActions();
    if (mLowerWall) mLowerWall->stopActions();
    heroOver();
}

void GameJumpWall::heroOver()
{
    stopUpdates();
    // The hit stops the hero where it is. A rise that would end in the next frame must not call
    // its drop there: that would put the run back in play after the end, and a later tap would
    // start a jump on the hero that has left the scene, whose action nothing would ever run or end.
    if (mHero) mHero->stopActions();
    finishRun();
}

engine::Ptr<engine::Scene> makeJumpWallScene()
{
    return GameJumpWall::createScene();
}
