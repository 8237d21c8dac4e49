// The top of both character screens: a coloured title bar with the screen's title, a leave button
// (home or back) and the share button at its left end, and the star wallet (a star icon and the
// count) at its right end. Laid out on the full-screen layer it is given.
#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <string>

namespace CharacterHeader {

// Drawing order of the header's parts on the layer.
inline constexpr int kZTitleBar = 1;
inline constexpr int kZTitleText = 2;
inline constexpr int kZButtons = 3;
inline constexpr int kZWallet = 4;
// Height of the title bar in design units (a 1280-wide screen).
inline constexpr float kBarHeight = 200;

struct Parts {
    engine::PictureItem* leave = nullptr;
    engine::Menu* shareMenu = nullptr;
    engine::Sprite* starIcon = nullptr;
    engine::Label* starCount = nullptr;
};

struct Look {
    engine::Rgb barColor;
    const char* titleKey;
    const char* leavePicture;
    engine::MenuItem::Callback onLeave;
    engine::MenuItem::Callback onShare;
    int stars;
};

Parts add(engine::Node* layer, const Look& look);

// The count as the wallet shows it.
std::string starText(int stars);

} // namespace CharacterHeader
