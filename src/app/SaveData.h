// Typed access to the settings store and the names of every stored setting.
//
// SaveData is the only door to the engine's key-value store: each save writes one value and makes
// it durable before returning, each load returns the type's zero value for a key never written.
// The key constants are declared in the order the game has always declared them; the stored key
// text equals the constant's name.
#pragma once

#include "app/Constants.h"

#include <functional>
#include <string>

inline constexpr const char* UDKEY_APP_LAUNCHED = "UDKEY_APP_LAUNCHED";
inline constexpr const char* UDKEY_PLAY_BGM = "UDKEY_PLAY_BGM";
inline constexpr const char* UDKEY_PLAY_SE = "UDKEY_PLAY_SE";
inline constexpr const char* UDKEY_GAME_RESULT_COUNT = "UDKEY_GAME_RESULT_COUNT";
inline constexpr const char* UDKEY_CURRENT_HERO = "UDKEY_CURRENT_HERO";
inline constexpr const char* UDKEY_UNLOCK_HERO = "UDKEY_UNLOCK_HERO";
inline constexpr const char* UDKEY_GAME_STARS = "UDKEY_GAME_STARS";
inline constexpr const char* UDKEY_PLAYALL_INDEX = "UDKEY_PLAYALL_INDEX";
inline constexpr const char* UDKEY_PLAYALL_ORDER = "UDKEY_PLAYALL_ORDER";
inline constexpr const char* UDKEY_NEW_HERO_TIME = "UDKEY_NEW_HERO_TIME";
inline constexpr const char* UDKEY_LAST_STICKBRIDGE = "UDKEY_LAST_STICKBRIDGE";
inline constexpr const char* UDKEY_LAST_COLORWHEEL = "UDKEY_LAST_COLORWHEEL";
inline constexpr const char* UDKEY_LAST_MOVEFLOOR = "UDKEY_LAST_MOVEFLOOR";
inline constexpr const char* UDKEY_LAST_PINGPONG = "UDKEY_LAST_PINGPONG";
inline constexpr const char* UDKEY_LAST_JUMPWALL = "UDKEY_LAST_JUMPWALL";
inline constexpr const char* UDKEY_LAST_PLAYALL = "UDKEY_LAST_PLAYALL";
inline constexpr const char* UDKEY_BEST_STICKBRIDGE = "UDKEY_BEST_STICKBRIDGE";
inline constexpr const char* UDKEY_BEST_COLORWHEEL = "UDKEY_BEST_COLORWHEEL";
inline constexpr const char* UDKEY_BEST_MOVEFLOOR = "UDKEY_BEST_MOVEFLOOR";
inline constexpr const char* UDKEY_BEST_PINGPONG = "UDKEY_BEST_PINGPONG";
inline constexpr const char* UDKEY_BEST_JUMPWALL = "UDKEY_BEST_JUMPWALL";
inline constexpr const char* UDKEY_BEST_PLAYALL = "UDKEY_BEST_PLAYALL";
inline constexpr const char* UDKEY_LAST_GAMES_NUMBER = "UDKEY_LAST_GAMES_NUMBER";
inline constexpr const char* UDKEY_RATE_VERSION = "UDKEY_RATE_VERSION";
inline constexpr const char* UDKEY_THIS_VERSION = "UDKEY_THIS_VERSION";
inline constexpr const char* UDKEY_NOTIFICATION_SET = "UDKEY_NOTIFICATION_SET";
inline constexpr const char* UDKEY_NOTIFICATION_WEEK = "UDKEY_NOTIFICATION_WEEK";
inline constexpr const char* UDKEY_NOTIFICATION_HOUR = "UDKEY_NOTIFICATION_HOUR";
inline constexpr const char* UDKEY_NOTIFICATION_MINUTE = "UDKEY_NOTIFICATION_MINUTE";
inline constexpr const char* UDKEY_NOTIFICATION_BADGE = "UDKEY_NOTIFICATION_BADGE";
inline constexpr const char* UDKEY_APP2APP_JSON = "UDKEY_APP2APP_JSON";
inline constexpr const char* UDKEY_APP2APP_TIME = "UDKEY_APP2APP_TIME";
inline constexpr const char* UDKEY_APP2APP_LAST = "UDKEY_APP2APP_LAST";

// The last-score and best-score keys of a game; any id outside 1..5 gives the Play-All keys.
const char* lastScoreKey(GameId id);
const char* bestScoreKey(GameId id);

class SaveData {
public:
    SaveData() = delete;

    static void saveInt(const char* key, int value);
    static void saveFloat(const char* key, float value);
    static void saveDouble(const char* key, double value);
    static void saveString(const char* key, const std::string& value);
    static void saveBool(const char* key, bool value);

    static int loadInt(const char* key);
    static float loadFloat(const char* key);
    static double loadDouble(const char* key);
    static std::string loadString(const char* key);
    static bool loadBool(const char* key);

    // Writes the values a fresh install starts with: both sound switches on, weekday reminders at
    // 21:30, the first three heroes unlocked and the first one chosen. Does nothing once
    // UDKEY_APP_LAUNCHED reads true, even if some of those keys are missing.
    static void writeFirstLaunchValues();

    // Hears the key of every save after it has been written, on the thread that wrote it. For
    // tests and the driver; set it while no other thread saves. nullptr removes it.
    static void setWriteListener(std::function<void(const char* key)> listener);
};
