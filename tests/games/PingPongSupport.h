// Running Ping Pong in tests: what every game's runs need (GameRunTest), taps on either half of
// the screen, and a scripted player that keeps both heroes
// in play by timing each paddle's growth to the moment its hero comes down.
#pragma once

#include "GameRunSupport.h"

#include "base/SaveData.h"
#include "games/GamePingPong.h"

#include "engine/Physics.h"

#include <cmath>

namespace gametest {

class PingPongTest : public GameRunTest<GamePingPong> {
protected:
    using Side = GamePingPong::Side;
    using SideState = GamePingPong::SideState;

    // A point in the middle of one half of the screen.
    static engine::Vec2 sidePoint(Side side) { return {side == Side::Left ? kWidth / 4 : kWidth * 3 / 4, kHeight / 2}; }
    static void tapSide(Side side) { tap(sidePoint(side)); }

    // Steps until the run is over (the result has been sent); false when it is not within `maxFrames`.
    static bool stepUntilOver(GamePingPong* game, int maxFrames = 1200)
    {
        return stepUntilState(game, MiniGameLayer::kStateOver, maxFrames);
    }

    // The vertical speed of a side's hero, in scene units per world second (0 when it is gone).
    static float heroSpeed(GamePingPong* game, Side side)
    {
        engine::Sprite* hero = game->heroOf(side);
        return hero && hero->body() ? hero->body()->velocity().y : 0;
    }

    // Real seconds until a side's hero, flying freely, comes down to where it meets its paddle.
    static float secondsToLanding(GamePingPong* game, Side side)
    {
        engine::Sprite* hero = game->heroOf(side);
        engine::Scene* scene = director()->runningScene();
        if (!hero || !scene || !scene->world()) return 0;
        const float g = -scene->world()->gravity().y;
        const float speed = scene->world()->speed();
        const float contactY = game->groundY() + game->groundHeight() / 2 + game->heroSize() / 2;
        const float v = heroSpeed(game, side);
        const float h = hero->y() - contactY;
        // h + v t - g t^2 / 2 = 0, in world time.
        const float disc = v * v + 2 * g * h;
        if (disc < 0) return 0;
        return (v + std::sqrt(disc)) / g / speed;
    }

    // Real seconds a paddle takes to grow from its minimum to its maximum at the current speed.
    static float growSeconds(GamePingPong* game)
    {
        return (game->groundMaxWidth() - game->groundMinWidth()) / game->resizeSpeed();
    }

    // Taps a side whose paddle rests at its minimum when it has just the time to grow fully
    // before its hero comes down.
    static void keepUp(GamePingPong* game, Side side)
    {
        if (game->sideState(side) == SideState::AtMinimum && secondsToLanding(game, side) <= growSeconds(game) + kStep)
            tapSide(side);
    }

    // One frame of a player who keeps both heroes in play: both sides are started at once, then
    // each paddle is grown in time for its hero.
    static void playFrame(GamePingPong* game)
    {
        for (const Side side : {Side::Left, Side::Right}) {
            if (game->sideState(side) == SideState::NotStarted) tapSide(side);
            keepUp(game, side);
        }
        step();
    }

    // Plays until the score reaches `points`; false when the run is lost first or takes too long.
    static bool playUntilScore(GamePingPong* game, int points, int maxFrames = 60 * 600)
    {
        for (int i = 0; i < maxFrames && game->score() < points; ++i) {
            playFrame(game);
            if (game->gameStatus() != MiniGameLayer::kStatePlaying) return false;
        }
        return game->score() >= points;
    }
};

} // namespace gametest
