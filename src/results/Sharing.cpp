#include "results/Sharing.h"

#include "app/Games.h"
#include "app/LocalizedString.h"
#include "app/Screenshot.h"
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
    return fillFormat(LocalizedString("ShareGameOver", "ShareGameOver"), {title}, {score, best});
}

std::string fillFormat(const std::string& format, const std::vector<std::string>& texts,
                       const std::vector<int>& numbers)
{
    std::string out;
    size_t nextText = 0;
    size_t nextNumber = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (kind == 's' && nextText < texts.size()) {
                out += texts[nextText++];
                ++i;
                continue;
            }
            if (kind == 'd' && nextNumber < numbers.size()) {
                out += std::to_string(numbers[nextNumber++]);
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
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
