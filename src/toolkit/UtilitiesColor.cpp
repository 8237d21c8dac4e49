/*
 * Holds the palette as fixed values, maps game ids to colours and draws random game colours. The
 * random overloads all go through one helper, which filters the five game colours and picks among
 * those left. Colours are compared by value, so the five have to stay distinct for avoiding one to
 * remove only that one.
 */
#include "toolkit/UtilitiesColor.h"

#include "toolkit/UtilitiesFunc.h"

#include <array>
#include <vector>

using engine::Color3B;
using engine::Color4B;

// The two backgrounds carry an alpha, here fully opaque; the other colours have none.
Color4B UtilitiesColor::background01()
{
    return {243, 248, 250, 255};
}
Color4B UtilitiesColor::background02()
{
    return {236, 240, 241, 255};
}
Color3B UtilitiesColor::textScore()
{
    return {192, 192, 192};
}
Color3B UtilitiesColor::rainbowRed()
{
    return {255, 87, 87};
}
Color3B UtilitiesColor::rainbowYellow()
{
    return {251, 204, 96};
}
Color3B UtilitiesColor::rainbowGreen()
{
    return {79, 220, 116};
}
Color3B UtilitiesColor::rainbowBlue()
{
    return {102, 189, 242};
}
Color3B UtilitiesColor::rainbowPurple()
{
    return {192, 89, 242};
}
Color3B UtilitiesColor::rainbowPink()
{
    return {254, 78, 149};
}
Color3B UtilitiesColor::groundRed()
{
    return {244, 233, 233};
}
Color3B UtilitiesColor::groundYellow()
{
    return {244, 244, 233};
}
Color3B UtilitiesColor::groundGreen()
{
    return {233, 244, 233};
}
Color3B UtilitiesColor::groundBlue()
{
    return {233, 244, 244};
}
Color3B UtilitiesColor::groundPurple()
{
    return {233, 233, 244};
}
Color3B UtilitiesColor::groundPink()
{
    return {244, 233, 244};
}
// The same grey as textScore but a separate value, so changing one leaves the other as it is.
Color3B UtilitiesColor::gamesBase()
{
    return {192, 192, 192};
}
Color3B UtilitiesColor::menuBlack()
{
    return {37, 41, 50};
}

Color3B UtilitiesColor::rainbowForGame(int gameId)
{
    switch (gameId) {
    case 1:
        return rainbowRed();
    case 2:
        return rainbowYellow();
    case 3:
        return rainbowGreen();
    case 4:
        return rainbowBlue();
    case 5:
        return rainbowPurple();
    default:
        // Any id outside 1 to 5 lands here, 0 included.
        return rainbowPink();
    }
}

namespace {

// The five game colours in their fixed order, minus the avoided ones, then one drawn uniformly.
Color3B drawRainbowAvoiding(std::initializer_list<Color3B> avoided)
{
    // Pink is not in the list, so avoiding it leaves all five to draw from.
    const std::array<Color3B, 5> gameColours = {UtilitiesColor::rainbowRed(), UtilitiesColor::rainbowYellow(),
                                                UtilitiesColor::rainbowGreen(), UtilitiesColor::rainbowBlue(),
                                                UtilitiesColor::rainbowPurple()};
    std::vector<Color3B> candidates;
    for (const Color3B& colour : gameColours) {
        bool avoid = false;
        // With nothing to avoid this loop does not run and each colour stays a candidate.
        for (const Color3B& a : avoided)
            avoid = avoid || colour == a;
        if (!avoid) candidates.push_back(colour);
    }
    // The bounds are the first and last index. Avoiding red and green leaves yellow, blue and
    // purple, so the draw is from 0 to 2 and 1 gives blue. The callers avoid at most two colours,
    // so at least three remain; a longer list could empty the candidates and make the upper bound
    // -1.
    const long index = UtilitiesFunc::lRandom(0, static_cast<long>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(index)];
}

} // namespace

Color3B UtilitiesColor::rainbowRandom()
{
    return drawRainbowAvoiding({});
}
Color3B UtilitiesColor::rainbowRandom(Color3B avoid)
{
    return drawRainbowAvoiding({avoid});
}
Color3B UtilitiesColor::rainbowRandom(Color3B avoid1, Color3B avoid2)
{
    return drawRainbowAvoiding({avoid1, avoid2});
}
