// The flight of stars that both character screens play: stars appear all over the screen, fly
// along a curve into one point while they turn, grow and take a rainbow tint, then shrink into it
// and vanish. The screen counts each arrival itself (the wallet rises on a gift and falls on a
// purchase), so the helper only calls back once per star.
//
// The flight is only a picture of a change already stored: nothing here reads or writes the
// wallet, and a star that never arrives (the screen is left mid-flight) changes nothing stored.
#pragma once

#include "engine/Node.h"

#include <functional>

namespace StarFlight {

// Design units a star covers per second, and the stages' shares of that time.
inline constexpr float kDesignSpeed = 1920;
// Seconds a star takes to shrink into the target once it is there.
inline constexpr float kShrinkSeconds = 0.25f;

// Starts one star on `layer` (a full-screen layer whose origin is the screen's lower-left corner)
// at drawing order `z`: after `delay` seconds it flies from a random whole-number point of the
// screen to `target` (in the layer's space), then shrinks away, calls `arrived` and removes itself.
void launch(engine::Node* layer, int z, engine::Vec2 target, float delay, std::function<void()> arrived);

} // namespace StarFlight
