/*
 * Brings the game up: launching makes sure the director has a view, sets the frame interval and
 * the design scale, then runs the first scene. That scene comes from a factory held in a
 * function's static, or from the main menu when the factory is empty or returns null. Launching is
 * the only reader of the factory, so it must be set before then. The background and foreground
 * calls stop and restart the director's animation.
 */
#include "app/AppDelegate.h"

#include "app/MainMenu.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

AppDelegate::SceneFactory& firstSceneFactory()
{
    static AppDelegate::SceneFactory factory;
    return factory;
}

} // namespace

AppDelegate::AppDelegate(engine::ViewConfig view) : mView(std::move(view)) {}

void AppDelegate::setFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = std::move(factory);
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    if (!director->hasView()) {
        mView.title = "Quorvale";
        if (!director->createView(mView)) {
            engine::log("AppDelegate: no view could be made; the game cannot start");
            return false;
        }
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // Needs the view from above, since it divides by the window's width: 640 pixels give 2, 2560
    // give 0.5.
    director->setContentScaleFactor(kDesignWidth / director->getWinSizeInPixels().width);

    const SceneFactory& factory = firstSceneFactory();
    engine::Ptr<engine::Scene> first = factory ? factory() : MainMenu::createScene();
    if (!first) {
        engine::log("AppDelegate: the first scene could not be made; opening the main menu");
        first = MainMenu::createScene();
    }
    director->runWithScene(first);
    return true;
}

// Only the frame loop stops and starts: the music carries on as it was.
void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
}
