#include "characters/StarFlight.h"

#include "base/UtilitiesColor.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"

#include <cmath>

using engine::Vec2;

namespace {

constexpr const char* kStarPicture = "option_character_stars.png";
constexpr float kStarSide = 200;
constexpr float kStartScale = 0.1f;
constexpr float kFlightScale = 1.618f;
constexpr uint8_t kFlightOpacity = 192;
// The growth, fade and tint take this share of the flight time.
constexpr float kGlowShare = 0.618f;
constexpr float kFullTurn = 360;

// The second stage: at the target the star shrinks, fades out and loses its tint.
engine::Ptr<engine::TimedAction> shrinkAway()
{
    return engine::Together::create(engine::Scale::to(StarFlight::kShrinkSeconds, kStartScale),
                                    engine::Fade::to(StarFlight::kShrinkSeconds, 0),
                                    engine::Tint::to(StarFlight::kShrinkSeconds, engine::Rgb::kWhite));
}

} // namespace

namespace StarFlight {

void launch(engine::Node* layer, int z, Vec2 target, float delay, std::function<void()> arrived)
{
    // The start is drawn in design units, as whole numbers, over the whole visible screen.
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const float unit = fit(1);
    const long designWidth = std::lround(visible.width / unit);
    const long designHeight = std::lround(visible.height / unit);
    const Vec2 start(static_cast<float>(UtilitiesFunc::lRandom(0, designWidth)) * unit,
                     static_cast<float>(UtilitiesFunc::lRandom(0, designHeight)) * unit);
    const float angle = static_cast<float>(UtilitiesFunc::iRandom(0, static_cast<int>(kFullTurn)));

    engine::Ptr<engine::Sprite> star =
        UtilitiesObject::createResizeSprite(kStarPicture, fit(kStarSide), fit(kStarSide), start.x, start.y);
    star->setRotation(angle);
    star->setScale(kStartScale);
    star->setOpacity(0);

    // The curve leaves straight from the start and bends in through a point drawn between the
    // start and the target.
    const Vec2 bend(UtilitiesFunc::fRandom(start.x, target.x), UtilitiesFunc::fRandom(start.y, target.y));
    const float seconds = start.distance(target) / fit(kDesignSpeed);
    const float glow = kGlowShare * seconds;
    auto flight = engine::Together::create(
        engine::Curve::to(seconds, {start, bend, target}), engine::Rotate::to(seconds, kFullTurn),
        engine::Scale::to(glow, kFlightScale), engine::Fade::to(glow, kFlightOpacity),
        engine::Tint::to(glow, UtilitiesColor::rainbowRandom()));

    star->run(engine::Sequence::create(engine::Delay::create(delay), std::move(flight), shrinkAway(),
                                       engine::Call::create(std::move(arrived)), engine::Remove::create()));
    layer->addChild(star, z);
}

} // namespace StarFlight
