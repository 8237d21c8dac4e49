/*
 * Picks the scene factory that matches a game id.
 */
#include "games/GameScenes.h"

#include "games/GameStickBridge.h"

namespace GameScenes {

engine::Ptr<engine::Scene> createGameScene(GameId id)
{
    switch (id) {
    case kGameStickBridge:
        return GameStickBridge::createScene();
    // Any id without its own case yields null.
    default:
        return nullptr;
    }
}

} // namespace GameScenes
