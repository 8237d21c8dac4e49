// Running Stick Bridge in tests: a fresh install's settings and score table, the game's scene
// started at fixed steps, and a scripted player that reads the game's state and holds each touch
// for as many frames as land the stick's tip in the middle of the next block.
#pragma once

#include "support/GameTestSupport.h"

#include "app/SaveData.h"
#include "games/GameStickBridge.h"
#include "history/SqlMgr.h"

#include <cmath>

namespace gametest {

class StickBridgeTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        mLog.clear();
        // What the main menu does on a first launch: sounds on, a score table to write to.
        SaveData::writeFirstLaunchValues();
        createScoreTable();
    }

    // The score-history rows of Stick Bridge, best first.
    static std::vector<SqlMgr::Score> storedRows()
    {
        SqlMgr::Session session;
        return session.manager().selectDataByGameId(kGameStickBridge);
    }

    // A new game scene, running, past its entering.
    GameStickBridge* startGame()
    {
        runScene(GameStickBridge::createScene());
        return runningLayer<GameStickBridge>();
    }

    // Where a touch lands; the game takes touches anywhere.
    static engine::Vec2 touchPoint() { return {kWidth / 2, kHeight / 2}; }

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
        for (int i = 0; i < maxFrames && game->gameStatus() != MiniGameLayer::kStateOver; ++i)
            step();
        return game->gameStatus() == MiniGameLayer::kStateOver;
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
