/*
 * Scales design sizes to the window, picks fonts, starts the stock animations and builds the
 * particle effects. Animation helpers first put the node in its starting state where one is needed
 * and then run an action on it; setMoveFadeAnime instead returns its action for the caller to run.
 * Each particle effect loads its file, overrides chosen settings with scaled values and is
 * finished by place(). The caller adds the returned system to the scene.
 */
#include "toolkit/UtilitiesView.h"

#include "base/Constants.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>

using engine::Ptr;
using engine::Vec2;

namespace {

// Pop-up timing: a quick grow, then a slower settle.
constexpr float kPopupGrowSeconds = 0.125f;
constexpr float kPopupSettleSeconds = 0.25f;
constexpr float kPopupScale = 1.2f;
// The pop-up-and-away of a transient button: how long it stays, how far it dims, how it leaves.
constexpr float kPopupStaySeconds = 2.125f;
constexpr uint8_t kPopupStayOpacity = 240;
constexpr float kPopupLeaveSeconds = 0.5f;

constexpr float kFadeSeconds = 0.25f;

// Idle motions.
constexpr float kStarTurnSeconds = 2;
constexpr float kJumpSeconds = 2;
constexpr float kJumpHeight = 64; // design units
// Half of kJumpSeconds, so one shrink and regrow lasts as long as one jump and the shadow is
// smallest at the top. Change the two together.
constexpr float kShadowHalfSeconds = 1;
constexpr float kShadowScale = 0.85f;
// Together with the way down this makes a cycle of one second, with the rise slower than the fall.
constexpr float kUpSeconds = 0.618f;
constexpr float kDownSeconds = 0.382f;

constexpr uint8_t kOpaque = 255;

// Both actions get the same length, so neither outlasts the other and a sequence moves on exactly
// after the given seconds.
Ptr<engine::TimedAction> scaleWithFade(float seconds, float scale, uint8_t opacity)
{
    return engine::Together::create(engine::Scale::to(seconds, scale), engine::Fade::to(seconds, opacity));
}

void runPopup(engine::Node* node, float first, float second)
{
    node->run(engine::Sequence::create(scaleWithFade(kPopupGrowSeconds, first, kOpaque),
                                       scaleWithFade(kPopupSettleSeconds, second, kOpaque)));
}

} // namespace

// --- sizes ---------------------------------------------------------------------------------------

float UtilitiesView::fitSize1280(float v)
{
    // Heights are also scaled by the window's width, which keeps proportions the same on every
    // screen shape. The window is read at each call, so a stored result does not follow a later
    // resize.
    return v * engine::Director::instance()->windowSize().width / kDesignWidth;
}

float UtilitiesView::bannerAdHeight(bool shown)
{
    return shown ? fitSize1280(200) : 0;
}

float UtilitiesView::pageIndicatorHeight()
{
    return fitSize1280(80);
}

float UtilitiesView::gameTitleHeight()
{
    return fitSize1280(200);
}

engine::Rect UtilitiesView::getRect(const engine::Node* node)
{
    const engine::Size size = node->size();
    // Treats the position as the node's centre and ignores its scale: a 100 x 40 node at (200,
    // 100) gives a rectangle with its corner at (150, 80).
    return engine::Rect(node->position() - Vec2(size.width / 2, size.height / 2), size);
}

// --- fonts ---------------------------------------------------------------------------------------

std::string UtilitiesView::getCustomFont()
{
    switch (engine::Device::language()) {
    case engine::Language::Japanese:
        return "fonts/MTLmr3m.ttf";
    case engine::Language::Chinese:
    case engine::Language::TraditionalChinese:
        return "fonts/youyuan.ttf";
    default:
        return "fonts/Skia.ttf";
    }
}

std::string UtilitiesView::getNumberFont()
{
    return "fonts/ArialRoundedBold.ttf";
}

std::string UtilitiesView::getSystemFont()
{
    return "Arial";
}

// --- pop-up family -------------------------------------------------------------------------------

void UtilitiesView::popupOnAnime(engine::Node* node)
{
    node->setScale(1);
    node->setOpacity(0);
    runPopup(node, kPopupScale, 1);
}

void UtilitiesView::popupOnNoAlphaAnime(engine::Node* node)
{
    // Opacity is not reset, so an opaque node stays opaque throughout; a dimmed one still
    // brightens, because runPopup fades to full.
    node->setScale(1);
    runPopup(node, kPopupScale, 1);
}

void UtilitiesView::popupOnAnime(engine::Node* node, float scale)
{
    // Like the variant without alpha, but the caller chooses the peak scale. The node settles at 1
    // whatever the peak.
    node->setScale(1);
    runPopup(node, scale, 1);
}

void UtilitiesView::popupOnAnime(engine::Sprite* sprite, float first, float second)
{
    // Here the caller also chooses the resting scale, so the sprite stays at second when the
    // pop-up ends.
    sprite->setScale(1);
    runPopup(sprite, first, second);
}

void UtilitiesView::popupOn2OffAnime(engine::Node* node)
{
    // Ends an earlier run that is still going; otherwise its later fade and hide would cut into
    // the new one. Any idle motion on the same node stops too.
    node->stopActions();
    node->setScale(1);
    node->setOpacity(0);
    // Show comes first because the previous run ended with Hide. The steps add up to 0.125 + 0.25
    // + 2.125 + 0.5 = 3 seconds, after which the node is hidden but keeps its place in the scene.
    node->run(engine::Sequence::create(engine::Show::create(), scaleWithFade(kPopupGrowSeconds, kPopupScale, kOpaque),
                                       scaleWithFade(kPopupSettleSeconds, 1, kOpaque),
                                       engine::Fade::to(kPopupStaySeconds, kPopupStayOpacity),
                                       engine::Fade::to(kPopupLeaveSeconds, 0), engine::Hide::create()));
}

// --- fade family ---------------------------------------------------------------------------------

void UtilitiesView::fadeInAnime(engine::Node* node, float scale)
{
    // The scale given is where the node starts; it ends at 1. In fadeOutAnime the scale is where
    // it ends.
    node->setScale(scale);
    node->setOpacity(0);
    node->run(scaleWithFade(kFadeSeconds, 1, kOpaque));
}

void UtilitiesView::fadeOutAnime(engine::Node* node, float scale)
{
    node->setScale(1);
    node->setOpacity(kOpaque);
    // Leaves the node at opacity 0 without hiding or removing it, so a caller that is finished
    // with the node must do that itself.
    node->run(scaleWithFade(kFadeSeconds, scale, 0));
}

// --- idle family ---------------------------------------------------------------------------------

void UtilitiesView::starRote(engine::Node* node)
{
    // A relative turn, so each repeat adds another full circle. A turn to a fixed angle would have
    // nowhere left to go after the first round.
    node->run(engine::Forever::create(engine::Rotate::by(kStarTurnSeconds, 360)));
}

void UtilitiesView::characterJump(engine::Menu* menu)
{
    // The target is the menu's own position, so each jump lands where it began. The position is
    // read once, here; place the menu before calling, since later jumps return to this point.
    menu->run(engine::Forever::create(engine::Jump::to(kJumpSeconds, menu->position(), fitSize1280(kJumpHeight), 1)));
}

void UtilitiesView::shadowJump(engine::Node* node)
{
    node->run(engine::Forever::create(engine::Sequence::create(engine::Scale::to(kShadowHalfSeconds, kShadowScale),
                                                               engine::Scale::to(kShadowHalfSeconds, 1))));
}

void UtilitiesView::upDownAnime(engine::Node* node, float distance)
{
    // Fixes the middle of the swing at the moment of the call. Both targets are absolute, so the
    // motion does not drift: with p.y = 100 and distance 10 the node goes to 110, then to 90, and
    // from then on swings across the full 20.
    const Vec2 p = node->position();
    node->run(
        engine::Forever::create(engine::Sequence::create(engine::Move::to(kUpSeconds, Vec2(p.x, p.y + distance)),
                                                         engine::Move::to(kDownSeconds, Vec2(p.x, p.y - distance)))));
}

void UtilitiesView::blinkAnime(engine::Node* node, float seconds, int times)
{
    node->run(engine::Blink::create(seconds, times));
}

Ptr<engine::Together> UtilitiesView::setMoveFadeAnime(float seconds, float opacity, float x, float y)
{
    // Clamped before the cast, because converting a float outside the range of uint8_t is
    // undefined: 300 becomes 255 and -5 becomes 0. Fractions are cut off.
    return engine::Together::create(engine::Show::create(), engine::Move::to(seconds, Vec2(x, y)),
                                    engine::Fade::to(seconds, static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f))));
}

// --- particle effects ----------------------------------------------------------------------------

namespace {

// The gold of coins and stars, opaque at birth and fully faded at death.
constexpr engine::RgbaF kGold{0.988f, 0.784f, 0.361f, 1};
constexpr engine::RgbaF kGoldFaded{0.988f, 0.784f, 0.361f, 0};
constexpr engine::RgbaF kNoVariance{0, 0, 0, 0};
// A variance of 1 on red, green and blue: each particle draws its colour across the whole range.
constexpr engine::RgbaF kAnyColour{1, 1, 1, 0};

// The effect of a particle file. When the file cannot be read the caller still gets a system to
// add, one that emits nothing and removes itself on its first frame.
struct Effect {
    Ptr<engine::ParticleSystem> system;
    // Read by place(), which stops the emission of a system that came without its file.
    bool loaded = false;
};

Effect loadSound(const char* file)
{
    Effect effect{engine::ParticleSystem::create(file), true};
    if (!effect.system) {
        engine::log("UtilitiesView: particle file \"%s\" could not be read; the effect is left out", file);
        // Built from a default configuration so that the effect functions can set their values
        // without checking for null.
        effect.system = engine::ParticleSystem::createFromConfig(engine::ParticleConfig{});
        effect.loaded = false;
    }
    return effect;
}

void setSizes(engine::ParticleSystem& system, float start, float startVar, float end, float endVar)
{
    system.setStartSize(UtilitiesView::fitSize1280(start));
    system.setStartSizeVariance(UtilitiesView::fitSize1280(startVar));
    // kKeepStartSize is a marker, not a length. Scaling it would change its value and the particle
    // system would no longer recognise it.
    system.setEndSize(end == engine::kKeepStartSize ? end : UtilitiesView::fitSize1280(end));
    system.setEndSizeVariance(UtilitiesView::fitSize1280(endVar));
}

void setSpeed(engine::ParticleSystem& system, float speed, float speedVar)
{
    system.setSpeed(UtilitiesView::fitSize1280(speed));
    system.setSpeedVariance(UtilitiesView::fitSize1280(speedVar));
}

void setPositionVariance(engine::ParticleSystem& system, float x, float y)
{
    system.setPositionVariance(Vec2(UtilitiesView::fitSize1280(x), UtilitiesView::fitSize1280(y)));
}

void setColours(engine::ParticleSystem& system, engine::RgbaF start, engine::RgbaF startVar, engine::RgbaF end,
                engine::RgbaF endVar)
{
    system.setStartColor(start);
    system.setStartColorVariance(startVar);
    system.setEndColor(end);
    system.setEndColorVariance(endVar);
}

// The last step of each effect function, after its settings are made. A finished system removes
// itself, so callers need not keep the pointer for clean-up.
Ptr<engine::ParticleSystem> place(Effect& effect, Vec2 position)
{
    effect.system->setPosition(position);
    effect.system->setRemoveWhenDone(true);
    if (!effect.loaded) effect.system->stopEmitting();
    return effect.system;
}

} // namespace

Ptr<engine::ParticleSystem> UtilitiesView::particleGetCoin(Vec2 position)
{
    Effect effect = loadSound(PARTICLE_GET_COIN);
    engine::ParticleSystem& s = *effect.system;
    setSizes(s, 64, 16, engine::kKeepStartSize, 0);
    setSpeed(s, 512, 128);
    // With no variance every particle lives equally long, so those born together vanish together.
    // Settings not made here, such as the duration, stay as the file gives them.
    s.setLife(0.382f);
    s.setLifeVariance(0);
    setColours(s, kGold, kNoVariance, kGoldFaded, kNoVariance);
    return place(effect, position);
}

Ptr<engine::ParticleSystem> UtilitiesView::particleHeroOver(Vec2 position)
{
    Effect effect = loadSound(PARTICLE_HERO_OVER);
    engine::ParticleSystem& s = *effect.system;
    setSizes(s, 128, 32, 16, 16);
    setPositionVariance(s, 16, 16);
    s.setMaxParticles(25);
    setSpeed(s, 1280, 256);
    // Emission lasts 0.382 seconds and the longest-lived particle another 0.25 + 0.125, so the
    // effect is over after about 0.76 seconds.
    s.setDuration(0.382f);
    s.setLife(0.25f);
    s.setLifeVariance(0.125f);
    // Colours vary at random, but kAnyColour has no variance in alpha, so every particle fades
    // evenly from 0.75 to 0.25.
    setColours(s, {1, 1, 1, 0.75f}, kAnyColour, {1, 1, 1, 0.25f}, kAnyColour);
    return place(effect, position);
}

Ptr<engine::ParticleSystem> UtilitiesView::particleBestFire(Vec2 position)
{
    Effect effect = loadSound(PARTICLE_BEST_FIRE);
    engine::ParticleSystem& s = *effect.system;
    setSizes(s, 64, 16, 32, 8);
    setPositionVariance(s, 16, 16);
    s.setMaxParticles(512);
    setSpeed(s, 512, 256);
    // A short burst: 0.1 seconds of emission plus at most 1.25 seconds of life, about 1.35 seconds
    // in all.
    s.setDuration(0.1f);
    s.setLife(1);
    s.setLifeVariance(0.25f);
    // The final alpha is 0.5 with a variance of 0.5, so some particles fade out completely while
    // others end nearly opaque.
    setColours(s, {1, 1, 1, 1}, kAnyColour, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f});
    return place(effect, position);
}

Ptr<engine::ParticleSystem> UtilitiesView::particlPlayAllStar(Vec2 position)
{
    Effect effect = loadSound(PARTICLE_PLAYALL_STAR);
    engine::ParticleSystem& s = *effect.system;
    // Only size, speed and colour are overridden here; life, duration and particle count come from
    // the file, so change those there.
    setSizes(s, 80, 20, engine::kKeepStartSize, 0);
    setSpeed(s, 640, 160);
    setColours(s, kGold, kNoVariance, kGoldFaded, kNoVariance);
    return place(effect, position);
}
