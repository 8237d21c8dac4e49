#include "games/GameColorWheel.h"

#include "base/Games.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Log.h"

#include <cmath>
#include <iterator>

namespace {

// The wheel's colours clockwise from the top, each with the symbol that tells it apart without
// its colour; the wheel picture shows them in this order, red centred at the top.
struct WheelColour {
    engine::Rgb (*color)();
    const char* mark;
};
constexpr WheelColour kWheelColours[] = {
    {&UtilitiesColor::rainbowRed, "game_color_mark_circle.png"},
    {&UtilitiesColor::rainbowGreen, "game_color_mark_triangle.png"},
    {&UtilitiesColor::rainbowBlue, "game_color_mark_square.png"},
    {&UtilitiesColor::rainbowYellow, "game_color_mark_diamond.png"},
    {&UtilitiesColor::rainbowPurple, "game_color_mark_star.png"},
};
static_assert(std::size(kWheelColours) == GameColorWheel::kSegments, "one symbol per segment");

constexpr const char* kWheelPicture = "game_color_wheel.png";

constexpr float kHalfSegmentAngle = 360.0f / GameColorWheel::kSegments / 2;
constexpr float kDegreeToRadian = 0.017453292f;

// The wheel fills most of the width, a little below the middle of the screen.
constexpr float kWheelWidthShare = 0.85f;
constexpr float kWheelHeightShare = 0.444f;
// Sizes in 1280-wide design units: the hand's width (also the wheel's outer band) and the hero.
constexpr float kArrowWidth = 48;
constexpr float kHeroSize = 128;
// The hand's symbol badge, and how far out along the hand it sits (a share of the wheel's inner
// radius): clear of the hero at the centre and of the wheel's own symbols farther out.
constexpr float kArrowMarkSize = 112;
constexpr float kArrowMarkShare = 0.38f;

// One full turn: slowest at the start, fastest from twenty points on.
constexpr float kTurnTimeMax = 1.2f;
constexpr float kTurnTimeMin = 0.6f;
// A tap this many whole degrees from a segment's centre earns a star.
constexpr int kStarTolerance = 2;

// The colour change after a right tap: fade out, change, fade in.
constexpr float kChangeFadeTime = 0.125f;
// The ending: the hand fades quickly, the hero shrinks away more slowly.
constexpr float kArrowOverFadeTime = 0.382f;
constexpr float kHeroOverTime = 0.618f;
constexpr float kHeroOverScale = 0.618f;

const char* markOf(engine::Rgb color)
{
    for (const WheelColour& c : kWheelColours)
        if (c.color() == color) return c.mark;
    return kWheelColours[0].mark;
}

} // namespace

GameColorWheel::GameColorWheel()
    : mHalfSegmentAngle(kHalfSegmentAngle), mTurnTimeMax(kTurnTimeMax), mTurnTimeMin(kTurnTimeMin),
      mStarTolerance(kStarTolerance)
{
}

int GameColorWheel::segmentAt(int cw)
{
    // The judging truncates twice, on purpose: segment k covers cw from
    // 72k - 36 up to 72k + 35, so red takes 324..359 and 0..35.
    const int halves = static_cast<int>((static_cast<float>(cw) + kHalfSegmentAngle) / kHalfSegmentAngle);
    return static_cast<int>(halves / 2.0) % kSegments;
}

void GameColorWheel::buildGame()
{
    const float w = mVisibleSize.width, h = mVisibleSize.height;
    mArrowClockwise = true;
    mScore = 0;
    mGameStatus = kStateReady;

    const float diameter = w * kWheelWidthShare;
    const engine::Vec2 centre(w * 0.5f, h * kWheelHeightShare);
    const float innerRadius = diameter / 2 - fit(kArrowWidth);
    const float ringRadius = innerRadius + fit(kArrowWidth) / 2;

    for (int k = 0; k < kSegments; ++k) {
        mColors.push_back(kWheelColours[k].color());
        const float start = static_cast<float>(2 * k - 1) * mHalfSegmentAngle;
        const float end = static_cast<float>(2 * k + 1) * mHalfSegmentAngle;
        const float middle = (start + end) / 2;
        mColorCenterAngles.push_back(middle);
        engine::log("mColorCenterAngles = %f", middle);
        const float theta = middle * kDegreeToRadian;
        mStarPositions.emplace_back(centre.x + ringRadius * std::sin(theta), centre.y + ringRadius * std::cos(theta));
    }

    engine::Ptr<engine::Sprite> wheel = UtilitiesObject::createResizeSprite(kWheelPicture, diameter, diameter);
    wheel->setPosition(centre);
    mWheel = wheel.get();
    addChild(wheel, kZWheel);

    // The hand reaches from fit(24) below the centre to the inner edge of the outer band.
    const engine::Vec2 arrowStart(centre.x, centre.y + (ringRadius - fit(kArrowWidth)) / 2);
    engine::Ptr<engine::Sprite> arrow = UtilitiesObject::createColorRectSprite(mColors[0], fit(kArrowWidth), ringRadius,
                                                                               arrowStart.x, arrowStart.y, false);
    // The badge fades with the hand but keeps its own colours.
    arrow->setOpacityCascades(true);
    mArrow = arrow.get();
    addChild(arrow, kZArrow);
    mArrowMarkDistance = innerRadius * kArrowMarkShare;
    mArrowColor = mColors[0];
    changeArrawColor();

    mElapsed = 0;
    mTurnTime = mTurnTimeMax;
    mStepTime = mTurnTime / kPositions;

    const engine::Vec2 offset = arrowStart - centre;
    for (int i = 0; i < kPositions; ++i) {
        const float a = static_cast<float>(i) * kDegreeToRadian;
        const float c = std::cos(a), s = std::sin(a);
        mArrowPositions[i] = centre + engine::Vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    }

    mHero = UtilitiesObject::createCharacterSprite(UtilitiesObject::getHeroBmp(), fit(kHeroSize), fit(kHeroSize),
                                                   centre.x, centre.y);
    addChild(mHero, kZHero);
}

void GameColorWheel::touchBegan(engine::Touch*)
{
    if (mGameStatus == kStateReady) {
        startRun();
        mGameStatus = kStateTurning;
        startUpdates();
    } else if (mGameStatus == kStateTurning) {
        judgeTap();
    }
}

void GameColorWheel::update(float dt)
{
    if (mGameStatus != kStateTurning) return;
    mElapsed += dt;
    const int steps = static_cast<int>(mElapsed / mStepTime) % kPositions;
    mArrowPosition = mArrowClockwise ? kPositions - 1 - steps : steps;
    placeArrow();
}

void GameColorWheel::placeArrow()
{
    // Positions count counter-clockwise and the engine turns clockwise, so the hand turns by
    // minus its position to keep pointing outward.
    const float rotation = -static_cast<float>(mArrowPosition);
    mArrow->setPosition(mArrowPositions[mArrowPosition]);
    mArrow->setRotation(rotation);
    keepMarkUpright();
    if (mHero) mHero->setRotation(rotation);
}

void GameColorWheel::keepMarkUpright()
{
    // The badge turns back what the hand turns, so its symbol reads the same all the way round
    // (a turned diamond would read as a square).
    if (engine::Node* mark = mArrow->child(kTagArrowMark)) mark->setRotation(-mArrow->rotation());
}

void GameColorWheel::judgeTap()
{
    const int cw = clockwiseAngle(mArrowPosition);
    const int segment = segmentAt(cw);
    if (mArrowColor != mColors[segment]) {
        setGameOver();
        return;
    }
    scorePoint();
    mTurnTime = speedUp(mTurnTimeMax, mTurnTimeMin, mScore);
    mStepTime = mTurnTime / kPositions;
    mGameStatus = kStateChanging;
    mArrow->run(engine::Sequence::create(
        engine::Fade::to(kChangeFadeTime, 0), engine::Call::create([this] { changeArrawColor(); }),
        engine::Fade::to(kChangeFadeTime, 255), engine::Call::create([this] { changeArrawRotation(); })));
    // A plain difference: near the top, 358 and 359 are far from red's centre 0.
    if (std::fabs(mColorCenterAngles[segment] - static_cast<float>(cw)) <= static_cast<float>(mStarTolerance))
        earnStar(mStarPositions[segment]);
}

bool GameColorWheel::isSameColor() const
{
    return mArrowColor == mColors[segmentAt(clockwiseAngle(mArrowPosition))];
}

void GameColorWheel::changeArrawColor()
{
    setArrowColor(UtilitiesColor::rainbowRandom(mArrowColor));
}

void GameColorWheel::setArrowColor(engine::Rgb color)
{
    mArrowColor = color;
    mArrow->setColor(color);
    mArrowMark = markOf(color);
    mArrow->removeChildWithTag(kTagArrowMark);
    engine::Ptr<engine::Sprite> mark =
        UtilitiesObject::createResizeSprite(mArrowMark, fit(kArrowMarkSize), fit(kArrowMarkSize));
    // In the hand's own space: the centre of the wheel is fit(24) above the hand's lower end.
    mark->setPosition(mArrow->size().width / 2, fit(kArrowWidth) / 2 + mArrowMarkDistance);
    mArrow->addChild(mark, 0, kTagArrowMark);
    keepMarkUpright();
}

void GameColorWheel::changeArrawRotation()
{
    mArrowClockwise = !mArrowClockwise;
    const int stepsDone = mArrowClockwise ? kPositions - 1 - mArrowPosition : mArrowPosition;
    mElapsed = static_cast<float>(stepsDone) * mStepTime;
    mGameStatus = kStateTurning;
}

void GameColorWheel::setArrowPosition(int position)
{
    mArrowPosition = position;
    const int stepsDone = mArrowClockwise ? kPositions - 1 - position : position;
    mElapsed = static_cast<float>(stepsDone) * mStepTime;
    placeArrow();
}

void GameColorWheel::setGameOver()
{
    loseRun();
    mArrow->run(engine::Fade::to(kArrowOverFadeTime, 0));
    if (!mHero) return;
    mHero->run(engine::Sequence::create(
        engine::Together::create(engine::Fade::to(kHeroOverTime, 0), engine::Scale::to(kHeroOverTime, kHeroOverScale)),
        engine::Call::create([this] { doneArrawOver(); })));
}

void GameColorWheel::doneArrawOver()
{
    finishRun();
}

engine::Ptr<engine::Scene> makeColorWheelScene()
{
    return GameColorWheel::createScene();
}
