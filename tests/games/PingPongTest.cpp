// Ping Pong played through its scene at fixed 1/60 s steps: what a tap does in each side state,
// where a paddle's edges are at its minimum and maximum, how fast paddles resize as the score
// grows, when a launch earns a star, the side that joins by itself at 10 points, how a launch
// sends a hero up, that a paddle grown too late knocks its hero away without scoring, when a hero
// is lost, that nothing scores once it is, and a scripted player whose run ends once and is stored.
#include "PingPongSupport.h"
#include "support/AudioLog.h"

#include "toolkit/UtilitiesView.h"

#include <algorithm>
#include <cmath>
#include <string>

using gametest::PingPongTest;

namespace {

using Side = GamePingPong::Side;
using SideState = GamePingPong::SideState;

const char* nameOf(SideState state)
{
    switch (state) {
    case SideState::NotStarted:
        return "not started";
    case SideState::Growing:
        return "growing";
    case SideState::Shrinking:
        return "shrinking";
    case SideState::AtMinimum:
        return "at its minimum";
    }
    return "?";
}

} // namespace

TEST_F(PingPongTest, TheFirstTapStartsOnlyTheTappedSideAndLaunchesItsHero)
{
    for (const Side side : {Side::Left, Side::Right}) {
        SCOPED_TRACE(side == Side::Left ? "left" : "right");
        GamePingPong* game = startGame();
        ASSERT_NE(game, nullptr);
        const Side other = side == Side::Left ? Side::Right : Side::Left;
        step(30);
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateReady);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 0);

        tapSide(side);
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStatePlaying);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
        EXPECT_EQ(game->sideState(side), SideState::Shrinking);
        EXPECT_EQ(game->sideState(other), SideState::NotStarted);
        EXPECT_GE(game->lastImpulse(side), game->impulseMin());
        EXPECT_LE(game->lastImpulse(side), game->impulseMax());
        EXPECT_EQ(game->lastImpulse(other), 0);
        EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, 0) << "the other side has not been started";

        // The tapped paddle shrinks from the next frame on; the other keeps its full width.
        step();
        EXPECT_LT(game->groundWidth(side), game->groundMaxWidth());
        EXPECT_EQ(game->groundWidth(other), game->groundMaxWidth());
    }
}

TEST_F(PingPongTest, ATapInPlayActsByTheStateOfTheTappedSide)
{
    struct Case {
        SideState before;
        SideState after;
        bool launches;
    };
    const Case cases[] = {
        {SideState::NotStarted, SideState::Shrinking, true},
        {SideState::Growing, SideState::Growing, false},
        {SideState::Shrinking, SideState::Shrinking, false},
        {SideState::AtMinimum, SideState::Growing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.before));
        GamePingPong* game = startGame();
        ASSERT_NE(game, nullptr);
        tapSide(Side::Left);
        step();
        game->setSideState(Side::Right, c.before);
        const float impulseBefore = game->lastImpulse(Side::Right);
        const int starsBefore = testsupport::overlayCallsOf(game).addStar;

        tapSide(Side::Right);
        EXPECT_EQ(game->sideState(Side::Right), c.after);
        EXPECT_EQ(game->lastImpulse(Side::Right) != impulseBefore, c.launches);
        EXPECT_EQ(game->sideState(Side::Left), SideState::Shrinking) << "the other side is left alone";
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
        // The right hero launched while the left paddle shrinks: a star.
        EXPECT_EQ(testsupport::overlayCallsOf(game).addStar - starsBefore, c.launches ? 1 : 0);
    }
}

TEST_F(PingPongTest, APaddleShrinksAndGrowsAtItsOuterEdgeWithItsInnerEdgeOnTheCentreLine)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    tapSide(Side::Right);
    const float centre = kWidth / 2;

    const auto expectEdges = [&](Side side, float width, const char* when) {
        SCOPED_TRACE(std::string(side == Side::Left ? "left, " : "right, ") + when);
        engine::Sprite* ground = game->groundOf(side);
        ASSERT_NE(ground, nullptr);
        EXPECT_FLOAT_EQ(game->groundWidth(side), width);
        const engine::Rect box = ground->bounds();
        EXPECT_NEAR(box.size.width, width, 1e-3f);
        EXPECT_NEAR(box.size.height, fit(32), 1e-3f);
        EXPECT_NEAR(box.midY(), kHeight * 0.25f, 1e-3f);
        if (side == Side::Left) {
            EXPECT_NEAR(box.maxX(), centre, 1e-3f);
            EXPECT_NEAR(box.minX(), centre - width, 1e-3f);
        } else {
            EXPECT_NEAR(box.minX(), centre, 1e-3f);
            EXPECT_NEAR(box.maxX(), centre + width, 1e-3f);
        }
    };

    for (const Side side : {Side::Left, Side::Right})
        expectEdges(side, fit(640), "full at the start");

    // Down to the minimum: fit(16) wide, still touching the centre line.
    int frames = 0;
    for (; frames < 120 && game->sideState(Side::Left) != SideState::AtMinimum; ++frames)
        step();
    ASSERT_EQ(game->sideState(Side::Left), SideState::AtMinimum);
    ASSERT_EQ(game->sideState(Side::Right), SideState::AtMinimum);
    // fit(624) at fit(1920) per second is 0.325 s: the frame that passes the minimum clamps it.
    EXPECT_EQ(frames, static_cast<int>(std::ceil((fit(640) - fit(16)) / fit(1920) * 60)));
    for (const Side side : {Side::Left, Side::Right})
        expectEdges(side, fit(16), "at the minimum");
    step(30);
    for (const Side side : {Side::Left, Side::Right})
        expectEdges(side, fit(16), "resting at the minimum");

    // Grown back out: fit(640) wide, reaching the screen's edge, and shrinking again at once.
    tapSide(Side::Left);
    tapSide(Side::Right);
    for (frames = 0; frames < 120 && game->sideState(Side::Left) == SideState::Growing; ++frames)
        step();
    ASSERT_EQ(game->sideState(Side::Left), SideState::Shrinking);
    ASSERT_EQ(game->sideState(Side::Right), SideState::Shrinking);
    for (const Side side : {Side::Left, Side::Right})
        expectEdges(side, fit(640), "at the maximum");
    EXPECT_NEAR(game->groundOf(Side::Left)->bounds().minX(), 0, 1e-3f);
    EXPECT_NEAR(game->groundOf(Side::Right)->bounds().maxX(), kWidth, 1e-3f);
}

TEST_F(PingPongTest, PaddlesResizeFasterWithTheScoreUpToTwentyPoints)
{
    struct Case {
        int score;
        float speed; // design units per second
    };
    const Case cases[] = {{0, 1920}, {10, 2560}, {20, 3200}, {30, 3200}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        GamePingPong* game = startGame();
        ASSERT_NE(game, nullptr);
        tapSide(Side::Left);
        for (int i = 0; i < c.score; ++i)
            game->addScore();
        EXPECT_EQ(game->score(), c.score);
        EXPECT_NEAR(game->resizeSpeed(), fit(c.speed), 1e-3f);
        // The paddle loses that much width in one frame.
        const float before = game->groundWidth(Side::Left);
        step();
        EXPECT_NEAR(before - game->groundWidth(Side::Left), fit(c.speed) * kStep, 1e-3f);
    }
}

TEST_F(PingPongTest, ALaunchEarnsAStarOnlyWhileTheOtherPaddleMoves)
{
    struct Case {
        SideState other;
        bool star;
    };
    const Case cases[] = {
        {SideState::NotStarted, false},
        {SideState::Growing, true},
        {SideState::Shrinking, true},
        {SideState::AtMinimum, false},
    };
    for (const Side side : {Side::Left, Side::Right}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side == Side::Left ? "left launch, other " : "right launch, other ") +
                         nameOf(c.other));
            GamePingPong* game = startGame();
            ASSERT_NE(game, nullptr);
            GameLayerResult* overlay = game->resultLayer();
            ASSERT_NE(overlay, nullptr);
            testsupport::audioLog().clear();
            const Side other = side == Side::Left ? Side::Right : Side::Left;
            game->setSideState(other, c.other);
            const size_t children = game->children().size();

            if (side == Side::Left)
                game->heroImpulseLeft();
            else
                game->heroImpulseRight();
            EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, c.star ? 1 : 0);
            EXPECT_EQ(overlay->gameStars(), c.star ? 1 : 0);
            EXPECT_EQ(effectsPlayed("se_star.mp3"), c.star ? 1 : 0);
            // The coin burst is a child of the game, over the launching side's paddle.
            ASSERT_EQ(game->children().size(), children + (c.star ? 1 : 0));
            if (c.star) {
                const engine::Node* burst = game->children().back().get();
                EXPECT_EQ(burst->z(), MiniGameLayer::kZParticle);
                EXPECT_FLOAT_EQ(burst->x(), game->groundBaseX(side));
                EXPECT_FLOAT_EQ(burst->y(), game->groundY());
            }
        }
    }
}

TEST_F(PingPongTest, ASideNeverStartedJoinsByItselfAtExactlyTenPoints)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    for (int i = 0; i < game->autoStartScore() - 2; ++i)
        game->addScore();
    ASSERT_EQ(game->score(), 8);

    // Only the left side is played. Up to 9 points the right hero keeps bouncing on its full
    // paddle; the left bounce that makes 10 starts it, with a launch.
    int framesAtNine = 0;
    for (int i = 0; i < 60 * 20 && game->score() < 10; ++i) {
        keepUp(game, Side::Left);
        step();
        ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStatePlaying);
        if (game->score() < 10) {
            ASSERT_EQ(game->sideState(Side::Right), SideState::NotStarted) << "at " << game->score();
            ASSERT_EQ(game->lastImpulse(Side::Right), 0);
            if (game->score() == 9) ++framesAtNine;
        }
    }
    ASSERT_EQ(game->score(), 10);
    EXPECT_GT(framesAtNine, 60) << "the right hero bounced at 9 points without joining";
    EXPECT_EQ(game->sideState(Side::Right), SideState::Shrinking);
    EXPECT_GE(game->lastImpulse(Side::Right), game->impulseMin());
    EXPECT_LE(game->lastImpulse(Side::Right), game->impulseMax());
    EXPECT_GT(heroSpeed(game, Side::Right), 0);
    // The left paddle was moving when the right hero was sent up: that launch is a star too.
    EXPECT_EQ(game->sideState(Side::Left) == SideState::AtMinimum ? 0 : 1, testsupport::overlayCallsOf(game).addStar);

    step(10);
    EXPECT_EQ(game->score(), 10) << "joining is not a point";
}

TEST_F(PingPongTest, ABounceOnTheUnstartedSideScoresNothing)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    // Keeps the left hero in play and counts both heroes' bounces: a hero that was falling and
    // now rises has met its paddle.
    int leftBounces = 0, rightBounces = 0;
    float leftSpeed = heroSpeed(game, Side::Left), rightSpeed = heroSpeed(game, Side::Right);
    for (int i = 0; i < 60 * 6; ++i) {
        keepUp(game, Side::Left);
        step();
        ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStatePlaying);
        const float left = heroSpeed(game, Side::Left), right = heroSpeed(game, Side::Right);
        if (leftSpeed < 0 && left > 0) ++leftBounces;
        if (rightSpeed < 0 && right > 0) ++rightBounces;
        leftSpeed = left;
        rightSpeed = right;
    }
    EXPECT_GE(leftBounces, 2);
    EXPECT_GE(rightBounces, 5);
    EXPECT_EQ(game->score(), leftBounces);
    EXPECT_EQ(game->sideState(Side::Right), SideState::NotStarted);
    EXPECT_EQ(game->groundWidth(Side::Right), game->groundMaxWidth());
}

TEST_F(PingPongTest, EveryScoredBounceTakesBackTheLastLaunchAddsANewOneAndRecoloursThePaddle)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    engine::Scene* scene = director()->runningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->world(), nullptr);
    // What gravity takes off a hero's speed in one frame, bounce or not.
    const float frameLoss = -scene->world()->gravity().y * scene->world()->speed() * kStep;

    int bounces = 0;
    while (game->score() < 12) {
        const float impulses[2] = {game->lastImpulse(Side::Left), game->lastImpulse(Side::Right)};
        const float speeds[2] = {heroSpeed(game, Side::Left), heroSpeed(game, Side::Right)};
        const engine::Rgb colours[2] = {game->groundColor(Side::Left), game->groundColor(Side::Right)};
        const int before = game->score();
        playFrame(game);
        ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStatePlaying) << "lost at " << before;
        if (game->score() == before) continue;
        ASSERT_EQ(game->score(), before + 1);
        // The side whose launch changed is the one that bounced.
        for (const Side side : {Side::Left, Side::Right}) {
            const int i = side == Side::Left ? 0 : 1;
            if (game->lastImpulse(side) == impulses[i]) continue;
            SCOPED_TRACE("bounce at " + std::to_string(before));
            ++bounces;
            const float r = game->lastImpulse(side);
            EXPECT_GE(r, game->impulseMin());
            EXPECT_LE(r, game->impulseMax());
            // The impulse (0, r + last launch) acts on the falling hero before the world resolves
            // the contact, so the paddle adds no bounce of its own: a hero that comes down at the
            // speed it went up goes up again at r.
            EXPECT_LT(speeds[i], 0) << "it was coming down";
            EXPECT_NEAR(heroSpeed(game, side), speeds[i] + r + impulses[i] - frameLoss, 1.0f);
            EXPECT_NE(game->groundColor(side), colours[i]);
            EXPECT_NE(game->groundColor(Side::Left), game->groundColor(Side::Right));
        }
    }
    EXPECT_EQ(bounces, 12);
}

TEST_F(PingPongTest, AHeroThatArrivesAtItsLastLaunchSpeedGoesUpAtTheNewOne)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    // Put the hero just above its paddle, coming down at exactly the speed it was launched with.
    engine::Sprite* hero = game->heroOf(Side::Left);
    ASSERT_NE(hero, nullptr);
    const float last = game->lastImpulse(Side::Left);
    const float contactY = game->groundY() + game->groundHeight() / 2 + game->heroSize() / 2;
    game->setSideState(Side::Left, SideState::Growing);
    hero->setPosition(hero->x(), contactY + 1);
    hero->body()->setVelocity({0, -last});
    const int before = game->score();
    for (int i = 0; i < 10 && game->score() == before; ++i)
        step();
    ASSERT_EQ(game->score(), before + 1);
    const float r = game->lastImpulse(Side::Left);
    EXPECT_NE(r, last);
    // Within one frame of gravity of r, never r plus a bounce.
    EXPECT_LE(heroSpeed(game, Side::Left), r);
    EXPECT_GE(heroSpeed(game, Side::Left), r - 10);
}

TEST_F(PingPongTest, APaddleGrownTooLateKnocksTheHeroAwayWithoutScoringOrLaunching)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    engine::Sprite* hero = game->heroOf(Side::Left);
    ASSERT_NE(hero, nullptr);
    // The paddle rests at its minimum while the hero comes down: the tap comes so late that the
    // hero is already lower than the paddle's top when the paddle's outer edge reaches it.
    for (int i = 0; i < 300 && !(game->sideState(Side::Left) == SideState::AtMinimum &&
                                 heroSpeed(game, Side::Left) < 0 && secondsToLanding(game, Side::Left) <= 0.1f);
         ++i)
        step();
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStatePlaying);
    const float launch = game->lastImpulse(Side::Left);
    const float top = game->groundY() + game->groundHeight() / 2;

    // Grown now, the paddle's outer edge sweeps into the hero's side.
    tapSide(Side::Left);
    const float startX = hero->x();
    float knockedAt = 0;
    for (int i = 0; i < 120 && game->gameStatus() == MiniGameLayer::kStatePlaying; ++i) {
        step();
        if (knockedAt == 0 && hero->x() != startX) knockedAt = hero->y();
    }
    EXPECT_LT(hero->x(), startX) << "the paddle's edge pushed the hero outwards";
    EXPECT_LT(knockedAt, top + game->heroSize() / 2) << "from the side: its bottom was below the paddle's top";
    EXPECT_GT(knockedAt, top - game->groundHeight());
    EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(game->lastImpulse(Side::Left), launch);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1);
}

TEST_F(PingPongTest, AHeroIsLostBelowOrBesideTheScreenAndTheRunEndsOnceWhenBothGoTogether)
{
    enum class Where { Bottom, LeftEdge, RightEdge };
    struct Case {
        const char* name;
        bool moveLeft, moveRight;
        Where where;
        float margin; // how far the hero's centre is from that edge, in heroes
        bool lost;
    };
    // Half a hero is the limit; these are just inside it or past it.
    const float in = 0.51f, out = 0.49f;
    const Case cases[] = {
        {"left hero just above the bottom", true, false, Where::Bottom, in, false},
        {"left hero below the bottom", true, false, Where::Bottom, out, true},
        {"left hero just inside the left edge", true, false, Where::LeftEdge, in, false},
        {"left hero past the left edge", true, false, Where::LeftEdge, out, true},
        {"right hero just inside the right edge", false, true, Where::RightEdge, in, false},
        {"right hero past the right edge", false, true, Where::RightEdge, out, true},
        {"both heroes below the bottom", true, true, Where::Bottom, out, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePingPong* game = startGame();
        ASSERT_NE(game, nullptr);
        tapSide(Side::Left);
        tapSide(Side::Right);
        const float size = game->heroSize();
        const float high = kHeight / 2;
        for (const Side side : {Side::Left, Side::Right}) {
            if (!(side == Side::Left ? c.moveLeft : c.moveRight)) continue;
            engine::Sprite* hero = game->heroOf(side);
            ASSERT_NE(hero, nullptr);
            switch (c.where) {
            case Where::Bottom:
                hero->setPosition(hero->x(), c.margin * size);
                break;
            case Where::LeftEdge:
                hero->setPosition(c.margin * size, high);
                break;
            case Where::RightEdge:
                hero->setPosition(kWidth - c.margin * size, high);
                break;
            }
            hero->body()->setVelocity({0, 0});
        }
        // The frame's check runs before the world moves the heroes again.
        testsupport::audioLog().clear();
        step();
        EXPECT_EQ(game->gameStatus(), c.lost ? MiniGameLayer::kStateLost : MiniGameLayer::kStatePlaying);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, c.lost ? 1 : 0);
        if (!c.lost) continue;

        ASSERT_TRUE(stepUntilOver(game, 60));
        step(60);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
        EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
        EXPECT_EQ(game->heroOf(Side::Left), nullptr);
        EXPECT_EQ(game->heroOf(Side::Right), nullptr);
        EXPECT_EQ(game->child(GamePingPong::kTagLeftHero), nullptr);
        EXPECT_EQ(game->child(GamePingPong::kTagRightHero), nullptr);
    }
}

TEST_F(PingPongTest, AHeroThatLandsWhileTheLostRunEndsScoresNothing)
{
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    tapSide(Side::Left);
    tapSide(Side::Right);
    step();
    // The left hero is lost in the frame the right one comes down on its full, growing paddle.
    game->setSideState(Side::Right, SideState::Growing);
    engine::Sprite* left = game->heroOf(Side::Left);
    engine::Sprite* right = game->heroOf(Side::Right);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->setPosition(left->x(), 0);
    const float contactY = game->groundY() + game->groundHeight() / 2 + game->heroSize() / 2;
    right->setPosition(right->x(), contactY + 1);
    right->body()->setVelocity({0, -400});
    const float launch = game->lastImpulse(Side::Right);
    const engine::Rgb colour = game->groundColor(Side::Right);

    ASSERT_TRUE(stepUntilOver(game, 60));
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1);
    EXPECT_EQ(game->lastImpulse(Side::Right), launch);
    EXPECT_EQ(game->groundColor(Side::Right), colour);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
}

// The scene's seed is drawn from the test's source when it is made.
constexpr uint32_t kSeedWithNoHeroInFlightAtTheStop = 1;

TEST_F(PingPongTest, AScriptedPlayerKeepsBothHeroesUpThenLosesAndTheRunIsStored)
{
    constexpr int kPoints = 25;
    // A run whose heroes are all on their paddles when the player stops, so none scores after.
    UtilitiesFunc::setRandomSeed(kSeedWithNoHeroInFlightAtTheStop);
    GamePingPong* game = startGame();
    ASSERT_NE(game, nullptr);
    GameLayerResult* overlay = game->resultLayer();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "the score 0 is shown once the scene has entered";
    EXPECT_EQ(host->count("hideAdmobBanner"), 1);

    ASSERT_TRUE(playUntilScore(game, kPoints)) << "lost at " << game->score();
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1 + kPoints);
    EXPECT_EQ(overlay->score(), kPoints);
    const int stars = testsupport::overlayCallsOf(game).addStar;
    EXPECT_GT(stars, 0) << "with both sides in play some launches come while the other paddle moves";
    EXPECT_EQ(overlay->gameStars(), stars);
    EXPECT_EQ(effectsPlayed("se_star.mp3"), stars);

    // The player stops tapping: both paddles end at their minimum and the heroes fall past them.
    int framesLost = 0;
    while (game->gameStatus() != MiniGameLayer::kStateOver && framesLost < 1200) {
        step();
        if (testsupport::overlayCallsOf(game).setGameOver > 0) {
            ++framesLost;
            if (testsupport::overlayCallsOf(game).showResultView == 0) {
                EXPECT_EQ(effectsPlayed("se_over.mp3"), 0);
                // Touches while the run is lost change nothing.
                tapSide(Side::Left);
            }
        }
    }
    ASSERT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
    // The heroes fade for 0.25 s between the game over and the result.
    EXPECT_GE(framesLost, 15);
    EXPECT_LE(framesLost, 16);
    tapSide(Side::Right);
    step(180);
    EXPECT_EQ(game->score(), kPoints);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    EXPECT_EQ(host->count("showAdmobBanner"), 1);

    // What the overlay stored for the run.
    expectStoredRun(*findGame(kGamePingPong), kPoints, stars);
}
