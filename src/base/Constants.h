// Names that every screen shares: game identifiers, leaderboard identifiers, sound, particle and
// screenshot file names. The stored-setting keys live with SaveData.
#pragma once

// The integer game identifier. 0 stands for a Play-All run where a score or a result belongs to
// the run as a whole (score history, last game shown, ranking screen).
using GameId = int;

inline constexpr GameId kGamePlayAll = 0;
inline constexpr GameId kGameStickBridge = 1;
inline constexpr GameId kGameColorWheel = 2;
inline constexpr GameId kGameMoveFloor = 3;
inline constexpr GameId kGamePingPong = 4;
inline constexpr GameId kGameJumpWall = 5;
inline constexpr int kGameCount = 5;

// Pictures and layouts are made for a screen this many pixels wide; every length is converted
// from it to the window's width.
inline constexpr float kDesignWidth = 1280;

// The design's own pi, which its angles and circumferences are computed with.
inline constexpr double kDesignPi = 3.1415926;

// Leaderboard identifiers, passed as they stand to the host.
inline constexpr const char* LEADERBOARD_STICKBRIDGE = "quorvale_leaderboard_stickbridge";
inline constexpr const char* LEADERBOARD_COLORWHEEL = "quorvale_leaderboard_colorwheel";
inline constexpr const char* LEADERBOARD_MOVEFLOOR = "quorvale_leaderboard_movefloor";
inline constexpr const char* LEADERBOARD_PINGPONG = "quorvale_leaderboard_pingpong";
inline constexpr const char* LEADERBOARD_JUMPWALL = "quorvale_leaderboard_jumpwall";
inline constexpr const char* LEADERBOARD_PLAYALL = "quorvale_leaderboard_playall";

// Music and sound effects.
inline constexpr const char* SOUND_BGM_MISSION = "mission.mp3";
inline constexpr const char* SOUND_SE_CARD = "se_card.mp3";
inline constexpr const char* SOUND_SE_STAR = "se_star.mp3";
inline constexpr const char* SOUND_SE_BOOM = "se_boom.mp3";
inline constexpr const char* SOUND_SE_OVER = "se_over.mp3";
inline constexpr const char* SOUND_SE_SHUTTER = "se_shutter.mp3";

// Piano notes kept with the shared sounds; no screen plays them.
inline constexpr const char* SOUND_PIANO1_NOTES[] = {
    "se_piano1_1do.mp3",      "se_piano1_2re.mp3",       "se_piano1_3mi.mp3",        "se_piano1_4fa.mp3",
    "se_piano1_5so.mp3",      "se_piano1_6la.mp3",       "se_piano1_7si.mp3",        "se_piano1_8do.mp3",
    "se_piano1_9c_chord.mp3", "se_piano1_10g_chord.mp3", "se_piano1_11am_chord.mp3", "se_piano1_12f_chord.mp3",
};
inline constexpr const char* SOUND_PIANO2_NOTES[] = {
    "se_piano2_1do.mp3", "se_piano2_2re.mp3", "se_piano2_3mi.mp3", "se_piano2_4fa.mp3",
    "se_piano2_5so.mp3", "se_piano2_6la.mp3", "se_piano2_7si.mp3",
};

// Particle effects.
inline constexpr const char* PARTICLE_GET_COIN = "particle_get_coin.plist";
inline constexpr const char* PARTICLE_HERO_OVER = "particle_hero_over.plist";
inline constexpr const char* PARTICLE_BEST_FIRE = "particle_best_fire.plist";
inline constexpr const char* PARTICLE_PLAYALL_STAR = "particle_playall_star.plist";

// The captured screen that is shared; it lives in the writable directory and every capture
// overwrites it.
inline constexpr const char* SCREENSHOT_FILE = "screenshot.jpg";
