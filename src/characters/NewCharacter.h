// The reveal of a new hero: a face-down card that, once tapped, picks a locked hero at random,
// stores it with the 100 stars it costs, and then plays the reveal: 100 stars fly into the card
// while it turns five times and grows, the card bursts into the hero's picture with rays of light,
// and six buttons rise that start a game, or a Play-All run, with the new hero.
//
// The purchase is stored at the tap, before anything moves; the animation only shows it, so
// leaving the screen or losing the process mid-reveal keeps exactly one more hero and 100 stars
// fewer. The new hero becomes the current one only through a game button.
#pragma once

#include "base/Constants.h"
#include "base/Screen.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>
#include <string>

class NewCharacter : public Screen<NewCharacter> {
public:
    enum class RevealState {
        Waiting = 0,    // the card is face down: back, share and the card answer
        Revealing = 10, // the reveal runs: back only sounds, share still works
        Revealed = 20,  // the game buttons are shown and answer, back leaves
    };

    // Play-All and the five games, left to right.
    static constexpr int kGameButtons = kGameCount + 1;

    bool init() override;
    void onShown() override;

    // --- buttons; each is given the tapped item ---
    void menuHeroCallback(engine::RefCounted* sender);
    void menuHomeCallback(engine::RefCounted* sender);
    void menuShareCallback(engine::RefCounted* sender);
    void menuPlayAllCallback(engine::RefCounted* sender);
    void menuStickBridgeCallback(engine::RefCounted* sender);
    void menuColorWheelCallback(engine::RefCounted* sender);
    void menuMoveFloorCallback(engine::RefCounted* sender);
    void menuPingPongCallback(engine::RefCounted* sender);
    void menuJumpWallCallback(engine::RefCounted* sender);

    // --- read by tests and the driver ---
    RevealState revealState() const { return mRevealState; }
    const std::string& newHero() const { return mNewHero; }
    int gameStars() const { return mGameStars; }
    engine::Label* starCountLabel() const { return mStarCount; }
    engine::PictureItem* cardButton() const { return mHeroItem; }
    engine::Sprite* spinningCard() const { return mHeroCard; }
    engine::Label* tapHint() const { return mTapHint; }
    engine::PictureItem* backButton() const { return mBackItem; }
    // Button k from the left: 0 Play-All, then the games in their order.
    engine::PictureItem* gameButton(int k) const;

private:
    void addTitleBar();
    void addWallet();
    void addCard();
    void addGameButtons();

    // Plays the card sound; once the hero is revealed, makes it current and starts the game.
    void startGameWithNewHero(GameId id);

    // --- the reveal, each stage started by the one before ---
    void starCostAnime();
    void showStars03();
    void heroFlipAnime();
    void heroFlipAnimeDone();
    void showNewHeroAnime();
    void doneNewHeroAnime();
    void showBoomLight(engine::Vec2 position);
    void showButtonsView(bool show);
    void showView(engine::Node* node, uint8_t opacity, float duration, float delay, float dx, float dy);

    // --- nodes (children of this layer; they go with it) ---
    engine::PictureItem* mBackItem = nullptr;
    engine::Menu* mShareMenu = nullptr;
    engine::Sprite* mStarIcon = nullptr;
    engine::Label* mStarCount = nullptr;
    engine::Menu* mHeroMenu = nullptr;
    engine::PictureItem* mHeroItem = nullptr;
    engine::Sprite* mHeroCard = nullptr;
    engine::Label* mTapHint = nullptr;
    std::array<engine::Menu*, kGameButtons> mGameMenus{};
    std::array<engine::PictureItem*, kGameButtons> mGameItems{};
    std::array<engine::Sprite*, kGameButtons> mGameIcons{};

    engine::Size mVisibleSize;
    engine::Vec2 mVisibleOrigin;

    engine::Rgb mHeaderColor;
    std::string mUnlockedHero;
    int mGameStars = 0;
    RevealState mRevealState = RevealState::Waiting;
    int mFlipCount = 0;
    std::string mNewHero;
    std::string mShareText;
    bool mShowBanner = false;
    bool mPlaySe = false;
    float mFlipScale = 1.618f;
    int mFlipTimes = 4;
};
