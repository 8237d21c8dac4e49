// Stick Bridge played through its scene at fixed 1/60 s steps: where the stick's tip lands decides
// how the hero crosses or fails, the game speeds up with the score to a cap, a scripted player
// earns a star on every crossing and leaves a stored result, and a finished run ignores touches.
#include "StickBridgeSupport.h"

#include "toolkit/UtilitiesView.h"

#include <cmath>
#include <functional>
#include <string>

using gametest::StickBridgeTest;

namespace {

// The lengths a landing depends on, as the game computes them.
struct Layout {
    // Field order matters, since layoutOf fills the struct by position: gap, ground width, hero
    // width, stick width, coin size. The formulas in the landing tests are written in these
    // letters.
    float g, w, h, s, c;
};

// Read from the running game, so the boundaries below follow its real sizes and the gap of the
// moment; a copy taken before a crossing need not fit the gap after it.
Layout layoutOf(const GameStickBridge* game)
{
    return {game->gap(), game->groundWidth(), game->heroWidth(), game->stickWidth(), game->coinSize()};
}

// How the hero's crossing ends. A gap only a hair wider than the hero may catch it on the way
// down: such a run is lost either way.
enum class Ending { Crossed, Falls, Wedged, Lost };

} // namespace

// Holding for whole frames lands the tip only at certain distances. This fixture sets the stick's
// length directly, so a landing can sit exactly on a boundary or one float value beside it.
class StickLandingTest : public StickBridgeTest {
protected:
    // Grows the stick of a held touch to exactly `reach`; false when no float length gives it.
    static bool growToReach(GameStickBridge* game, float reach)
    {
        // The reach is half of what the length has beyond the stick's width, so a reach of 100
        // with a width of 10 needs a length of 210.
        float length = 2 * reach + game->stickWidth();
        // Rounding can leave the computed reach a hair off the wanted one. Each try moves the
        // length to the neighbouring float on the side that closes the difference; eight tries
        // bound the search, and none is made if the reach already fits.
        for (int i = 0; i < 8 && game->stickReach() != reach; ++i) {
            game->setStickLength(length);
            length = std::nextafter(length, game->stickReach() < reach ? INFINITY : -INFINITY);
        }
        // Compared exactly on purpose: the rows beside a boundary differ from it by a single float
        // value, which a tolerance would blur.
        return game->stickReach() == reach;
    }
};

TEST_F(StickLandingTest, WhereTheTipLandsDecidesTheCrossing)
{
    // One row is one run: how far the stick reaches, and what the game must then report, log, roll
    // and show.
    struct Case {
        const char* name;
        // The reach to let go with, from the layout; null for a release at once.
        std::function<float(const Layout&)> reach;
        // As the rows use it: 1 lands on the block outside the star band, 2 inside it, 3 is too
        // short or too long, 4 gets stuck in the gap and 5 falls short of the block but still gets
        // across.
        int result;
        const char* logLine;
        std::function<float(const Layout&, float a)> roll;
        Ending ending;
        bool star;
    };
    // The three roll distances, with s = 10, h = 40, g = 100, w = 80 and a reach a = 70: to the
    // tip is 10 + 70 + 40 = 120, over the gap is 10 + 70 + 32 = 112, and to the next block is 100
    // + 80 = 180 whatever the reach.
    const auto toTheTip = [](const Layout& l, float a) { return l.s + a + l.h; };
    const auto overTheGap = [](const Layout& l, float a) { return l.s + a + 0.8f * l.h; };
    const auto toTheNextBlock = [](const Layout& l, float) { return l.g + l.w; };
    // The nearest float on either side, so that a pair of rows pins down which side a boundary
    // itself belongs to.
    const auto below = [](float v) { return std::nextafter(v, -INFINITY); };
    const auto above = [](float v) { return std::nextafter(v, INFINITY); };
    // With g = 100, w = 80, h = 40 and c = 20 the rows expect: below 60 a fall, from 60 wedged,
    // from 80 squeezing through, from 100 a plain landing, from 130 to 150 a star with both ends
    // included, then plain again, and from 180 a fall past the block.
    const Case cases[] = {
        {"released at once", nullptr, 3, "HERO落ちる", toTheTip, Ending::Falls, false},
        {"a quarter hero short of g - h", [](const Layout& l) { return l.g - 1.25f * l.h; }, 3, "HERO落ちる", toTheTip,
         Ending::Falls, false},
        {"just short of g - h", [&](const Layout& l) { return below(l.g - l.h); }, 3, "HERO落ちる", toTheTip,
         Ending::Lost, false},
        {"exactly g - h", [](const Layout& l) { return l.g - l.h; }, 4, "HERO嵌る", overTheGap, Ending::Wedged, false},
        {"just short of g - h/2", [&](const Layout& l) { return below(l.g - l.h / 2); }, 4, "HERO嵌る", overTheGap,
         Ending::Wedged, false},
        {"exactly g - h/2", [](const Layout& l) { return l.g - l.h / 2; }, 5, "HERO頑張って通る", toTheNextBlock,
         Ending::Crossed, false},
        {"just short of g", [&](const Layout& l) { return below(l.g); }, 5, "HERO頑張って通る", toTheNextBlock,
         Ending::Crossed, false},
        {"exactly g", [](const Layout& l) { return l.g; }, 1, "HEROクリア", toTheNextBlock, Ending::Crossed, false},
        {"just before the star band", [&](const Layout& l) { return below(l.g + (l.w - l.c) / 2); }, 1, "HEROクリア",
         toTheNextBlock, Ending::Crossed, false},
        {"near edge of the star band", [](const Layout& l) { return l.g + (l.w - l.c) / 2; }, 2, "HEROクリア",
         toTheNextBlock, Ending::Crossed, true},
        {"middle of the next block", [](const Layout& l) { return l.g + l.w / 2; }, 2, "HEROクリア", toTheNextBlock,
         Ending::Crossed, true},
        {"far edge of the star band", [](const Layout& l) { return l.g + (l.w + l.c) / 2; }, 2, "HEROクリア",
         toTheNextBlock, Ending::Crossed, true},
        {"just past the star band", [&](const Layout& l) { return above(l.g + (l.w + l.c) / 2); }, 1, "HEROクリア",
         toTheNextBlock, Ending::Crossed, false},
        {"just short of g + w", [&](const Layout& l) { return below(l.g + l.w); }, 1, "HEROクリア", toTheNextBlock,
         Ending::Crossed, false},
        {"exactly g + w", [](const Layout& l) { return l.g + l.w; }, 3, "HERO通りすぎて落ちる", toTheTip, Ending::Falls,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a fresh fixture, because the log lines, sounds and overlay calls are
        // counted and several rows expect the same line exactly once. Tearing down first keeps the
        // calls paired with the SetUp before the test body and the TearDown after it.
        TearDown();
        SetUp();
        GameStickBridge* game = startGame();
        ASSERT_NE(game, nullptr);
        const Layout l = layoutOf(game);
        const float groundTop = kHeight / 2;

        // Nothing is stepped between press and release, so no frame of growth changes the length
        // set in between.
        press(touchPoint());
        const float reach = c.reach ? c.reach(l) : 0.0f;
        if (c.reach) {
            ASSERT_TRUE(growToReach(game, reach)) << "no stick length reaches " << reach;
        }
        release(touchPoint());
        ASSERT_EQ(game->gameStatus(), GameStickBridge::kStateFalling);
        // The fall takes 0.618 s at score 0, about 37 frames, so 120 frames leave ample room
        // without hanging on a stuck state.
        for (int i = 0; i < 120 && game->gameStatus() == GameStickBridge::kStateFalling; ++i)
            step();
        ASSERT_EQ(game->gameStatus(), GameStickBridge::kStateRolling);

        // Checked as soon as the rolling begins: the outcome, its log line and the star are
        // settled by the landing, not by the hero's arrival.
        EXPECT_EQ(game->moveResult(), c.result);
        EXPECT_EQ(loggedCount(c.logLine), 1);
        EXPECT_NEAR(game->rollDistance(), c.roll(l, reach), 1e-3f);
        EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, c.star ? 1 : 0) << "the star comes as the stick lands";
        EXPECT_EQ(effectsPlayed("se_star.mp3"), c.star ? 1 : 0);

        switch (c.ending) {
        case Ending::Crossed:
            ASSERT_TRUE(stepUntilSettled(game));
            EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateReady);
            EXPECT_EQ(game->score(), 1);
            step(150); // the hop's bounces die down
            // Half a hero above the block's top is the height of a hero standing on it. For x, a
            // block 80 wide, a hero 40 wide and a stick 10 wide give 80 - 20 - 10 = 50.
            EXPECT_NEAR(game->hero()->y(), groundTop + l.h / 2, 3) << "standing on the reached block";
            EXPECT_NEAR(game->hero()->x(), l.w - l.h / 2 - l.s, 3) << "in the start place of that block";
            break;
        case Ending::Falls:
        case Ending::Wedged:
        case Ending::Lost: {
            ASSERT_TRUE(stepUntilSettled(game));
            EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);
            EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
            // The lowest point of the whole ending is kept, because a wedged hero is kicked
            // upwards again and the last position alone would not show how deep it went.
            float lowest = game->hero()->y();
            for (int i = 0; i < 600 && game->gameStatus() != MiniGameLayer::kStateOver; ++i) {
                step();
                lowest = std::min(lowest, game->hero()->y());
            }
            EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
            // Ending::Lost has no check of the depth: just short of g - h the gap is barely wider
            // than the hero, which may drop through or get caught.
            if (c.ending == Ending::Falls) {
                EXPECT_LT(lowest, l.h / 2) << "dropped to the bottom of the screen";
            } else if (c.ending == Ending::Wedged) {
                // Standing height is groundTop + h/2. The hero must sink more than 4 below that,
                // yet not as far as a full hero width under the block's top.
                EXPECT_LT(lowest, groundTop + l.h / 2 - 4) << "sank into the gap";
                EXPECT_GT(lowest, groundTop - l.h) << "but stayed caught in it";
            }
            EXPECT_EQ(game->score(), 0);
            EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
            EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
            break;
        }
        }
    }
}

TEST_F(StickLandingTest, AWedgedHeroStrugglesFourTimesAndTheRunEndsAfterFiveBeats)
{
    GameStickBridge* game = startGame();
    ASSERT_NE(game, nullptr);
    const Layout l = layoutOf(game);
    press(touchPoint());
    // Three quarters of a hero short of the gap is the middle of the wedged band, which runs from
    // g - h up to g - h/2, so rounding cannot tip the case over.
    ASSERT_TRUE(growToReach(game, l.g - 0.75f * l.h));
    release(touchPoint());
    ASSERT_TRUE(stepUntilSettled(game));
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);
    ASSERT_EQ(game->moveResult(), GameStickBridge::kMoveWedged);

    // Each struggle kicks the hero upwards; count the kicks by their upward speed.
    int kicks = 0, frames = 0;
    // A kick keeps the speed up for several frames. Counting only the change from not rising to
    // rising makes one kick of them.
    bool rising = false;
    while (game->gameStatus() == MiniGameLayer::kStateLost && frames < 600) {
        step();
        ++frames;
        const bool up = game->hero()->body()->velocity().y > l.h / 2;
        if (up && !rising) ++kicks;
        rising = up;
    }
    EXPECT_EQ(kicks, 4);
    // Five beats of 0.618 s are 3.09 s, about 185 frames; two frames either way are allowed.
    EXPECT_NEAR(frames / 60.0f, 5 * 0.618f, 2.0f / 60);
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
}

TEST_F(StickBridgeTest, TheStickGrowsFasterAndFallsQuickerWithTheScoreUpToTwentyPoints)
{
    struct Expected {
        int score;
        float growSpeed;
        float fallTime;
    };
    // Growth rises by half of the starting speed per ten points and the fall time drops by 0.118
    // s, until 20 points. The row for 30 repeats the values of 20 to show the cap.
    const Expected table[] = {
        {0, UtilitiesView::fitSize1280(2560), 0.618f},
        {10, UtilitiesView::fitSize1280(3840), 0.5f},
        {20, UtilitiesView::fitSize1280(5120), 0.382f},
        {30, UtilitiesView::fitSize1280(5120), 0.382f},
    };
    GameStickBridge* game = startGame();
    ASSERT_NE(game, nullptr);
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "score " << e.score);
        // All rows share one run, so their scores must ascend. The measured crossing below earns a
        // point too: after the row for 0 the score is 1, and nine more crossings lead to 10.
        while (game->score() < e.score) {
            holdForStar(game);
            ASSERT_TRUE(stepUntilSettled(game));
            ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateReady);
        }
        press(touchPoint());
        EXPECT_FLOAT_EQ(game->growSpeed(), e.growSpeed);
        // The stick starts with a length of its own, so the growth is measured as a difference:
        // speed times frames held times the step.
        const float before = game->stickLength();
        const int held = holdPressedForStar(game);
        EXPECT_NEAR(game->stickLength() - before, e.growSpeed * static_cast<float>(held) * kStep, 1e-2f)
            << "grown over " << held << " frames";
        release(touchPoint());
        EXPECT_NEAR(game->fallTime(), e.fallTime, 1e-6f);
        int fallFrames = 0;
        while (game->gameStatus() == GameStickBridge::kStateFalling && fallFrames < 120) {
            step();
            ++fallFrames;
        }
        // At 0.618 s the exact value is 37.08 frames; the tolerance of one and a half frames
        // accepts 36 to 38.
        EXPECT_NEAR(fallFrames / 60.0f, e.fallTime, 1.5f / 60) << "the stick lies down after the fall time";
        ASSERT_TRUE(stepUntilSettled(game));
        ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateReady);
    }
}

TEST_F(StickBridgeTest, AScriptedPlayerEarnsAStarOnEveryCrossingAndTheRunIsStored)
{
    // Beyond the 20 points where the speed stops rising, so the scripted player also has to hit
    // the star band at full speed.
    constexpr int kPoints = 25;
    GameStickBridge* game = startGame();
    ASSERT_NE(game, nullptr);
    GameLayerResult* overlay = game->resultLayer();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "the score 0 is shown once the scene has entered";
    EXPECT_EQ(host->count("hideAdmobBanner"), 1);

    size_t mostBlocks = 0;
    while (game->score() < kPoints) {
        const int before = game->score();
        holdForStar(game);
        // Written out instead of calling stepUntilSettled, because the number of blocks has to be
        // sampled on every frame of the crossing.
        for (int i = 0; i < 1200 && game->gameStatus() != MiniGameLayer::kStateReady &&
                        game->gameStatus() < MiniGameLayer::kStateLost;
             ++i) {
            step();
            mostBlocks = std::max(mostBlocks, game->grounds().size());
        }
        ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateReady) << "lost at " << before;
        ASSERT_EQ(game->score(), before + 1);
        ASSERT_EQ(game->moveResult(), GameStickBridge::kMoveStar) << "crossing " << before;
        // Back at two of each after every crossing, so the pieces left behind do not pile up over
        // a long run.
        EXPECT_EQ(game->grounds().size(), 2u);
        EXPECT_EQ(game->coins().size(), 2u);
        EXPECT_EQ(game->sticks().size(), 2u);
    }
    EXPECT_LE(mostBlocks, 3u);
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, kPoints);
    EXPECT_EQ(effectsPlayed("se_star.mp3"), kPoints);
    EXPECT_EQ(overlay->gameStars(), kPoints);
    EXPECT_EQ(overlay->score(), kPoints);

    // A stick that reaches nowhere ends the run on purpose without adding to the score.
    releaseAtOnce();
    int framesLost = 0;
    while (game->gameStatus() != MiniGameLayer::kStateOver && framesLost < 1200) {
        step();
        // Frames count from the game over call on. Until the result view is shown, the closing
        // sound must not have played.
        if (testsupport::overlayCallsOf(game).setGameOver > 0) {
            ++framesLost;
            if (testsupport::overlayCallsOf(game).showResultView == 0) {
                EXPECT_EQ(effectsPlayed("se_over.mp3"), 0);
            }
        }
    }
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    EXPECT_GT(framesLost, 1) << "the ending plays between the game over and the result";
    // Two more seconds, to catch a result that is sent or a sound that is played a second time.
    step(120);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    EXPECT_EQ(host->count("showAdmobBanner"), 1);

    // What the overlay stored for the run.
    expectStoredRun(*findGame(kGameStickBridge), kPoints, kPoints);

    // Lower scores later keep the best, add rows, and the history keeps the five best.
    const int laterScores[] = {3, 0, 2, 1, 4, 1};
    for (int later : laterScores) {
        SCOPED_TRACE(testing::Message() << "later run of " << later);
        // No new SetUp here: the stored best, last score and history must carry over from run to
        // run.
        game = startGame();
        ASSERT_NE(game, nullptr);
        while (game->score() < later) {
            holdForStar(game);
            ASSERT_TRUE(stepUntilSettled(game));
            ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateReady);
        }
        releaseAtOnce();
        ASSERT_TRUE(stepUntilOver(game));
        step(120);
        // The best score stays at 25 while the last score follows each run, even down to 0.
        EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_STICKBRIDGE), kPoints);
        EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_STICKBRIDGE), later);
    }
    EXPECT_EQ(host->count("sendLearderBoard quorvale_leaderboard_stickbridge 25"), 1);
    const std::vector<SqlMgr::Score> rows = storedRows();
    ASSERT_EQ(rows.size(), 5u);
    // The seven runs scored 25, 3, 0, 2, 1, 4 and 1; sorted and cut to five, the second 1 and the
    // 0 drop out.
    const int kept[] = {25, 4, 3, 2, 1};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].score, kept[i]) << "row " << i;
}

TEST_F(StickBridgeTest, TouchesAfterTheRunIsLostChangeNothingAndReachNoOverlay)
{
    GameStickBridge* game = startGame();
    ASSERT_NE(game, nullptr);
    releaseAtOnce();
    for (int i = 0; i < 600 && game->gameStatus() != MiniGameLayer::kStateLost; ++i)
        step();
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);

    // Both rounds use the same run, so the lost state has to come first; the second round steps on
    // until the run is over.
    for (int state : {MiniGameLayer::kStateLost, MiniGameLayer::kStateOver}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        if (state == MiniGameLayer::kStateOver) {
            ASSERT_TRUE(stepUntilOver(game));
        }
        // Taken after the state is reached, so later differences come from the touch and not from
        // the ending's own calls.
        const testsupport::OverlayCalls calls = testsupport::overlayCallsOf(game);
        const float length = game->stickLength();
        const size_t hostCalls = host->calls.size();
        const int resultStatus = game->resultLayer()->resultStatus();

        press(touchPoint());
        // With the step after the release this makes 11 frames, few enough that a lost run is
        // still expected to be in its ending.
        step(10);
        EXPECT_EQ(game->stickLength(), length) << "no stick grows";
        release(touchPoint());
        step();
        EXPECT_EQ(game->gameStatus(), state);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, calls.setGameStart);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, calls.showScore);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, calls.showResultView);
        if (state == MiniGameLayer::kStateLost) {
            EXPECT_EQ(host->calls.size(), hostCalls) << "nothing reached the host";
        }
        EXPECT_EQ(game->resultLayer()->resultStatus(), resultStatus);
    }
}
