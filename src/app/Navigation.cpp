/*
 * Moves the player between screens by building the next scene and handing it to the director. The
 * open functions pass a scene maker to open, while startGame finds the maker in the game table
 * through gameScene; both paths end in show, which picks the transition. A null scene stops there,
 * so the running screen stays.
 */
#include "app/Navigation.h"

#include "app/Games.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace Navigation {

namespace {

using SceneMaker = engine::Ptr<engine::Scene> (*)();

// Opens the screen a maker builds; a screen this build does not have yet logs and stays put.
void open(SceneMaker maker, const char* name)
{
    if (!maker) {
        engine::log("Navigation: the %s screen is not in this build", name);
        return;
    }
    show(maker());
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

engine::Ptr<engine::Scene> gameScene(GameId id)
{
    const GameInfo* game = findGame(id);
    // findGame knows ids 1 to 5, so 0, the Play-All id, ends here as an unknown id does.
    if (!game || !game->createScene) {
        engine::log("Navigation: game %d is not playable in this build", id);
        return nullptr;
    }
    return game->createScene();
}

bool startGame(GameId id, Transition how)
{
    engine::Ptr<engine::Scene> scene = gameScene(id);
    // Tested before the move, so true means that a scene really went to show.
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
