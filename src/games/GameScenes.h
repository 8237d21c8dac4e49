// The one place that knows which scene class plays which game id, for the screens that start a
// game by its id: the main menu's cards, the result overlay's retry, a Play-All run.
#pragma once

#include "app/Constants.h"

#include "engine/Scene.h"

namespace GameScenes {

// A new scene of the game with this id, or null for an id that names no game this build plays.
engine::Ptr<engine::Scene> createGameScene(GameId id);

} // namespace GameScenes
