// Running one of the plain-scene games in tests: a fresh install's settings and score table, the
// game's scene started at fixed steps, stepping until the game reaches a state, and what a
// finished run left in the settings store and the score history.
#pragma once

#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "games/MiniGameLayer.h"
#include "heroes/HeroCatalogue.h"

#include <functional>
#include <vector>

namespace gametest {

template <class Game> class GameRunTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        mLog.clear();
        // What the main menu does on a first launch: sounds on, a score table to write to.
        SaveData::writeFirstLaunchValues();
        createScoreTable();
    }

    // A new game scene, running, past its entering.
    Game* startGame()
    {
        runScene(Game::createScene());
        return runningLayer<Game>();
    }

    // The games take touches anywhere.
    static engine::Vec2 touchPoint() { return {kWidth / 2, kHeight / 2}; }
    static void tapGame() { tap(touchPoint()); }

    // Steps until `done` holds, at most `maxFrames`; whether it came to hold.
    static bool stepUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            step();
        return done();
    }
    static bool stepUntilState(const Game* game, int state, int maxFrames = 600)
    {
        return stepUntil([&] { return game->gameStatus() == state; }, maxFrames);
    }

    // What a run of `score` points with `stars` stars, lost and shown, leaves behind on a fresh
    // install: best and last score, the wallet, one history row and one leaderboard submission.
    void expectStoredRun(const GameInfo& info, int score, int stars)
    {
        EXPECT_EQ(SaveData::loadInt(info.bestKey), score);
        EXPECT_EQ(SaveData::loadInt(info.lastKey), score);
        EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), stars);
        EXPECT_EQ(host->count("sendLearderBoard " + std::string(info.leaderboard) + " " + std::to_string(score)), 1);
        const std::vector<SqlMgr::Score> rows = testsupport::historyRows(info.id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].score, score);
        EXPECT_EQ(rows[0].scene, info.id);
    }
};

} // namespace gametest
