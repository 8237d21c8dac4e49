// Color Wheel played through its scene at fixed 1/60 s steps: which segment a tap is judged
// against at every segment's edges, where stars come (no wrap-around at the top), how the turn
// speeds up with the score, that the hand turns back from where it stopped, the symbol that goes
// with each colour, and a scripted player that taps at segment centres and leaves a stored result.
#include "GameRunSupport.h"

#include "base/UtilitiesColor.h"
#include "games/GameColorWheel.h"
#include "toolkit/UtilitiesView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using Game = GameColorWheel;

class ColorWheelTest : public gametest::GameRunTest<GameColorWheel> {
protected:
    // A new game, started by its first tap and turning.
    Game* startTurning()
    {
        Game* game = startGame();
        if (!game) return nullptr;
        tapGame();
        return game;
    }

    // With the hand at `cw` degrees clockwise from the top and coloured like segment `colour`, a tap.
    static void tapAt(Game* game, int cw, int colour)
    {
        game->setArrowPosition(Game::clockwiseAngle(cw));
        game->setArrowColor(game->colors()[colour]);
        tapGame();
    }

    // Scores one point with a tap at cw 150 (blue, away from its centre) once the hand turns.
    static bool scoreOnce(Game* game)
    {
        if (!stepUntilState(game, Game::kStateTurning)) return false;
        const int before = game->score();
        tapAt(game, 150, 2);
        return game->score() == before + 1;
    }

    // The index in the wheel of the hand's colour.
    static int colourIndex(const Game* game)
    {
        const auto& colours = game->colors();
        return static_cast<int>(std::find(colours.begin(), colours.end(), game->arrowColor()) - colours.begin());
    }

    // How far (in whole degrees, either way round) the hand is from `angle`.
    static int roundDistance(int cw, int angle)
    {
        const int d = std::abs(cw - angle) % 360;
        return std::min(d, 360 - d);
    }
};

// --- which segment a tap is judged against ---------------------------------------------------------

struct SegmentCase {
    int cw;
    int segment; // 0 red, 1 green, 2 blue, 3 yellow, 4 purple
};

class JudgedSegment : public ColorWheelTest, public testing::WithParamInterface<SegmentCase> {};

TEST_P(JudgedSegment, ARightTapScoresAndAnyOtherColourEndsTheRun)
{
    const SegmentCase c = GetParam();
    EXPECT_EQ(Game::segmentAt(c.cw), c.segment);
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "hand of the segment's colour" : "hand of the next colour");
        TearDown();
        SetUp();
        Game* game = startTurning();
        ASSERT_NE(game, nullptr);
        tapAt(game, c.cw, right ? c.segment : (c.segment + 1) % Game::kSegments);
        EXPECT_EQ(game->score(), right ? 1 : 0);
        EXPECT_EQ(game->gameStatus(), right ? Game::kStateChanging : MiniGameLayer::kStateLost);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, right ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ColorWheel, JudgedSegment,
                         testing::Values(
                             // The four named edges around the top.
                             SegmentCase{35, 0}, SegmentCase{36, 1}, SegmentCase{323, 4}, SegmentCase{324, 0},
                             // Each segment's first and last degree.
                             SegmentCase{0, 0}, SegmentCase{359, 0}, SegmentCase{107, 1}, SegmentCase{108, 2},
                             SegmentCase{179, 2}, SegmentCase{180, 3}, SegmentCase{251, 3}, SegmentCase{252, 4},
                             // Each segment's centre.
                             SegmentCase{72, 1}, SegmentCase{144, 2}, SegmentCase{216, 3}, SegmentCase{288, 4}),
                         [](const testing::TestParamInfo<SegmentCase>& info) {
                             return "Cw" + std::to_string(info.param.cw);
                         });

// --- stars ---------------------------------------------------------------------------------------------

struct StarCase {
    int cw;
    int segment;
    bool star;
};

class StarBand : public ColorWheelTest, public testing::WithParamInterface<StarCase> {};

TEST_P(StarBand, AStarComesWithinTwoDegreesOfTheCentreWithoutWrappingAtTheTop)
{
    const StarCase c = GetParam();
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    tapAt(game, c.cw, c.segment);
    EXPECT_EQ(game->score(), 1) << "every tap in the segment scores";
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, c.star ? 1 : 0);
    EXPECT_EQ(game->resultLayer()->gameStars(), c.star ? 1 : 0);
    EXPECT_EQ(effectsPlayed("se_star.mp3"), c.star ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ColorWheel, StarBand,
                         testing::Values(StarCase{0, 0, true}, StarCase{1, 0, true}, StarCase{2, 0, true},
                                         StarCase{3, 0, false}, StarCase{358, 0, false}, StarCase{359, 0, false},
                                         StarCase{69, 1, false}, StarCase{70, 1, true}, StarCase{72, 1, true},
                                         StarCase{74, 1, true}, StarCase{75, 1, false}, StarCase{290, 4, true},
                                         StarCase{291, 4, false}),
                         [](const testing::TestParamInfo<StarCase>& info) {
                             return "Cw" + std::to_string(info.param.cw) + (info.param.star ? "Star" : "NoStar");
                         });

TEST_F(ColorWheelTest, TheStarBurstsOnTheOuterBandAtTheSegmentsCentre)
{
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    const engine::Vec2 centre = game->wheel()->position();
    const float ring = game->wheel()->size().width / 2 - fit(24);
    const float degree = 3.1415926f / 180;
    for (int k = 0; k < Game::kSegments; ++k) {
        SCOPED_TRACE(testing::Message() << "segment " << k);
        EXPECT_FLOAT_EQ(game->colorCenterAngles()[k], 72.0f * static_cast<float>(k));
        const float a = 72.0f * static_cast<float>(k) * degree;
        EXPECT_NEAR(game->starPositions()[k].x, centre.x + ring * std::sin(a), 1e-2f);
        EXPECT_NEAR(game->starPositions()[k].y, centre.y + ring * std::cos(a), 1e-2f);
    }
    EXPECT_EQ(loggedCount("mColorCenterAngles = "), Game::kSegments);
}

// --- the turn ------------------------------------------------------------------------------------------

TEST_F(ColorWheelTest, TheFirstTapOnlyStartsTheHandTurningClockwiseFromTheTop)
{
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game->arrowColor(), UtilitiesColor::rainbowRed()) << "the first hand is never red";
    step(30);
    EXPECT_EQ(game->arrowPosition(), 0) << "nothing turns before the first tap";

    // The hand points at red, which it never is: judged, this tap would end the run.
    tapGame();
    EXPECT_EQ(game->gameStatus(), Game::kStateTurning);
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);

    // Clockwise from the top at five degrees a frame (a turn in 1.2 s).
    for (int frame = 1; frame <= 30; ++frame) {
        step();
        EXPECT_TRUE(game->arrowClockwise());
        EXPECT_NEAR(Game::clockwiseAngle(game->arrowPosition()), 5 * frame, 1) << "frame " << frame;
    }
}

TEST_F(ColorWheelTest, TheHandStandsStillWhileItChangesColourAndIgnoresTaps)
{
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    tapAt(game, 150, 2);
    ASSERT_EQ(game->gameStatus(), Game::kStateChanging);
    const int position = game->arrowPosition();
    const engine::Rgb before = game->arrowColor();

    int frames = 0;
    while (game->gameStatus() == Game::kStateChanging && frames < 60) {
        tapGame(); // ignored while the colour changes
        step();
        ++frames;
        if (game->gameStatus() == Game::kStateChanging) {
            EXPECT_EQ(game->arrowPosition(), position);
        }
    }
    EXPECT_EQ(game->gameStatus(), Game::kStateTurning);
    EXPECT_NEAR(frames / 60.0f, 0.25f, 1.5f / 60) << "two fades of 0.125 s";
    EXPECT_EQ(game->score(), 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);
    EXPECT_NE(game->arrowColor(), before);
    EXPECT_EQ(game->arrow()->opacity(), 255);
}

TEST_F(ColorWheelTest, AfterARightTapTheHandTurnsBackFromWhereItStopped)
{
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    for (int tapNumber = 0; tapNumber < 6; ++tapNumber) {
        SCOPED_TRACE(testing::Message() << "tap " << tapNumber);
        ASSERT_TRUE(stepUntilState(game, Game::kStateTurning));
        step(7);
        const bool wasClockwise = game->arrowClockwise();
        const int stopped = game->arrowPosition();
        const int cw = Game::clockwiseAngle(stopped);
        tapAt(game, cw, Game::segmentAt(cw));
        ASSERT_EQ(game->gameStatus(), Game::kStateChanging);
        ASSERT_TRUE(stepUntilState(game, Game::kStateTurning));
        EXPECT_NE(game->arrowClockwise(), wasClockwise);

        // From where it stopped, the other way round, at the new speed: never a jump.
        const float perFrame = kStep / game->stepTime();
        const auto movedBack = [&] {
            const int moved = wasClockwise ? game->arrowPosition() - stopped : stopped - game->arrowPosition();
            return (moved % 360 + 360) % 360;
        };
        const int first = movedBack();
        EXPECT_LE(first, perFrame + 1) << "at most one frame on from the stop";
        for (int frame = 1; frame <= 3; ++frame) {
            step();
            EXPECT_NEAR(movedBack() - first, perFrame * static_cast<float>(frame), 1.01f) << "frame " << frame;
        }
    }
}

TEST_F(ColorWheelTest, AFullTurnTakesLessTimeWithTheScoreUpToTwentyPoints)
{
    struct Expected {
        int score;
        float turnTime;
    };
    const Expected table[] = {{0, 1.2f}, {10, 0.9f}, {20, 0.6f}, {30, 0.6f}};
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "score " << e.score);
        while (game->score() < e.score)
            ASSERT_TRUE(scoreOnce(game));
        ASSERT_TRUE(stepUntilState(game, Game::kStateTurning));
        EXPECT_NEAR(game->turnTime(), e.turnTime, 1e-5f);
        EXPECT_NEAR(game->stepTime(), e.turnTime / 360, 1e-7f);

        // Half a second of turning covers that share of a full turn.
        const int from = game->arrowPosition();
        const bool clockwise = game->arrowClockwise();
        step(30);
        const int moved = clockwise ? from - game->arrowPosition() : game->arrowPosition() - from;
        EXPECT_NEAR((moved % 360 + 360) % 360, 0.5f / e.turnTime * 360, 1.01f);
    }
}

TEST_F(ColorWheelTest, EveryNewHandColourDiffersAndCarriesItsOwnSymbol)
{
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    const char* const symbols[] = {"game_color_mark_circle.png", "game_color_mark_triangle.png",
                                   "game_color_mark_square.png", "game_color_mark_diamond.png",
                                   "game_color_mark_star.png"};
    for (int i = 0; i < 40; ++i) {
        const engine::Rgb before = game->arrowColor();
        game->changeArrawColor();
        EXPECT_NE(game->arrowColor(), before) << "change " << i;
        const int index = colourIndex(game);
        ASSERT_LT(index, Game::kSegments);
        EXPECT_EQ(game->arrowMark(), symbols[index]);
        EXPECT_EQ(game->arrow()->color(), game->arrowColor());
        ASSERT_NE(game->arrow()->child(Game::kTagArrowMark), nullptr);
        EXPECT_EQ(game->arrow()->children().size(), 1u) << "one badge, replaced";
        EXPECT_EQ(game->arrow()->child(Game::kTagArrowMark)->color(), engine::Rgb::kWhite) << "its own colours";
    }
}

// The badge's world rotation, read from where its own x axis points on screen (degrees,
// clockwise-positive like the engine's).
float worldRotationOf(const engine::Node* node)
{
    const engine::Vec2 origin = node->toWorld({0, 0});
    const engine::Vec2 across = node->toWorld({1, 0});
    return -std::atan2(across.y - origin.y, across.x - origin.x) * 180 / 3.1415926f;
}

TEST_F(ColorWheelTest, TheBadgeStaysUprightWhileTheHandTurnsAndChangesColour)
{
    Game* game = startTurning();
    ASSERT_NE(game, nullptr);
    bool turned = false;
    for (int frame = 0; frame < 120; ++frame) {
        step();
        const engine::Node* mark = game->arrow()->child(Game::kTagArrowMark);
        ASSERT_NE(mark, nullptr);
        if (std::fabs(game->arrow()->rotation()) > 10) turned = true;
        EXPECT_NEAR(worldRotationOf(mark), 0, 1e-3f) << "frame " << frame << ", hand at " << game->arrow()->rotation();
    }
    EXPECT_TRUE(turned) << "the hand never turned";
    // A new colour brings a new badge, upright too, wherever the hand stands (yellow's segment).
    for (int cw : {200, 215, 230}) {
        SCOPED_TRACE(cw);
        game->setArrowPosition(Game::clockwiseAngle(cw));
        game->changeArrawColor();
        EXPECT_NEAR(worldRotationOf(game->arrow()->child(Game::kTagArrowMark)), 0, 1e-3f);
    }
}

TEST_F(ColorWheelTest, TheHandPositionsAreTheStartTurnedOneDegreeAtATimeCounterClockwise)
{
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    const engine::Vec2 centre = game->wheel()->position();
    const auto& positions = game->arrowPositions();
    const engine::Vec2 start = positions[0];
    EXPECT_FLOAT_EQ(start.x, centre.x);
    EXPECT_NEAR(start.y - centre.y, (game->arrow()->size().height - fit(48)) / 2, 1e-3f);
    for (int i : {1, 90, 180, 270, 359}) {
        const float a = static_cast<float>(i) * 3.1415926f / 180;
        const engine::Vec2 v = start - centre;
        EXPECT_NEAR(positions[i].x, centre.x + v.x * std::cos(a) - v.y * std::sin(a), 1e-2f) << i;
        EXPECT_NEAR(positions[i].y, centre.y + v.x * std::sin(a) + v.y * std::cos(a), 1e-2f) << i;
    }
    // The hand reaches from fit(24) below the centre to the inner edge of the outer band.
    EXPECT_FLOAT_EQ(game->arrow()->size().width, fit(48));
    EXPECT_NEAR(game->arrow()->y() - game->arrow()->size().height / 2, centre.y - fit(24), 1e-3f);
    EXPECT_NEAR(game->arrow()->y() + game->arrow()->size().height / 2,
                centre.y + game->wheel()->size().width / 2 - fit(48), 1e-3f);
}

// --- a whole run -----------------------------------------------------------------------------------------

TEST_F(ColorWheelTest, AScriptedPlayerTapsAtSegmentCentresAndTheRunIsStored)
{
    constexpr int kPoints = 25;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "the score 0 is shown once the scene has entered";
    tapGame();

    int expectedStars = 0;
    while (game->score() < kPoints) {
        ASSERT_TRUE(stepUntilState(game, Game::kStateTurning));
        // Reading the game: the segment of the hand's colour, and how far a frame turns the hand.
        const int target = colourIndex(game);
        const int centre = 72 * target;
        const int perFrame = static_cast<int>(std::ceil(kStep / game->stepTime()));
        ASSERT_TRUE(stepUntil(
            [&] { return 2 * roundDistance(Game::clockwiseAngle(game->arrowPosition()), centre) <= perFrame; }, 120));
        const int cw = Game::clockwiseAngle(game->arrowPosition());
        if (std::abs(centre - cw) <= 2) ++expectedStars;
        const int before = game->score();
        tapGame();
        ASSERT_EQ(game->score(), before + 1) << "tapped at cw " << cw << " for segment " << target;
    }
    EXPECT_GE(expectedStars, kPoints / 3) << "taps at the centre earn stars";
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, expectedStars);
    EXPECT_EQ(game->resultLayer()->gameStars(), expectedStars);

    // Lose on purpose: tap while the hand points at another colour.
    ASSERT_TRUE(stepUntilState(game, Game::kStateTurning));
    ASSERT_TRUE(stepUntil([&] { return !game->isSameColor(); }, 120));
    tapGame();
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    int endingFrames = 0;
    while (game->gameStatus() == MiniGameLayer::kStateLost && endingFrames < 120) {
        tapGame(); // touches while lost change nothing
        step();
        ++endingFrames;
    }
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    EXPECT_NEAR(endingFrames / 60.0f, 0.618f, 1.5f / 60);
    step(120);
    EXPECT_EQ(game->hero()->parent(), nullptr) << "the hero is gone after its burst";
    tapGame();
    step();
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    EXPECT_EQ(game->score(), kPoints);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    expectStoredRun(*findGame(kGameColorWheel), kPoints, expectedStars);

    // Retry on the result card starts a new run of the same game.
    tapNode(game->resultLayer()->retryMenu()->children().front().get());
    finishTransition();
    const Game* again = runningLayer<Game>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, game);
    EXPECT_EQ(again->score(), 0);
    EXPECT_EQ(again->gameStatus(), MiniGameLayer::kStateReady);
}

} // namespace
