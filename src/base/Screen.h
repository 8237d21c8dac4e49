// What every screen shares: how it is created, how it is shown in a scene of its own, how one
// screen replaces another, and how it hears the back key.
//
// A screen is a layer class that derives from Screen<Itself>:
//
//     class ScoreRank : public Screen<ScoreRank> {
//     public:
//         bool init() override;           // calls Screen::init() first
//     };
//
// and gets ScoreRank::create() and ScoreRank::createScene() from it. A game derives from
// Screen<GameStickBridge, MiniGameLayer> to build on the mini-games' shared frame. A class whose callbacks need
// to reach its live layer also publishes the pointer with `using Screen::sharedScene;`. Games that
// run in a physics scene give their own createScene() built on AppScreens::sceneWithScreen().
#pragma once

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"

#include <functional>

namespace AppScreens {

// Puts `layer` into `scene` as its only child; a layer whose set-up failed leaves the scene empty.
inline engine::Ptr<engine::Scene> sceneWithScreen(engine::Ptr<engine::Scene> scene, engine::Ptr<engine::Node> layer)
{
    if (scene && layer) scene->addChild(layer);
    return scene;
}

// Makes `layer` call `onBack` when the back key is released while the layer is in the running
// scene. Presses and every other key are ignored. The listener goes with the layer.
inline engine::Ptr<engine::KeyListener> addBackKeyListener(engine::Node* layer, std::function<void()> onBack)
{
    auto listener = engine::KeyListener::create();
    listener->onReleased = [onBack = std::move(onBack)](engine::Key key, engine::Event*) {
        if (engine::isBackKey(key) && onBack) onBack();
    };
    engine::Director::instance()->events()->addListener(listener, layer);
    return listener;
}

// The screen layer of the running scene (its first child), or null, as while a screen on its way
// out waits for the next one to be made.
inline engine::Node* runningScreenLayer()
{
    engine::Director* director = engine::Director::instance();
    engine::Scene* scene = director->awaitingScene() ? nullptr : director->runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return scene->children().front().get();
}

} // namespace AppScreens

// `Base` is the layer class the screen builds on: the engine's layer, or a shared frame such as
// the mini-games' one, which itself derives from the engine's layer.
template <class T, class Base = engine::Layer> class Screen : public Base {
public:
    // Allocates the layer and runs its set-up; null when set-up fails (the layer is then gone).
    static engine::Ptr<T> create()
    {
        engine::Ptr<T> layer = engine::make<T>();
        T* previous = sShared;
        // Set before set-up so that the set-up's own callbacks can already reach the layer.
        sShared = layer.get();
        if (!layer->init()) {
            sShared = previous;
            return nullptr;
        }
        return layer;
    }

    // A plain scene holding a new layer of this class as its only child.
    static engine::Ptr<engine::Scene> createScene()
    {
        return AppScreens::sceneWithScreen(engine::Scene::create(), create());
    }

protected:
    // The layer of this class created last. It stays set after that layer is gone, so it is read
    // only while a layer of this class runs. Public in the classes that say `using Screen::sharedScene;`.
    static T* sharedScene() { return sShared; }

private:
    static inline T* sShared = nullptr;
};
