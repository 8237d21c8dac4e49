// The overlay every mini-game carries on top of itself: the running score, the star counter and
// the tutorial hand during play; at the end it stores the results (stars, last and best score, a
// score-history row, the leaderboard) and slides in the result card with its buttons.
//
// A game talks to it in a fixed order: create(), setGame(id), then showScore(0) when the game's
// entering transition has finished, setGameStart() on touches, showScore(n) and addStar(1) as the
// run goes on, setGameOver() the instant the hero fails and showResultView(true) once the hero's
// ending has played. After that the overlay owns navigation: home, retry, leaderboard, the extra
// button, and the back key.
//
// Every node but the screenshot thumbnail is a child of the veil, a white full-screen rectangle
// whose own opacity does not reach its children.
#pragma once

#include "app/Constants.h"
#include "app/Screen.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <string>

class GameLayerResult : public Screen<GameLayerResult> {
public:
    // What the wide extra button offers.
    static constexpr int kActionNewHero = 10;
    static constexpr int kActionVideoGift = 20;
    static constexpr int kActionRateApp = 30;
    static constexpr int kActionNone = 40;

    // mResultStatus values.
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusPlaying = 1;
    static constexpr int kStatusShowing = 2;
    static constexpr int kStatusDone = 3;

    bool init() override;

    // --- the game's calls ---
    void setGame(int gameId);
    void setGameStart();
    void showScore(int score);
    void addStar(int count);
    void setGameOver();
    void showResultView(bool show);

    // --- the process-wide current game id (1..5) that setGame sets ---
    static int currentGameId();

    // --- stored results of the current game ---
    int getGameBest() const;
    void saveGameBest();
    void saveGameLast();
    void saveGameScoreDB(int gameId);
    void setResultStatusDone();
    static std::string getPlayGameIcon(int gameId);

    // --- pieces of the card ---
    void setTutorialView();
    void showTutorialView();
    void hideTutorialView();
    void showBestFires();
    void playBestFire();
    void showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy);

    // --- the buttons; the pressed item is ignored ---
    void pushMenuCloseCallback(engine::RefCounted* sender);
    void pushMenuShareCallback(engine::RefCounted* sender);
    void pushMenuRetryCallback(engine::RefCounted* sender);
    void pushMenuRankCallback(engine::RefCounted* sender);
    void pushMenuActionCallback(engine::RefCounted* sender);

    // --- read by tests and by the screens that follow ---
    int gameStars() const { return mGameStars; }
    int score() const { return mScore; }
    int gameBest() const { return mGameBest; }
    bool isNewBest() const { return mIsNewBest; }
    int resultStatus() const { return mResultStatus; }
    int actionType() const { return mActionType; }
    const std::string& screenShotPath() const { return mScreenShotPath; }
    int playAllIndex() const { return mPlayAllIndex; }
    engine::Sprite* veil() const { return mVeil.get(); }
    engine::Label* scoreLabel() const { return mScoreLabel.get(); }
    engine::Label* bestLabel() const { return mBestLabel.get(); }
    engine::Label* starsLabel() const { return mStarsLabel.get(); }
    engine::Sprite* tutorialHand() const { return mTutorialHand.get(); }
    // The menus of the five buttons (each holds one item).
    engine::Menu* homeMenu() const { return mHomeMenu.get(); }
    engine::Menu* shareMenu() const { return mShareMenu.get(); }
    engine::Menu* retryMenu() const { return mRetryMenu.get(); }
    engine::Menu* rankMenu() const { return mRankMenu.get(); }
    engine::Menu* actionMenu() const { return mActionMenu.get(); }
    // The icons drawn over the buttons; the extra button has one per offer.
    engine::Sprite* homeIcon() const { return mHomeIcon.get(); }
    engine::Sprite* shareIcon() const { return mShareIcon.get(); }
    engine::Sprite* retryIcon() const { return mRetryIcon.get(); }
    engine::Sprite* rankIcon() const { return mRankIcon.get(); }
    engine::Sprite* heroIcon() const { return mHeroIcon.get(); }
    engine::Sprite* videoIcon() const { return mVideoIcon.get(); }
    engine::Sprite* rateIcon() const { return mRateIcon.get(); }
    engine::Sprite* starsIcon() const { return mStarsIcon.get(); }
    // The icon of the game being played (outside a Play-All run), or null before setGame.
    engine::Sprite* gameIcon() const { return mGameIcon.get(); }

private:
    void buildLabels();
    void buildButtons();
    engine::Ptr<engine::Menu> addButton(engine::Rgb color, float width, engine::Vec2 centre, int z,
                                        void (GameLayerResult::*callback)(engine::RefCounted*));
    engine::Ptr<engine::Sprite> addButtonIcon(const char* file, engine::Vec2 centre, int z);
    void refreshBestLabel();
    void chooseActionButton();
    void slideInCard();
    void playButtonSound();
    bool buttonsWork() const { return mResultStatus == kStatusDone; }

    // Pieces built with the Play-All run, sharing and cross-promotion; empty until then.
    void createPlayAllIcons();
    void gotoPlayAllGame(GameId gameId);
    void retryPlayAll();
    void drawPolygon();
    void createScreenShot();
    void httpRequestApp2App();
    void gotoCharacterScreen();

    int mGameStars = 0;
    int mScore = 0;
    int mGameBest = 0;
    bool mIsNewBest = false;
    std::string mPlayerName;
    int mResultStatus = kStatusReady;
    int mActionType = 0;
    std::string mScreenShotPath;
    std::string mShareText;
    bool mPlaySe = false;
    bool mShowBanner = true;
    std::string mPlayAllOrder;
    int mPlayAllIndex = 0;

    engine::Ptr<engine::Sprite> mVeil;
    engine::Ptr<engine::Label> mScoreLabel;
    engine::Ptr<engine::Label> mBestLabel;
    engine::Ptr<engine::Label> mStarsLabel;
    engine::Ptr<engine::Sprite> mStarsIcon;
    engine::Ptr<engine::Sprite> mTutorialHand;
    engine::Ptr<engine::Menu> mHomeMenu, mShareMenu, mRetryMenu, mRankMenu, mActionMenu;
    engine::Ptr<engine::Sprite> mHomeIcon, mShareIcon, mRetryIcon, mRankIcon;
    engine::Ptr<engine::Sprite> mHeroIcon, mVideoIcon, mRateIcon;
    engine::Ptr<engine::Sprite> mGameIcon;
    // Where the cross-promotion button goes once the result is shown.
    engine::Vec2 mApp2AppAnchor;
};
