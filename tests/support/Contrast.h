// The WCAG contrast of two colours: each colour's relative luminance (its sRGB channels made
// linear and weighted 0.2126, 0.7152, 0.0722), and the ratio (lighter + 0.05) / (darker + 0.05),
// from 1 (the same) to 21 (black on white). Text is readable at 4.5 and more. Also the colour a
// label's glyphs are drawn in and a colour drawn at some opacity over another, so a test can
// name the colours a player sees.
#pragma once

#include "engine/Label.h"
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testsupport {

inline constexpr double kReadableContrast = 4.5;

inline double relativeLuminance(engine::Rgb c)
{
    const auto linear = [](uint8_t channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

inline double contrastRatio(engine::Rgb a, engine::Rgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn at `opacity` (0-255) over `under`.
inline engine::Rgb over(engine::Rgb top, int opacity, engine::Rgb under)
{
    const auto mix = [opacity](uint8_t t, uint8_t u) {
        return static_cast<uint8_t>(std::lround((t * opacity + u * (255 - opacity)) / 255.0));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

// The colour of a label's glyphs: its text colour tinted by its node colour.
inline engine::Rgb drawnColour(const engine::Label& label)
{
    const engine::Rgba text = label.textColor();
    const engine::Rgb node = label.color();
    return {static_cast<uint8_t>(text.r * node.r / 255), static_cast<uint8_t>(text.g * node.g / 255),
            static_cast<uint8_t>(text.b * node.b / 255)};
}

} // namespace testsupport
