// The contract every game keeps with its result overlay, run for each game the game table can build:
// the score 0 arrives once after the entrance, a run that is lost sends exactly one setGameOver and
// then one showResultView(true), and touches once the run is lost or over change nothing.
#include "DiskSyncs.h"
#include "support/CarelessPlayer.h"
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "games/MiniGameLayer.h"
#include "heroes/HeroCatalogue.h"
#include "history/SqlMgr.h"

#include <string>
#include <vector>

namespace {

using gametest::GameTest;

using gametest::everyGame;

class GameContract : public GameTest, public ::testing::WithParamInterface<GameId> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SaveData::writeFirstLaunchValues();
        createScoreTable();
        ASSERT_NE(findGame(GetParam())->createScene, nullptr) << "every game has a scene maker";
        runScene(findGame(GetParam())->createScene());
        finishTransition();
        game = runningLayer<MiniGameLayer>();
        ASSERT_NE(game, nullptr);
    }

    // A tap in the middle of the screen.
    void tapScreen() { tap({kWidth / 2, kHeight / 2}); }

    // Plays carelessly (a tap now and then) until the run is lost; false if it never is.
    bool loseCarelessly() { return testsupport::loseCarelessly(game, {kWidth / 2, kHeight / 2}); }

    MiniGameLayer* game = nullptr;
};

TEST_P(GameContract, ShowsTheScoreZeroOnceAfterItsEntrance)
{
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1);
    EXPECT_EQ(game->score(), 0);
    stepSeconds(2);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "no point scored without a touch";
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);
}

TEST_P(GameContract, ALostRunSendsOneGameOverThenOneResultAndIgnoresTouchesAfterwards)
{
    ASSERT_TRUE(loseCarelessly()) << "a careless player never lost";
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    if (game->gameStatus() == MiniGameLayer::kStateLost) {
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 0) << "the result waits for the ending";
    } else {
        // A game without an ending (Jump Wall) shows the result in the step the run is lost.
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    }

    // Touches while the ending plays reach neither the game nor the overlay.
    const testsupport::OverlayCalls lost = testsupport::overlayCallsOf(game);
    const int score = game->score();
    for (int i = 0; i < 5; ++i) {
        tapScreen();
        step(3);
    }
    EXPECT_EQ(game->score(), score);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, lost.setGameStart);
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, lost.addStar);

    for (int i = 0; i < 60 * 10 && game->gameStatus() != MiniGameLayer::kStateOver; ++i)
        step();
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);

    const testsupport::OverlayCalls over = testsupport::overlayCallsOf(game);
    tapScreen();
    stepSeconds(3);
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, over.showResultView);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, over.setGameOver);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, over.setGameStart);
}

// At game over the result is stored durably (the history row, the last score, the best, the
// stars) while the ending plays and the card comes in; the waits for the disk stay off the main
// thread, or nearly.
TEST_P(GameContract, AGameOverWaitsForTheDiskAtMostThreeTimesOnTheMainThread)
{
    constexpr int kMostSyncs = 3;
    const int before = gametest::diskSyncsOnThisThread();
    ASSERT_TRUE(loseCarelessly()) << "a careless player never lost";
    for (int i = 0; i < 60 * 10 && game->gameStatus() != MiniGameLayer::kStateOver; ++i)
        step();
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    stepSeconds(3); // the card's entrance, its counting up and its buttons
    EXPECT_LE(gametest::diskSyncsOnThisThread() - before, kMostSyncs);
    EXPECT_EQ(testsupport::historyRows(GetParam()).size(), 1u) << "the result was stored all the same";
}

INSTANTIATE_TEST_SUITE_P(EveryGame, GameContract, ::testing::ValuesIn(everyGame()), gametest::gameTestName);

} // namespace
