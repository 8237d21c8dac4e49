// The first screen and the hub every other screen returns to: the logo, five game cards, the
// Play-All card and the option buttons.
#pragma once

#include "app/Screen.h"

class MainMenu : public Screen<MainMenu> {
public:
    using Screen::sharedScene;

    bool init() override;
};
