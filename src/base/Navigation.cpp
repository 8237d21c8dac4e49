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

// Opens the screen a maker builds; a screen this build does not have yet logs and stays put.
void open(SceneMaker maker, const char* name)
{
    if (!maker) {
        engine::log("Navigation: the %s screen is not in this build", name);
        return;
    }
    fadeToMade(maker);
}

// The game with this id when this build plays it; null, with a log line, otherwise.
const GameInfo* playableGame(GameId id)
{
    const GameInfo* game = findGame(id);
    if (!game || !game->createScene) {
        engine::log("Navigation: game %d is not playable in this build", id);
        return nullptr;
    }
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
    const GameInfo* game = playableGame(id);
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
    open(&makeMainMenuScene, "main menu");
}

void openRanking()
{
    open(&makeScoreRankScene, "ranking");
}

void openCharacters()
{
    open(&makeOptionCharacterScene, "character");
}

void openNewCharacter()
{
    open(&makeNewCharacterScene, "new character");
}

void openSettings()
{
    open(&makeOptionSettingScene, "settings");
}

void openReminders()
{
    open(&makeOptionNotificationScene, "reminder");
}

} // namespace Navigation
