// The result overlay: built once with its game's layer, quiet during play but for the score, the
// star counter and the tutorial hand, and turned into the result card when the game is over.
//
// The card's nodes all exist from the start, hidden and transparent, so showing the result only
// moves and fades them in; nothing is built at the moment the player is waiting for the buttons.
#include "results/GameLayerResult.h"

#include "base/BuildSettings.h"
#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/Screenshot.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "host/NativeController.h"
#include "results/PlayAllRun.h"
#include "results/Sharing.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

#include <string>

using engine::Ptr;
using engine::Vec2;

namespace {

// The game being played, shared by every overlay of the process: a Play-All run's games set it
// one after another, and the ranking screen reads what was played last.
GameId gCurrentGameId = 0;

// Drawing order inside the veil.
constexpr int kVeilZ = 0;
constexpr int kExtraButtonZ = 9;
constexpr int kRowButtonZ = 10;
constexpr int kHomeButtonZ = 11;
constexpr int kBestFireZ = 101;
constexpr int kStarsZ = 200;
constexpr int kLabelZ = 201;
constexpr int kChartOutlineZ = 209;
constexpr int kChartScoresZ = 210;
constexpr int kGameIconZ = 211; // also the run's icons and the chart's labels
constexpr int kStarBaseZ = 212;
constexpr int kStarZ = 213;
constexpr int kThumbnailZ = 999; // in the overlay itself, above the veil

// Design lengths (1280-wide units).
constexpr float kIconSize = 200;
constexpr float kButtonHeight = 200;
constexpr float kRowAboveBanner = 100;
constexpr float kCornerInset = 100; // centre of the corner icons from the screen's edges
constexpr float kStarsBoxWidth = 320;
constexpr float kStarsBoxHeight = 200;
constexpr float kStarsFontSize = 80;
constexpr float kStarsGap = 12; // between the counter's right end and the star icon's box
constexpr float kLabelBoxWidth = 1280;
constexpr float kScoreFontSize = 192;
constexpr float kScoreBoxHeight = 256;
constexpr float kBestFontSize = 64;
constexpr float kBestBoxHeight = 128;
constexpr float kSlideDistance = -128; // the card's pieces rise from this far below their place

// Proportions of the screen.
constexpr float kScoreHeight = 0.85f;
constexpr float kBestGapFactor = 0.382f;
constexpr float kHandHeight = 0.382f;
constexpr float kSmallButtonShare = 0.382f; // of half the width
constexpr float kLargeButtonShare = 0.618f;

// Opacities.
constexpr int kVeilOpacity = 192;
constexpr int kShownOpacity = 255;
constexpr uint8_t kHandDimOpacity = 128;

// The tutorial hand: when it first shows and how it pulses.
constexpr float kHandDelay = 3.0f;
constexpr float kHandGrowSeconds = 0.25f;
constexpr float kHandGrowScale = 1.382f;
constexpr float kHandSwellSeconds = 1.0f;
constexpr float kHandSwellScale = 1.618f;
constexpr float kHandShrinkScale = 0.1f;
constexpr float kHandEaseRate = 3;

// The card's slide-in.
constexpr float kSlideEaseRate = 2;
constexpr float kVeilFadeSeconds = 0.5f;
constexpr float kButtonSlideSeconds = 0.25f;
constexpr float kBestFadeSeconds = 0.5f;
constexpr float kExtraSlideSeconds = 0.5f;
constexpr float kHomeDelay = 0.5f;
constexpr float kShareDelay = 0.6f;
constexpr float kRetryDelay = 0.7f;
constexpr float kRankDelay = 0.8f;
constexpr float kBestDelay = 0.9f;
constexpr float kExtraDelay = 1.0f;
constexpr float kButtonsWorkAfter = 1.0f;

// The new-best fireworks.
constexpr int kBestFireCount = 99;
constexpr float kBestFireInterval = 0.618f;

// Play-All positions: the last game of a run, and none.
constexpr int kPlayAllLast = PlayAllRun::kLastPosition;
constexpr int kNoPlayAll = PlayAllRun::kNotInRun;

// The run's icons along the top: their pitch (in icon sides) and how dim the others are.
constexpr float kRunIconPitch = 0.667f;
constexpr float kRunIconFirst = 0.5f;
constexpr float kRunIconPopScale = 2.0f;
constexpr uint8_t kRunIconDimOpacity = 32;

// The chart: how its pieces arrive.
constexpr float kChartMoveSeconds = 1.0f;
constexpr uint8_t kChartIconOpacity = 192;
constexpr float kChartEaseRate = 2;
constexpr float kChartStartHeight = 0.618f; // the layers slide down from this share of H
constexpr float kChartLabelFontSize = 64;
constexpr float kChartLabelBox = 128;
constexpr float kChartLabelDelay = 1.0f;
constexpr float kChartLabelPitch = 0.1f;
constexpr float kChartLabelFadeSeconds = 1.0f;
constexpr float kChartLineRadius = 1;
constexpr float kChartBorderWidth = 2;
constexpr float kSaveRunAfter = 0.5f;
constexpr engine::RgbaF kChartGrey(0.75f, 0.75f, 0.75f, 0.75f);
constexpr engine::RgbaF kChartScoreFill(1.0f, 0.3f, 0.58f, 0.75f);
constexpr engine::RgbaF kChartOutlineFill(0, 0, 0, 0);

// The rating's stars above the chart.
constexpr float kStarHeight = 0.888f;
constexpr float kStarSize = 256;
constexpr float kStarPitch = 0.618f; // of a star's side
constexpr float kStarFlyFrom = 0.2f; // of a star's side, above and outwards
constexpr float kStarFlyScale = 2.0f;
constexpr float kStarBaseSeconds = 0.25f;
constexpr float kStarBaseDelay = 1.382f;
constexpr float kStarFlySeconds = 0.382f;
constexpr float kStarPitchSeconds = 0.382f * 1.382f;

// The cross-promotion button's corner: right of the game icon in a single game, over the run's
// icons in a Play-All run.
constexpr float kApp2AppSingleX = 200 * 1.382f;
constexpr float kApp2AppPlayAllX = 200 * 0.5f;
// The cross-promotion button, its icon and its badge; the badge sits up and right by this share
// of the button's overhang over it.
constexpr float kApp2AppButtonSize = 144;
constexpr float kApp2AppIconSize = 120;
constexpr float kApp2AppBadgeSize = 64;
constexpr float kApp2AppBadgeShift = 0.72f;

const char* const kTimerTutorial = "tutorial";
const char* const kTimerStatusDone = "statusDone";
const char* const kTimerThumbnail = "thumbnail";
const char* const kTimerBestFire = "bestFire";
const char* const kTimerSaveRun = "saveRun";

std::string bestText(int best)
{
    // The format comes from a text file, so it is filled in, never handed to printf.
    return LocalizedText::fillFormat(LocalizedString("GameBest", "GameBest"), {}, {best});
}

Ptr<engine::Label> makeNumberLabel(const std::string& text, float fontSize, float boxWidth, float boxHeight,
                                   engine::HAlign align, engine::Rgb color)
{
    Ptr<engine::Label> label =
        engine::Label::create(text, UtilitiesView::getNumberFont(), fit(fontSize),
                              engine::Size(fit(boxWidth), fit(boxHeight)), align, engine::VAlign::Center);
    label->setTextColor(engine::Rgba(color));
    return label;
}

Ptr<engine::TimedAction> scaleAndFade(float seconds, float scale, uint8_t opacity)
{
    return engine::Together::create(engine::Scale::to(seconds, scale), engine::Fade::to(seconds, opacity));
}

} // namespace

// --- building --------------------------------------------------------------------------------------

bool GameLayerResult::init()
{
    if (!Screen::init()) return false;

    mGameStars = SaveData::loadInt(UDKEY_GAME_STARS);
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mPlayAllOrder = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    mPlayAllIndex = SaveData::loadInt(UDKEY_PLAYALL_INDEX);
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

    mStarsIcon = UtilitiesObject::createResizeSprite("game_stars_icon.png", fit(kIconSize), fit(kIconSize));
    mStarsIcon->setPosition(w - fit(kCornerInset), h - fit(kCornerInset));
    mVeil->addChild(mStarsIcon, kStarsZ);

    mStarsLabel = makeNumberLabel(std::to_string(mGameStars), kStarsFontSize, kStarsBoxWidth, kStarsBoxHeight,
                                  engine::HAlign::Right, UtilitiesColor::menuBlack());
    // Right-aligned against the star with a small gap, so a count of any length grows leftwards
    // and never reaches into the star's arm.
    mStarsLabel->setAnchor(engine::Vec2(1, 0.5f));
    mStarsLabel->setPosition(w - fit(kCornerInset + kIconSize / 2 + kStarsGap), h - fit(kCornerInset));
    mVeil->addChild(mStarsLabel, kStarsZ);

    buildLabels();
    if (mPlayAllIndex != kNoPlayAll) createPlayAllIcons();

    mTutorialHand = UtilitiesObject::createResizeSprite("game_tutorial_hand.png", fit(kIconSize), fit(kIconSize));
    mTutorialHand->setPosition(w / 2, h * kHandHeight);
    mTutorialHand->setOpacity(0);
    mTutorialHand->setVisible(false);
    mVeil->addChild(mTutorialHand, kLabelZ);
    setTutorialView();

    UtilitiesView::starRote(mStarsIcon);

    AppScreens::addBackKeyListener(this, [this] { pushMenuCloseCallback(nullptr); });
    return true;
}

void GameLayerResult::buildLabels()
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const float w = visible.width;
    const float scoreY = visible.height * kScoreHeight;

    mScoreLabel = makeNumberLabel(std::to_string(mScore), kScoreFontSize, kLabelBoxWidth, kScoreBoxHeight,
                                  engine::HAlign::Center, UtilitiesColor::textScore());
    mScoreLabel->setPosition(w / 2, scoreY);
    mScoreLabel->setOpacity(0);
    mVeil->addChild(mScoreLabel, kLabelZ);

    mBestLabel = makeNumberLabel(bestText(mGameBest), kBestFontSize, kLabelBoxWidth, kBestBoxHeight,
                                 engine::HAlign::Center, UtilitiesColor::textScore());
    mBestLabel->setPosition(w / 2, scoreY - fit((kScoreBoxHeight + kBestBoxHeight) * kBestGapFactor));
    mBestLabel->setOpacity(0);
    mVeil->addChild(mBestLabel, kLabelZ);
}

Ptr<engine::Menu> GameLayerResult::addButton(engine::Rgb color, float width, Vec2 centre, int z,
                                             void (GameLayerResult::*callback)(engine::RefCounted*))
{
    Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(
        color, width, fit(kButtonHeight), [this, callback](engine::RefCounted* sender) { (this->*callback)(sender); });
    item->setPosition(centre);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    menu->setOpacity(0);
    menu->setVisible(false);
    mVeil->addChild(menu, z);
    return menu;
}

Ptr<engine::Sprite> GameLayerResult::addButtonIcon(const char* file, Vec2 centre, int z)
{
    Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite(file, fit(kIconSize), fit(kIconSize));
    icon->setPosition(centre);
    icon->setOpacity(0);
    icon->setVisible(false);
    mVeil->addChild(icon, z);
    return icon;
}

bool GameLayerResult::prepareToDraw()
{
    if (mButtonsBuilt) return false;
    buildNextButton();
    return true;
}

void GameLayerResult::onShown()
{
    Screen::onShown();
    buttons();
}

GameLayerResult& GameLayerResult::buttons()
{
    while (!mButtonsBuilt)
        buildNextButton();
    return *this;
}

void GameLayerResult::buildNextButton()
{
    const float w = engine::Director::instance()->visibleSize().width;
    const float small = w / 2 * kSmallButtonShare;
    const float large = w / 2 * kLargeButtonShare;
    const float y = UtilitiesView::bannerAdHeight(mShowBanner) + fit(kRowAboveBanner);

    // The lower row spans the whole width: home, share, retry, ranking; the extra button is above
    // it. One button (with its icons) a step, in this order, which is also the order they are
    // drawn in among equals.
    switch (mButtonsMade++) {
    case 0: {
        const Vec2 extra(w / 2, y + fit(kButtonHeight));
        mActionMenu =
            addButton(UtilitiesColor::rainbowRed(), w, extra, kExtraButtonZ, &GameLayerResult::pushMenuActionCallback);
        mHeroIcon = addButtonIcon("game_button_hero.png", extra, kExtraButtonZ);
        mVideoIcon = addButtonIcon("game_button_video.png", extra, kExtraButtonZ);
        mRateIcon = addButtonIcon("game_button_rate.png", extra, kExtraButtonZ);
        break;
    }
    case 1: {
        const Vec2 share(small + large / 2, y);
        mShareMenu = addButton(UtilitiesColor::rainbowBlue(), large, share, kRowButtonZ,
                               &GameLayerResult::pushMenuShareCallback);
        mShareIcon = addButtonIcon("game_button_camera.png", share, kRowButtonZ);
        break;
    }
    case 2: {
        const Vec2 retry(small + 1.5f * large, y);
        mRetryMenu = addButton(UtilitiesColor::rainbowGreen(), large, retry, kRowButtonZ,
                               &GameLayerResult::pushMenuRetryCallback);
        mRetryIcon = addButtonIcon("game_button_play.png", retry, kRowButtonZ);
        break;
    }
    case 3: {
        const Vec2 rank(1.5f * small + 2 * large, y);
        mRankMenu = addButton(UtilitiesColor::rainbowYellow(), small, rank, kRowButtonZ,
                              &GameLayerResult::pushMenuRankCallback);
        mRankIcon = addButtonIcon("game_button_rank.png", rank, kRowButtonZ);
        break;
    }
    default: {
        const Vec2 home(small / 2, y);
        mHomeMenu = addButton(UtilitiesColor::rainbowPurple(), small, home, kHomeButtonZ,
                              &GameLayerResult::pushMenuCloseCallback);
        mHomeIcon = addButtonIcon("game_button_home.png", home, kHomeButtonZ);
        mButtonsBuilt = true;
        break;
    }
    }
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

    if (mPlayAllIndex != kNoPlayAll) return;
    const engine::Size visible = engine::Director::instance()->visibleSize();
    if (mGameIcon) mGameIcon->detach();
    mGameIcon = UtilitiesObject::createResizeSprite(getPlayGameIcon(gameId), fit(kIconSize), fit(kIconSize));
    mGameIcon->setPosition(fit(kCornerInset), visible.height - fit(kCornerInset));
    mVeil->addChild(mGameIcon, kGameIconZ);
    UtilitiesView::popupOnAnime(mGameIcon.get(), 1.0f);
}

void GameLayerResult::setGameStart()
{
    if (mResultStatus != kStatusReady) return;
    mResultStatus = kStatusPlaying;
    hideTutorialView();
}

void GameLayerResult::showScore(int score)
{
    mScore = score;
    mScoreLabel->setText(std::to_string(mScore));
    UtilitiesView::popupOnAnime(mScoreLabel.get());

    if (score > 0 && score > mGameBest) {
        mGameBest = score;
        refreshBestLabel();
        if (!mIsNewBest) {
            mIsNewBest = true;
            UtilitiesView::popupOnAnime(mBestLabel.get());
        }
    }
}

void GameLayerResult::refreshBestLabel()
{
    mBestLabel->setText(bestText(mGameBest));
}

void GameLayerResult::addStar(int count)
{
    mGameStars = SaveData::saturatingAdd(mGameStars, count);
    mStarsLabel->setText(std::to_string(mGameStars));
    UtilitiesView::popupOnAnime(mStarsLabel.get());
}

void GameLayerResult::setGameOver()
{
    const std::string path = screenshotPath();
    // The capture finishes after the next frame; holding the overlay keeps the answer safe even if
    // the scene is replaced in between.
    Ptr<GameLayerResult> self(this);
    engine::Director::instance()->captureFrame(
        [self](bool ok, const std::string& written) {
            if (ok)
                self->mScreenShotPath = written;
            else
                engine::log("GameLayerResult: screen capture into %s failed", written.c_str());
        },
        path);
}

// --- the result ------------------------------------------------------------------------------------

void GameLayerResult::showResultView(bool show)
{
    if (!show) return;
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
        for (engine::Label* label : {mScoreLabel.get(), mBestLabel.get()}) {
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
    buttons();
    const float m = fit(kSlideDistance);
    showView(mVeil.get(), kVeilOpacity, kVeilFadeSeconds, 0, 0, 0);

    struct Row {
        engine::Node* menu;
        engine::Node* icon;
        float delay;
    };
    const Row rows[] = {
        {mHomeMenu.get(), mHomeIcon.get(), kHomeDelay},
        {mShareMenu.get(), mShareIcon.get(), kShareDelay},
        {mRetryMenu.get(), mRetryIcon.get(), kRetryDelay},
        {mRankMenu.get(), mRankIcon.get(), kRankDelay},
    };
    for (const Row& row : rows) {
        showView(row.menu, kShownOpacity, kButtonSlideSeconds, row.delay, 0, m);
        showView(row.icon, kShownOpacity, kButtonSlideSeconds, row.delay, 0, m);
    }

    if (mPlayAllIndex == kNoPlayAll) showView(mBestLabel.get(), kShownOpacity, kBestFadeSeconds, kBestDelay, 0, 0);

    engine::Sprite* icon = nullptr;
    switch (mActionType) {
    case kActionNewHero:
        icon = mHeroIcon.get();
        break;
    case kActionVideoGift:
        icon = mVideoIcon.get();
        break;
    case kActionRateApp:
        icon = mRateIcon.get();
        break;
    default:
        break;
    }
    if (icon) {
        showView(mActionMenu.get(), kShownOpacity, kExtraSlideSeconds, kExtraDelay, 0, m);
        showView(icon, kShownOpacity, kExtraSlideSeconds, kExtraDelay, 0, m);
    }
}

void GameLayerResult::showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy)
{
    const Vec2 home = node->position();
    node->setVisible(true);
    node->setOpacity(0);
    node->setPosition(home + Vec2(dx, dy));
    node->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Together::create(engine::Fade::to(duration, static_cast<uint8_t>(opacity)),
                                                   engine::Move::to(duration, home)),
                          kSlideEaseRate)));
}

void GameLayerResult::setResultStatusDone()
{
    mResultStatus = kStatusDone;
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
    StoredResults::saveHistoryRow(gameId, mPlayerName, mScore);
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
    mTutorialHand->setVisible(true);
    mTutorialHand->run(engine::Sequence::create(
        engine::Ease::out(scaleAndFade(kHandGrowSeconds, kHandGrowScale, kShownOpacity), kHandEaseRate),
        engine::Scale::to(kHandSwellSeconds, kHandSwellScale),
        engine::Ease::in(scaleAndFade(kHandGrowSeconds, 1.0f, kHandDimOpacity), kHandEaseRate),
        engine::Call::create([this] { showTutorialView(); })));
}

void GameLayerResult::hideTutorialView()
{
    if (!mTutorialHand->isVisible()) return;
    // The pulse would keep scaling the hand while it leaves.
    mTutorialHand->stopActions();
    mTutorialHand->run(engine::Sequence::create(
        engine::Ease::in(scaleAndFade(kHandGrowSeconds, kHandShrinkScale, 0), kHandEaseRate), engine::Hide::create()));
}

// --- the new-best fireworks ------------------------------------------------------------------------

void GameLayerResult::showBestFires()
{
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
    UtilitiesView::popupOnAnime(mBestLabel.get());
}

// --- the buttons -----------------------------------------------------------------------------------

void GameLayerResult::playButtonSound()
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
}

void GameLayerResult::pushMenuCloseCallback(engine::RefCounted*)
{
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
    mShareText = Sharing::gameOverText(Sharing::gameOverTitle(gCurrentGameId, afterRun), mScore, mGameBest);
    // A failed capture leaves the path empty: the host then shares the text alone.
    NativeController::openShareDialog(mShareText.c_str(), mScreenShotPath.c_str());
}

void GameLayerResult::pushMenuRetryCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    if (mPlayAllIndex == kPlayAllLast) {
        retryPlayAll();
        return;
    }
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
    if (mPlayAllIndex != kNoPlayAll || !findGame(gCurrentGameId)) return;
    NativeController::showLearderBoard(findGame(gCurrentGameId)->leaderboard);
}

void GameLayerResult::pushMenuActionCallback(engine::RefCounted*)
{
    playButtonSound();
    if (!buttonsWork()) return;
    switch (mActionType) {
    case kActionNewHero:
    case kActionVideoGift:
        gotoCharacterScreen();
        break;
    case kActionRateApp:
        SaveData::saveString(UDKEY_RATE_VERSION, SaveData::loadString(UDKEY_THIS_VERSION));
        NativeController::openStoreRate();
        break;
    default:
        break;
    }
}

// --- the Play-All run ------------------------------------------------------------------------------

std::string GameLayerResult::getPlayAllIcon(const std::string& order, int pos)
{
    return PlayAllRun::iconAt(order, pos);
}

int GameLayerResult::getPlayAllLastScore(const std::string& order, int pos)
{
    return PlayAllRun::lastScoreAt(order, pos);
}

// The run's five icons along the top, the game being played popping in and the others dim; in the
// fifth game also the rating's star places, waiting hidden for the chart.
void GameLayerResult::createPlayAllIcons()
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    for (int i = 0; i < kGameCount; ++i) {
        Ptr<engine::Sprite> icon =
            UtilitiesObject::createResizeSprite(getPlayAllIcon(mPlayAllOrder, i), fit(kIconSize), fit(kIconSize));
        icon->setPosition(fit(kIconSize * (kRunIconPitch * static_cast<float>(i) + kRunIconFirst)),
                          visible.height - fit(kCornerInset));
        mVeil->addChild(icon, kGameIconZ);
        if (i == mPlayAllIndex - 1)
            UtilitiesView::popupOnAnime(icon.get(), kRunIconPopScale);
        else
            icon->setOpacity(kRunIconDimOpacity);
        mPlayAllIcons.push_back(icon);
    }
    if (mPlayAllIndex != kPlayAllLast) return;
    mPlayAllStarY = visible.height * kStarHeight;
    for (int i = 0; i < kGameCount; ++i)
        addPlayAllStar(i);
}

void GameLayerResult::addPlayAllStar(int i)
{
    const float w = engine::Director::instance()->visibleSize().width;
    const size_t at = static_cast<size_t>(i);
    const float middle = (kGameCount - 1) / 2.0f;
    mPlayAllStarX[at] = w / 2 + fit(kStarSize * kStarPitch) * (static_cast<float>(i) - middle);

    mPlayAllStarBases[at] =
        UtilitiesObject::createResizeSprite("game_playall_star_base.png", fit(kStarSize), fit(kStarSize));
    mPlayAllStars[at] =
        UtilitiesObject::createResizeSprite("game_playall_star_icon.png", fit(kStarSize), fit(kStarSize));
    for (auto [sprite, z] : {std::pair{mPlayAllStarBases[at].get(), kStarBaseZ}, {mPlayAllStars[at].get(), kStarZ}}) {
        sprite->setPosition(mPlayAllStarX[at], mPlayAllStarY);
        sprite->setVisible(false);
        mVeil->addChild(sprite, z);
    }
}

void GameLayerResult::gotoPlayAllGame(const std::string& digit)
{
    if (PlayAllRun::showGame(digit, Navigation::Transition::Slide)) return;
    // A damaged order, or a game this build lacks: the run cannot go on, and this overlay's
    // buttons never start working mid-run, so leave for the main menu rather than stand still.
    engine::log("GameLayerResult: the run cannot go on to \"%s\"; back to the main menu", digit.c_str());
    Navigation::goHome();
}

void GameLayerResult::retryPlayAll()
{
    PlayAllRun::start(Navigation::Transition::Slide);
}

float GameLayerResult::highestRowY() const
{
    const float row = UtilitiesView::bannerAdHeight(mShowBanner) + fit(kRowAboveBanner);
    return mActionType == kActionNone ? row : row + fit(kButtonHeight);
}

void GameLayerResult::drawPolygon()
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const PlayAllRun::ChartGeometry chart = PlayAllRun::chartGeometry(visible, highestRowY(), fit(kIconSize));

    mChartOutline = engine::DrawNode::create();
    mChartScores = engine::DrawNode::create();

    std::array<int, kGameCount> scores{};
    std::vector<Vec2> outer, inner;
    for (int k = 0; k < kGameCount; ++k) {
        const size_t at = static_cast<size_t>(k);
        scores[at] = getPlayAllLastScore(mPlayAllOrder, k);
        outer.push_back(chart.corner(k));
        inner.push_back(chart.scoreCorner(k, PlayAllRun::clampedValue(scores[at])));
        mChartOutline->addSegment(Vec2(chart.cx, chart.cy), outer.back(), kChartLineRadius, kChartGrey);

        if (k < static_cast<int>(mPlayAllIcons.size())) {
            const Vec2 icon = chart.icon(k);
            movePlayAllIcon(mPlayAllIcons[at].get(), icon.x, icon.y);
        }

        mPolygonScores[at] = makeNumberLabel(std::to_string(scores[at]), kChartLabelFontSize, kChartLabelBox,
                                             kChartLabelBox, engine::HAlign::Center, UtilitiesColor::textScore());
        mPolygonScores[at]->setPosition(chart.label(k));
        mPolygonScores[at]->setOpacity(0);
    }
    const PlayAllRun::Rating rating = PlayAllRun::rate(scores);
    mScore = rating.total;
    mPlayAllStarsEarned = rating.stars;

    mChartOutline->addPolygon(outer, kChartOutlineFill, kChartBorderWidth, kChartGrey);
    mChartScores->addPolygon(inner, kChartScoreFill, kChartBorderWidth,
                             engine::RgbaF(UtilitiesColor::rainbowPink(), 1.0f));
    mVeil->addChild(mChartOutline, kChartOutlineZ);
    mVeil->addChild(mChartScores, kChartScoresZ);
    movePolygon(mChartOutline.get());
    movePolygon(mChartScores.get());

    for (int k = 0; k < kGameCount; ++k) {
        mVeil->addChild(mPolygonScores[static_cast<size_t>(k)], kGameIconZ);
        showPolygonScore(mPolygonScores[static_cast<size_t>(k)].get(), k);
    }

    runAfter([this](float) { savePlayAllLastScore(); }, kSaveRunAfter, kTimerSaveRun);

    mGameBest = PlayAllRun::recordBest(mScore);

    for (int i = 0; i < kGameCount; ++i)
        if (mPlayAllStarBases[static_cast<size_t>(i)])
            showResultStarBase(mPlayAllStarBases[static_cast<size_t>(i)].get(), i, kStarBaseSeconds, kStarBaseDelay);
    for (int i = 0; i < rating.stars; ++i)
        if (mPlayAllStars[static_cast<size_t>(i)])
            showResultStarIcon(mPlayAllStars[static_cast<size_t>(i)].get(), i, kStarFlySeconds,
                               kStarBaseDelay + static_cast<float>(i + 1) * kStarPitchSeconds);
}

void GameLayerResult::movePlayAllIcon(engine::Sprite* icon, float x, float y)
{
    icon->run(engine::Ease::out(engine::Together::create(engine::Move::to(kChartMoveSeconds, Vec2(x, y)),
                                                         engine::Fade::to(kChartMoveSeconds, kChartIconOpacity)),
                                kChartEaseRate));
}

void GameLayerResult::movePolygon(engine::DrawNode* layer)
{
    const float h = engine::Director::instance()->visibleSize().height;
    layer->setPosition(0, h * kChartStartHeight);
    layer->run(engine::Ease::out(engine::Move::to(kChartMoveSeconds, Vec2(0, 0)), kChartEaseRate));
}

void GameLayerResult::showPolygonScore(engine::Label* label, int i)
{
    label->run(engine::Sequence::create(
        engine::Delay::create(kChartLabelDelay + kChartLabelPitch * static_cast<float>(i)),
        engine::Ease::out(engine::Fade::to(kChartLabelFadeSeconds, kShownOpacity), kChartEaseRate)));
}

void GameLayerResult::showResultStarBase(engine::Sprite* base, int, float duration, float delay)
{
    base->setVisible(true);
    base->setOpacity(0);
    base->run(engine::Sequence::create(engine::Delay::create(delay), engine::Fade::to(duration, kShownOpacity)));
}

// The star drops in from above its place, pushed outwards and twice as large, and lands with a
// sound and a burst.
void GameLayerResult::showResultStarIcon(engine::Sprite* star, int i, float duration, float delay)
{
    const Vec2 place(mPlayAllStarX[static_cast<size_t>(i)], mPlayAllStarY);
    const float offset = fit(kStarSize * kStarFlyFrom);
    const float middle = (kGameCount - 1) / 2.0f;
    star->setVisible(true);
    star->setOpacity(0);
    star->setScale(kStarFlyScale);
    star->setPosition(place.x + offset * (static_cast<float>(i) - middle), place.y + offset);
    star->run(
        engine::Sequence::create(engine::Delay::create(delay),
                                 engine::Ease::out(engine::Together::create(engine::Fade::to(duration, kShownOpacity),
                                                                            engine::Scale::to(duration, 1.0f),
                                                                            engine::Move::to(duration, place)),
                                                   kChartEaseRate),
                                 engine::Call::create([this, star, place] { playAllStar(star, place); })));
}

void GameLayerResult::playAllStar(engine::Node*, Vec2 position)
{
    UtilitiesFunc::playSe(SOUND_SE_BOOM, mPlaySe);
    if (Ptr<engine::ParticleSystem> burst = UtilitiesView::particlPlayAllStar(position))
        mVeil->addChild(burst, kBestFireZ);
}

// The worker gets copies of the two values it needs: this overlay may be gone before it ends.
void GameLayerResult::savePlayAllLastScore()
{
    PlayAllRun::storeRunOnWorker(mScore, mPlayerName);
}

// --- the screenshot thumbnail ----------------------------------------------------------------------

Vec2 GameLayerResult::shareButtonCentre() const
{
    const float w = engine::Director::instance()->visibleSize().width;
    const float small = w / 2 * kSmallButtonShare;
    const float large = w / 2 * kLargeButtonShare;
    return Vec2(small + large / 2, UtilitiesView::bannerAdHeight(mShowBanner) + fit(kRowAboveBanner));
}

void GameLayerResult::createScreenShot()
{
    UtilitiesFunc::playSe(SOUND_SE_SHUTTER, mPlaySe);
    if (mScreenShotPath.empty()) return; // no capture succeeded: no thumbnail
    // Every capture rewrites the same file, so a cached picture of it would be an old one.
    engine::TextureCache::instance()->remove(mScreenShotPath);
    mScreenShot = engine::Sprite::create(mScreenShotPath);
    if (!mScreenShot || mScreenShot->size().height <= 0) {
        engine::log("GameLayerResult: the screenshot %s cannot be shown", mScreenShotPath.c_str());
        mScreenShot = nullptr;
        return;
    }

    const engine::Size shot = mScreenShot->size();
    const Sharing::ThumbnailPlace place =
        Sharing::thumbnailPlace(engine::Director::instance()->visibleSize(), UtilitiesView::bannerAdHeight(mShowBanner),
                                fit(kButtonHeight), mActionType != kActionNone, shot.height);
    mScreenShotFrame = UtilitiesObject::createResizeSprite(
        UtilitiesColor::menuBlack(), shot.width + Sharing::kFrameMargin, shot.height + Sharing::kFrameMargin);
    for (engine::Sprite* sprite : {mScreenShotFrame.get(), mScreenShot.get()}) {
        sprite->setPosition(place.centre);
        sprite->setScale(place.scale);
        sprite->setOpacity(0);
        addChild(sprite, kThumbnailZ);
    }
    showScreenShot();
}

// Frame and picture grow in, settle, wait, fly into the share button and vanish there.
void GameLayerResult::showScreenShot()
{
    if (!mScreenShot || !mScreenShotFrame) return;
    const float s = mScreenShot->scale();
    const Vec2 share = shareButtonCentre();
    auto sequence = [&](uint8_t grownOpacity, uint8_t settledOpacity) {
        using namespace Sharing;
        return engine::Sequence::create(
            engine::Together::create(engine::Fade::to(kThumbnailGrowSeconds, grownOpacity),
                                     engine::Scale::to(kThumbnailGrowSeconds, s * kThumbnailGrowScale)),
            engine::Together::create(engine::Fade::to(kThumbnailSettleSeconds, settledOpacity),
                                     engine::Scale::to(kThumbnailSettleSeconds, s)),
            engine::Delay::create(kThumbnailHoldSeconds),
            engine::Together::create(engine::Move::to(kThumbnailFlySeconds, share),
                                     engine::Scale::to(kThumbnailFlySeconds, kThumbnailFlyScale)),
            engine::Together::create(engine::Fade::to(kThumbnailVanishSeconds, 0),
                                     engine::Scale::to(kThumbnailVanishSeconds, 0.0f)),
            engine::Remove::create());
    };
    mScreenShotFrame->run(sequence(Sharing::kFrameGrownOpacity, Sharing::kFrameSettledOpacity));
    mScreenShot->run(sequence(kShownOpacity, kShownOpacity));
}

// The cross-promotion button is fetched with the cross-promotion list.
// --- the cross-promotion button ---------------------------------------------------------------------

void GameLayerResult::httpRequestApp2App()
{
    const std::string cached = SaveData::loadString(UDKEY_APP2APP_JSON);
    if (App2App::isCacheFresh(UtilitiesFunc::getNowSecond(), SaveData::loadFloat(UDKEY_APP2APP_TIME))) {
        if (cached.empty())
            addApp2DevloperMenu();
        else
            parseJson(cached);
        return;
    }
    httpRequestUrl();
}

void GameLayerResult::httpRequestUrl()
{
    // A build (or a desktop run) with no document address shows the maker's button.
    if (App2App::documentUrl().empty()) {
        addApp2DevloperMenu();
        return;
    }
    // The request keeps this overlay alive until its answer has been handled, even if the player
    // has left the result meanwhile.
    Ptr<GameLayerResult> self(this);
    engine::HttpClient::instance()->get(
        App2App::documentUrl(), [self](const engine::HttpResponse& r) { self->httpApp2AppCallback(r); }, self);
}

void GameLayerResult::httpApp2AppCallback(const engine::HttpResponse& response)
{
    // A failed fetch counts too: its empty body is cached with the time, so the next try waits.
    const std::string body = response.succeeded ? response.bodyAsString() : std::string();
    SaveData::saveString(UDKEY_APP2APP_JSON, body);
    SaveData::saveFloat(UDKEY_APP2APP_TIME, static_cast<float>(UtilitiesFunc::getNowSecond()));
    engine::log("result = %s", App2App::forLog(body).c_str());
    if (body.empty())
        addApp2DevloperMenu();
    else
        parseJson(body);
}

void GameLayerResult::parseJson(const std::string& text)
{
    engine::log("jsonString = %s", App2App::forLog(text).c_str());
    const App2App::Document document = App2App::parse(text);
    if (!document.enable) {
        engine::log("%s", "app2app same app");
        addApp2DevloperMenu();
        return;
    }
    mApp2AppItems = document.items;
    for (const App2AppItems& item : mApp2AppItems)
        engine::log("%s, %s, %s, %s, %s, %s, %d", App2App::forLog(item.iconImage).c_str(),
                    App2App::forLog(item.appStore).c_str(), App2App::forLog(item.googlePlay).c_str(),
                    App2App::forLog(item.appTitle).c_str(), App2App::forLog(item.appDesc).c_str(),
                    App2App::forLog(item.badgeTitle).c_str(), item.percent);
    App2App::removeOwnAndShownLast(mApp2AppItems, BuildSettings::kAppPackageId,
                                   SaveData::loadString(UDKEY_APP2APP_LAST));
    const uint32_t r = UtilitiesFunc::random32();
    const int64_t total = App2App::totalWeight(mApp2AppItems);
    const std::optional<size_t> pick = App2App::draw(mApp2AppItems, r);
    if (!pick) {
        addApp2DevloperMenu();
        return;
    }
    engine::log("currentPercent = %lld", static_cast<long long>(static_cast<int64_t>(r) % total));
    engine::log("totalPercent = %lld", static_cast<long long>(total));
    const App2AppItems& chosen = mApp2AppItems[*pick];
    mApp2AppIcon = chosen.iconImage;
    mApp2AppBadge = chosen.badgeTitle;
    mApp2AppGooglePlay = chosen.googlePlay;
    mApp2AppStore = chosen.appStore;
    // Only an app the host can be sent to safely, and an icon fetched over the web, are shown.
    const std::string iconUrl = App2App::iconUrl(document, chosen);
    if (!App2App::isPackageName(mApp2AppGooglePlay) || iconUrl.empty()) {
        engine::log("app2app: %s is not an app this card can show; the maker's button instead",
                    App2App::forLog(mApp2AppGooglePlay).c_str());
        addApp2DevloperMenu();
        return;
    }
    Ptr<GameLayerResult> self(this);
    engine::HttpClient::instance()->get(
        iconUrl, [self](const engine::HttpResponse& r) { self->httpAppIconCallback(r); }, self);
}

void GameLayerResult::httpAppIconCallback(const engine::HttpResponse& response)
{
    if (response.succeeded)
        addApp2AppMenu(response);
    else
        addApp2DevloperMenu();
}

void GameLayerResult::addApp2AppMenu(const engine::HttpResponse& response)
{
    if (mApp2AppMenu) return; // one button a card
    SaveData::saveString(UDKEY_APP2APP_LAST, mApp2AppIcon);
    const Vec2 at(mApp2AppX, mApp2AppY);
    Ptr<engine::PictureItem> item =
        UtilitiesObject::createMenuItemSprite("btn_app2app.png", fit(kApp2AppButtonSize), fit(kApp2AppButtonSize),
                                              [this](engine::RefCounted* s) { pushMenuApp2App(s); });
    item->setPosition(at);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    mApp2AppMenu = menu.get();
    mApp2AppIsDeveloper = false;
    mVeil->addChild(menu, kLabelZ);

    // The icon, from the downloaded bytes; a body that is not a picture gives the button alone.
    if (Ptr<engine::Texture> texture =
            engine::TextureCache::instance()->add(response.body.data(), response.body.size(), response.url)) {
        Ptr<engine::Sprite> icon = engine::Sprite::createFromTexture(texture);
        icon->setScale(fit(kApp2AppIconSize) / fit(static_cast<float>(texture->pixelWidth())));
        icon->setPosition(at);
        mApp2AppIconSprite = icon.get();
        mVeil->addChild(icon, kLabelZ);
    } else {
        engine::log("app2app: the icon from %s is not a picture", App2App::forLog(response.url).c_str());
    }

    if (mApp2AppBadge.empty()) return;
    const float d = (kApp2AppButtonSize - kApp2AppBadgeSize) * kApp2AppBadgeShift;
    const Vec2 badgeAt(mApp2AppX + fit(d), mApp2AppY + fit(d));
    Ptr<engine::Sprite> badge = UtilitiesObject::createResizeSprite("badge.png", fit(kApp2AppBadgeSize),
                                                                    fit(kApp2AppBadgeSize), badgeAt.x, badgeAt.y);
    mVeil->addChild(badge, kLabelZ);
    UtilitiesView::popupOnAnime(badge.get());
    Ptr<engine::Label> label = engine::Label::create(
        mApp2AppBadge, UtilitiesView::getNumberFont(), fit(App2App::badgeFontSize(mApp2AppBadge)),
        engine::Size(fit(kApp2AppBadgeSize), fit(kApp2AppBadgeSize)), engine::HAlign::Center, engine::VAlign::Center);
    label->setColor(engine::Rgb::kWhite);
    label->setPosition(badgeAt);
    mApp2AppBadgeLabel = label.get();
    mVeil->addChild(label, kLabelZ);
    UtilitiesView::popupOnAnime(label.get());
}

void GameLayerResult::addApp2DevloperMenu()
{
    if (mApp2AppMenu) return; // one button a card
    SaveData::saveString(UDKEY_APP2APP_LAST, "");
    engine::log("btnSize = %f", kApp2AppButtonSize);
    engine::log("btnX = %f", mApp2AppX);
    engine::log("btnY = %f", mApp2AppY);
    const Vec2 at(mApp2AppX, mApp2AppY);
    Ptr<engine::PictureItem> item =
        UtilitiesObject::createMenuItemSprite("btn_app2app.png", fit(kApp2AppButtonSize), fit(kApp2AppButtonSize),
                                              [this](engine::RefCounted* s) { pushMenuApp2Devloper(s); });
    item->setPosition(at);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    mApp2AppMenu = menu.get();
    mApp2AppIsDeveloper = true;
    mVeil->addChild(menu, kLabelZ);
    Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite("btn_app2devloper.png", fit(kApp2AppIconSize),
                                                                   fit(kApp2AppIconSize), at.x, at.y);
    mApp2AppIconSprite = icon.get();
    mVeil->addChild(icon, kLabelZ);
}

void GameLayerResult::pushMenuApp2App(engine::RefCounted*)
{
    if (App2App::isPackageName(mApp2AppGooglePlay)) NativeController::openStore(mApp2AppGooglePlay.c_str());
}

void GameLayerResult::pushMenuApp2Devloper(engine::RefCounted*)
{
    NativeController::openStoreDeveloper();
}

void GameLayerResult::gotoCharacterScreen()
{
    Navigation::openCharacters();
}
