// Running Stick Bridge in tests: what every game's runs need (GameRunTest), and a scripted player
// that reads the game's state and holds each touch for as many frames as land the stick's tip in
// the middle of the next block.
#pragma once

#include "GameRunSupport.h"

#include "base/SaveData.h"
#include "games/GameStickBridge.h"
#include "history/SqlMgr.h"

#include <cmath>

namespace gametest {

class StickBridgeTest : public GameRunTest<GameStickBridge> {
protected:
    // The score-history rows of Stick Bridge, best first.
    static std::vector<SqlMgr::Score> storedRows() { return testsupport::historyRows(kGameStickBridge); }

    // Steps until the game waits for a touch again or the run is lost or over; false when it
    // does neither within `maxFrames`.
    static bool stepUntilSettled(GameStickBridge* game, int maxFrames = 1200)
    {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            const int state = game->gameStatus();
            if (state == MiniGameLayer::kStateReady || state >= MiniGameLayer::kStateLost) return true;
        }
        return false;
    }

    // Steps until the run is over (the result has been sent); false when it is not within `maxFrames`.
    static bool stepUntilOver(GameStickBridge* game, int maxFrames = 1200)
    {
        return stepUntilState(game, MiniGameLayer::kStateOver, maxFrames);
    }

    // Holds the touch until one more frame of growth would take the tip farther from the middle
    // of the next block, then lets go. Answers the reach the stick was let go with.
    static float holdForStar(GameStickBridge* game)
    {
        press(touchPoint());
        holdPressedForStar(game);
        const float reach = game->stickReach();
        release(touchPoint());
        return reach;
    }

    // The same with the touch already down and not let go; answers the frames it was held.
    static int holdPressedForStar(GameStickBridge* game)
    {
        const float target = game->gap() + game->groundWidth() / 2;
        int frames = 0;
        for (; frames < 600; ++frames) {
            const float now = game->stickReach();
            const float next = now + game->growSpeed() * kStep / 2;
            if (std::fabs(next - target) >= std::fabs(now - target)) break;
            step();
        }
        return frames;
    }

    // Lets go at once: the stick keeps its first length and reaches nowhere.
    static void releaseAtOnce()
    {
        press(touchPoint());
        release(touchPoint());
    }
};

} // namespace gametest
