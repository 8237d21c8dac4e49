#include "games/GamePingPong.h"

#include "base/Games.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"

namespace {

// World settings of the game's physics scene.
constexpr engine::Vec2 kGravity{0, -256};
constexpr float kPhysicsSpeed = 2;

// Sizes and speeds in 1280-wide design units.
constexpr float kHeroSize = 128;
constexpr float kGroundMinWidth = 16;
constexpr float kGroundMaxWidth = 640;
constexpr float kGroundHeight = 32;
constexpr float kResizeSpeedStart = 1920; // width per second
constexpr float kResizeSpeedMax = 3200;
constexpr float kImpulseMin = 640;
constexpr float kImpulseMax = 960;
// The paddles' centre line, as a share of the screen's height.
constexpr float kGroundHeightShare = 0.25f;

// A side never started joins in by itself at this score.
constexpr int kAutoStartScore = 10;
// The heroes fade out and grow to their picture's size before they burst.
constexpr float kOverAnimeTime = 0.25f;
constexpr float kPictureScale = 1;

// Mass 1 (set by the factory), a perfect bounce and no friction, so that a launch decides alone
// how high a hero flies.
const engine::Material kHeroMaterial{1.0f, 1.0f, 0.0f};

} // namespace

GamePingPong::GamePingPong() : mAutoStartScore(kAutoStartScore) {}

engine::Ptr<engine::Scene> GamePingPong::createScene()
{
    return physicsSceneWith(create(), kGravity, kPhysicsSpeed);
}

GamePingPong::Mutable GamePingPong::viewOf(Side side)
{
    if (side == Side::Left)
        return {mLeftHero, mLeftGround, mLeftColor, mLeftGroundX, mLeftGroundWidth, mLeftState, mLeftLastImpulse};
    return {mRightHero, mRightGround, mRightColor, mRightGroundX, mRightGroundWidth, mRightState, mRightLastImpulse};
}

GamePingPong::Const GamePingPong::viewOf(Side side) const
{
    if (side == Side::Left)
        return {mLeftHero, mLeftGround, mLeftColor, mLeftGroundX, mLeftGroundWidth, mLeftState, mLeftLastImpulse};
    return {mRightHero, mRightGround, mRightColor, mRightGroundX, mRightGroundWidth, mRightState, mRightLastImpulse};
}

bool GamePingPong::isOnScreenLeft(float x, float width)
{
    return x < width * 0.5f;
}

void GamePingPong::buildGame()
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    mHeroSize = fit(kHeroSize);
    mGroundMinWidth = fit(kGroundMinWidth);
    mGroundMaxWidth = fit(kGroundMaxWidth);
    mGroundHeight = fit(kGroundHeight);
    mGroundY = h * kGroundHeightShare;
    mLeftGroundX = (w - mGroundMaxWidth) / 2;
    mRightGroundX = w - mLeftGroundX;
    mResizeSpeedStart = fit(kResizeSpeedStart);
    mResizeSpeedMax = fit(kResizeSpeedMax);
    mImpulseMin = fit(kImpulseMin);
    mImpulseMax = fit(kImpulseMax);

    mScore = 0;
    mGameStatus = kStateReady;
    mLeftState = mRightState = SideState::NotStarted;
    mLeftLastImpulse = mRightLastImpulse = 0;
    mLeftColor = UtilitiesColor::rainbowRandom(mLeftColor, mRightColor);
    mRightColor = UtilitiesColor::rainbowRandom(mLeftColor, mRightColor);
    mResizeSpeed = mResizeSpeedStart;

    const std::string heroPicture = UtilitiesObject::getHeroBmp();
    for (const Side side : {Side::Left, Side::Right}) {
        const bool left = side == Side::Left;
        Mutable s = viewOf(side);
        s.ground =
            UtilitiesObject::createColorRectSprite(s.color, mGroundMaxWidth, mGroundHeight, s.groundX, mGroundY, true);
        addChild(s.ground, kZGround, left ? kTagLeftGround : kTagRightGround);
        s.groundWidth = mGroundMaxWidth;
        setGround(s.ground.get(), s.groundWidth, s.groundX);
    }
    for (const Side side : {Side::Left, Side::Right}) {
        const bool left = side == Side::Left;
        Mutable s = viewOf(side);
        // Its lowest point starts fit(80) above the paddle's top, so it drops onto the paddle.
        s.hero = UtilitiesObject::createCharacterSprite(heroPicture, mHeroSize, mHeroSize, s.groundX,
                                                        mGroundY + mGroundHeight + mHeroSize, kHeroMaterial);
        addChild(s.hero, kZHero, left ? kTagLeftHero : kTagRightHero);
    }
    mHero = mLeftHero;
}

std::vector<engine::Node*> GamePingPong::heroes() const
{
    std::vector<engine::Node*> both;
    for (const engine::Ptr<engine::Sprite>& hero : {mLeftHero, mRightHero})
        if (hero) both.push_back(hero.get());
    return both;
}

void GamePingPong::setGround(engine::Node* ground, float width, float baseX)
{
    if (!ground) return;
    ground->setScale(width / mGroundMaxWidth, 1);
    const float shift = (width - mGroundMaxWidth) / 2;
    ground->setPosition(isOnScreenLeft(baseX, mVisibleSize.width) ? baseX - shift : baseX + shift, ground->y());
}

// --- taps ---

void GamePingPong::touchBegan(engine::Touch* touch)
{
    const Side side = isOnScreenLeft(touch->location().x, mVisibleSize.width) ? Side::Left : Side::Right;
    if (mGameStatus == kStateReady) {
        startRun();
        startSide(side);
        mGameStatus = kStatePlaying;
        startUpdates();
    } else if (mGameStatus == kStatePlaying) {
        tapSide(side);
    }
}

void GamePingPong::tapSide(Side side)
{
    Mutable s = viewOf(side);
    switch (s.state) {
    case SideState::NotStarted:
        startSide(side);
        break;
    case SideState::AtMinimum:
        s.state = SideState::Growing;
        break;
    case SideState::Growing:
    case SideState::Shrinking:
        break;
    }
}

void GamePingPong::startSide(Side side)
{
    viewOf(side).state = SideState::Shrinking;
    heroImpulse(side);
}

// --- every frame ---

void GamePingPong::update(float dt)
{
    if (mGameStatus != kStatePlaying) return;
    resizeGround(Side::Left, dt);
    resizeGround(Side::Right, dt);
    for (const Side side : {Side::Left, Side::Right}) {
        if (!heroIsLost(side)) continue;
        // Both heroes may go in the same frame; the run is lost once.
        loseRun();
        showOverAnime();
        break;
    }
}

void GamePingPong::resizeGround(Side side, float dt)
{
    Mutable s = viewOf(side);
    if (s.state == SideState::Growing) {
        s.groundWidth += mResizeSpeed * dt;
        if (s.groundWidth >= mGroundMaxWidth) {
            s.groundWidth = mGroundMaxWidth;
            s.state = SideState::Shrinking;
        }
    } else if (s.state == SideState::Shrinking) {
        s.groundWidth -= mResizeSpeed * dt;
        if (s.groundWidth <= mGroundMinWidth) {
            s.groundWidth = mGroundMinWidth;
            s.state = SideState::AtMinimum;
        }
    } else {
        return;
    }
    setGround(s.ground.get(), s.groundWidth, s.groundX);
}

bool GamePingPong::heroIsLost(Side side) const
{
    const engine::Sprite* hero = viewOf(side).hero.get();
    if (!hero) return false;
    const float half = mHeroSize / 2;
    return hero->y() < half || hero->x() < half || hero->x() > mVisibleSize.width - half;
}

// --- bounces ---

void GamePingPong::contactBegan(engine::Contact& contact)
{
    // The heroes still fly while the lost run's ending plays; what they meet then is no point.
    if (mGameStatus != kStatePlaying) return;
    if (!bounce(Side::Left, contact)) bounce(Side::Right, contact);
    if (mScore == mAutoStartScore)
        for (const Side side : {Side::Left, Side::Right})
            if (viewOf(side).state == SideState::NotStarted) startSide(side);
}

bool GamePingPong::bounce(Side side, const engine::Contact& contact)
{
    const bool left = side == Side::Left;
    const auto [hero, other] = taggedAndOther(contact, left ? kTagLeftHero : kTagRightHero);
    if (!hero) return false;
    if (other && other->tag() == (left ? kTagLeftGround : kTagRightGround) &&
        viewOf(side).state != SideState::NotStarted && comesDownOnTop(hero, other)) {
        addScore();
        setGroundColor(side);
        heroImpulse(side);
    }
    return true;
}

bool GamePingPong::comesDownOnTop(const engine::Node* hero, const engine::Node* ground) const
{
    // A paddle grown too late sweeps into a hero that has already dropped past its outer edge.
    // That knock is no bounce: counted as one it would score, and launch the hero again, every
    // time the edge caught up with the hero it pushes away.
    const engine::Body* body = hero->body();
    const engine::Rect top = ground->bounds();
    return body && body->velocity().y < 0 && hero->y() > top.midY() && top.minX() <= hero->x() &&
           hero->x() <= top.maxX();
}

void GamePingPong::addScore()
{
    scorePoint();
    mResizeSpeed = speedUp(mResizeSpeedStart, mResizeSpeedMax, mScore);
}

void GamePingPong::setGroundLeftColor()
{
    setGroundColor(Side::Left);
}

void GamePingPong::setGroundRightColor()
{
    setGroundColor(Side::Right);
}

void GamePingPong::setGroundColor(Side side)
{
    // Never the paddle's own colour again, never the other paddle's.
    Mutable s = viewOf(side);
    s.color = UtilitiesColor::rainbowRandom(mLeftColor, mRightColor);
    if (s.ground) s.ground->setColor(s.color);
}

void GamePingPong::heroImpulseLeft()
{
    heroImpulse(Side::Left);
}

void GamePingPong::heroImpulseRight()
{
    heroImpulse(Side::Right);
}

void GamePingPong::heroImpulse(Side side)
{
    Mutable s = viewOf(side);
    const float r = UtilitiesFunc::fRandom(mImpulseMin, mImpulseMax);
    // A hero of mass 1 comes back down at the speed of its last launch; taking that back as well
    // sends it up at r, whatever the last launch was.
    if (s.hero && s.hero->body()) s.hero->body()->applyImpulse({0, r + s.lastImpulse});
    s.lastImpulse = r;
    const SideState other = viewOf(otherSide(side)).state;
    if (other == SideState::Growing || other == SideState::Shrinking) earnStar({s.groundX, mGroundY});
}

// --- the end ---

void GamePingPong::showOverAnime()
{
    for (const engine::Ptr<engine::Sprite>& hero : {mLeftHero, mRightHero})
        if (hero)
            hero->run(engine::Together::create(engine::Fade::out(kOverAnimeTime),
                                               engine::Scale::to(kOverAnimeTime, kPictureScale)));
    run(engine::Sequence::create(engine::Delay::create(kOverAnimeTime),
                                 engine::Call::create([this] { doneHeroOver(); })));
}

void GamePingPong::doneHeroOver()
{
    finishRun();
    mLeftHero = nullptr;
    mRightHero = nullptr;
    mHero = nullptr;
}

engine::Ptr<engine::Scene> makePingPongScene()
{
    return GamePingPong::createScene();
}
