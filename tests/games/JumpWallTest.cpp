// Jump Wall played through its scene at fixed 1/60 s steps: the jump's timing and the climb of quick
// taps, the pairs' speed against the score, the star window, which contacts end the run and when,
// and a scripted player that scores 25 points, loses on purpose and leaves a stored result.
#include "JumpWallSupport.h"

#include "base/Games.h"
#include "menu/MainMenu.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using gametest::JumpWallPlayer;
using gametest::JumpWallTest;

namespace {

// The physics world keeps touching bodies a hair apart, so the floor holds the hero up to about a
// third of a unit above the height the game puts it at.
constexpr float kSkin = 0.5f;

} // namespace

TEST_F(JumpWallTest, AScriptedPlayerScoresTwentyFivePointsThenLosesOnPurposeAndTheRunIsStored)
{
    constexpr int kPoints = 25;
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    GameLayerResult* overlay = game->resultLayer();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "the score 0 is shown once the scene has entered";
    EXPECT_EQ(host->count("hideAdmobBanner"), 1);

    JumpWallPlayer player(game);
    for (int frame = 0; frame < 60 * 120 && game->score() < kPoints; ++frame) {
        playFrame(player, game);
        ASSERT_LT(game->gameStatus(), MiniGameLayer::kStateLost)
            << "hit a wall at " << game->score() << " points, frame " << frame;
    }
    ASSERT_EQ(game->score(), kPoints);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);
    const int stars = testsupport::overlayCallsOf(game).addStar;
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
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    EXPECT_EQ(host->count("showAdmobBanner"), 1);

    expectStoredRun(*findGame(kGameJumpWall), kPoints, stars);
}

TEST_F(JumpWallTest, TheMenuCardStartsTheGameAndRetryStartsANewOne)
{
    runScene(MainMenu::createScene());
    MainMenu* menu = runningLayer<MainMenu>();
    ASSERT_NE(menu, nullptr);
    stepSeconds(1);
    tapNode(menu->getCard(kGameJumpWall));
    finishTransition();
    GameJumpWall* game = runningLayer<GameJumpWall>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 0);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1);

    tapScreen();
    ASSERT_TRUE(stepUntilOver(game));
    stepSeconds(1.5f);
    tapNode(game->resultLayer()->retryMenu()->children().front().get());
    finishTransition();
    GameJumpWall* again = runningLayer<GameJumpWall>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameStatus(), MiniGameLayer::kStateReady);
    EXPECT_EQ(again->score(), 0);
}

TEST_F(JumpWallTest, TheFirstTapMakesTheFirstPairOfWallsAndJumps)
{
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    const float w = kWidth, h = kHeight;
    const engine::Node* floor = game->child(GameJumpWall::kTagFloor);
    const engine::Node* ceiling = game->child(GameJumpWall::kTagCeiling);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_FLOAT_EQ(floor->y() + floor->size().height / 2, h / 4) << "the floor fills the bottom quarter";
    EXPECT_FLOAT_EQ(ceiling->y() - ceiling->size().height / 2, h) << "the ceiling lies just above the screen";
    EXPECT_EQ(game->hero(), game->child(GameJumpWall::kTagHero));
    EXPECT_FLOAT_EQ(game->hero()->x(), w / 4);
    EXPECT_NEAR(game->hero()->y() - fit(64), h / 4, kSkin) << "standing on the floor";
    EXPECT_EQ(game->lowerWall(), nullptr) << "no walls before the first tap";

    // The hero spins a full turn every half second while it waits.
    const float before = game->hero()->rotation();
    step(30);
    EXPECT_NEAR(game->hero()->rotation() - before, 360, 0.5f);

    tapScreen();
    EXPECT_EQ(game->gameStatus(), GameJumpWall::kStateRising);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
    EXPECT_FLOAT_EQ(game->hero()->rotation(), 45);
    const engine::Sprite* lower = game->lowerWall();
    const engine::Sprite* upper = game->upperWall();
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(lower, game->child(GameJumpWall::kTagLowerWall));
    EXPECT_EQ(upper, game->child(GameJumpWall::kTagUpperWall));
    EXPECT_FLOAT_EQ(lower->size().width, fit(64));
    EXPECT_FLOAT_EQ(upper->size().width, fit(64));
    EXPECT_FLOAT_EQ(lower->x(), upper->x());
    EXPECT_GE(lower->x(), w);
    EXPECT_LE(lower->x(), w * 1.382f);
    EXPECT_GE(lower->size().height, fit(320));
    EXPECT_LE(lower->size().height, fit(832));
    EXPECT_NEAR(lower->y() - lower->size().height / 2, h / 4, 1e-3f) << "stands on the floor";
    EXPECT_NEAR(upper->y() + upper->size().height / 2, h, 1e-3f) << "hangs from the top of the screen";
    EXPECT_NEAR((upper->y() - upper->size().height / 2) - (lower->y() + lower->size().height / 2), fit(384), 1e-3f);
    EXPECT_NE(lower->color(), dynamic_cast<const engine::Sprite*>(floor)->color());
    EXPECT_TRUE(game->starArmed());
}

TEST_F(JumpWallTest, AJumpRisesAQuarterSecondAndDropsBackInNearlyAThirdOfASecond)
{
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    const float rest = game->heroRestY(), jump = fit(256);
    tapScreen();

    int rise = 0;
    float midRise = 0;
    while (game->gameStatus() == GameJumpWall::kStateRising && rise < 60) {
        step();
        ++rise;
        // Seven of the 15 rising frames are done here. On the square-root curve that HeroModel
        // also uses, the hero has covered sqrt(7/15) = 0.68 of the jump; a steady rise would have
        // covered 0.47, so the limit of 0.6 tells the two apart.
        if (rise == 7) midRise = game->hero()->y();
    }
    EXPECT_EQ(rise, 15) << "0.25 s up";
    EXPECT_NEAR(game->hero()->y(), rest + jump, kSkin);
    EXPECT_GT(midRise - rest, jump * 0.6f) << "the rise is quick at first and settles at the top";

    int drop = 0;
    float midDrop = 0;
    // Landing is taken as coming within kSkin of the rest height, since the floor may hold the
    // hero slightly above it and an exact comparison might not come true before the cap of 60
    // frames.
    while (game->hero()->y() > rest + kSkin && drop < 60) {
        step();
        ++drop;
        // The drop lasts about 19.5 frames and follows the square of the time. After 10 frames it
        // has used (10/19.5)^2 = 0.26 of the height, leaving 0.74; a steady drop would leave 0.49
        // and fail the 0.6 limit.
        if (drop == 10) midDrop = game->hero()->y();
    }
    EXPECT_EQ(game->gameStatus(), GameJumpWall::kStateFalling);
    // 256/1280 + 0.125 = 0.325 s is 19.5 frames, which no whole number of steps can match, so the
    // tolerance is one frame.
    EXPECT_NEAR(drop / 60.0f, 0.325f, 1.0f / 60) << "fit(256) / fit(1280) + 0.125 s down";
    EXPECT_GT(midDrop - rest, jump * 0.6f) << "the drop starts slowly and speeds up";
    EXPECT_FLOAT_EQ(game->hero()->rotation(), 180) << "half a turn round on landing";
    step(15);
    EXPECT_GT(game->hero()->rotation(), 180) << "spinning again";
    EXPECT_NEAR(game->hero()->y(), rest, kSkin) << "and stays on the floor";
}

TEST_F(JumpWallTest, EachTapAimsAJumpAboveWhereTheHeroIsSoQuickTapsClimb)
{
    struct Case {
        const char* name;
        std::vector<int> framesBetweenTaps;
    };
    const Case cases[] = {
        {"one tap", {}},
        {"a second tap while rising", {5}},
        {"three quick taps", {4, 4}},
        {"a second tap at the top", {15}},
        {"a second tap while falling", {25}},
        {"five quick taps", {3, 3, 3, 3}},
    };
    float previousPeak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameJumpWall* game = startGame();
        ASSERT_NE(game, nullptr);
        tapScreen();
        float lastTapY = game->hero()->y();
        for (int frames : c.framesBetweenTaps) {
            step(frames);
            lastTapY = game->hero()->y();
            tapScreen();
            EXPECT_EQ(game->gameStatus(), GameJumpWall::kStateRising);
        }
        float peak = game->hero()->y();
        for (int i = 0; i < 60 && game->gameStatus() == GameJumpWall::kStateRising; ++i) {
            step();
            peak = std::max(peak, game->hero()->y());
        }
        EXPECT_NEAR(peak, lastTapY + fit(256), 1e-2f);
        if (c.framesBetweenTaps.size() > 1) {
            EXPECT_GT(peak, previousPeak) << "more taps climb higher";
        }
        previousPeak = peak;
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);
    }
}

TEST_F(JumpWallTest, ThePairsSlideFasterWithTheScoreUpToTwentyPointsAndTheFirstTwoAlike)
{
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    const float start = game->wallSpeedStart(), max = game->wallSpeedMax();
    // One turn of the hero's circumference in 0.5 s, and in 0.382 s.
    EXPECT_NEAR(start, fit(128) * 3.1415926f / 0.5f, 1e-2f);
    EXPECT_NEAR(max, fit(128) * 3.1415926f / 0.382f, 1e-2f);

    JumpWallPlayer player(game);
    // Playing on to 27 points makes sure that the 27th pair, the last one in the table, has been
    // seen and has slid far enough for the player to measure its speed.
    while (game->score() < 27 && game->gameStatus() < MiniGameLayer::kStateLost)
        playFrame(player, game);
    ASSERT_EQ(game->score(), 27);
    const std::vector<JumpWallPlayer::Pair>& pairs = player.pairs();
    ASSERT_GE(pairs.size(), 27u);

    struct Expected {
        size_t pair; // 1 for the first pair
        int scoreAtCreation;
        float speed;
    };
    // The speed grows in 20 equal steps, one for each point from 0 to 20, and stays at the maximum
    // after that.
    const float step = (max - start) / 20;
    // From the second pair on, a pair is made before the point for the pair ahead of it is
    // counted, so pair n belongs to score n - 2: pair 12 to 10 points, pair 22 to 20. The first
    // pair also has score 0, which is why the first two are equally fast.
    const Expected table[] = {
        {1, 0, start}, {2, 0, start}, {3, 1, start + step}, {12, 10, start + 10 * step}, {21, 19, start + 19 * step},
        {22, 20, max}, {27, 25, max},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "pair " << e.pair);
        const JumpWallPlayer::Pair& p = pairs[e.pair - 1];
        EXPECT_EQ(p.scoreAtCreation, e.scoreAtCreation);
        // The speed was measured from the distance moved in one frame, so it carries some
        // rounding. The tolerance is 0.1 percent, while one point changes the speed by 1.2 to 1.5
        // percent, so a pair that is off by one point still fails.
        EXPECT_NEAR(p.speed, e.speed, e.speed * 1e-3f);
    }
    EXPECT_FLOAT_EQ(game->wallSpeed(), max) << "the next pair too";
}

// Puts the hero on exact float positions around the star point, so that the edges of the star
// window can be tested without a tolerance. The placing functions work from where the lower wall
// is now, so they have to be called again after every step that moves the pair.
class JumpWallStarTest : public JumpWallTest {
protected:
    // A run with its first pair on its way, and a hero without a body, so that the test can put
    // it anywhere and no wall it overlaps ends the run.
    GameJumpWall* startWithGhostHero()
    {
        GameJumpWall* game = startGame();
        if (!game) return nullptr;
        tapScreen();
        game->hero()->setBody(nullptr);
        step();
        return game;
    }

    // Puts the hero so that the game's own arithmetic finds it exactly `dx` across from the lower
    // wall and `dy` above the pair's star height; false when no float position gives that.
    static bool placeHero(GameJumpWall* game, float dx, float dy)
    {
        const float wallX = game->lowerWall()->x(), starY = game->starHeight();
        const float x = exactlyAt(wallX, dx), y = exactlyAt(starY, dy);
        game->hero()->setPosition(x, y);
        // Checks the result with the same kind of subtraction, because rounding can make the
        // wanted distance impossible. Callers assert on the answer, so a case is not judged from a
        // place that is slightly off.
        return std::fabs(wallX - x) == std::fabs(dx) && std::fabs(starY - y) == std::fabs(dy);
    }

    // The same, then one float step nearer: the farthest place still inside an edge.
    static bool placeHeroJustInside(GameJumpWall* game, float dx, float dy)
    {
        if (!placeHero(game, dx, dy)) return false;
        const float wallX = game->lowerWall()->x(), starY = game->starHeight();
        const engine::Vec2 at = game->hero()->position();
        // An axis with offset 0 is already in the middle of the window and is left alone. On the
        // other axis, the next float towards the star point is the largest step inwards that still
        // counts as nearly on the edge.
        game->hero()->setPosition(dx != 0 ? std::nextafter(at.x, wallX) : at.x,
                                  dy != 0 ? std::nextafter(at.y, starY) : at.y);
        return true;
    }

    // A float near from + offset whose distance from `from` is exactly |offset|, when there is one.
    static float exactlyAt(float from, float offset)
    {
        float v = from + offset;
        const float away = offset >= 0 ? INFINITY : -INFINITY, back = -away;
        // The sum can be rounded when it crosses a power of two: floats just above 1024 lie twice
        // as far apart as those just below. The loop moves one float at a time, outwards when too
        // near and inwards when too far. The limit of 8 ends it when no float fits and it would
        // swing between two neighbours.
        for (int i = 0; i < 8 && std::fabs(from - v) != std::fabs(offset); ++i)
            v = std::nextafter(v, std::fabs(from - v) < std::fabs(offset) ? away : back);
        return v;
    }
};

TEST_F(JumpWallStarTest, AStarNeedsTheHeroWithinTheWindowAcrossAndUpAndDown)
{
    const float tx = fit(16), ty = fit(32);
    struct Case {
        const char* name;
        float dx, dy;
        bool justInside; // one float step nearer than (dx, dy)
        bool star;
    };
    const Case cases[] = {
        {"on the star point", 0, 0, false, true},
        {"just inside, right of the wall", tx, 0, true, true},
        {"on the edge, right of the wall", tx, 0, false, false},
        {"just inside, left of the wall", -tx, 0, true, true},
        {"on the edge, left of the wall", -tx, 0, false, false},
        {"just inside, above", 0, ty, true, true},
        {"on the edge, above", 0, ty, false, false},
        {"just inside, below", 0, -ty, true, true},
        {"on the edge, below", 0, -ty, false, false},
        {"just inside both ways", -tx, ty, true, true},
        {"inside across, outside up", 0, 2 * ty, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameJumpWall* game = startWithGhostHero();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(c.justInside ? placeHeroJustInside(game, c.dx, c.dy) : placeHero(game, c.dx, c.dy));
        const engine::Vec2 at = game->hero()->position();
        const size_t children = game->children().size();
        step();
        EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, c.star ? 1 : 0);
        EXPECT_EQ(effectsPlayed("se_star.mp3"), c.star ? 1 : 0);
        EXPECT_EQ(game->starArmed(), !c.star);
        if (c.star) {
            EXPECT_GT(game->children().size(), children) << "a coin burst";
            EXPECT_EQ(game->children().back()->position(), at) << "where the hero was";
        }
    }
}

TEST_F(JumpWallStarTest, EachPairGivesAtMostOneStar)
{
    GameJumpWall* game = startWithGhostHero();
    ASSERT_NE(game, nullptr);
    const float heroX = game->heroX();
    for (int pair = 1; pair <= 2; ++pair) {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        const engine::Sprite* lower = game->lowerWall();
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(placeHero(game, 0, 0));
            step();
        }
        EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, pair);
        // Back to its place, until this pair has passed and the next one comes.
        game->hero()->setPosition(heroX, game->heroRestY());
        for (int i = 0; i < 600 && game->lowerWall() == lower; ++i)
            step();
        ASSERT_NE(game->lowerWall(), lower);
        EXPECT_TRUE(game->starArmed());
        EXPECT_EQ(game->score(), pair);
        while (game->lowerWall()->x() - heroX > 2 * game->heroSize())
            step();
    }
}

TEST_F(JumpWallTest, TheFloorAndTheCeilingNeverEndTheRun)
{
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    overhearContacts(game);
    tapScreen();
    // The pair is sent far off, so only the floor and the ceiling are left to touch.
    for (engine::Sprite* wall : {game->lowerWall(), game->upperWall()}) {
        wall->stopActions();
        wall->setPosition(kWidth * 10, wall->y());
    }
    // Land once, then climb into the ceiling with quick taps and fall back.
    for (int i = 0; i < 60 && game->hero()->y() > game->heroRestY() + kSkin; ++i)
        step();
    step(5);
    for (int t = 0; t < 12; ++t) {
        tapScreen();
        step(6);
    }
    step(150);
    const auto inPlay = [](const HeroContact& c) {
        return c.state == GameJumpWall::kStateRising || c.state == GameJumpWall::kStateFalling;
    };
    const auto touched = [&](int tag) {
        return std::any_of(heroContacts.begin(), heroContacts.end(),
                           [&](const HeroContact& c) { return c.otherTag == tag && inPlay(c); });
    };
    EXPECT_TRUE(touched(GameJumpWall::kTagFloor)) << "landed on the floor";
    EXPECT_TRUE(touched(GameJumpWall::kTagCeiling)) << "bumped the ceiling";
    EXPECT_TRUE(game->gameStatus() == GameJumpWall::kStateRising || game->gameStatus() == GameJumpWall::kStateFalling);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 0);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 0);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 0);
}

TEST_F(JumpWallTest, AWallContactEndsTheRunInTheSameStepAndFreezesThePair)
{
    struct Case {
        const char* name;
        int taps; // quick taps after the first, to meet the pair high up
        int wall;
    };
    const Case cases[] = {
        {"waiting on the floor, into the lower wall", 0, GameJumpWall::kTagLowerWall},
        {"climbing, into the upper wall", 6, GameJumpWall::kTagUpperWall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameJumpWall* game = startGame();
        ASSERT_NE(game, nullptr);
        overhearContacts(game);
        tapScreen();
        for (int t = 0; t < c.taps; ++t) {
            step(4);
            tapScreen();
        }
        int stateBefore = game->gameStatus();
        for (int i = 0; i < 600 && contactsWith(c.wall) == 0; ++i) {
            stateBefore = game->gameStatus();
            if (c.taps > 0 && game->gameStatus() == GameJumpWall::kStateFalling) tapScreen();
            step();
        }
        ASSERT_EQ(contactsWith(c.wall), 1);
        EXPECT_TRUE(stateBefore == GameJumpWall::kStateRising || stateBefore == GameJumpWall::kStateFalling);
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver) << "lost and over in the step of the contact";
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
        EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);

        const engine::Sprite* lower = game->lowerWall();
        const engine::Sprite* upper = game->upperWall();
        const float lowerX = lower->x(), upperX = upper->x();
        EXPECT_EQ(lower->actionCount(), 0);
        EXPECT_EQ(upper->actionCount(), 0);
        const testsupport::OverlayCalls calls = testsupport::overlayCallsOf(game);
        tapScreen();
        step(60);
        EXPECT_EQ(lower->x(), lowerX) << "the pair stays where it was hit";
        EXPECT_EQ(upper->x(), upperX);
        EXPECT_EQ(game->hero()->parent(), nullptr) << "the hero is gone";
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, calls.setGameStart)
            << "a tap after the end changes nothing";
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    }
}

// A wall met in any frame of a rise, the last included, ends the run for good: the rise's drop never
// comes after the end, so later taps neither put the run back in play nor start a jump on the hero
// that has left the scene (whose action nothing would ever run or end).
class JumpWallHitDuringTheRiseTest : public JumpWallTest, public ::testing::WithParamInterface<int> {};

TEST_P(JumpWallHitDuringTheRiseTest, TheRunStaysOverAndTheGoneHeroRunsNothing)
{
    const int hitFrame = GetParam();
    GameJumpWall* game = startGame();
    ASSERT_NE(game, nullptr);
    tapScreen();
    step(hitFrame);
    ASSERT_EQ(game->gameStatus(), GameJumpWall::kStateRising);
    // The newest pair is moved onto the hero: the contact begins in this frame's physics step.
    engine::Sprite* wall = game->lowerWall();
    ASSERT_NE(wall, nullptr);
    wall->setPosition(game->hero()->position());
    for (int frame = 0; frame < 90; ++frame) {
        if (frame % 10 == 5) tapScreen();
        step();
    }
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    EXPECT_EQ(game->hero()->parent(), nullptr) << "the hero is gone";
    EXPECT_EQ(game->hero()->actionCount(), 0) << "and nothing is left to run on it";
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
}

// The rise lasts 15 frames; its last frames are where a hit and the drop meet.
INSTANTIATE_TEST_SUITE_P(RiseFrames, JumpWallHitDuringTheRiseTest, ::testing::Range(1, 15));
