// A player for any game: a tap in one place now and then until the run is lost. The gaps between
// taps vary, because a steady beat can fall in step with a game's own rhythm (a Move Floor floor that
// is always in the same place when the tap comes) and never lose.
#pragma once

#include "support/Stepping.h"
#include "support/Touches.h"

#include "games/MiniGameLayer.h"

#include <iterator>

namespace testsupport {

// Plays until the run is lost (or over); false when it is not within `maxFrames`.
inline bool loseCarelessly(const MiniGameLayer* game, engine::Vec2 at, int maxFrames = 60 * 180)
{
    constexpr int kGaps[] = {47, 31, 59, 37};
    int nextTap = 0, taps = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (game->gameStatus() >= MiniGameLayer::kStateLost) return true;
        if (frame == nextTap) {
            tap(at);
            nextTap += kGaps[taps++ % std::size(kGaps)];
        }
        step();
    }
    return false;
}

} // namespace testsupport
