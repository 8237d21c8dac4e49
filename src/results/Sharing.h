// Sharing a picture of the screen with a short text. Every capture is written to one file,
// "screenshot.jpg" in the writable directory, and the host's share sheet gets the text and that
// file's full path.
//
// Two ways of sharing exist. The main menu, the ranking screen and the character screens capture
// when their button is pressed and share once the capture has succeeded (captureThenShare). The
// result overlay captured the instant the game was lost, shows that capture as a thumbnail flying
// into its share button, and shares the stored capture at once with the game's title, score and
// best; this unit gives it the texts and the thumbnail's times and place.
#pragma once

#include "base/Constants.h"

#include "engine/Math.h"

#include <string>
#include <vector>

namespace Sharing {

// --- the thumbnail's steps (seconds and scales) ---
inline constexpr float kThumbnailAfter = 1.5f;         // after the result, with the extra button
inline constexpr float kThumbnailAfterNoExtra = 1.25f; // without it
inline constexpr float kThumbnailGrowSeconds = 0.25f;
inline constexpr float kThumbnailGrowScale = 1.05f;
inline constexpr float kThumbnailSettleSeconds = 0.25f;
inline constexpr float kThumbnailHoldSeconds = 1.0f;
inline constexpr float kThumbnailFlySeconds = 0.25f;
inline constexpr float kThumbnailFlyScale = 0.1f;
inline constexpr float kThumbnailVanishSeconds = 0.25f;
inline constexpr uint8_t kFrameGrownOpacity = 64;
inline constexpr uint8_t kFrameSettledOpacity = 128;
// The frame is this much larger than the picture, in the picture's own units.
inline constexpr float kFrameMargin = 16;

// Plays the shutter (when sound effects are on), captures the screen, and opens the share sheet
// with the text and the capture once it has succeeded; a failed capture opens nothing.
void captureThenShare(const std::string& text, bool playSe);

// The result overlay's title: the localised "GameTitle" after a finished run, else the
// localised title of the game id.
std::string gameOverTitle(GameId id, bool afterRun);
// The localised "ShareGameOver" with its three places filled: the title, the score, the best.
std::string gameOverText(const std::string& title, int score, int best);

// When the thumbnail starts, after the result is shown.
float thumbnailDelay(bool extraButton);

struct ThumbnailPlace {
    float scale = 0;
    engine::Vec2 centre;
};
// The thumbnail fits 0.85 of the free height above the buttons (one row, or two with the extra
// button), centred in it. bannerHeight and buttonHeight in scene units; shotHeight the picture's own.
ThumbnailPlace thumbnailPlace(engine::Size visible, float bannerHeight, float buttonHeight, bool extraButton,
                              float shotHeight);

} // namespace Sharing
