#include "base/Navigation.h"

#include "base/Games.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace Navigation {

namespace {

using SceneMaker = engine::Ptr<engine::Scene> (*)();

// Fades to the screen a maker builds, which it builds when the fade has covered the old screen.
void fadeToMade(SceneMaker maker)
{
    engine::Director::instance()->fadeToMadeScene(maker, kFadeSeconds, engine::Rgb::kWhite);
}

// The game with this id; null, with a log line, for an id that is no game's.
const GameInfo* knownGame(GameId id)
{
    const GameInfo* game = findGame(id);
    if (!game) engine::log("Navigation: no game has the id %d", id);
    return game;
}

} // namespace

void show(engine::Ptr<engine::Scene> scene, Transition how)
{
    if (!scene) return;
    engine::Director* director = engine::Director::instance();
    switch (how) {
    case Transition::Fade:
        director->fadeToScene(std::move(scene), kFadeSeconds, engine::Rgb::kWhite);
        break;
    case Transition::Slide:
        director->slideToScene(std::move(scene), kSlideSeconds);
        break;
    }
}

bool startGame(GameId id, Transition how)
{
    const GameInfo* game = knownGame(id);
    if (!game) return false;
    if (how == Transition::Fade) {
        fadeToMade(game->createScene);
        return true;
    }
    // A slide shows both scenes from its first frame, so the new one is made at once.
    engine::Ptr<engine::Scene> scene = game->createScene();
    if (!scene) return false;
    show(std::move(scene), how);
    return true;
}

void goHome()
{
    fadeToMade(&makeMainMenuScene);
}

void openRanking()
{
    fadeToMade(&makeScoreRankScene);
}

void openCharacters()
{
    fadeToMade(&makeOptionCharacterScene);
}

void openNewCharacter()
{
    fadeToMade(&makeNewCharacterScene);
}

void openSettings()
{
    fadeToMade(&makeOptionSettingScene);
}

void openReminders()
{
    fadeToMade(&makeOptionNotificationScene);
}

} // namespace Navigation
