#include "app/GameApp.h"

#include "app/Navigation.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

GameApp::SceneFactory& firstSceneFactory()
{
    static GameApp::SceneFactory factory;
    return factory;
}

} // namespace

GameApp::GameApp(engine::ViewConfig view) : mView(std::move(view)) {}

void GameApp::setFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = std::move(factory);
}

bool GameApp::onLaunched()
{
    engine::Director* director = engine::Director::instance();
    if (!director->hasView()) {
        mView.title = "Quorvale";
        if (!director->createView(mView)) {
            engine::log("GameApp: no view could be made; the game cannot start");
            return false;
        }
    }
    director->setStatsShown(false);
    director->setFrameInterval(kFrameInterval);
    director->setContentScale(kDesignWidth / director->windowSize().width);

    const SceneFactory& factory = firstSceneFactory();
    engine::Ptr<engine::Scene> first = factory ? factory() : makeMainMenuScene();
    if (!first) {
        engine::log("GameApp: the first scene could not be made; opening the main menu");
        first = makeMainMenuScene();
    }
    director->runFirstScene(first);
    return true;
}

// Only the frame loop stops and starts: the music carries on as it was.
void GameApp::onBackground()
{
    engine::Director::instance()->stopFrameLoop();
}

void GameApp::onForeground()
{
    engine::Director::instance()->startFrameLoop();
}
