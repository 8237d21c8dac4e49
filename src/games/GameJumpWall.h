// Jump Wall: the hero spins in place on a floor at the left while pairs of walls, one standing on
// the floor and one hanging from the top, slide in from the right with a gap between them. A tap
// makes the hero jump; it falls back to the floor by itself, and taps in the air climb higher.
//
// Every movement is an action: the spin, the jump and the drop, the walls' slide. The physics
// world has no gravity and is there only to tell when the hero touches a wall, which ends the run
// in that same step. Only the newest pair counts: it scores once it has passed the hero, it gives
// at most one star, and it is the pair that freezes when the run ends. Older pairs slide on and
// remove themselves at the left edge.
#pragma once

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

#include "engine/Sprite.h"

class GameJumpWall : public Screen<GameJumpWall, MiniGameLayer> {
public:
    using Screen::sharedScene;

    // States between ready (0) and lost (4).
    static constexpr int kStateRising = 1;
    static constexpr int kStateFalling = 2;

    static constexpr int kTagHero = 1000;
    static constexpr int kTagCeiling = 2000;
    static constexpr int kTagFloor = 2001;
    static constexpr int kTagUpperWall = 3000;
    static constexpr int kTagLowerWall = 3001;

    // Layering of the game's own objects.
    static constexpr int kZBlock = 2;
    static constexpr int kZWall = 3;
    static constexpr int kZHero = 4;

    // A physics scene with no gravity holding a new game layer.
    static engine::Ptr<engine::Scene> createScene();

    GameId gameId() const override { return kGameJumpWall; }
    void update(float dt) override;

    // --- the run, in the order it happens ---
    void heroRote();
    void createWall();
    void heroJump();
    void heroDrop();
    void addScore();
    void heroOver();

    // --- read by tests and by a scripted player ---
    float heroSize() const { return mHeroSize; }
    float heroX() const { return mHeroX; }
    float heroRestY() const { return mHeroRestY; }
    float jumpHeight() const { return mJumpHeight; }
    float wallWidth() const { return mWallWidth; }
    float wallGap() const { return mWallGap; }
    // The speed the next pair of walls will slide at.
    float wallSpeed() const { return mWallSpeed; }
    float wallSpeedStart() const { return mWallSpeedStart; }
    float wallSpeedMax() const { return mWallSpeedMax; }
    float starToleranceX() const { return mStarToleranceX; }
    float starToleranceY() const { return mStarToleranceY; }
    bool starArmed() const { return mStarArmed; }
    engine::Sprite* upperWall() const { return mUpperWall.get(); }
    engine::Sprite* lowerWall() const { return mLowerWall.get(); }
    // The height the hero must be at for the newest pair's star: the mean of its walls' centres.
    float starHeight() const;

protected:
    bool listensForContacts() const override { return true; }
    void buildGame() override;
    void entered() override;
    void touchBegan(engine::Touch* touch) override;
    void contactBegan(engine::Contact& contact) override;

private:
    bool inPlay() const { return mGameStatus == kStateRising || mGameStatus == kStateFalling; }

    // Fixed numbers of the game, in scene units once the layer is created.
    float mHeroSize = 0;
    float mHeroX = 0, mHeroRestY = 0;
    float mJumpHeight = 0;
    float mBlockWidth = 0, mBlockHeight = 0;
    float mWallWidth = 0, mWallGap = 0;
    float mWallLowMin = 0, mWallLowMax = 0;
    float mSpinTime = 0;
    float mWallSpeedStart = 0, mWallSpeedMax = 0;
    float mStarToleranceX = 0, mStarToleranceY = 0;

    // The run.
    float mWallSpeed = 0;
    bool mStarArmed = false;
    engine::Rgb mGroundColor = engine::Rgb::kBlack;
    engine::Rgb mWallColor = engine::Rgb::kBlack;
    // The newest pair. The walls remove themselves at the left edge, so the layer keeps its own
    // hold on the pair it still reads.
    engine::Ptr<engine::Sprite> mUpperWall, mLowerWall;
};
