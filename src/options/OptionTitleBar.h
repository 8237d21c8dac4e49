// The title bar both option screens share: a band of the screen's colour across the top of the
// screen with its title centred in white. Each screen puts its own leave button at the bar's left
// end, at the height this hands back.
#pragma once

#include "engine/Node.h"

#include <string>

namespace OptionTitleBar {

// Drawing order of the bar's parts on the screen's layer.
inline constexpr int kZBar = 1;
inline constexpr int kZTitle = 2;
// The bar's height in design units (a 1280-wide screen).
inline constexpr float kHeight = 200;

// Adds the bar and its title to `layer`, which covers a visible area `visible` wide and high;
// returns the height of the bar's centre line.
float add(engine::Node* layer, engine::Size visible, engine::Rgb color, const std::string& title);

} // namespace OptionTitleBar
