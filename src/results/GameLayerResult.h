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
//
// The overlay builds and animates its nodes; the rules behind them live in small units beside it
// that need no scene: StoredResults (what a result stores), PlayAllRun (the run's order, moving on,
// the chart's geometry and rating, storing the run) and Sharing (texts, capture path, thumbnail
// times and place).
#pragma once

#include "base/Constants.h"
#include "base/Screen.h"
#include "results/App2App.h"

#include "engine/DrawNode.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>
#include <string>
#include <vector>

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

    // --- the Play-All run ---
    static std::string getPlayAllIcon(const std::string& order, int pos);
    static int getPlayAllLastScore(const std::string& order, int pos);
    void gotoPlayAllGame(const std::string& digit);
    void addPlayAllStar(int i);
    void drawPolygon();
    void movePlayAllIcon(engine::Sprite* icon, float x, float y);
    void movePolygon(engine::DrawNode* layer);
    void showPolygonScore(engine::Label* label, int i);
    void showResultStarBase(engine::Sprite* base, int i, float duration, float delay);
    void showResultStarIcon(engine::Sprite* star, int i, float duration, float delay);
    void playAllStar(engine::Node* star, engine::Vec2 position);
    void savePlayAllLastScore();

    // --- the screenshot thumbnail ---
    void createScreenShot();
    void showScreenShot();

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
    const std::string& shareText() const { return mShareText; }
    engine::Sprite* veil() const { return mVeil.get(); }
    engine::Label* scoreLabel() const { return mScoreLabel.get(); }
    engine::Label* bestLabel() const { return mBestLabel.get(); }
    engine::Label* starsLabel() const { return mStarsLabel.get(); }
    engine::Sprite* tutorialHand() const { return mTutorialHand.get(); }
    // Whether the card's buttons are built yet (asking for one of them builds them all).
    bool buttonsBuilt() const { return mButtonsBuilt; }
    // The menus of the five buttons (each holds one item).
    engine::Menu* homeMenu() { return buttons().mHomeMenu.get(); }
    engine::Menu* shareMenu() { return buttons().mShareMenu.get(); }
    engine::Menu* retryMenu() { return buttons().mRetryMenu.get(); }
    engine::Menu* rankMenu() { return buttons().mRankMenu.get(); }
    engine::Menu* actionMenu() { return buttons().mActionMenu.get(); }
    // The icons drawn over the buttons; the extra button has one per offer.
    engine::Sprite* homeIcon() { return buttons().mHomeIcon.get(); }
    engine::Sprite* shareIcon() { return buttons().mShareIcon.get(); }
    engine::Sprite* retryIcon() { return buttons().mRetryIcon.get(); }
    engine::Sprite* rankIcon() { return buttons().mRankIcon.get(); }
    engine::Sprite* heroIcon() { return buttons().mHeroIcon.get(); }
    engine::Sprite* videoIcon() { return buttons().mVideoIcon.get(); }
    engine::Sprite* rateIcon() { return buttons().mRateIcon.get(); }
    engine::Sprite* starsIcon() const { return mStarsIcon.get(); }
    // The icon of the game being played (outside a Play-All run), or null before setGame.
    engine::Sprite* gameIcon() const { return mGameIcon.get(); }
    // The run's icons in playing order (empty outside a run), the chart's star places and stars
    // (fifth game only), its score labels and layers (once drawn), and the thumbnail (while it flies).
    const std::vector<engine::Ptr<engine::Sprite>>& playAllIcons() const { return mPlayAllIcons; }
    engine::Sprite* playAllStarBase(int i) const { return mPlayAllStarBases[static_cast<size_t>(i)].get(); }
    engine::Sprite* playAllStarIcon(int i) const { return mPlayAllStars[static_cast<size_t>(i)].get(); }
    engine::Label* polygonScore(int k) const { return mPolygonScores[static_cast<size_t>(k)].get(); }
    engine::DrawNode* chartOutline() const { return mChartOutline.get(); }
    engine::DrawNode* chartScores() const { return mChartScores.get(); }
    int playAllStarsEarned() const { return mPlayAllStarsEarned; }
    engine::Sprite* screenShot() const { return mScreenShot.get(); }
    engine::Sprite* screenShotFrame() const { return mScreenShotFrame.get(); }

    // The card's buttons are not built with the overlay, when the game is built, but one a frame
    // while the fade that shows the game runs (all at once when it is shown without one, or when
    // one of them is asked for).
    bool prepareToDraw() override;
    void onShown() override;

private:
    void buildLabels();
    // Builds the next of the card's buttons with its icons.
    void buildNextButton();
    // The overlay with its buttons built.
    GameLayerResult& buttons();
    engine::Ptr<engine::Menu> addButton(engine::Rgb color, float width, engine::Vec2 centre, int z,
                                        void (GameLayerResult::*callback)(engine::RefCounted*));
    engine::Ptr<engine::Sprite> addButtonIcon(const char* file, engine::Vec2 centre, int z);
    void refreshBestLabel();
    void chooseActionButton();
    void slideInCard();
    void playButtonSound();
    bool buttonsWork() const { return mResultStatus == kStatusDone; }

    void createPlayAllIcons();
    void retryPlayAll();
    engine::Vec2 shareButtonCentre() const;
    float highestRowY() const;
    void gotoCharacterScreen();

public:
    // --- the cross-promotion button (the choice itself is App2App's) ---
    using App2AppItems = ::App2AppItems;
    // Uses the cached document while it is fresh, else fetches it.
    void httpRequestApp2App();
    void httpRequestUrl();
    void httpApp2AppCallback(const engine::HttpResponse& response);
    // Reads the document, draws an app and asks for its icon (or shows the maker's button).
    void parseJson(const std::string& text);
    void httpAppIconCallback(const engine::HttpResponse& response);
    void addApp2AppMenu(const engine::HttpResponse& response);
    void addApp2DevloperMenu();
    void pushMenuApp2App(engine::RefCounted* sender);
    void pushMenuApp2Devloper(engine::RefCounted* sender);
    // The button shown (null until an answer built it) and whether it is the maker's own.
    engine::Menu* app2AppMenu() const { return mApp2AppMenu; }
    bool app2AppIsDeveloper() const { return mApp2AppIsDeveloper; }
    engine::Sprite* app2AppIcon() const { return mApp2AppIconSprite; }
    engine::Label* app2AppBadgeLabel() const { return mApp2AppBadgeLabel; }
    const std::vector<App2AppItems>& app2AppItems() const { return mApp2AppItems; }

private:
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
    int mButtonsMade = 0;
    bool mButtonsBuilt = false;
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

    std::vector<engine::Ptr<engine::Sprite>> mPlayAllIcons;
    std::array<engine::Ptr<engine::Sprite>, kGameCount> mPlayAllStarBases;
    std::array<engine::Ptr<engine::Sprite>, kGameCount> mPlayAllStars;
    std::array<float, kGameCount> mPlayAllStarX{};
    float mPlayAllStarY = 0;
    std::array<engine::Ptr<engine::Label>, kGameCount> mPolygonScores;
    engine::Ptr<engine::DrawNode> mChartOutline, mChartScores;
    int mPlayAllStarsEarned = 0;

    engine::Ptr<engine::Sprite> mScreenShot, mScreenShotFrame;
    // The cross-promotion button: the apps read from the document, the one chosen, and where the
    // button goes (set when the result is shown).
    std::vector<App2AppItems> mApp2AppItems;
    std::string mApp2AppIcon;
    std::string mApp2AppBadge;
    std::string mApp2AppGooglePlay;
    std::string mApp2AppStore;
    float mApp2AppX = 0;
    float mApp2AppY = 0;
    engine::Menu* mApp2AppMenu = nullptr;
    engine::Sprite* mApp2AppIconSprite = nullptr;
    engine::Label* mApp2AppBadgeLabel = nullptr;
    bool mApp2AppIsDeveloper = false;
};
