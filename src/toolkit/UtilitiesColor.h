// The game's one flat, pastel palette: background tints, the grey of scores and panels, the six
// rainbow colours that mark the games and Play-All, their pale ground tints and a dark grey.
#pragma once

#include "engine/Math.h"

class UtilitiesColor {
public:
    UtilitiesColor() = delete;

    static engine::Color4B background01();
    static engine::Color4B background02();
    static engine::Color3B textScore();
    static engine::Color3B rainbowRed();
    static engine::Color3B rainbowYellow();
    static engine::Color3B rainbowGreen();
    static engine::Color3B rainbowBlue();
    static engine::Color3B rainbowPurple();
    static engine::Color3B rainbowPink();
    static engine::Color3B groundRed();
    static engine::Color3B groundYellow();
    static engine::Color3B groundGreen();
    static engine::Color3B groundBlue();
    static engine::Color3B groundPurple();
    static engine::Color3B groundPink();
    static engine::Color3B gamesBase();
    static engine::Color3B menuBlack();

    // The colour of a game id: 1 red, 2 yellow, 3 green, 4 blue, 5 purple, anything else pink.
    static engine::Color3B rainbowForGame(int gameId);

    // A random one of the five game colours (never pink), leaving out the avoided ones.
    static engine::Color3B rainbowRandom();
    static engine::Color3B rainbowRandom(engine::Color3B avoid);
    static engine::Color3B rainbowRandom(engine::Color3B avoid1, engine::Color3B avoid2);
};
