#include "games/GameStickBridge.h"

engine::Ptr<engine::Scene> GameStickBridge::createScene()
{
    return AppScreens::sceneWithScreen(engine::Scene::createWithPhysics(), create());
}

bool GameStickBridge::init()
{
    return Screen::init();
}
