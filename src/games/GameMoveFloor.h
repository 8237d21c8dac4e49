// Move Floor: a coloured floor slides left and right above the stack; a tap drops it. What
// overhangs the piece below is cut off and falls away, what rests on it becomes the new top piece
// and the hero jumps onto it. The next floor is as wide as what remained, so the stack narrows
// with every imprecise tap; an overhang under fit(16) is perfect, keeps the full width and earns a
// star. A floor that misses the stack falls with the hero and ends the run.
//
// When the stack reaches two thirds of the screen it slides down one floor, and a piece that has
// slid wholly below the screen is removed, so the scene stays small however high the stack grows.
#pragma once

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

#include "engine/Actions.h"
#include "engine/Sprite.h"

#include <vector>

class GameMoveFloor : public Screen<GameMoveFloor, MiniGameLayer> {
public:
    using Screen::sharedScene;

    // Between playing (1) and lost (4): the hero jumps onto the piece just placed.
    static constexpr int kStateSliding = 1;
    static constexpr int kStateJumping = 2;

    // Layering of the game's own objects.
    static constexpr int kZFloor = 2;
    static constexpr int kZHero = 4;

    // How the last tap cut the floor.
    struct Cut {
        float overhang = 0; // how far the floor stood out past the piece below (0 when perfect)
        float remain = 0;   // the width of the new piece; 0 when nothing rested
        bool perfect = false;
        float pieceX = 0;    // the new piece's centre
        float fallWidth = 0; // the piece that fell away; 0 when none did
        float fallX = 0;
    };

    GameMoveFloor();

    static int getGroundObjTag(int n);

    GameId gameId() const override { return kGameMoveFloor; }
    void update(float dt) override;

    // --- the game's own steps, in the order they run ---
    void createGround(int index);
    void heroJumpToStopAnime();
    void doneHeroStopJump();
    void heroJumpToDropAnime();
    void doneHeroOverDrop();
    void doneBottomGroundMove();

    // --- read by tests and by a scripted player ---
    engine::Sprite* movingFloor() const { return mMovingFloor; }
    const std::vector<engine::Ptr<engine::Sprite>>& grounds() const { return mGrounds; }
    float groundWidth() const { return mGroundWidth; }
    float floorHeight() const { return mFloorHeight; }
    float floorVelocity() const { return mFloorVelocity; }
    float floorSpeed() const { return mFloorSpeed; }
    float perfectTolerance() const { return mPerfectTolerance; }
    const Cut& lastCut() const { return mLastCut; }
    const engine::CurvePoints& stopJumpPath() const { return mStopJumpPath; }
    const engine::CurvePoints& dropJumpPath() const { return mDropJumpPath; }
    // The piece the sliding floor is dropped onto: the top of the stack.
    engine::Sprite* topPiece() const;

protected:
    void buildGame() override;
    void touchBegan(engine::Touch* touch) override;

private:
    void dropFloor();
    Cut cutFloor(const engine::Sprite* base, const engine::Sprite* floor) const;
    void dropFallingPiece(float width, float x, float y);
    // A jump from the hero to where it lands on or beside a piece centred at (x, y) and `height`
    // tall; `pull` is how much of the way along the middle of the jump bends towards it.
    engine::CurvePoints jumpPathTo(float x, float y, float height, float pull, float endY) const;

    // Fixed numbers of the game, in scene units once the layer is created.
    float mFloorHeight = 0;
    float mFloorSpeedStart = 0, mFloorSpeedMax = 0;
    float mPerfectTolerance = 0;
    float mHeroSize = 0;

    // The run.
    float mGroundWidth = 0;
    float mFloorVelocity = 0;
    float mFloorSpeed = 0;
    engine::Rgb mGroundColor;
    engine::Sprite* mMovingFloor = nullptr;
    std::vector<engine::Ptr<engine::Sprite>> mGrounds;
    engine::CurvePoints mStopJumpPath;
    engine::CurvePoints mDropJumpPath;
    Cut mLastCut;
};
