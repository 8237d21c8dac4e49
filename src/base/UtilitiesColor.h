// The game's one flat, pastel palette: background tints, the grey of scores and panels, the six
// rainbow colours that mark the games and Play-All, their pale ground tints and a dark grey.
#pragma once

#include "engine/Math.h"

class UtilitiesColor {
public:
    UtilitiesColor() = delete;

    static engine::Rgba background01();
    static engine::Rgba background02();
    static engine::Rgb textScore();
    static engine::Rgb rainbowRed();
    static engine::Rgb rainbowYellow();
    static engine::Rgb rainbowGreen();
    static engine::Rgb rainbowBlue();
    static engine::Rgb rainbowPurple();
    static engine::Rgb rainbowPink();
    static engine::Rgb groundRed();
    static engine::Rgb groundYellow();
    static engine::Rgb groundGreen();
    static engine::Rgb groundBlue();
    static engine::Rgb groundPurple();
    static engine::Rgb groundPink();
    static engine::Rgb gamesBase();
    static engine::Rgb menuBlack();

    // A random one of the five game colours (never pink), leaving out the avoided ones.
    static engine::Rgb rainbowRandom();
    static engine::Rgb rainbowRandom(engine::Rgb avoid);
    static engine::Rgb rainbowRandom(engine::Rgb avoid1, engine::Rgb avoid2);
};
