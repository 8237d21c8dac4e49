#include "results/Sharing.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Screenshot.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace {

// The thumbnail takes this share of the free height above the buttons.
constexpr float kThumbnailHeightShare = 0.85f;

} // namespace

namespace Sharing {

void captureThenShare(const std::string& text, bool playSe)
{
    UtilitiesFunc::playSe(SOUND_SE_SHUTTER, playSe);
    // The capture answers after the next frame, when the screen that asked may be gone: the
    // answer keeps its own copy of the text.
    engine::Director::instance()->captureFrame(
        [text](bool ok, const std::string& file) {
            if (ok)
                NativeController::openShareDialog(text.c_str(), file.c_str());
            else
                engine::log("Sharing: screen capture into %s failed; nothing shared", file.c_str());
        },
        screenshotPath());
}

std::string gameOverTitle(GameId id, bool afterRun)
{
    if (afterRun) return LocalizedString("GameTitle", "GameTitle");
    const char* key = gameOrPlayAll(id).titleKey;
    return LocalizedString(key, key);
}

std::string gameOverText(const std::string& title, int score, int best)
{
    return LocalizedText::fillFormat(LocalizedString("ShareGameOver", "ShareGameOver"), {title}, {score, best});
}

float thumbnailDelay(bool extraButton)
{
    return extraButton ? kThumbnailAfter : kThumbnailAfterNoExtra;
}

ThumbnailPlace thumbnailPlace(engine::Size visible, float bannerHeight, float buttonHeight, bool extraButton,
                              float shotHeight)
{
    const float rows = extraButton ? 2 : 1;
    const float free = visible.height - bannerHeight - rows * buttonHeight;
    ThumbnailPlace place;
    place.scale = shotHeight > 0 ? free * kThumbnailHeightShare / shotHeight : 0;
    place.centre = engine::Vec2(visible.width / 2, visible.height - free / 2);
    return place;
}

} // namespace Sharing
