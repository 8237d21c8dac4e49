// The ranking screen: the best rows of the score history, one game at a time. Six coloured buttons
// along the bottom choose the game (the five games, then the Play-All run) and a bar above them
// marks the chosen one; five bands show rank, score and date. The header carries the title, a
// home button and a share button. A band whose run has a recording that can be played here shows
// a play mark; tapping it plays the run again in its game, which comes back here at its end.
//
// The rows are read from the database afresh at every switch; nothing is cached across screens.
// A database that cannot be read gives an empty list, and the five bands stay with empty texts.
#pragma once

#include "base/Constants.h"
#include "base/Screen.h"
#include "history/Recording.h"
#include "history/SqlMgr.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class ScoreRank : public Screen<ScoreRank> {
public:
    // Six buttons: the five games in their order, then the Play-All run.
    static constexpr int kButtonCount = kGameCount + 1;
    static constexpr int kBandCount = 5;

    bool init() override;
    void onShown() override;

    void showButtonsView(bool show);
    // Switches the shown game (ids 0..5); nothing when newGame equals oldGame.
    void setRankScore(int newGame, int oldGame, float delay);
    // Fades a game's button and icon to `opacity` after `delay`; other ids: nothing.
    void switchRankScore(int game, float delay, int opacity);
    void setRankView(engine::Node* node, int opacity, float duration, float delay);
    void setRankBar(engine::Sprite* sprite, engine::Rgb color, int opacity, float duration, float delay);
    void showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy);

    // The colour, localised title and title x of a game id; Play-All's look for ids outside 0..5.
    engine::Rgb getPlayGameColor(int game) const;
    std::string getPlayGameTitle(int game) const;
    float getPlayGameTitleX(int game) const;

    // --- handlers; the pressed item is ignored ---
    void menuHomeCallback(engine::RefCounted* sender);
    void menuShareCallback(engine::RefCounted* sender);
    void menuPlayAllCallback(engine::RefCounted* sender);
    void menuStickBridgeCallback(engine::RefCounted* sender);
    void menuColorWheelCallback(engine::RefCounted* sender);
    void menuMoveFloorCallback(engine::RefCounted* sender);
    void menuPingPongCallback(engine::RefCounted* sender);
    void menuJumpWallCallback(engine::RefCounted* sender);

    // --- what the screen shows, for tests and the driver ---
    int rankGame() const { return mRankGame; }
    const std::vector<SqlMgr::Score>& rows() const { return mSqlGameScores; }
    // Button k of the row (0..4 the games, 5 Play-All): its menu, item and icon.
    engine::Menu* buttonMenu(int k) const { return mButtonMenus[k]; }
    engine::PictureItem* button(int k) const { return mButtons[k]; }
    engine::Sprite* buttonIcon(int k) const { return mButtonIcons[k]; }
    engine::Sprite* selectionBar() const { return mBar; }
    engine::Label* barTitle() const { return mBarTitle; }
    engine::Sprite* band(int a) const { return mBands[a]; }
    engine::Label* rankLabel(int a) const { return mRankLabels[a]; }
    engine::Label* scoreLabel(int a) const { return mScoreLabels[a]; }
    engine::Label* dateLabel(int a) const { return mDateLabels[a]; }
    // What band a says when it has no row ("No score yet"), empty when it has one.
    engine::Label* emptyLabel(int a) const { return mEmptyLabels[a]; }
    // Band a's play mark (shown when its run can be played back) and what tapping it does.
    engine::Menu* playMark(int a) const { return mPlayMarks[a]; }
    void playRecording(int band);
    engine::MenuItem* homeButton() const { return mHomeButton; }
    engine::MenuItem* shareButton() const { return mShareButton; }

private:
    void addHeader();
    void addGameButtons();
    void addSelectionBar();
    void addBands();
    void readRanks(int game);
    // Plays the button sound and shows the game's ranks.
    void chooseGame(int game);
    // The recording of a row when it is sound, of that row's run, and made at this visible size.
    std::optional<Recording::Run> playableRecording(SqlMgr& db, const SqlMgr::Score& row) const;
    // The same for a Play-All row: its five games' runs, the first made at this visible size.
    std::optional<Recording::PlayAll> playablePlayAll(SqlMgr& db, const SqlMgr::Score& row) const;

    int mRankGame = 0;
    std::vector<SqlMgr::Score> mSqlGameScores;
    engine::Rgb mHeaderColor;
    std::string mShareText;
    bool mPlaySe = false;
    bool mShowBanner = true;

    // Layout, from the visible size when the screen is built.
    engine::Size mVisibleSize;
    float mButtonSide = 0; // B, a sixth of the width
    float mButtonRowY = 0; // the buttons' centre line

    // Children of this layer; they go with it.
    std::array<engine::Menu*, kButtonCount> mButtonMenus{};
    std::array<engine::PictureItem*, kButtonCount> mButtons{};
    std::array<engine::Sprite*, kButtonCount> mButtonIcons{};
    engine::Sprite* mBar = nullptr;
    engine::Label* mBarTitle = nullptr;
    std::array<engine::Sprite*, kBandCount> mBands{};
    std::array<engine::Label*, kBandCount> mRankLabels{};
    std::array<engine::Label*, kBandCount> mScoreLabels{};
    std::array<engine::Label*, kBandCount> mDateLabels{};
    std::array<engine::Label*, kBandCount> mEmptyLabels{};
    std::array<engine::Menu*, kBandCount> mPlayMarks{};
    std::array<std::optional<Recording::Run>, kBandCount> mRecordings;
    std::array<std::optional<Recording::PlayAll>, kBandCount> mPlayAllRecordings;
    engine::MenuItem* mHomeButton = nullptr;
    engine::MenuItem* mShareButton = nullptr;
};
