// Stick Bridge: hold to grow a stick from the edge of the hero's block, let go to drop it across
// the gap, and the hero rolls over it to the next block.
#pragma once

#include "app/Screen.h"

class GameStickBridge : public Screen<GameStickBridge> {
public:
    using Screen::sharedScene;

    // A physics scene holding a new game layer.
    static engine::Ptr<engine::Scene> createScene();

    bool init() override;
};
