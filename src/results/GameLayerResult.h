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
// The overlay decides what the card does and when; its pieces build and animate it: ScoreBoard
// (the score, best, star counter, game icon and tutorial hand), CardButtons (the card's five
// buttons), PlayAllChart (the run's icons, its chart and stars), ResultThumbnail (the capture
// flying into the share button) and App2AppButton (the cross-promotion button). The overlay keeps
// the calls the game and its screens make and hands them on. The rules behind it all live in small
// units that need no scene: StoredResults (what a result stores), PlayAllRun (the run's order,
// moving on, the chart's geometry and rating, storing the run), Sharing (texts, capture path,
// thumbnail times and place) and App2App (the cross-promotion draw).
#pragma once

#include "base/Constants.h"
#include "base/Screen.h"
#include "results/App2AppButton.h"
#include "results/CardButtons.h"
#include "results/PlayAllChart.h"
#include "results/ResultThumbnail.h"
#include "results/ScoreBoard.h"

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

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
    void setResultStatusDone() { mResultStatus = kStatusDone; }
    static std::string getPlayGameIcon(int gameId);

    // --- the Play-All run ---
    static std::string getPlayAllIcon(const std::string& order, int pos) { return PlayAllRun::iconAt(order, pos); }
    static int getPlayAllLastScore(const std::string& order, int pos) { return PlayAllRun::lastScoreAt(order, pos); }
    void gotoPlayAllGame(const std::string& digit);
    void addPlayAllStar(int i)
    {
        if (mChart) mChart->addPlayAllStar(i);
    }
    void drawPolygon();
    void movePlayAllIcon(engine::Sprite* icon, float x, float y) { PlayAllChart::movePlayAllIcon(icon, x, y); }
    void movePolygon(engine::DrawNode* layer) { PlayAllChart::movePolygon(layer); }
    void showPolygonScore(engine::Label* label, int i) { PlayAllChart::showPolygonScore(label, i); }
    void showResultStarBase(engine::Sprite* base, int i, float duration, float delay)
    {
        PlayAllChart::showResultStarBase(base, i, duration, delay);
    }
    void showResultStarIcon(engine::Sprite* star, int i, float duration, float delay)
    {
        if (mChart) mChart->showResultStarIcon(star, i, duration, delay);
    }
    void playAllStar(engine::Node* star, engine::Vec2 position);
    // The worker gets copies of the two values it needs: this overlay may be gone before it ends.
    // Stores the run's total with the run's recording (its five games' runs, when all were recorded).
    void savePlayAllLastScore();

    // --- the screenshot thumbnail ---
    void createScreenShot();
    void showScreenShot() { mThumbnail.showScreenShot(shareButtonCentre()); }

    // --- pieces of the card ---
    void setTutorialView();
    void showTutorialView();
    void hideTutorialView() { mBoard->hideTutorialView(); }
    void showBestFires();
    void playBestFire();
    void showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy)
    {
        CardButtons::showView(node, opacity, duration, delay, dx, dy);
    }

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
    engine::Label* scoreLabel() const { return mBoard->scoreLabel(); }
    engine::Label* bestLabel() const { return mBoard->bestLabel(); }
    engine::Label* starsLabel() const { return mBoard->starsLabel(); }
    engine::Sprite* tutorialHand() const { return mBoard->tutorialHand(); }
    // Whether the card's buttons are built yet (asking for one of them builds them all).
    bool buttonsBuilt() const { return mButtons->isBuilt(); }
    // The menus of the five buttons (each holds one item).
    engine::Menu* homeMenu() { return buttons().homeMenu(); }
    engine::Menu* shareMenu() { return buttons().shareMenu(); }
    engine::Menu* retryMenu() { return buttons().retryMenu(); }
    engine::Menu* rankMenu() { return buttons().rankMenu(); }
    engine::Menu* actionMenu() { return buttons().actionMenu(); }
    // The icons drawn over the buttons; the extra button has one per offer.
    engine::Sprite* homeIcon() { return buttons().homeIcon(); }
    engine::Sprite* shareIcon() { return buttons().shareIcon(); }
    engine::Sprite* retryIcon() { return buttons().retryIcon(); }
    engine::Sprite* rankIcon() { return buttons().rankIcon(); }
    engine::Sprite* heroIcon() { return buttons().heroIcon(); }
    engine::Sprite* videoIcon() { return buttons().videoIcon(); }
    engine::Sprite* rateIcon() { return buttons().rateIcon(); }
    engine::Sprite* starsIcon() const { return mBoard->starsIcon(); }
    // The icon of the game being played (outside a Play-All run), or null before setGame.
    engine::Sprite* gameIcon() const { return mBoard->gameIcon(); }
    // The run's icons in playing order (empty outside a run), the chart's star places and stars
    // (fifth game only), its score labels and layers (once drawn), and the thumbnail (while it flies).
    const std::vector<engine::Ptr<engine::Sprite>>& playAllIcons() const;
    engine::Sprite* playAllStarBase(int i) const { return mChart ? mChart->starBase(i) : nullptr; }
    engine::Sprite* playAllStarIcon(int i) const { return mChart ? mChart->star(i) : nullptr; }
    engine::Label* polygonScore(int k) const { return mChart ? mChart->scoreLabel(k) : nullptr; }
    engine::Label* playAllTotal() const { return mChart ? mChart->totalLabel() : nullptr; }
    engine::DrawNode* chartOutline() const { return mChart ? mChart->outline() : nullptr; }
    engine::DrawNode* chartScores() const { return mChart ? mChart->scores() : nullptr; }
    int playAllStarsEarned() const { return mPlayAllStarsEarned; }
    // Once the card is shown: the height of the free strip just above its highest row of buttons
    // (the extra button's when it is offered), below the thumbnail and the run's chart, where a
    // notice of `height` hides nothing of the card; its centre. Negative while the game is played.
    float freeStripCentreY(float height) const;
    engine::Sprite* screenShot() const { return mThumbnail.picture(); }
    engine::Sprite* screenShotFrame() const { return mThumbnail.frame(); }

    // The card's buttons are not built with the overlay, when the game is built, but one a frame
    // while the fade that shows the game runs (all at once when it is shown without one, or when
    // one of them is asked for).
    bool prepareToDraw() override;
    void onShown() override;

private:
    // The card's buttons, all built.
    CardButtons& buttons();
    void refreshBestLabel();
    // The card, its advert and its cross-promotion button, once the game-over capture is drawn.
    void showCard();
    void chooseActionButton();
    void slideInCard();
    void playButtonSound();
    bool buttonsWork() const { return mResultStatus == kStatusDone; }

    void retryPlayAll() { PlayAllRun::start(Navigation::Transition::Slide); }
    engine::Vec2 shareButtonCentre() const { return mButtons->shareButtonCentre(); }
    float highestRowY() const { return mButtons->highestRowY(mActionType != kActionNone); }
    void gotoCharacterScreen();
    // Ends a played-back run (once) and goes back to the ranking.
    void leaveReplay();

public:
    // --- the cross-promotion button (App2AppButton's; the choice itself is App2App's) ---
    using App2AppItems = ::App2AppItems;
    // Uses the cached document while it is fresh, else fetches it.
    void httpRequestApp2App() { app2AppButton().httpRequestApp2App(); }
    void httpRequestUrl() { app2AppButton().httpRequestUrl(); }
    void httpApp2AppCallback(const engine::HttpResponse& response) { app2AppButton().httpApp2AppCallback(response); }
    // Reads the document, draws an app and asks for its icon (or shows the maker's button).
    void parseJson(const std::string& text) { app2AppButton().parseJson(text); }
    void httpAppIconCallback(const engine::HttpResponse& response) { app2AppButton().httpAppIconCallback(response); }
    void addApp2AppMenu(const engine::Image* icon, const std::string& url)
    {
        app2AppButton().addApp2AppMenu(icon, url);
    }
    void addApp2DevloperMenu() { app2AppButton().addApp2DevloperMenu(); }
    void pushMenuApp2App(engine::RefCounted* sender) { app2AppButton().pushMenuApp2App(sender); }
    void pushMenuApp2Devloper(engine::RefCounted* sender) { app2AppButton().pushMenuApp2Devloper(sender); }
    // The button shown (null until an answer built it) and whether it is the maker's own.
    engine::Menu* app2AppMenu() const { return mApp2AppButton ? mApp2AppButton->menu() : nullptr; }
    bool app2AppIsDeveloper() const { return mApp2AppButton && mApp2AppButton->isDeveloper(); }
    engine::Sprite* app2AppIcon() const { return mApp2AppButton ? mApp2AppButton->icon() : nullptr; }
    engine::Label* app2AppBadgeLabel() const { return mApp2AppButton ? mApp2AppButton->badgeLabel() : nullptr; }
    const std::vector<App2AppItems>& app2AppItems() const;

private:
    // The button's node, made in the veil on the first call that needs it, at the corner set when
    // the result is shown.
    App2AppButton& app2AppButton();

    int mGameStars = 0;
    int mScore = 0;
    int mGameBest = 0;
    bool mIsNewBest = false;
    std::string mPlayerName;
    int mResultStatus = kStatusReady;
    int mActionType = 0;
    std::string mScreenShotPath;
    // The picture of that capture, which the thumbnail shows.
    engine::Ptr<engine::Texture> mScreenShotPicture;
    std::string mShareText;
    bool mPlaySe = false;
    bool mShowBanner = true;
    std::string mPlayAllOrder;
    int mPlayAllIndex = 0;
    // The game plays a recorded run back: nothing is stored, shown as earned or offered.
    bool mReplay = false;
    bool mLeftReplay = false;

    engine::Ptr<engine::Sprite> mVeil;
    ScoreBoard* mBoard = nullptr;    // a child of the veil
    CardButtons* mButtons = nullptr; // a child of the veil

    // In a run: the run's icons, and in its fifth game the chart (a child of the veil).
    PlayAllChart* mChart = nullptr;
    int mPlayAllStarsEarned = 0;

    ResultThumbnail mThumbnail;
    // The cross-promotion button (a child of the veil once made) and its corner, set when the
    // result is shown.
    App2AppButton* mApp2AppButton = nullptr;
    float mApp2AppX = 0;
    float mApp2AppY = 0;
};
