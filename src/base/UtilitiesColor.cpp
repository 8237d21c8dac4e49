#include "base/UtilitiesColor.h"

#include "base/RandomSource.h"

#include <array>
#include <vector>

using engine::Rgb;
using engine::Rgba;

Rgba UtilitiesColor::background01()
{
    return {243, 248, 250, 255};
}
Rgba UtilitiesColor::background02()
{
    return {236, 240, 241, 255};
}
// Dark enough to read on every pale band and on white (a contrast of at least 4.5), and for white
// text on it (the gift box with nothing to give).
Rgb UtilitiesColor::textScore()
{
    return {96, 96, 96};
}
Rgb UtilitiesColor::rainbowRed()
{
    return {255, 87, 87};
}
Rgb UtilitiesColor::rainbowYellow()
{
    return {251, 204, 96};
}
Rgb UtilitiesColor::rainbowGreen()
{
    return {79, 220, 116};
}
Rgb UtilitiesColor::rainbowBlue()
{
    return {102, 189, 242};
}
Rgb UtilitiesColor::rainbowPurple()
{
    return {192, 89, 242};
}
Rgb UtilitiesColor::rainbowPink()
{
    return {254, 78, 149};
}
Rgb UtilitiesColor::groundRed()
{
    return {244, 233, 233};
}
Rgb UtilitiesColor::groundYellow()
{
    return {244, 244, 233};
}
Rgb UtilitiesColor::groundGreen()
{
    return {233, 244, 233};
}
Rgb UtilitiesColor::groundBlue()
{
    return {233, 244, 244};
}
Rgb UtilitiesColor::groundPurple()
{
    return {233, 233, 244};
}
Rgb UtilitiesColor::groundPink()
{
    return {244, 233, 244};
}
Rgb UtilitiesColor::gamesBase()
{
    return {192, 192, 192};
}
Rgb UtilitiesColor::menuBlack()
{
    return {37, 41, 50};
}

namespace {

// The five game colours in their fixed order, minus the avoided ones, then one drawn uniformly.
Rgb drawRainbowAvoiding(std::initializer_list<Rgb> avoided)
{
    const std::array<Rgb, 5> gameColours = {UtilitiesColor::rainbowRed(), UtilitiesColor::rainbowYellow(),
                                            UtilitiesColor::rainbowGreen(), UtilitiesColor::rainbowBlue(),
                                            UtilitiesColor::rainbowPurple()};
    std::vector<Rgb> candidates;
    for (const Rgb& colour : gameColours) {
        bool avoid = false;
        for (const Rgb& a : avoided)
            avoid = avoid || colour == a;
        if (!avoid) candidates.push_back(colour);
    }
    const long index = UtilitiesFunc::lRandom(0, static_cast<long>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(index)];
}

} // namespace

Rgb UtilitiesColor::rainbowRandom()
{
    return drawRainbowAvoiding({});
}
Rgb UtilitiesColor::rainbowRandom(Rgb avoid)
{
    return drawRainbowAvoiding({avoid});
}
Rgb UtilitiesColor::rainbowRandom(Rgb avoid1, Rgb avoid2)
{
    return drawRainbowAvoiding({avoid1, avoid2});
}
