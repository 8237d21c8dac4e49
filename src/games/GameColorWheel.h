// Color Wheel: a hand turns around a wheel of five coloured segments, with the hero spinning at its
// centre; tap while the hand points at the segment of its own colour. A right tap scores, the hand
// fades to a new colour, reverses and turns a little faster; a wrong tap ends the run. A tap within
// two degrees of the segment's centre earns a star.
//
// The hand's place is a whole-degree position looked up in a table of 360 points made once, so a
// frame only counts how many one-degree steps the time since the last reversal holds. Reversing
// rebuilds that time from the current position, so the hand turns back from where it stopped.
//
// Each colour also has a white symbol of its own, on its segment of the wheel picture and on a
// badge the hand carries, so the game can be played without telling the colours apart.
#pragma once

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

#include "engine/Sprite.h"

#include <array>
#include <vector>

class GameColorWheel : public Screen<GameColorWheel, MiniGameLayer> {
public:
    using Screen::sharedScene;

    // Between playing (1) and lost (4): the hand changes colour after a right tap.
    static constexpr int kStateTurning = 1;
    static constexpr int kStateChanging = 2;

    static constexpr int kPositions = 360;
    static constexpr int kSegments = 5;

    // Layering of the game's own objects.
    static constexpr int kZWheel = 2;
    static constexpr int kZArrow = 4;
    static constexpr int kZHero = 5;
    // The symbol badge, a child of the hand.
    static constexpr int kTagArrowMark = 1;

    GameColorWheel();

    GameId gameId() const override { return kGameColorWheel; }
    void update(float dt) override;

    // --- the game's own steps ---
    void changeArrawColor();
    void changeArrawRotation();
    // Whether the hand's colour is that of the segment it points at; the tap makes the same test.
    bool isSameColor() const;
    void setGameOver();
    void doneArrawOver();

    // The segment judged with the hand at `cw` degrees clockwise from the top, 0..4.
    static int segmentAt(int cw);
    // Degrees clockwise from the top for a hand position.
    static int clockwiseAngle(int position) { return kPositions - 1 - position; }

    // --- read by tests and by a scripted player ---
    int arrowPosition() const { return mArrowPosition; }
    bool arrowClockwise() const { return mArrowClockwise; }
    engine::Rgb arrowColor() const { return mArrowColor; }
    float turnTime() const { return mTurnTime; }
    float stepTime() const { return mStepTime; }
    const std::vector<engine::Rgb>& colors() const { return mColors; }
    const std::vector<float>& colorCenterAngles() const { return mColorCenterAngles; }
    const std::vector<engine::Vec2>& starPositions() const { return mStarPositions; }
    const std::array<engine::Vec2, kPositions>& arrowPositions() const { return mArrowPositions; }
    engine::Sprite* arrow() const { return mArrow; }
    engine::Sprite* wheel() const { return mWheel; }
    // The picture of the symbol the hand shows now.
    const std::string& arrowMark() const { return mArrowMark; }
    // Puts the hand at `position` as if it had turned there in its current direction.
    void setArrowPosition(int position);
    // Gives the hand a colour of the wheel (with its symbol), as a colour change would.
    void setArrowColor(engine::Rgb color);

protected:
    void buildGame() override;
    void touchBegan(engine::Touch* touch) override;

private:
    void placeArrow();
    void keepMarkUpright();
    void judgeTap();

    // Fixed numbers of the game.
    const float mHalfSegmentAngle;
    const float mTurnTimeMax, mTurnTimeMin;
    const int mStarTolerance;

    std::vector<engine::Rgb> mColors;
    std::vector<float> mColorCenterAngles;
    std::vector<engine::Vec2> mStarPositions;
    std::array<engine::Vec2, kPositions> mArrowPositions{};

    // The run.
    int mArrowPosition = 0;
    engine::Rgb mArrowColor;
    std::string mArrowMark;
    bool mArrowClockwise = true;
    float mElapsed = 0;
    float mTurnTime = 0;
    float mStepTime = 0;
    engine::Sprite* mWheel = nullptr;
    engine::Sprite* mArrow = nullptr;
    float mArrowMarkDistance = 0;
};
