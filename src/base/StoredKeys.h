// The names of every stored setting. The stored key text equals the constant's name. SaveData
// reads and writes them.
#pragma once

// The quoted text is what identifies a value in the store. Changing it would orphan what an
// existing install has saved, and loads would return the type's zero value instead.
inline constexpr const char* UDKEY_APP_LAUNCHED = "UDKEY_APP_LAUNCHED";
inline constexpr const char* UDKEY_PLAY_BGM = "UDKEY_PLAY_BGM";
// A bool; the reveal screen reads it once in its set-up and passes it along with each sound it
// plays.
inline constexpr const char* UDKEY_PLAY_SE = "UDKEY_PLAY_SE";
inline constexpr const char* UDKEY_GAME_RESULT_COUNT = "UDKEY_GAME_RESULT_COUNT";
// The reveal screen writes the hero just bought here before it starts a game, so the next scene
// finds it in place.
inline constexpr const char* UDKEY_CURRENT_HERO = "UDKEY_CURRENT_HERO";
// One string of hero ids joined without a separator; a purchase appends the new id to the end.
inline constexpr const char* UDKEY_UNLOCK_HERO = "UDKEY_UNLOCK_HERO";
// The star balance as an int; buying a hero lowers it by the hero's price in one write.
inline constexpr const char* UDKEY_GAME_STARS = "UDKEY_GAME_STARS";
// Set to 0 when a single game is started from the reveal screen.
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
// Only read to move a document an older settings file holds into its own file (App2AppDocumentFile).
inline constexpr const char* UDKEY_APP2APP_JSON = "UDKEY_APP2APP_JSON";
inline constexpr const char* UDKEY_APP2APP_TIME = "UDKEY_APP2APP_TIME";
inline constexpr const char* UDKEY_APP2APP_LAST = "UDKEY_APP2APP_LAST";
