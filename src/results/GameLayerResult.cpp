// The result overlay: built once with its game's layer, quiet during play but for the score, the
// star counter and the tutorial hand, and turned into the result card when the game is over.
//
// The card's nodes all exist from the start, hidden and transparent, so showing the result only
// moves and fades them in; nothing is built at the moment the player is waiting for the buttons.
// The overlay decides what happens and when; its pieces (the score board, the buttons, the
// chart, the thumbnail, the cross-promotion button) build and animate what it tells them.
#include "results/GameLayerResult.h"

#include "base/Games.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/Screenshot.h"
#include "heroes/HeroCatalogue.h"
#include "history/RunRecorder.h"
#include "host/NativeController.h"
#include "results/PlayAllRun.h"
#include "results/Sharing.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <string>

using engine::Ptr;
using engine::Vec2;

namespace {

// The game being played, shared by every overlay of the process: a Play-All run's games set it
// one after another, and the ranking screen reads what was played last.
GameId gCurrentGameId = 0;

// Drawing order inside the veil; the pieces keep their own drawing orders inside themselves.
constexpr int kVeilZ = 0;
constexpr int kButtonsZ = 9;
constexpr int kBestFireZ = 101;
constexpr int kBoardZ = 200;
constexpr int kApp2AppZ = 201;
constexpr int kChartZ = 209;     // the run's icons and chart, above everything else in the veil
constexpr int kThumbnailZ = 999; // in the overlay itself, above the veil

// Design lengths (1280-wide units).
constexpr float kButtonHeight = 200;
constexpr float kCornerInset = 100; // centre of the corner icons from the screen's edges
constexpr float kFreeStripGap = 8;  // between the highest row of buttons and a notice above it

// The score's height, as a share of the screen's: the fireworks burst around it.
constexpr float kScoreHeight = 0.85f;

// The card's slide-in, beside the buttons'.
constexpr int kVeilOpacity = 192;
constexpr int kShownOpacity = 255;
constexpr float kVeilFadeSeconds = 0.5f;
constexpr float kBestFadeSeconds = 0.5f;
constexpr float kBestDelay = 0.9f;
constexpr float kButtonsWorkAfter = 1.0f;

// When the tutorial hand first shows.
constexpr float kHandDelay = 3.0f;

// The new-best fireworks.
constexpr int kBestFireCount = 99;
constexpr float kBestFireInterval = 0.618f;

// Play-All positions: the last game of a run, and none.
constexpr int kPlayAllLast = PlayAllRun::kLastPosition;
constexpr int kNoPlayAll = PlayAllRun::kNotInRun;

// The cross-promotion button's corner: right of the game icon in a single game, over the run's
// icons in a Play-All run.
constexpr float kApp2AppSingleX = 200 * 1.382f;
constexpr float kApp2AppPlayAllX = 200 * 0.5f;

// The run is stored this long after the chart is drawn.
constexpr float kSaveRunAfter = 0.5f;

const char* const kTimerTutorial = "tutorial";
const char* const kTimerStatusDone = "statusDone";
const char* const kTimerThumbnail = "thumbnail";
const char* const kTimerBestFire = "bestFire";
const char* const kTimerSaveRun = "saveRun";
const char* const kTimerShowCard = "showCard";
const char* const kTimerReplayEnd = "replayEnd";

// A played-back run's end stays on screen this long before the ranking comes back.
constexpr float kReplayEndSeconds = 1.5f;

} // namespace

// --- building --------------------------------------------------------------------------------------

bool GameLayerResult::init()
{
    if (!Screen::init()) return false;

    mGameStars = SaveData::loadInt(UDKEY_GAME_STARS);
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mPlayAllOrder = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    mPlayAllIndex = SaveData::loadInt(UDKEY_PLAYALL_INDEX);
    // A played-back game stands where its run puts it, whatever run the settings tell of.
    mReplay = RunRecorder::isPlayingBack();
    if (mReplay) {
        mPlayAllIndex = RunRecorder::playbackPosition();
        mPlayAllOrder = RunRecorder::playbackOrder();
    }
    mScore = 0;
    mIsNewBest = false;
    mPlayerName = "";
    mShowBanner = true;
    mResultStatus = kStatusReady;
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const float w = visible.width;
    const float h = visible.height;

    // The veil dims the game behind the card; its children keep their own opacity.
    mVeil = engine::Sprite::create();
    mVeil->setPictureRect(engine::Rect(0, 0, w, h));
    mVeil->setColor(engine::Rgb::kWhite);
    mVeil->setOpacity(0);
    mVeil->setOpacityCascades(false);
    mVeil->setPosition(w / 2, h / 2);
    addChild(mVeil, kVeilZ);

    auto answer = [this](void (GameLayerResult::*callback)(engine::RefCounted*)) {
        return [this, callback](engine::RefCounted* sender) { (this->*callback)(sender); };
    };
    Ptr<CardButtons> buttons = CardButtons::create(
        UtilitiesView::bannerAdHeight(mShowBanner),
        {answer(&GameLayerResult::pushMenuCloseCallback), answer(&GameLayerResult::pushMenuShareCallback),
         answer(&GameLayerResult::pushMenuRetryCallback), answer(&GameLayerResult::pushMenuRankCallback),
         answer(&GameLayerResult::pushMenuActionCallback)});
    mButtons = buttons.get();
    mVeil->addChild(buttons, kButtonsZ);

    Ptr<ScoreBoard> board = ScoreBoard::create(mGameStars, mScore, mGameBest);
    mBoard = board.get();
    mVeil->addChild(board, kBoardZ);
    if (mPlayAllIndex != kNoPlayAll) {
        Ptr<PlayAllChart> chart = PlayAllChart::create(mPlayAllOrder, mPlayAllIndex);
        chart->onStarLanded = [this](engine::Node* star, Vec2 place) { playAllStar(star, place); };
        mChart = chart.get();
        mVeil->addChild(chart, kChartZ);
    }

    setTutorialView();

    AppScreens::addBackKeyListener(this, [this] {
        if (mReplay)
            leaveReplay();
        else
            pushMenuCloseCallback(nullptr);
    });
    return true;
}

bool GameLayerResult::prepareToDraw()
{
    if (mButtons->isBuilt()) return false;
    mButtons->buildNextButton();
    return true;
}

void GameLayerResult::onShown()
{
    Screen::onShown();
    // Any buttons that prepareToDraw has not reached are finished here in one go.
    buttons();
}

CardButtons& GameLayerResult::buttons()
{
    mButtons->buildAll();
    return *mButtons;
}

// --- the game's calls ------------------------------------------------------------------------------

int GameLayerResult::currentGameId()
{
    return gCurrentGameId;
}

void GameLayerResult::setGame(int gameId)
{
    gCurrentGameId = gameId;
    mGameBest = getGameBest();
    refreshBestLabel();

    if (mPlayAllIndex == kNoPlayAll) mBoard->showGameIcon(getPlayGameIcon(gameId));
}

void GameLayerResult::setGameStart()
{
    // Only the first start counts. A later call, for instance on another tap, must not take an
    // overlay that is showing its result back to the playing state.
    if (mResultStatus != kStatusReady) return;
    mResultStatus = kStatusPlaying;
    hideTutorialView();
}

void GameLayerResult::showScore(int score)
{
    mScore = score;
    mBoard->showScore(mScore);

    if (score > 0 && score > mGameBest) {
        mGameBest = score;
        refreshBestLabel();
        if (!mIsNewBest) {
            mIsNewBest = true;
            mBoard->popBest();
        }
    }
}

void GameLayerResult::refreshBestLabel()
{
    mBoard->showBest(mGameBest);
}

void GameLayerResult::addStar(int count)
{
    mGameStars = SaveData::saturatingAdd(mGameStars, count);
    mBoard->showStars(mGameStars);
}

void GameLayerResult::setGameOver()
{
    if (mReplay) return; // a played-back run leaves no picture to share
    const std::string path = screenshotPath();
    // The capture finishes after the next frame; holding the overlay keeps the answer safe even if
    // the scene is replaced in between.
    Ptr<GameLayerResult> self(this);
    engine::Director::instance()->captureFrame(
        [self](bool ok, const std::string& written) {
            if (ok) {
                self->mScreenShotPath = written;
                self->mScreenShotPicture = engine::Director::instance()->capturedPicture();
            } else
                engine::log("GameLayerResult: screen capture into %s failed", written.c_str());
        },
        path);
}

// --- the result ------------------------------------------------------------------------------------

void GameLayerResult::showResultView(bool show)
{
    if (!show) return;
    if (mReplay) {
        // Nothing of a played-back run is stored or offered: a Play-All run goes on to its next
        // game as it did, and the end goes back to the ranking.
        RunRecorder::gameEnded(mScore);
        if (mPlayAllIndex >= PlayAllRun::kFirstPosition && mPlayAllIndex < kPlayAllLast) {
            gotoPlayAllGame(PlayAllRun::digitAt(mPlayAllOrder, mPlayAllIndex));
            return;
        }
        runAfter([this](float) { leaveReplay(); }, kReplayEndSeconds, kTimerReplayEnd);
        return;
    }
    if (mResultStatus == kStatusPlaying) mResultStatus = kStatusShowing;

    SaveData::saveInt(UDKEY_GAME_STARS, mGameStars);
    saveGameLast();
    saveGameScoreDB(gCurrentGameId);
    if (mIsNewBest) {
        saveGameBest();
        if (mPlayAllIndex == kNoPlayAll) showBestFires();
    }

    // Games one to four of a run: straight on to the next game, no card, advert or fireworks.
    if (mPlayAllIndex >= PlayAllRun::kFirstPosition && mPlayAllIndex < kPlayAllLast) {
        mPlayAllIndex = PlayAllRun::moveOn(mPlayAllIndex);
        gotoPlayAllGame(PlayAllRun::digitAt(mPlayAllOrder, mPlayAllIndex - 1));
        return;
    }

    StoredResults::saveLastGamesNumber(mPlayAllIndex == kNoPlayAll ? gCurrentGameId : kGamePlayAll);
    showCard();
}

void GameLayerResult::showCard()
{
    // A game that shows its result in the step its hero fails (Jump Wall) would otherwise have the
    // advert, the cross-promotion button and the card's first frame in its game-over capture.
    if (engine::Director::instance()->captureAwaitsFrame()) {
        runAfter([this](float) { showCard(); }, 0, kTimerShowCard);
        return;
    }
    NativeController::showAdmobBanner();
    if (StoredResults::countResultForInterstitial()) NativeController::showAdmobInterstitial();

    const float h = engine::Director::instance()->visibleSize().height;
    mApp2AppX = fit(mPlayAllIndex == kNoPlayAll ? kApp2AppSingleX : kApp2AppPlayAllX);
    mApp2AppY = h - fit(kCornerInset);
    httpRequestApp2App();

    chooseActionButton();
    slideInCard();

    runAfter([this](float) { setResultStatusDone(); }, kButtonsWorkAfter, kTimerStatusDone);

    if (mPlayAllIndex == kPlayAllLast) {
        // A pop-up still running from the last point would bring the labels back over the chart.
        for (engine::Label* label : {scoreLabel(), bestLabel()}) {
            label->stopActions();
            UtilitiesView::fadeOutAnime(label, 1.0f);
        }
        drawPolygon();
    } else {
        runAfter([this](float) { createScreenShot(); }, Sharing::thumbnailDelay(mActionType != kActionNone),
                 kTimerThumbnail);
    }
}

// What the wide button offers, best offer first: a hero the wallet can buy, the daily video gift,
// rating this version; otherwise the button stays away.
void GameLayerResult::chooseActionButton()
{
    // Two conditions make a hero offer: enough stars and a hero still to be had. The video gift
    // likewise needs both its time to have come and a video ready to play. The first match wins,
    // so a player who could have all three sees the hero.
    if (UtilitiesFunc::checkHeroStar(mGameStars) && UtilitiesFunc::checkHasNewHero())
        mActionType = kActionNewHero;
    else if (UtilitiesFunc::checkHeroTime() && NativeController::getAdmobRewardVideoRecived())
        mActionType = kActionVideoGift;
    else if (!UtilitiesFunc::checkSaveRate())
        mActionType = kActionRateApp;
    else
        mActionType = kActionNone;
}

void GameLayerResult::slideInCard()
{
    showView(mVeil.get(), kVeilOpacity, kVeilFadeSeconds, 0, 0, 0);
    if (mPlayAllIndex == kNoPlayAll) showView(bestLabel(), kShownOpacity, kBestFadeSeconds, kBestDelay, 0, 0);
    CardButtons& card = buttons();
    engine::Sprite* extraIcon = nullptr;
    if (mActionType == kActionNewHero) extraIcon = card.heroIcon();
    if (mActionType == kActionVideoGift) extraIcon = card.videoIcon();
    if (mActionType == kActionRateApp) extraIcon = card.rateIcon();
    card.slideIn(extraIcon);
}

// --- stored results --------------------------------------------------------------------------------

int GameLayerResult::getGameBest() const
{
    return StoredResults::bestOf(gCurrentGameId);
}

void GameLayerResult::saveGameBest()
{
    StoredResults::saveBest(gCurrentGameId, mGameBest);
}

void GameLayerResult::saveGameLast()
{
    StoredResults::saveLast(gCurrentGameId, mScore);
}

void GameLayerResult::saveGameScoreDB(int gameId)
{
    // A single game's row carries its recording; a Play-All run's games go into the run's.
    std::optional<Recording::Run> run = RunRecorder::finish(mScore);
    std::vector<uint8_t> recording;
    if (run && mPlayAllIndex == kNoPlayAll) recording = Recording::write(*run);
    if (run && mPlayAllIndex != kNoPlayAll) RunRecorder::keepForPlayAll(mPlayAllIndex, mPlayAllOrder, *run);
    StoredResults::saveHistoryRow(gameId, mPlayerName, mScore, std::move(recording));
}

void GameLayerResult::savePlayAllLastScore()
{
    const std::optional<Recording::PlayAll> run = RunRecorder::finishPlayAll(mScore);
    PlayAllRun::storeRunOnWorker(mScore, mPlayerName, run ? Recording::writePlayAll(*run) : std::vector<uint8_t>());
}

void GameLayerResult::leaveReplay()
{
    if (mLeftReplay) return;
    mLeftReplay = true;
    RunRecorder::stopPlayback();
    Navigation::openRanking();
}

std::string GameLayerResult::getPlayGameIcon(int gameId)
{
    return gameOrPlayAll(gameId).icon;
}

// --- the tutorial hand -----------------------------------------------------------------------------

void GameLayerResult::setTutorialView()
{
    runAfter([this](float) { showTutorialView(); }, kHandDelay, kTimerTutorial);
}

void GameLayerResult::showTutorialView()
{
    if (mResultStatus != kStatusReady) return;
    mBoard->showTutorialView([this] { showTutorialView(); });
}

// --- the new-best fireworks ------------------------------------------------------------------------

void GameLayerResult::showBestFires()
{
    // The repeat argument is one less than the number of bursts, as the first is not a repeat. At
    // 0.618 seconds each, 99 bursts last about a minute.
    startTimer([this](float) { playBestFire(); }, kBestFireInterval, kBestFireCount - 1, 0, kTimerBestFire);
}

void GameLayerResult::playBestFire()
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const float scoreY = visible.height * kScoreHeight;
    const int d = static_cast<int>(visible.height - scoreY);
    const Vec2 at(visible.width / 2 + static_cast<float>(UtilitiesFunc::iRandom(-d, d)),
                  scoreY + static_cast<float>(UtilitiesFunc::iRandom(-d, d)));
    if (Ptr<engine::ParticleSystem> fire = UtilitiesView::particleBestFire(at)) mVeil->addChild(fire, kBestFireZ);
    UtilitiesFunc::playSe(SOUND_SE_BOOM, mPlaySe);
    mBoard->popBest();
}

// --- the buttons -----------------------------------------------------------------------------------

void GameLayerResult::playButtonSound()
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
}

void GameLayerResult::pushMenuCloseCallback(engine::RefCounted*)
{
    // The sound comes before the test, here and in the other button callbacks, so a press that is
    // too early is heard although it does nothing.
    playButtonSound();
    if (!buttonsWork()) return;
    Navigation::goHome();
}

void GameLayerResult::pushMenuShareCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    const bool afterRun = mPlayAllIndex == kPlayAllLast;
    // After a run the picture should show the chart, not the fifth game's ending: capture again.
    // The capture rewrites the same file, so the path handed over below stays right.
    if (afterRun) setGameOver();
    // After a run both numbers are the run's own: drawPolygon has replaced mScore with the total
    // and mGameBest with the best of the runs. The text is kept in a member, so the pointer given
    // to the host stays valid after this method returns.
    mShareText = Sharing::gameOverText(Sharing::gameOverTitle(gCurrentGameId, afterRun), mScore, mGameBest);
    // A failed capture leaves the path empty: the host then shares the text alone.
    NativeController::openShareDialog(mShareText.c_str(), mScreenShotPath.c_str());
}

void GameLayerResult::pushMenuRetryCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    // At the end of a run, retry means a whole new run, not the fifth game again.
    if (mPlayAllIndex == kPlayAllLast) {
        retryPlayAll();
        return;
    }
    // An id without an entry in the list of games, such as the 0 the variable starts with, cannot
    // be started, so the press ends here.
    if (mPlayAllIndex != kNoPlayAll || !findGame(gCurrentGameId)) return;
    Navigation::startGame(gCurrentGameId);
}

void GameLayerResult::pushMenuRankCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    if (mPlayAllIndex == kPlayAllLast) {
        NativeController::showLearderBoard(kPlayAllInfo.leaderboard);
        return;
    }
    // The lookup can come back null, so it is tested before the leaderboard is read from it. A
    // press in the middle of a run does nothing either.
    if (mPlayAllIndex != kNoPlayAll || !findGame(gCurrentGameId)) return;
    NativeController::showLearderBoard(findGame(gCurrentGameId)->leaderboard);
}

void GameLayerResult::pushMenuActionCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    switch (mActionType) {
    // Both offers lead to the same screen, so the choice between them affects only the icon on the
    // button.
    case kActionNewHero:
    case kActionVideoGift:
        gotoCharacterScreen();
        break;
    case kActionRateApp:
        // The version is stored as soon as the player agrees to go to the store, since nothing
        // here learns whether a rating was given.
        SaveData::saveString(UDKEY_RATE_VERSION, SaveData::loadString(UDKEY_THIS_VERSION));
        NativeController::openStoreRate();
        break;
    default:
        break;
    }
}

// --- the Play-All run ------------------------------------------------------------------------------

void GameLayerResult::gotoPlayAllGame(const std::string& digit)
{
    if (PlayAllRun::showGame(digit, Navigation::Transition::Slide)) return;
    // A damaged order: the run cannot go on, and this overlay's
    // buttons never start working mid-run, so leave for the main menu rather than stand still.
    engine::log("GameLayerResult: the run cannot go on to \"%s\"; back to the main menu", digit.c_str());
    Navigation::goHome();
}

void GameLayerResult::drawPolygon()
{
    if (!mChart) return;
    const PlayAllRun::Rating rating = mChart->drawPolygon(highestRowY());
    mScore = rating.total;
    mPlayAllStarsEarned = rating.stars;
    runAfter([this](float) { savePlayAllLastScore(); }, kSaveRunAfter, kTimerSaveRun);
    mGameBest = PlayAllRun::recordBest(mScore);
    PlayAllRun::recordLast(mScore);
}

float GameLayerResult::freeStripCentreY(float height) const
{
    if (mResultStatus < kStatusShowing) return -1;
    return highestRowY() + fit(kButtonHeight) / 2 + fit(kFreeStripGap) + height / 2;
}

const std::vector<Ptr<engine::Sprite>>& GameLayerResult::playAllIcons() const
{
    static const std::vector<Ptr<engine::Sprite>> none;
    return mChart ? mChart->icons() : none;
}

void GameLayerResult::playAllStar(engine::Node*, Vec2 position)
{
    UtilitiesFunc::playSe(SOUND_SE_BOOM, mPlaySe);
    if (Ptr<engine::ParticleSystem> burst = UtilitiesView::particlPlayAllStar(position))
        mVeil->addChild(burst, kBestFireZ);
}

// --- the screenshot thumbnail ----------------------------------------------------------------------

void GameLayerResult::createScreenShot()
{
    UtilitiesFunc::playSe(SOUND_SE_SHUTTER, mPlaySe);
    if (mScreenShotPath.empty()) return; // no capture succeeded: no thumbnail
    if (mThumbnail.createScreenShot(this, kThumbnailZ, mScreenShotPicture, UtilitiesView::bannerAdHeight(mShowBanner),
                                    fit(kButtonHeight), mActionType != kActionNone))
        showScreenShot();
}

// --- the cross-promotion button --------------------------------------------------------------------

App2AppButton& GameLayerResult::app2AppButton()
{
    if (!mApp2AppButton) {
        Ptr<App2AppButton> button = App2AppButton::create(Vec2(mApp2AppX, mApp2AppY));
        mApp2AppButton = button.get();
        mVeil->addChild(button, kApp2AppZ);
    }
    return *mApp2AppButton;
}

const std::vector<App2AppItems>& GameLayerResult::app2AppItems() const
{
    static const std::vector<App2AppItems> none;
    return mApp2AppButton ? mApp2AppButton->items() : none;
}

void GameLayerResult::gotoCharacterScreen()
{
    Navigation::openCharacters();
}
