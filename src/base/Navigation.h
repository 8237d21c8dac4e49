// The one way between screens. A screen asks for the next one here (go home, start a game, open
// ranking ...) and never includes another screen's header; this module does not include them
// either. Each screen defines its own scene maker (declared below) in its own source, so the
// include graph has no circles however the screens lead to one another.
//
// Every change replaces the running scene: scenes are never stacked, and the replaced scene with
// its layers is released when the transition ends.
#pragma once

#include "base/Constants.h"

#include "engine/Scene.h"

#include <string>
#include <vector>

namespace Navigation {

// Every screen change fades through white over this long...
inline constexpr float kFadeSeconds = 0.25f;
// ...but the games of a Play-All run, which slide in from the right over this long.
inline constexpr float kSlideSeconds = 0.5f;

enum class Transition { Fade, Slide };

// Replaces the running scene; a null scene (a screen whose set-up failed) changes nothing.
void show(engine::Ptr<engine::Scene> scene, Transition how = Transition::Fade);

// Shows a new scene of the game; false when the id names no playable game. A fade builds the
// scene when it has covered the screen (a set-up that fails there leaves the old screen running).
bool startGame(GameId id, Transition how = Transition::Fade);

void goHome();
void openRanking();
void openCharacters();
void openNewCharacter();
void openSettings();
void openReminders();

} // namespace Navigation

// The scene makers of the screens, each defined in its screen's own source.
engine::Ptr<engine::Scene> makeMainMenuScene();
// The pictures the main menu is built with, by file name.
std::vector<std::string> mainMenuPictures();
engine::Ptr<engine::Scene> makeOptionCharacterScene();
engine::Ptr<engine::Scene> makeNewCharacterScene();
engine::Ptr<engine::Scene> makeScoreRankScene();
engine::Ptr<engine::Scene> makeOptionSettingScene();
engine::Ptr<engine::Scene> makeOptionNotificationScene();
