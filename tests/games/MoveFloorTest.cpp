// Move Floor played through its scene at fixed 1/60 s steps: how a dropped floor is cut against
// the top of the stack on either side (perfect, trimmed, falling whole), where each floor comes in
// from and how fast, the stack sliding down and its bottom pieces removed over a long run, and a
// scripted player that drops every floor perfectly and leaves a stored result.
#include "GameRunSupport.h"

#include "games/GameMoveFloor.h"
#include "toolkit/UtilitiesView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Game = GameMoveFloor;

class MoveFloorTest : public gametest::GameRunTest<GameMoveFloor> {
protected:
    // A new game with its first floor sliding.
    Game* startSliding()
    {
        Game* game = startGame();
        if (!game) return nullptr;
        tapGame();
        return game;
    }

    // Waits for the next floor to slide and drops it within the perfect band; false if it
    // never came.
    static bool dropPerfectly(Game* game)
    {
        if (!stepUntilState(game, Game::kStateSliding)) return false;
        const float tolerance = game->perfectTolerance();
        if (!stepUntil([&] { return std::fabs(game->movingFloor()->x() - game->topPiece()->x()) < tolerance; }, 240))
            return false;
        tapGame();
        return true;
    }

    // Drops each floor the moment it turns at an edge, as far from the stack as it gets, until
    // the run is lost.
    static bool dropAtTheEdgesUntilLost(Game* game)
    {
        for (int taps = 0; taps < 40 && game->gameStatus() != MiniGameLayer::kStateLost; ++taps) {
            if (!stepUntilState(game, Game::kStateSliding)) return false;
            const float w = kWidth;
            if (!stepUntil([&] {
                    const engine::Node* f = game->movingFloor();
                    const float half = f->size().width / 2;
                    return f->x() == half || f->x() == w - half;
                }))
                return false;
            tapGame();
        }
        return game->gameStatus() == MiniGameLayer::kStateLost;
    }
};

// --- the cut ---------------------------------------------------------------------------------------------

enum class Side { Left, Right };
enum class Overhang { None, Under16, Exactly16, JustUnderWidth, OverWidth };

struct CutCase {
    const char* name;
    Side side;
    Overhang overhang;
    bool perfect;
    bool rests; // something stays on the stack and the run goes on
};

std::string cutCaseName(const testing::TestParamInfo<CutCase>& info)
{
    return info.param.name;
}

class FloorCut : public MoveFloorTest, public testing::WithParamInterface<CutCase> {
protected:
    // The overhang the game computes with the floor at x, over a base of the same width.
    static float overhangAt(const engine::Node* base, float floorWidth, float x, Side side)
    {
        if (side == Side::Left) return (base->x() - base->size().width / 2) - (x - floorWidth / 2);
        return (x + floorWidth / 2) - (base->x() + base->size().width / 2);
    }

    // Puts the floor where the overhang the game computes is `overhang`, or as near to it as a
    // float position gets (a few dozen neighbouring positions are tried); answers what it is there.
    static float placeFloor(Game* game, float overhang, Side side)
    {
        engine::Sprite* floor = game->movingFloor();
        const engine::Node* base = game->topPiece();
        const float w = floor->size().width;
        float best = side == Side::Left ? base->x() - overhang : base->x() + overhang;
        float up = best, down = best;
        for (int i = 0; i < 64 && overhangAt(base, w, best, side) != overhang; ++i) {
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, -INFINITY);
            for (const float x : {up, down})
                if (std::fabs(overhangAt(base, w, x, side) - overhang) <
                    std::fabs(overhangAt(base, w, best, side) - overhang))
                    best = x;
        }
        floor->setX(best);
        return overhangAt(base, w, best, side);
    }
};

TEST_P(FloorCut, TheOverhangIsCutOffAndFallsOrTheWholeFloorFalls)
{
    const CutCase c = GetParam();
    Game* game = startSliding();
    ASSERT_NE(game, nullptr);
    const engine::Sprite* base = game->topPiece();
    ASSERT_NE(base, nullptr);
    const float w = game->movingFloor()->size().width;
    ASSERT_FLOAT_EQ(w, base->size().width);
    const float baseX = base->x(), baseWidth = base->size().width, floorY = game->movingFloor()->y();

    float wanted = 0;
    switch (c.overhang) {
    case Overhang::None:
        wanted = 0;
        break;
    case Overhang::Under16:
        wanted = fit(15.9f);
        break;
    case Overhang::Exactly16:
        wanted = fit(16);
        break;
    case Overhang::JustUnderWidth:
        wanted = w - fit(1);
        break;
    case Overhang::OverWidth:
        wanted = w + fit(16);
        break;
    }
    const float o = placeFloor(game, wanted, c.side);
    if (c.overhang == Overhang::None || c.overhang == Overhang::Exactly16) {
        ASSERT_EQ(o, wanted) << "the edge case needs the exact overhang";
    } else {
        ASSERT_NEAR(o, wanted, 1e-3f);
    }
    const float floorX = game->movingFloor()->x();
    const float floorLeft = floorX - w / 2, floorRight = floorX + w / 2;
    const engine::Node* dropped = game->movingFloor();
    tapGame();
    // The piece that falls away, if one does: on the floors' layer, neither stacked nor sliding.
    engine::Ptr<engine::Node> falling;
    for (const engine::Ptr<engine::Node>& node : game->children()) {
        const bool inStack = std::any_of(game->grounds().begin(), game->grounds().end(),
                                         [&](const auto& g) { return g.get() == node.get(); });
        if (node->z() == Game::kZFloor && !inStack && node.get() != game->movingFloor() && node.get() != dropped)
            falling = node;
    }
    EXPECT_TRUE(logged("baseLeft = ") && logged("baseRight = ") && logged("currentLeft = ") &&
                logged("currentRight = "));

    const Game::Cut& cut = game->lastCut();
    EXPECT_EQ(cut.perfect, c.perfect);
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, c.perfect ? 1 : 0);
    EXPECT_EQ(effectsPlayed("se_star.mp3"), c.perfect ? 1 : 0);
    const bool left = c.side == Side::Left || c.overhang == Overhang::None;
    if (c.perfect) {
        EXPECT_EQ(cut.remain, baseWidth) << "a perfect drop keeps the full width";
        EXPECT_EQ(cut.pieceX, baseX) << "and sits square on the stack";
        EXPECT_EQ(cut.fallWidth, 0) << "nothing falls";
    } else if (c.rests) {
        EXPECT_FLOAT_EQ(cut.remain, w - o);
        EXPECT_FLOAT_EQ(cut.pieceX, left ? floorX + o / 2 : floorX - o / 2);
        EXPECT_FLOAT_EQ(cut.fallWidth, o);
        EXPECT_FLOAT_EQ(cut.fallX, left ? floorLeft + o / 2 : floorRight - o / 2);
    } else {
        EXPECT_EQ(cut.remain, 0);
        EXPECT_FLOAT_EQ(cut.fallWidth, w) << "the whole floor falls";
        EXPECT_FLOAT_EQ(cut.fallX, floorX);
    }

    if (c.rests) {
        EXPECT_EQ(game->score(), 1);
        EXPECT_EQ(game->gameStatus(), Game::kStateJumping);
        const engine::Node* piece = game->child(Game::getGroundObjTag(1));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(game->grounds().back().get(), piece);
        EXPECT_FLOAT_EQ(piece->size().width, cut.remain);
        EXPECT_FLOAT_EQ(piece->x(), cut.pieceX);
        EXPECT_FLOAT_EQ(piece->y(), floorY);
        EXPECT_FLOAT_EQ(game->groundWidth(), cut.remain);
        ASSERT_NE(game->movingFloor(), nullptr);
        EXPECT_FLOAT_EQ(game->movingFloor()->size().width, cut.remain) << "the next floor is as wide as what rests";

        // The hero lands on the new piece in 0.382 s; only then the next floor slides.
        int frames = 0;
        while (game->gameStatus() == Game::kStateJumping && frames < 60) {
            step();
            ++frames;
        }
        EXPECT_NEAR(frames / 60.0f, 0.382f, 1.5f / 60);
        EXPECT_NEAR(game->hero()->x(), piece->x(), 1e-2f);
        EXPECT_NEAR(game->hero()->y(), piece->y() + (piece->size().height + fit(128)) / 2, 1e-2f);
    } else {
        EXPECT_EQ(game->score(), 0);
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateLost);
        EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
        EXPECT_EQ(game->child(Game::getGroundObjTag(1)), nullptr);
        // The hero follows the floor down in 0.618 s, fades out and stays where it fell.
        int frames = 0;
        while (game->gameStatus() == MiniGameLayer::kStateLost && frames < 120) {
            step();
            ++frames;
        }
        EXPECT_EQ(game->gameStatus(), MiniGameLayer::kStateOver);
        EXPECT_NEAR(frames / 60.0f, 0.618f, 1.5f / 60);
        EXPECT_EQ(game->hero()->opacity(), 0);
        EXPECT_NEAR(game->hero()->x(), cut.fallX, 1e-2f);
        EXPECT_NEAR(game->hero()->y(), floorY - game->floorHeight(), 1e-2f);
        step(10);
        EXPECT_EQ(game->hero()->parent(), game) << "the faded hero is not removed";
        EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
        EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    }

    // Half a second after the tap the cut-off piece has dropped two floors, faded and gone.
    if (c.rests) step(12);
    EXPECT_EQ(falling != nullptr, cut.fallWidth > 0);
    if (falling) {
        EXPECT_FLOAT_EQ(falling->size().width, cut.fallWidth);
        EXPECT_FLOAT_EQ(falling->x(), cut.fallX);
        EXPECT_NEAR(falling->y(), floorY - 2 * game->floorHeight(), 1e-2f);
        EXPECT_EQ(falling->opacity(), 0);
        EXPECT_EQ(falling->parent(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MoveFloor, FloorCut,
    testing::Values(CutCase{"Aligned", Side::Left, Overhang::None, true, true},
                    CutCase{"LeftUnder16", Side::Left, Overhang::Under16, true, true},
                    CutCase{"LeftExactly16", Side::Left, Overhang::Exactly16, false, true},
                    CutCase{"LeftJustUnderWidth", Side::Left, Overhang::JustUnderWidth, false, true},
                    CutCase{"LeftOverWidth", Side::Left, Overhang::OverWidth, false, false},
                    CutCase{"RightUnder16", Side::Right, Overhang::Under16, true, true},
                    CutCase{"RightExactly16", Side::Right, Overhang::Exactly16, false, true},
                    CutCase{"RightJustUnderWidth", Side::Right, Overhang::JustUnderWidth, false, true},
                    CutCase{"RightOverWidth", Side::Right, Overhang::OverWidth, false, false}),
    cutCaseName);

TEST_F(MoveFloorTest, AFloorTappedAtTheRightEdgeIsCutOnTheRight)
{
    Game* game = startSliding();
    ASSERT_NE(game, nullptr);
    const float w = game->movingFloor()->size().width;
    EXPECT_FLOAT_EQ(game->movingFloor()->x(), kWidth - w / 2) << "the first floor starts at the right edge";
    const engine::Node* base = game->topPiece();
    const float baseRight = base->x() + base->size().width / 2;
    tapGame();
    const Game::Cut& cut = game->lastCut();
    EXPECT_FLOAT_EQ(cut.overhang, kWidth - baseRight);
    EXPECT_GT(cut.fallX, baseRight) << "the cut-off piece falls from the right";
    EXPECT_FLOAT_EQ(cut.fallX + cut.fallWidth / 2, kWidth);
}

TEST_F(MoveFloorTest, AfterAPerfectDropTheNextFloorKeepsTheFullWidth)
{
    Game* game = startSliding();
    ASSERT_NE(game, nullptr);
    const float full = game->grounds().front()->size().width;
    EXPECT_FLOAT_EQ(full, kWidth * 0.618f);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(dropPerfectly(game));
        ASSERT_TRUE(game->lastCut().perfect);
        EXPECT_EQ(game->movingFloor()->size().width, full) << "floor " << i + 2;
        EXPECT_EQ(game->topPiece()->size().width, full);
    }
}

// --- the floors --------------------------------------------------------------------------------------------

TEST_F(MoveFloorTest, EachFloorComesFromItsSideAtTheSpeedOfTheScore)
{
    // The floor that slides after each point, its side and speed.
    struct Expected {
        int score;
        bool fromRight;
        float speed;
    };
    const float start = fit(960), step24 = (fit(1440) - fit(960)) / 20;
    const Expected table[] = {
        {0, true, start},                 // floor 1, made by the first tap
        {1, true, start},                 // floor 1 again: its speed taken at score 0
        {2, false, start + step24},       // floor 2
        {3, true, start + 2 * step24},    // floor 3
        {4, false, start + 3 * step24},   // floor 4
        {5, true, start + 4 * step24},    // floor 5
        {20, false, start + 19 * step24}, // floor 20
        {21, true, fit(1440)},            // floor 21: the cap, reached at score 20
        {30, false, fit(1440)},           // and kept
    };
    Game* game = startSliding();
    ASSERT_NE(game, nullptr);
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "score " << e.score);
        while (game->score() < e.score)
            ASSERT_TRUE(dropPerfectly(game));
        ASSERT_TRUE(stepUntilState(game, Game::kStateSliding));
        engine::Sprite* floor = game->movingFloor();
        const float half = floor->size().width / 2;
        EXPECT_NEAR(std::fabs(game->floorVelocity()), e.speed, 1e-3f);
        EXPECT_EQ(game->floorVelocity() < 0, e.fromRight) << "sliding away from its edge";
        EXPECT_FLOAT_EQ(floor->x(), e.fromRight ? kWidth - half : half) << "still at its edge";

        // It slides at that speed and turns at the far edge.
        const float x0 = floor->x();
        step();
        EXPECT_NEAR(std::fabs(floor->x() - x0), e.speed * kStep, 1e-2f);
        const bool fromRight = e.fromRight;
        ASSERT_TRUE(stepUntil([&] { return (game->floorVelocity() < 0) != fromRight; }, 120));
        EXPECT_FLOAT_EQ(floor->x(), fromRight ? half : kWidth - half);
    }
}

TEST_F(MoveFloorTest, OverALongRunTheStackSlidesDownAndItsBottomPiecesAreRemoved)
{
    Game* game = startSliding();
    ASSERT_NE(game, nullptr);
    const float h = kHeight, fh = game->floorHeight();
    size_t mostChildren = 0, mostGrounds = 0;
    while (game->score() < 60) {
        ASSERT_TRUE(dropPerfectly(game)) << "at " << game->score();
        ASSERT_TRUE(game->lastCut().perfect);
        for (int i = 0; i < 30; ++i) {
            step();
            mostChildren = std::max(mostChildren, game->children().size());
            mostGrounds = std::max(mostGrounds, game->grounds().size());
        }
        const engine::Node* top = game->grounds().back().get();
        EXPECT_LE(top->y(), h * 0.667f) << "the newest piece stays in the lower two thirds";
        EXPECT_GT(game->grounds().front()->y() + game->grounds().front()->size().height / 2, 0)
            << "nothing wholly below the screen is kept";
    }
    EXPECT_EQ(game->child(Game::getGroundObjTag(0)), nullptr) << "the base slid off and went";
    const size_t stackLimit = static_cast<size_t>(h * 0.667f / fh) + 2;
    EXPECT_LE(mostGrounds, stackLimit);
    EXPECT_LE(mostChildren, stackLimit + 8) << "background, overlay, floors, hero, a falling piece and bursts";
    // The hero still stands on the top of the stack.
    ASSERT_TRUE(stepUntilState(game, Game::kStateSliding));
    const engine::Node* top = game->topPiece();
    EXPECT_NEAR(game->hero()->x(), top->x(), 1e-2f);
    EXPECT_NEAR(game->hero()->y(), top->y() + (fh + fit(128)) / 2, 1e-2f);
}

// --- a whole run -----------------------------------------------------------------------------------------

TEST_F(MoveFloorTest, AScriptedPlayerDropsEveryFloorPerfectlyAndTheRunIsStored)
{
    constexpr int kPoints = 25;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showScore, 1) << "the score 0 is shown once the scene has entered";
    EXPECT_EQ(host->count("hideAdmobBanner"), 1);
    step(30);
    EXPECT_EQ(game->movingFloor(), nullptr) << "no floor slides before the first tap";

    tapGame();
    EXPECT_EQ(game->score(), 0) << "the first tap is never judged";
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameStart, 1);
    while (game->score() < kPoints) {
        const int before = game->score();
        ASSERT_TRUE(dropPerfectly(game));
        ASSERT_EQ(game->score(), before + 1);
        ASSERT_TRUE(game->lastCut().perfect) << "drop " << before + 1;
    }
    EXPECT_EQ(testsupport::overlayCallsOf(game).addStar, kPoints);
    EXPECT_EQ(game->resultLayer()->gameStars(), kPoints);

    ASSERT_TRUE(dropAtTheEdgesUntilLost(game));
    const int finalScore = game->score();
    EXPECT_GT(finalScore, kPoints) << "the edge drops that narrowed the stack scored too";
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 0);
    ASSERT_TRUE(stepUntilState(game, MiniGameLayer::kStateOver, 120));
    step(120);
    tapGame();
    step();
    EXPECT_EQ(testsupport::overlayCallsOf(game).setGameOver, 1);
    EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
    EXPECT_EQ(effectsPlayed("se_over.mp3"), 1);
    EXPECT_EQ(host->count("showAdmobBanner"), 1);
    expectStoredRun(*findGame(kGameMoveFloor), finalScore, kPoints);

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
