/*
 * Runs the stacking game as a cycle of slide, cut and jump, with mGameStatus deciding what a tap
 * or a frame may do. buildGame sets up the base and the hero, the first tap brings in a floor, and
 * update moves it until the next tap reaches dropFloor. There the floor is cut against topPiece
 * and replaced by a resting piece, a falling piece or both; then either the next floor and a
 * landing jump follow, or the run ends. Resting pieces are kept in mGrounds, the sliding floor in
 * mMovingFloor. Action callbacks close the cycle.
 */
#include "games/GameMoveFloor.h"

#include "base/Games.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Log.h"

#include <cmath>

namespace {

// Sizes and speeds in 1280-wide design units.
constexpr float kHeroSize = 128;
constexpr float kFloorHeight = 144;
constexpr float kFloorSpeedStart = 960;
constexpr float kFloorSpeedMax = 1440;
constexpr float kPerfectTolerance = 16;

// The base: the golden share of the width, four floors tall, standing on the bottom of the screen.
constexpr float kBaseWidthShare = 0.618f;
constexpr float kBaseFloors = 4;
// A floor placed above this share of the height makes the whole stack slide down one floor.
constexpr float kSlideDownHeightShare = 0.667f;
// Shorter than kStopJumpTime, so the stack is at rest again by the time the hero lands and the
// next tap counts.
constexpr float kSlideDownTime = 0.125f;

constexpr float kBaseFadeInTime = 0.125f;
// As long as kStopJumpTime, so a floor made during a jump is fully visible just as it starts to
// slide.
constexpr float kFloorFadeInTime = 0.382f;
// The cut-off piece fades while it drops two floors.
constexpr float kFallTime = 0.5f;
constexpr float kFallFloors = 2;

// The hero's jumps: it crouches by an eighth of its height, arcs above the piece and lands.
constexpr float kCrouchShare = 0.25f * 0.5f;
constexpr float kArcHeightShare = 1.382f;
constexpr float kStopJumpPull = 0.618f;
constexpr float kDropJumpPull = 0.382f;
constexpr float kStopJumpTime = 0.382f;
constexpr float kDropJumpTime = 0.618f;

constexpr int kGroundTagBase = 10000;

float leftEdge(const engine::Node* node)
{
    return node->x() - node->size().width / 2;
}

float rightEdge(const engine::Node* node)
{
    return node->x() + node->size().width / 2;
}

} // namespace

GameMoveFloor::GameMoveFloor() = default;

int GameMoveFloor::getGroundObjTag(int n)
{
    return kGroundTagBase + n;
}

void GameMoveFloor::buildGame()
{
    mHeroSize = fit(kHeroSize);
    mFloorHeight = fit(kFloorHeight);
    mFloorSpeedStart = fit(kFloorSpeedStart);
    mFloorSpeedMax = fit(kFloorSpeedMax);
    mPerfectTolerance = fit(kPerfectTolerance);
    mFloorSpeed = mFloorSpeedStart;
    mScore = 0;
    mGameStatus = kStateReady;

    // Needs mFloorHeight, which gives the base its height; the hero is then placed from the
    // finished base, standing on its top.
    createGround(0);
    const engine::Sprite* base = mGrounds.front().get();
    mHero = UtilitiesObject::createCharacterSprite(UtilitiesObject::getHeroBmp(), mHeroSize, mHeroSize, base->x(),
                                                   base->y() + (base->size().height + mHeroSize) / 2);
    addChild(mHero, kZHero);
}

// Looks the piece up by its score tag, 10000 for the base at score 0, so removing pieces from the
// front of mGrounds does not disturb it. Null when no sprite has that tag.
engine::Sprite* GameMoveFloor::topPiece() const
{
    return dynamic_cast<engine::Sprite*>(child(getGroundObjTag(mScore)));
}

void GameMoveFloor::createGround(int index)
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    float width = mGroundWidth, height = mFloorHeight, x = 0, y = 0;
    if (index == 0) {
        width = mGroundWidth = w * kBaseWidthShare;
        height = kBaseFloors * mFloorHeight;
        x = w / 2;
        y = height / 2;
    } else {
        // Odd floors come in from the right, even ones from the left.
        const bool fromRight = index % 2 == 1;
        // Flush with the screen's edge and heading inwards; update leaves it waiting there while
        // the hero jumps.
        x = fromRight ? w - width / 2 : width / 2;
        mFloorVelocity = fromRight ? -mFloorSpeed : mFloorSpeed;
        const engine::Sprite* top = mGrounds.back().get();
        y = top->y() + top->size().height / 2 + mFloorHeight / 2;
        if (y > h * kSlideDownHeightShare) {
            // The new floor is not in mGrounds yet, so its y is lowered by hand to the place it
            // will have above the stack once the slide is over.
            const engine::Vec2 down(0, -mFloorHeight);
            for (size_t i = 0; i < mGrounds.size(); ++i) {
                if (i == 0)
                    mGrounds[i]->run(
                        engine::Sequence::create(engine::Move::by(kSlideDownTime, down),
                                                 engine::Call::create([this] { doneBottomGroundMove(); })));
                else
                    mGrounds[i]->run(engine::Move::by(kSlideDownTime, down));
            }
            // dropFloor has already aimed the landing jump at the piece that is now sliding down,
            // so the jump's end and its upper bend move with it. Its first point stays, as it
            // belongs to where the hero starts.
            mStopJumpPath.control2.y -= mFloorHeight;
            mStopJumpPath.end.y -= mFloorHeight;
            y -= mFloorHeight;
        }
    }
    // Also the colour of the pieces cut from this floor, so they must be made before the next call
    // changes it.
    mGroundColor = UtilitiesColor::rainbowRandom(mGroundColor);

    engine::Ptr<engine::Sprite> floor =
        UtilitiesObject::createColorRectSprite(mGroundColor, width, height, x, y, false);
    floor->setOpacity(0);
    floor->run(engine::Fade::to(index == 0 ? kBaseFadeInTime : kFloorFadeInTime, 255));
    if (index == 0) {
        addChild(floor, kZFloor, getGroundObjTag(0));
        mGrounds.push_back(floor);
    } else {
        addChild(floor, kZFloor);
        mMovingFloor = floor.get();
    }
}

void GameMoveFloor::touchBegan(engine::Touch*)
{
    if (mGameStatus == kStateReady) {
        startRun();
        createGround(mScore + 1);
        mGameStatus = kStateSliding;
        startUpdates();
    } else if (mGameStatus == kStateSliding) {
        dropFloor();
    }
}

void GameMoveFloor::update(float dt)
{
    if (mGameStatus != kStateSliding || !mMovingFloor) return;
    engine::Sprite* floor = mMovingFloor;
    const float w = mVisibleSize.width, half = floor->size().width / 2;
    floor->setX(floor->x() + mFloorVelocity * dt);
    if (leftEdge(floor) < 0) {
        // Put back exactly on the edge, so that the next frame cannot find it still outside and
        // turn it round again.
        floor->setX(half);
        mFloorVelocity = -mFloorVelocity;
    } else if (rightEdge(floor) > w) {
        floor->setX(w - half);
        mFloorVelocity = -mFloorVelocity;
    }
}

GameMoveFloor::Cut GameMoveFloor::cutFloor(const engine::Sprite* base, const engine::Sprite* floor) const
{
    const float baseLeft = leftEdge(base), baseRight = rightEdge(base);
    const float currentLeft = leftEdge(floor), currentRight = rightEdge(floor);
    engine::log("baseLeft = %f", baseLeft);
    engine::log("baseRight = %f", baseRight);
    engine::log("currentLeft = %f", currentLeft);
    engine::log("currentRight = %f", currentRight);

    const float width = floor->size().width;
    Cut cut;
    // The floor is as wide as the piece below, so it can stand out on one side only.
    const bool onLeft = currentLeft <= baseLeft;
    cut.overhang = onLeft ? baseLeft - currentLeft : currentRight - baseRight;
    if (width < cut.overhang) {
        // Nothing rests: the whole floor falls.
        cut.fallWidth = width;
        cut.fallX = onLeft ? currentLeft + width / 2 : currentRight - width / 2;
    } else if (cut.overhang < mPerfectTolerance) {
        // The new piece copies the base's width and centre, so small errors neither narrow the
        // stack nor shift it.
        cut.perfect = true;
        cut.overhang = 0;
        cut.remain = base->size().width;
        cut.pieceX = base->x();
    } else {
        // With a base from 440 to 840 and a floor from 500 to 900, the overhang is 60: the piece
        // is 340 wide at 670, and the part that falls is 60 wide at 870.
        cut.remain = width - cut.overhang;
        cut.pieceX = onLeft ? floor->x() + cut.overhang / 2 : floor->x() - cut.overhang / 2;
        cut.fallWidth = cut.overhang;
        cut.fallX = onLeft ? currentLeft + cut.overhang / 2 : currentRight - cut.overhang / 2;
    }
    return cut;
}

void GameMoveFloor::dropFloor()
{
    // Set before createGround copies it into mFloorVelocity, so the next floor is the first to
    // slide at this speed.
    mFloorSpeed = speedUp(mFloorSpeedStart, mFloorSpeedMax, mScore);
    mGameStatus = kStateJumping;
    engine::Sprite* base = topPiece();
    engine::Sprite* floor = mMovingFloor;
    if (!base || !floor) return;
    mLastCut = cutFloor(base, floor);
    const float floorY = floor->y();

    if (mLastCut.remain > 0) {
        scorePoint();
        mGroundWidth = mLastCut.remain;
        engine::Ptr<engine::Sprite> piece = UtilitiesObject::createColorRectSprite(
            mGroundColor, mLastCut.remain, mFloorHeight, mLastCut.pieceX, floorY, false);
        // Tagged after scorePoint, so that topPiece finds this piece under the new score.
        addChild(piece, kZFloor, getGroundObjTag(mScore));
        mGrounds.push_back(piece);
        if (mLastCut.perfect) earnStar({mLastCut.pieceX, floorY});
        mStopJumpPath =
            jumpPathTo(mLastCut.pieceX, floorY, mFloorHeight, kStopJumpPull, floorY + (mFloorHeight + mHeroSize) / 2);
    }
    if (mLastCut.fallWidth > 0) {
        dropFallingPiece(mLastCut.fallWidth, mLastCut.fallX, floorY);
        mDropJumpPath = jumpPathTo(mLastCut.fallX, floorY, mFloorHeight, kDropJumpPull, floorY - mFloorHeight);
    }

    UtilitiesObject::removeSelf(floor);
    mMovingFloor = nullptr;

    if (mLastCut.remain <= 0) {
        loseRun();
        heroJumpToDropAnime();
    } else {
        // Must follow the making of the pieces and of mStopJumpPath, since it changes the colour
        // and may shift the path, and must precede the jump that runs that path.
        createGround(mScore);
        heroJumpToStopAnime();
    }
}

void GameMoveFloor::dropFallingPiece(float width, float x, float y)
{
    engine::Ptr<engine::Sprite> piece =
        UtilitiesObject::createColorRectSprite(mGroundColor, width, mFloorHeight, x, y, false);
    // The piece is in neither mGrounds nor mMovingFloor, so nothing else tracks it and its last
    // action has to remove it.
    piece->run(engine::Sequence::create(
        engine::Together::create(engine::Fade::to(kFallTime, 0),
                                 engine::Move::by(kFallTime, engine::Vec2(0, -kFallFloors * mFloorHeight))),
        engine::Remove::create()));
    addChild(piece, kZFloor);
}

engine::CurvePoints GameMoveFloor::jumpPathTo(float x, float y, float height, float pull, float endY) const
{
    const engine::Vec2 from = mHero ? mHero->position() : engine::Vec2(x, y);
    // Halfway between the hero and the piece, then further towards the piece.
    const float towards = x >= from.x ? 1.0f : -1.0f;
    // A pull of 0 bends the jump midway and 1 right over the piece: from 400 to 600 with 0.618,
    // the middle is 500 + 200 * 0.618 / 2 = 561.8.
    const float middle = (from.x + x) / 2 + towards * std::fabs(x - from.x) * pull * 0.5f;
    return {engine::Vec2(from.x, from.y - mHeroSize * kCrouchShare), engine::Vec2(middle, y + height * kArcHeightShare),
            engine::Vec2(x, endY)};
}

void GameMoveFloor::heroJumpToStopAnime()
{
    if (!mHero) return;
    // Ends whatever still runs on the hero, so that only the new jump moves it.
    mHero->stopActions();
    mHero->run(engine::Sequence::create(engine::Curve::to(kStopJumpTime, mStopJumpPath),
                                        engine::Call::create([this] { doneHeroStopJump(); })));
}

void GameMoveFloor::doneHeroStopJump()
{
    // The new floor starts sliding only once the hero has landed.
    mGameStatus = kStateSliding;
}

void GameMoveFloor::heroJumpToDropAnime()
{
    if (!mHero) return;
    mHero->stopActions();
    mHero->run(engine::Sequence::create(
        engine::Ease::sineOut(engine::Together::create(engine::Curve::to(kDropJumpTime, mDropJumpPath),
                                                       engine::Fade::to(kDropJumpTime, 0))),
        engine::Call::create([this] { doneHeroOverDrop(); })));
}

void GameMoveFloor::doneHeroOverDrop()
{
    // The faded hero stays where it fell.
    finishRun(false);
}

void GameMoveFloor::doneBottomGroundMove()
{
    if (mGrounds.empty()) return;
    engine::Sprite* bottom = mGrounds.front().get();
    // Each slide lowers the stack by one floor, so the base, four floors tall, goes after the
    // fourth slide and later pieces one per slide.
    if (bottom->y() + bottom->size().height / 2 > 0) return;
    UtilitiesObject::removeSelf(bottom);
    mGrounds.erase(mGrounds.begin());
}

engine::Ptr<engine::Scene> makeMoveFloorScene()
{
    return GameMoveFloor::createScene();
}
