// Everything the screens know about each game, in one table: its id, how its scene is made, its
// stored keys, its leaderboard, its title, its result icon, its colours and its menu card picture.
// The main menu, the result overlay, the Play-All run, ranking and the character screens look the
// games up here instead of switching over ids.
//
// A game's scene maker is declared here and defined beside the game itself, so this table (and
// whoever reads it) never includes a game's header.
#pragma once

#include "base/Constants.h"
#include "base/StoredKeys.h"
#include "base/UtilitiesColor.h"

#include "engine/Scene.h"

#include <array>

struct GameInfo {
    using SceneMaker = engine::Ptr<engine::Scene> (*)();
    using Colour = engine::Rgb (*)();

    GameId id;
    SceneMaker createScene; // set for every game; the Play-All row has none
    const char* bestKey;
    const char* lastKey;
    const char* leaderboard;
    const char* titleKey; // the localised name
    const char* icon;     // the result overlay's and the Play-All run's icon
    Colour color;         // the game's rainbow colour
    Colour groundColor;   // the pale tint of its menu card's plate
    const char* cardHero; // the hero picture on its menu card
};

// The scene makers, each defined in its game's own source.
engine::Ptr<engine::Scene> makeStickBridgeScene();
engine::Ptr<engine::Scene> makeColorWheelScene();
engine::Ptr<engine::Scene> makeMoveFloorScene();
engine::Ptr<engine::Scene> makePingPongScene();
engine::Ptr<engine::Scene> makeJumpWallScene();

// clang-format off
inline constexpr std::array<GameInfo, kGameCount> kGames = {{
    {kGameStickBridge, &makeStickBridgeScene, UDKEY_BEST_STICKBRIDGE, UDKEY_LAST_STICKBRIDGE, LEADERBOARD_STICKBRIDGE,
     "MenuStickBridge", "game_playall_red.png", &UtilitiesColor::rainbowRed, &UtilitiesColor::groundRed,
     "menu_hero_red.png"},
    {kGameColorWheel, &makeColorWheelScene, UDKEY_BEST_COLORWHEEL, UDKEY_LAST_COLORWHEEL, LEADERBOARD_COLORWHEEL,
     "MenuColorWheel", "game_playall_yellow.png", &UtilitiesColor::rainbowYellow, &UtilitiesColor::groundYellow,
     "menu_hero_orange.png"},
    {kGameMoveFloor, &makeMoveFloorScene, UDKEY_BEST_MOVEFLOOR, UDKEY_LAST_MOVEFLOOR, LEADERBOARD_MOVEFLOOR,
     "MenuMoveFloor", "game_playall_green.png", &UtilitiesColor::rainbowGreen, &UtilitiesColor::groundGreen,
     "menu_hero_green.png"},
    {kGamePingPong, &makePingPongScene, UDKEY_BEST_PINGPONG, UDKEY_LAST_PINGPONG, LEADERBOARD_PINGPONG,
     "MenuPingPong", "game_playall_blue.png", &UtilitiesColor::rainbowBlue, &UtilitiesColor::groundBlue,
     "menu_hero_blue.png"},
    {kGameJumpWall, &makeJumpWallScene, UDKEY_BEST_JUMPWALL, UDKEY_LAST_JUMPWALL, LEADERBOARD_JUMPWALL,
     "MenuJumpWall", "game_playall_purple.png", &UtilitiesColor::rainbowPurple, &UtilitiesColor::groundPurple,
     "menu_hero_purple.png"},
}};
// clang-format on
static_assert(kGames.size() == kGameCount, "one row per game");

// The Play-All run where a Part treats it like a game (id 0: history, ranking, last result). Its icon
// is the red one, which is also what any unknown id shows.
inline constexpr GameInfo kPlayAllInfo = {kGamePlayAll,
                                          nullptr,
                                          UDKEY_BEST_PLAYALL,
                                          UDKEY_LAST_PLAYALL,
                                          LEADERBOARD_PLAYALL,
                                          "MenuPlayAll",
                                          "game_playall_red.png",
                                          &UtilitiesColor::rainbowPink,
                                          &UtilitiesColor::groundPurple,
                                          "menu_hero_pink.png"};

// The row of a game id 1..5, or null.
constexpr const GameInfo* findGame(GameId id)
{
    for (const GameInfo& game : kGames)
        if (game.id == id) return &game;
    return nullptr;
}

// The row of a game id 1..5; the Play-All row for any other id (0, or a damaged stored value).
constexpr const GameInfo& gameOrPlayAll(GameId id)
{
    const GameInfo* game = findGame(id);
    return game ? *game : kPlayAllInfo;
}

// The game id written as the Play-All order writes it ("1" .. "5"); 0 for any other character.
constexpr GameId gameIdFromDigit(char digit)
{
    return digit >= '1' && digit <= '0' + kGameCount ? digit - '0' : 0;
}
