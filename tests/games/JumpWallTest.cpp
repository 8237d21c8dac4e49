// Jump Wall played through its scene at fixed 1/60 s steps: the jump's timing and the climb of quick
// taps, the pairs' speed against the score, the star window, which contacts end the run and when,
// and a scripted player that scores 25 points, loses on purpose and leaves a stored result.
#include "JumpWallSupport.h"

#include "app/Games.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"

#include <cmath>
#include <functional>
#include <string>

using gametest::JumpWallPlayer;
using gametest::JumpWallTest;

TEST_F(JumpWallTest, AScriptedPlayerScoresTwentyFivePointsThenLosesOnPurposeAndTheRunIsStored)
{
    constexpr int kPoints = 25;
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    GameLayerResult* overlay = game->resultLayer();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(game->overlayCalls().showScore, 1) << "the score 0 is shown once the scene has entered";
    EXPECT_EQ(host->count("hideAdmobBanner"), 1);

    JumpWallPlayer player(game);
    for (int frame = 0; frame < 60 * 120 && game->score() < kPoints; ++frame) {
        playFrame(player, game);
        ASSERT_LT(game->gameStatus(), MiniGameLayer::kStateLost)
            << "hit a wall at " << game->score() << " points, frame " << frame;
    }
    ASSERT_EQ(game->score(), kPoints);
    EXPECT_EQ(game->overlayCalls().setGameOver, 0);
    const int stars = game->overlayCalls().addStar;
    EXPECT_EQ(effectsPlayed("se_star.mp3"), stars);
    EXPECT_EQ(overlay->gameStars(), stars);
    EXPECT_EQ(overlay->score(), kPoints);

    // No more taps: the hero settles on the floor and the next lower wall runs into it.
    int frames = 0;
    while (game->gameStatus() != MiniGameLayer::kStateOver && frames < 600) {
        step();
        ++frames;
    }
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    step(120);
    EXPECT_EQ(game->score(), kPoints);
    EXPECT_EQ(game->overlayCalls().setGameOver, 1);
    EXPECT_EQ(game->overlayCalls().showResultView, 1);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    EXPECT_EQ(host->count("showAdmobBanner"), 1);

    EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_JUMPWALL), kPoints);
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_JUMPWALL), kPoints);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), stars);
    EXPECT_EQ(host->count("sendLearderBoard quorvale_leaderboard_jumpwall 25"), 1);
    const std::vector<SqlMgr::Score> rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, kPoints);
    EXPECT_EQ(rows[0].scene, kGameJumpWall);
}
