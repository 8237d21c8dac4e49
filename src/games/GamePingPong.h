// Ping Pong: two heroes, one over each half of the screen, each bouncing on its own paddle.
//
// A side in play has a paddle that keeps shrinking towards the centre line; a tap on that half
// when the paddle is down to its minimum makes it grow back out under the hero. Every bounce on a
// side in play scores, recolours that paddle and launches the hero again. The physics world does
// the flying and the bouncing; the game only decides, when a hero meets its paddle, how hard it
// goes up again, and, every frame, how wide the paddles are and whether a hero is lost.
//
// The two sides are the same rules mirrored: the left and right members are reached through one
// view of a side, so that every rule is written once.
#pragma once

#include "base/Screen.h"
#include "games/MiniGameLayer.h"

#include "engine/Sprite.h"

#include <vector>

class GamePingPong : public Screen<GamePingPong, MiniGameLayer> {
public:
    using Screen::sharedScene;

    // Where one side's paddle is in its cycle.
    enum class SideState {
        NotStarted, // full width, the hero bounces without scoring
        Growing,
        Shrinking,
        AtMinimum, // waits for a tap to grow again
    };
    enum class Side { Left, Right };

    static constexpr int kTagLeftHero = 1000;
    static constexpr int kTagRightHero = 1001;
    static constexpr int kTagLeftGround = 2000;
    static constexpr int kTagRightGround = 2001;
    static constexpr int kZGround = 2;
    static constexpr int kZHero = 4;

    GamePingPong();

    // A physics scene holding a new game layer.
    static engine::Ptr<engine::Scene> createScene();

    GameId gameId() const override { return kGamePingPong; }
    void update(float dt) override;

    // True when x lies on the left half of a screen `width` wide.
    static bool isOnScreenLeft(float x, float width);
    // Sets a paddle's width, keeping its inner edge on the centre line: it shrinks and grows at
    // its outer edge. `baseX` is the centre of the full-width paddle of that side.
    void setGround(engine::Node* ground, float width, float baseX);
    void setGroundLeftColor();
    void setGroundRightColor();
    void heroImpulseLeft();
    void heroImpulseRight();
    void addScore();
    void showOverAnime();
    void doneHeroOver();

    // --- read by tests and by a scripted player ---
    SideState sideState(Side side) const { return viewOf(side).state; }
    float groundWidth(Side side) const { return viewOf(side).groundWidth; }
    float groundBaseX(Side side) const { return viewOf(side).groundX; }
    float lastImpulse(Side side) const { return viewOf(side).lastImpulse; }
    engine::Rgb groundColor(Side side) const { return viewOf(side).color; }
    engine::Sprite* heroOf(Side side) const { return viewOf(side).hero.get(); }
    engine::Sprite* groundOf(Side side) const { return viewOf(side).ground.get(); }
    float heroSize() const { return mHeroSize; }
    float groundY() const { return mGroundY; }
    float groundHeight() const { return mGroundHeight; }
    float groundMinWidth() const { return mGroundMinWidth; }
    float groundMaxWidth() const { return mGroundMaxWidth; }
    float resizeSpeed() const { return mResizeSpeed; }
    float impulseMin() const { return mImpulseMin; }
    float impulseMax() const { return mImpulseMax; }
    int autoStartScore() const { return mAutoStartScore; }
    // Puts a side straight into a state (its paddle keeps its width), so that a rule can be
    // tried against every state of the other side.
    void setSideState(Side side, SideState state) { viewOf(side).state = state; }

protected:
    void buildGame() override;
    void touchBegan(engine::Touch* touch) override;
    bool listensForContacts() const override { return true; }
    void contactBegan(engine::Contact& contact) override;
    std::vector<engine::Node*> heroes() const override;

private:
    // One side's members, so that the rules are written once for both sides.
    template <class Hero, class Colour, class Float, class State> struct SideView {
        Hero& hero;
        Hero& ground;
        Colour& color;
        const float groundX;
        Float& groundWidth;
        State& state;
        Float& lastImpulse;
    };
    using Mutable = SideView<engine::Ptr<engine::Sprite>, engine::Rgb, float, SideState>;
    using Const = SideView<const engine::Ptr<engine::Sprite>, const engine::Rgb, const float, const SideState>;
    Mutable viewOf(Side side);
    Const viewOf(Side side) const;
    static Side otherSide(Side side) { return side == Side::Left ? Side::Right : Side::Left; }

    void startSide(Side side);
    void tapSide(Side side);
    void resizeGround(Side side, float dt);
    bool heroIsLost(Side side) const;
    // A hero met a paddle: a point, a new colour and a new launch when it is its own paddle, its
    // side is in play and it comes down on the paddle's top. False when the contact is not this
    // side's hero.
    bool bounce(Side side, const engine::Contact& contact);
    // True when a hero meeting its paddle falls onto the paddle's top, its centre over the
    // paddle, rather than being knocked from the side by a paddle growing out too late.
    bool comesDownOnTop(const engine::Node* hero, const engine::Node* ground) const;
    void setGroundColor(Side side);
    void heroImpulse(Side side);

    // Fixed numbers of the game, in scene units once the layer is created.
    float mHeroSize = 0;
    float mGroundMinWidth = 0, mGroundMaxWidth = 0, mGroundHeight = 0;
    float mGroundY = 0;
    float mLeftGroundX = 0, mRightGroundX = 0;
    float mResizeSpeedStart = 0, mResizeSpeedMax = 0;
    float mImpulseMin = 0, mImpulseMax = 0;
    const int mAutoStartScore;

    // The run.
    engine::Ptr<engine::Sprite> mLeftHero, mRightHero;
    engine::Ptr<engine::Sprite> mLeftGround, mRightGround;
    // Always different from each other; both start black so that the first draw may be any colour.
    engine::Rgb mLeftColor = engine::Rgb::kBlack, mRightColor = engine::Rgb::kBlack;
    float mLeftGroundWidth = 0, mRightGroundWidth = 0;
    SideState mLeftState = SideState::NotStarted, mRightState = SideState::NotStarted;
    // The random part of each side's last launch.
    float mLeftLastImpulse = 0, mRightLastImpulse = 0;
    float mResizeSpeed = 0;
};
