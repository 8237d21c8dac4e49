// Stick Bridge: hold to grow a stick from the edge of the hero's block, let go to drop it across
// the gap, and the hero rolls over it to the next block.
//
// Each crossing is a chain of actions that ends in a callback: the stick turns down, the hero
// rolls (doneHeroMove), the screen slides left and the hero hops upright (doneHeroJump), and the
// game waits for the next touch. Where the stick's tip lands decides the chain: reached, reached
// with a star, scrambled over, wedged in the gap, or fallen. At most three blocks exist at once:
// the one left behind (until the hop ends), the current one and the next.
#pragma once

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

#include "engine/Sprite.h"

#include <vector>

class GameStickBridge : public Screen<GameStickBridge, MiniGameLayer> {
public:
    using Screen::sharedScene;

    // States between ready (0) and lost (4).
    static constexpr int kStateGrowing = 1;
    static constexpr int kStateFalling = 2;
    static constexpr int kStateRolling = 3;

    // How the last stick landed (mMoveResult).
    static constexpr int kMoveReached = 1;
    static constexpr int kMoveStar = 2;
    static constexpr int kMoveFalls = 3;
    static constexpr int kMoveWedged = 4;
    static constexpr int kMoveScrambles = 5;

    // Layering of the game's own objects.
    static constexpr int kZGround = 1;
    static constexpr int kZStick = 3;
    static constexpr int kZHero = 4;
    static constexpr int kZCoin = 5;

    GameStickBridge();

    // A physics scene holding a new game layer.
    static engine::Ptr<engine::Scene> createScene();

    static int getGroundObjTag(int index);
    static int getCoinObjTag(int index);
    static int getStickObjTag(int index);

    GameId gameId() const override { return kGameStickBridge; }
    void update(float dt) override;

    // --- the crossing, in the order it runs ---
    void createGround(int index);
    void createHero();
    void doneStickRotate();
    void moveHeroAnime(float distance);
    void trapHeroJump(float reach);
    void doneHeroMove();
    void setNextGround();
    void setNextGroundAnime();
    void readyHeroJumpAnime();
    void doneHeroJump();
    void dropHeroOverAnime();
    void trapHeroJumpAnime();
    void trapHeroOverAnime();
    void doneHeroOver();

    // --- read by tests and by a scripted player ---
    float gap() const { return mGap; }
    float groundWidth() const { return mGroundWidth; }
    float stickLength() const { return mStickLength; }
    float stickWidth() const { return mStickWidth; }
    float heroWidth() const { return mHeroWidth; }
    float coinSize() const { return mCoinSize; }
    float growSpeed() const { return mGrowSpeed; }
    // The fall time of the last stick let go.
    float fallTime() const { return mFallTime; }
    int moveResult() const { return mMoveResult; }
    // How far the hero was sent rolling after the last stick came down.
    float rollDistance() const { return mRollDistance; }
    // How far the stick, lying flat, reaches beyond the right edge of its block.
    float stickReach() const { return (mStickLength - mStickWidth) / 2; }
    const std::vector<engine::Ptr<engine::Sprite>>& grounds() const { return mGrounds; }
    const std::vector<engine::Ptr<engine::Sprite>>& coins() const { return mCoins; }
    const std::vector<engine::Ptr<engine::Sprite>>& sticks() const { return mSticks; }
    // Sets the stick's length as if it had grown so far, so that doneStickRotate can be tried
    // with a chosen reach.
    void setStickLength(float length);

protected:
    void buildGame() override;
    void touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

private:
    engine::Sprite* currentStick() const;

    // Fixed numbers of the game, in scene units once the layer is created.
    float mHeroWidth = 0, mHeroHeight = 0;
    float mHeroCircumference = 0;
    const float mRollStepTime;
    float mStickWidth = 0, mStickBaseLength = 0, mStickMaxLength = 0;
    float mCoinSize = 0;
    float mGroundHeight = 0, mGroundMinWidth = 0, mGroundMaxWidth = 0;
    float mGapMin = 0, mGapMax = 0;
    float mGrowSpeedStart = 0, mGrowSpeedMax = 0;

    // The run.
    float mStickLength = 0;
    float mGroundWidth = 0;
    float mGap = 0;
    float mGrowSpeed = 0;
    float mFallTime = 0;
    float mRollDistance = 0;
    engine::Rgb mGroundColor;
    int mMoveResult = 0;
    std::vector<engine::Ptr<engine::Sprite>> mGrounds, mCoins, mSticks;
};
