// What gives every screen the same look and motion: the conversion from 1280-wide design units
// to the window, the fixed heights kept for the banner and titles, the fonts chosen by device
// language, the pop-up, fade and idle animations screens run on their elements, and the four
// particle effects (coin, hero over, best-score fire, Play-All star).
//
// All animations are linear; they start on the node they are given and run in frame time.
#pragma once

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

#include <string>

class UtilitiesView {
public:
    UtilitiesView() = delete;

    // --- sizes ---------------------------------------------------------------------------------
    // A length written for a 1280-wide screen, in scene units of this window: v x width / 1280.
    static float fitSize1280(float v);
    // The height kept free for the banner advert: fitSize1280(200) when it is shown, else 0.
    static float bannerAdHeight(bool shown);
    static float pageIndicatorHeight();
    static float gameTitleHeight();
    // The rectangle of a node anchored at its centre.
    static engine::Rect getRect(const engine::Node* node);

    // --- fonts ---------------------------------------------------------------------------------
    // The text font for the device language: Japanese, Chinese (either script), or the rest.
    static std::string getCustomFont();
    static std::string getNumberFont();
    static std::string getSystemFont();

    // --- pop-up family: the node pops in a little larger and settles ---------------------------
    // From opacity 0 and scale 1: 0.125 s to scale 1.2 and full opacity, 0.25 s back to scale 1.
    static void popupOnAnime(engine::Node* node);
    // The same without touching the opacity first.
    static void popupOnNoAlphaAnime(engine::Node* node);
    // The same popping to `scale`, without touching the opacity first.
    static void popupOnAnime(engine::Node* node, float scale);
    // From scale 1: 0.125 s to scale `first`, then 0.25 s to scale `second`, fading in.
    static void popupOnAnime(engine::Sprite* sprite, float first, float second);
    // Pops the node in, keeps it nearly opaque for 2.125 s, fades it out over 0.5 s and hides it.
    static void popupOn2OffAnime(engine::Node* node);

    // --- fade family ---------------------------------------------------------------------------
    // From scale `scale` and opacity 0 to scale 1 and full opacity in 0.25 s.
    static void fadeInAnime(engine::Node* node, float scale);
    // From scale 1 and full opacity to scale `scale` and opacity 0 in 0.25 s; the node stays.
    static void fadeOutAnime(engine::Node* node, float scale);

    // --- idle family: runs until the node's actions are stopped --------------------------------
    // A full turn every 2 s.
    static void starRote(engine::Node* node);
    // A hop of fitSize1280(64) every 2 s, landing back where the menu stands now.
    static void characterJump(engine::Menu* menu);
    // 1 s shrinking to 0.85, 1 s back to 1: in step with characterJump.
    static void shadowJump(engine::Node* node);
    // From where the node stands now: 0.618 s up by `distance`, 0.382 s to `distance` below.
    static void upDownAnime(engine::Node* node, float distance);
    // `times` blinks over `seconds`, once.
    static void blinkAnime(engine::Node* node, float seconds, int times);
    // An action (not started) that shows the node and moves it to (x, y) while fading it to
    // `opacity` (0-255), both over `seconds`.
    static engine::Ptr<engine::Together> setMoveFadeAnime(float seconds, float opacity, float x, float y);

    // --- particle effects: each removes itself from its parent when it has finished ------------
    static engine::Ptr<engine::ParticleSystem> particleGetCoin(engine::Vec2 position);
    static engine::Ptr<engine::ParticleSystem> particleHeroOver(engine::Vec2 position);
    static engine::Ptr<engine::ParticleSystem> particleBestFire(engine::Vec2 position);
    static engine::Ptr<engine::ParticleSystem> particlPlayAllStar(engine::Vec2 position);
};

// A design length (written for a 1280-wide screen) in scene units of this window; the one short
// form of UtilitiesView::fitSize1280 that layouts use.
inline float fit(float v)
{
    return UtilitiesView::fitSize1280(v);
}
