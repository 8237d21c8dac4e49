// The mini-game frame's own guard: a game that checks nothing itself still never hears a touch once
// its run is lost or over, while it hears every touch before.
#include "support/GameTestSupport.h"

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

namespace {

using gametest::GameTest;

// A game with no rules of its own: it counts the touches that reach it and loses or ends when told.
class ProbeGame : public Screen<ProbeGame, MiniGameLayer> {
public:
    GameId gameId() const override { return kGameStickBridge; }
    void lose() { loseRun(); }
    void finish() { finishRun(false); }
    int began = 0, moved = 0, ended = 0;

protected:
    void buildGame() override {}
    void touchBegan(engine::Touch*) override { ++began; }
    void touchMoved(engine::Touch*) override { ++moved; }
    void touchEnded(engine::Touch*) override { ++ended; }
};

class MiniGameFrame : public GameTest {};

TEST_F(MiniGameFrame, TouchesReachTheGameOnlyUntilItsRunIsLost)
{
    createScoreTable();
    runScene(ProbeGame::createScene());
    finishTransition();
    ProbeGame* probe = runningLayer<ProbeGame>();
    ASSERT_NE(probe, nullptr);

    const engine::Vec2 at(kWidth / 2, kHeight / 2);
    press(at);
    events()->sendTouchMoved(at + engine::Vec2(4, 4));
    release(at);
    EXPECT_EQ(probe->began, 1);
    EXPECT_EQ(probe->moved, 1);
    EXPECT_EQ(probe->ended, 1);

    // Lost (state 4), then over (state 5): no phase of a touch reaches the game any more.
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "over" : "lost");
        over ? probe->finish() : probe->lose();
        press(at);
        events()->sendTouchMoved(at + engine::Vec2(4, 4));
        release(at);
        step();
        EXPECT_EQ(probe->began, 1);
        EXPECT_EQ(probe->moved, 1);
        EXPECT_EQ(probe->ended, 1);
    }
}

} // namespace
