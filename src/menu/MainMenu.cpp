#include "menu/MainMenu.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "history/SqlMgr.h"
#include "host/NativeController.h"
#include "results/PlayAllRun.h"
#include "results/Sharing.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <algorithm>
#include <iterator>

using engine::Ptr;
using engine::Rgb;
using engine::Rgba;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order of the layer's children.
constexpr int kZBackground = 0;
constexpr int kZPanel = 1;
constexpr int kZCard = 3;
constexpr int kZOptions = 4;

// Drawing order inside a card.
constexpr int kZCardButton = 0;
constexpr int kZCardHero = 20;
constexpr int kZCardPlate = 30;
constexpr int kZCardTitle = 31;

// Drawing order inside the options row.
constexpr int kZOptionButton = 0;
constexpr int kZOptionIcon = 1;
constexpr int kZOptionBadge = 2;

// Layout in design units of a 1280-wide screen.
constexpr float kCardSide = 200;
constexpr float kCardGap = 16;
constexpr float kCardRowHeight = 0.382f; // of the visible height
constexpr float kHeroWidth = 440;
constexpr float kHeroHeight = 320;
// The hero picture keeps the proportions it was drawn in and shrinks so that it sits inside the card.
constexpr float kHeroScale = (kCardSide / kHeroWidth) * (kHeroHeight / kHeroWidth);
constexpr float kPlateHeight = 0.382f; // of the card height
constexpr float kPlateLift = 0.444f;   // of the plate height, from the card's bottom to the plate's centre
constexpr float kPlateRadius = 40;
constexpr float kTitleFont = kCardSide / 6;
constexpr float kLogoWidth = 1200;
constexpr float kLogoHeight = 400;
constexpr float kLogoGapAbovePlayAll = 116;
constexpr float kLogoStartScale = 1.382f;
constexpr float kLogoWhiteStartLift = 12;
constexpr float kLogoWhiteEndDrop = 6;
constexpr float kHintBoxWidth = 0.888f * 1096;
constexpr float kHintFont = 0.8f * kCardSide / 6 * 1.618f;
constexpr float kOptionsRowHeight = 200;
constexpr float kOptionSide = 160;
constexpr float kOptionDrop = 4; // the buttons sit this far below the row's middle
constexpr float kOptionGap = 16;
constexpr float kOptionIconSide = 200;
constexpr float kOptionIconScale = 0.8f;
constexpr float kBadgeSide = 32;
// The badge sits at the settings button's top-right corner: this far left of the screen's right
// edge and this high above its bottom.
constexpr float kBadgeInsetX = 40;
constexpr float kBadgeY = 336;
constexpr float kPanelMargin = 32;

// Motion.
constexpr float kEntranceStagger = 0.05f;
constexpr float kEntranceSeconds = 0.25f;
constexpr float kEntranceEaseRate = 2;
constexpr float kOptionsSlideX = 640;
constexpr float kLogoSeconds = 0.5f;
constexpr float kLogoEaseRate = 2;
constexpr float kPulseSeconds = 0.618f;
constexpr uint8_t kPulseLow = 64;
constexpr int kHintPulses = 7;
constexpr float kHintFadeEaseRate = 2;

// Entrance order: the Play-All card first, the game cards after it from one end, the options row last.
constexpr int kEntrancePlayAll = 0;
constexpr int kEntranceOptions = 6;

const char* const kOptionIcons[MainMenu::kOptionCount] = {"option_camera.png", "option_title.png",
                                                          "option_character.png", "option_help.png"};
const char* const kBadgePicture = "badge_32.png";

// The logo's picture file in the device's language.
const char* logoPicture()
{
    return LocalizedString("MenuLogoBmp", "MenuLogoBmp");
}

// A backing that is never seen: the cards and the options row are laid out on it.
Ptr<engine::ColorLayer> transparentBacking(float w, float h)
{
    return engine::ColorLayer::create(Rgba(255, 255, 255, 0), w, h);
}

// A card's title and the panels' captions: white text centred in a box.
Ptr<engine::Label> centredLabel(const std::string& text, float fontSize, Size box)
{
    Ptr<engine::Label> label = engine::Label::create(text, UtilitiesView::getCustomFont(), fontSize, box,
                                                     engine::HAlign::Center, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(Rgb::kWhite);
    return label;
}

Ptr<engine::TimedAction> pulse()
{
    return engine::Sequence::create(engine::Fade::to(kPulseSeconds, 255), engine::Fade::to(kPulseSeconds, kPulseLow));
}

} // namespace

std::vector<std::string> MainMenu::pictures()
{
    std::vector<std::string> names;
    for (const GameInfo& game : kGames)
        names.push_back(game.cardHero);
    names.push_back(kPlayAllInfo.cardHero);
    names.insert(names.end(), std::begin(kOptionIcons), std::end(kOptionIcons));
    names.push_back(kBadgePicture);
    names.push_back(logoPicture());
    return names;
}

bool MainMenu::init()
{
    if (!Screen::init()) return false;

    SaveData::writeFirstLaunchValues();
    readPlayAllCount();

    mPlayBgm = SaveData::loadBool(UDKEY_PLAY_BGM);
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mLogoGreyColor = UtilitiesColor::gamesBase();
    mLogoWhiteColor = Rgb::kWhite;

    NativeController::loadAdmobRewardVideo();

    layOut();
    addChild(UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height), kZBackground);
    addGreyPanels();

    const float cardX = mVisibleOrigin.x + mVisibleSize.width / 2;
    const MenuItemCallbackFn callbacks[kGameCount] = {
        &MainMenu::menuStickBridgeCallback, &MainMenu::menuColorWheelCallback, &MainMenu::menuMoveFloorCallback,
        &MainMenu::menuPingPongCallback, &MainMenu::menuJumpWallCallback};
    engine::ColorLayer** gameCards[] = {&mMenuStickBridge, &mMenuColorWheel, &mMenuMoveFloor, &mMenuPingPong,
                                        &mMenuJumpWall};
    for (int k = 0; k < kGameCount; ++k) {
        const GameInfo& game = kGames[k];
        const CardLook look = {game.id, game.color(), game.cardHero, game.groundColor(),
                               [this, cb = callbacks[k]](engine::RefCounted* s) { (this->*cb)(s); }};
        *gameCards[k] = addCard(look, mCardSize, Vec2(cardX + (k - 2) * mCardPitch, mCardRowY));
    }
    const CardLook playAll = {kGamePlayAll, kPlayAllInfo.color(), kPlayAllInfo.cardHero, kPlayAllInfo.groundColor(),
                              [this](engine::RefCounted* s) { menuPlayAllCallback(s); }};
    mMenuPlayAll = addCard(playAll, mPlayAllWidth, Vec2(cardX, mPlayAllY));
    mPlayAllHero->setOpacity(0);

    addOptionsRow();
    addLogo();
    addStartHint();

    NativeController::getAppVersionName();
    AppScreens::addBackKeyListener(this, [] { NativeController::androidExit(); });
    return true;
}

void MainMenu::readPlayAllCount()
{
    SqlMgr* db = SqlMgr::instance();
    const bool opened = db->openSql();
    engine::log("SqlMgr open = %d", opened ? 1 : 0);
    const bool created = db->createTable();
    engine::log("SqlMgr create = %d", created ? 1 : 0);
    mPlayAllCount = static_cast<int>(db->selectDataByGameId(kGamePlayAll).size());
    const bool closed = db->closeSql();
    engine::log("SqlMgr close = %d", closed ? 1 : 0);
}

void MainMenu::layOut()
{
    engine::Director* director = engine::Director::instance();
    mVisibleSize = director->visibleSize();
    mVisibleOrigin = director->visibleOrigin();

    const float vh = mVisibleSize.height;
    mCardSize = fit(kCardSide);
    mCardPitch = fit(kCardSide + kCardGap);
    mCardRowY = mVisibleOrigin.y + kCardRowHeight * vh;
    mPlayAllY = mCardRowY + mCardPitch;
    mPlayAllWidth = fit(kGameCount * kCardSide + (kGameCount - 1) * kCardGap);

    // The logo stands in the middle of the band between the top of the screen and a little above
    // the Play-All card.
    const float playAllFromBottom = kCardRowHeight * vh + mCardPitch;
    const float margin = (vh - playAllFromBottom - fit(kLogoHeight) - fit(kLogoGapAbovePlayAll)) / 2;
    mLogoY = mVisibleOrigin.y + vh - margin - fit(kLogoHeight / 2);
    mLogoLift = fit(kLogoWhiteStartLift);

    // The options row stands on the strip kept for the banner, whether or not the banner shows.
    const float banner = UtilitiesView::bannerAdHeight(true);
    mOptionsRowY = mVisibleOrigin.y + banner + fit(kOptionsRowHeight / 2);
    mOptionSize = fit(kOptionSide);
    mOptionButtonY = mOptionsRowY - fit(kOptionDrop);
    mOptionsSlide = fit(kOptionsSlideX);
}

engine::ColorLayer* MainMenu::addCard(const CardLook& look, float width, Vec2 centre)
{
    const float height = mCardSize;
    Ptr<engine::ColorLayer> card = transparentBacking(width, height);
    card->setAnchor({0.5f, 0.5f});
    card->setPosition(centre);
    card->setVisible(false);
    const Vec2 middle(width / 2, height / 2);

    Ptr<engine::PictureItem> button = UtilitiesObject::createMenuItemSprite(look.color, width, height, look.callback);
    button->setPosition(middle);
    Ptr<engine::Menu> menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    card->addChild(menu, kZCardButton);

    Ptr<engine::Sprite> hero =
        UtilitiesObject::createResizeSprite(look.hero, fit(kHeroWidth), fit(kHeroHeight), middle.x, middle.y);
    // Shrunk on top of the resize, so the card shows the picture at the same size whatever its
    // pixel count (a picture stored at the size it is drawn keeps its place).
    hero->setScale(hero->scaleX() * kHeroScale, hero->scaleY() * kHeroScale);
    card->addChild(hero, kZCardHero);
    if (look.id == kGamePlayAll) mPlayAllHero = hero.get();

    // A corner radius above half the plate's height would turn its inner rectangle inside out.
    const float plateHeight = kPlateHeight * height;
    const float radius = std::min(fit(kPlateRadius), plateHeight / 2);
    Ptr<engine::Sprite> plate = UtilitiesObject::createRoundSprite(look.plate, width, plateHeight, radius);
    plate->setPosition(middle.x, kPlateLift * plateHeight);
    plate->setVisible(false);
    card->addChild(plate, kZCardPlate);

    Ptr<engine::Label> title = centredLabel("", fit(kTitleFont), Size(width, plateHeight));
    title->setPosition(plate->position());
    card->addChild(title, kZCardTitle);
    mCardTitles[look.id == kGamePlayAll ? kGameCount : look.id - 1] = title.get();

    engine::ColorLayer* raw = card.get();
    addChild(card, kZCard);
    return raw;
}

// Grey panels behind the two kinds of card, with their captions. The menu keeps them hidden.
void MainMenu::addGreyPanels()
{
    const float margin = fit(kPanelMargin);
    const float x = mVisibleOrigin.x + mVisibleSize.width / 2;
    struct Panel {
        engine::Sprite** member;
        const char* caption;
        float y;
    };
    const Panel panels[] = {{&mMenuGamesBase, "MenuGamesBase", mCardRowY}, {&mMenuAllBase, "MenuAllBase", mPlayAllY}};
    for (const Panel& p : panels) {
        const Size size(mPlayAllWidth + 2 * margin, mCardSize + 2 * margin);
        Ptr<engine::Sprite> panel =
            UtilitiesObject::createRoundSprite(UtilitiesColor::gamesBase(), size.width, size.height, margin);
        panel->setPosition(x, p.y);
        panel->setVisible(false);
        Ptr<engine::Label> caption =
            centredLabel(LocalizedString(p.caption, p.caption), fit(kTitleFont), Size(size.width, margin));
        // The panel node is the rounded shape's inner rectangle; the caption goes along its top edge.
        caption->setPosition(size.width / 2 - margin, size.height - 2 * margin + margin / 2);
        panel->addChild(caption);
        *p.member = panel.get();
        addChild(panel, kZPanel);
    }
}

void MainMenu::addOptionsRow()
{
    const float rowHeight = fit(kOptionsRowHeight);
    Ptr<engine::ColorLayer> row = transparentBacking(mVisibleSize.width, rowHeight);
    row->setAnchor({0.5f, 0.5f});
    row->setPosition(mVisibleOrigin.x + mVisibleSize.width / 2, mOptionsRowY);
    row->setVisible(false);
    // The buttons are placed in screen coordinates; the row's lower-left corner turns them into its own.
    const Vec2 rowCorner(mVisibleOrigin.x, mOptionsRowY - rowHeight / 2);

    Ptr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    const float gap = fit(kOptionGap);
    for (int j = 0; j < kOptionCount; ++j) {
        const float x =
            mVisibleOrigin.x + mVisibleSize.width - (kOptionCount - 0.5f - j) * mOptionSize - (kOptionCount - j) * gap;
        const Vec2 at = Vec2(x, mOptionButtonY) - rowCorner;
        Ptr<engine::PictureItem> button =
            UtilitiesObject::createMenuItemSprite(UtilitiesColor::gamesBase(), mOptionSize, mOptionSize,
                                                  [this](engine::RefCounted* s) { menuOptionCallback(s); });
        button->setTag(j);
        button->setPosition(at);
        menu->addChild(button, kZOptionButton);

        Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite(kOptionIcons[j], fit(kOptionIconSide),
                                                                       fit(kOptionIconSide), at.x, at.y);
        icon->setScale(kOptionIconScale);
        row->addChild(icon, kZOptionIcon);

        mOptionButtons[j] = button.get();
        mOptionIcons[j] = icon.get();
    }
    row->addChild(menu, kZOptionButton);

    // Sharing from the menu is switched off: its button keeps its place but is never shown.
    mOptionButtons[kOptionShare]->setVisible(false);
    mOptionIcons[kOptionShare]->setVisible(false);

    if (!SaveData::loadBool(UDKEY_NOTIFICATION_BADGE)) {
        const Vec2 at =
            Vec2(mVisibleOrigin.x + mVisibleSize.width - fit(kBadgeInsetX), mVisibleOrigin.y + fit(kBadgeY)) -
            rowCorner;
        Ptr<engine::Sprite> badge =
            UtilitiesObject::createResizeSprite(kBadgePicture, fit(kBadgeSide), fit(kBadgeSide), at.x, at.y);
        mBadge = badge.get();
        row->addChild(badge, kZOptionBadge);
    }

    mMenuOptions = row.get();
    addChild(row, kZOptions);
}

void MainMenu::addLogo()
{
    const char* file = logoPicture();
    const float x = mVisibleOrigin.x + mVisibleSize.width / 2;
    // The white copy goes first so that the grey one draws over it and leaves a light edge.
    Ptr<engine::Sprite> white =
        UtilitiesObject::createResizeSprite(file, fit(kLogoWidth), fit(kLogoHeight), x, mLogoY + mLogoLift);
    white->setScale(kLogoStartScale);
    white->setColor(mLogoWhiteColor);
    mLogoWhite = white.get();
    addChild(white, kZCard);

    Ptr<engine::Sprite> grey = UtilitiesObject::createResizeSprite(file, fit(kLogoWidth), fit(kLogoHeight), x, mLogoY);
    grey->setScale(kLogoStartScale);
    grey->setColor(mLogoGreyColor);
    mLogoGrey = grey.get();
    addChild(grey, kZCard);
}

void MainMenu::addStartHint()
{
    Ptr<engine::Label> hint = engine::Label::create(
        LocalizedString("MenuTapToStart", "MenuTapToStart"), UtilitiesView::getCustomFont(), fit(kHintFont),
        Size(fit(kHintBoxWidth), 0), engine::HAlign::Right, engine::VAlign::Center);
    hint->setShrinkToFit(1);
    hint->setColor(Rgb::kWhite);
    hint->setOpacity(0);
    hint->setPosition(mVisibleOrigin.x + mVisibleSize.width / 2, mPlayAllY);
    mStartHint = hint.get();
    addChild(hint, kZCard);
}

void MainMenu::onShown()
{
    Screen::onShown();

    for (const GameInfo& game : kGames)
        engine::log("SCORE BEST%02d = %d", game.id, SaveData::loadInt(game.bestKey));

    if (UtilitiesFunc::isAllScoreNotZero())
        NativeController::showAdmobBanner();
    else
        NativeController::hideAdmobBanner();

    UtilitiesFunc::playBgm(SOUND_BGM_MISSION, mPlayBgm);

    const bool fromRight = UtilitiesFunc::iRandom(0, 1) == 1;
    engine::ColorLayer* const cards[] = {mMenuStickBridge, mMenuColorWheel, mMenuMoveFloor, mMenuPingPong,
                                         mMenuJumpWall};
    const Vec2 rise(0, -mPlayAllY);
    showMenuAnime(mMenuPlayAll, kEntrancePlayAll, rise);
    for (int k = 0; k < kGameCount; ++k)
        showMenuAnime(cards[k], fromRight ? kGameCount - k : k + 1, rise);
    showMenuAnime(mMenuOptions, kEntranceOptions, Vec2(mOptionsSlide, 0));

    showLogoAnime();
    showStartTextAnime();
}

void MainMenu::update(float) {}

void MainMenu::showMenuAnime(engine::ColorLayer* card, int index, Vec2 offset)
{
    const Vec2 home = card->position();
    card->setVisible(true);
    card->setOpacity(0);
    card->setPosition(home + offset);
    card->run(engine::Sequence::create(engine::Delay::create(index * kEntranceStagger),
                                       engine::Ease::out(engine::Move::to(kEntranceSeconds, home), kEntranceEaseRate)));
}

void MainMenu::showLogoAnime()
{
    mLogoGrey->run(engine::Ease::out(engine::Scale::to(kLogoSeconds, 1), kLogoEaseRate));
    const Vec2 edge(mLogoWhite->x(), mLogoY - fit(kLogoWhiteEndDrop));
    mLogoWhite->run(engine::Ease::out(
        engine::Together::create(engine::Scale::to(kLogoSeconds, 1), engine::Move::to(kLogoSeconds, edge)),
        kLogoEaseRate));
}

void MainMenu::showStartTextAnime()
{
    // Players who have finished a few Play-All runs know the card; the hint is for the others.
    if (mPlayAllCount < kHintPlayAllRuns) {
        mStartHint->run(engine::Sequence::create(
            engine::Repeat::create(pulse(), kHintPulses),
            engine::Ease::in(engine::Fade::to(kPulseSeconds, 0), kHintFadeEaseRate), engine::Hide::create()));
    }
    mPlayAllHero->run(engine::Forever::create(pulse()));
}

// --- callbacks ---

void MainMenu::startGame(GameId id)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    // Stored before the game is built: its result overlay reads it when it is created.
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 0);
    Navigation::startGame(id);
}

void MainMenu::menuStickBridgeCallback(engine::RefCounted*)
{
    startGame(kGameStickBridge);
}
void MainMenu::menuColorWheelCallback(engine::RefCounted*)
{
    startGame(kGameColorWheel);
}
void MainMenu::menuMoveFloorCallback(engine::RefCounted*)
{
    startGame(kGameMoveFloor);
}
void MainMenu::menuPingPongCallback(engine::RefCounted*)
{
    startGame(kGamePingPong);
}
void MainMenu::menuJumpWallCallback(engine::RefCounted*)
{
    startGame(kGameJumpWall);
}

void MainMenu::menuPlayAllCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    PlayAllRun::start(Navigation::Transition::Fade);
}

void MainMenu::gotoPlayAllGame(const std::string& digit)
{
    PlayAllRun::showGame(digit, Navigation::Transition::Fade);
}

void MainMenu::menuOptionCallback(engine::RefCounted* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kOptionShare: {
        mShareText = LocalizedString("ShareMainMenu", "ShareMainMenu");
        Sharing::captureThenShare(mShareText, mPlaySe);
        break;
    }
    case kOptionRank:
        UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
        Navigation::openRanking();
        break;
    case kOptionCharacter:
        UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
        Navigation::openCharacters();
        break;
    case kOptionSetting:
        UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
        Navigation::openSettings();
        break;
    default:
        break;
    }
}

// --- host answers ---

void MainMenu::setRateAppVersion(const char* version)
{
    SaveData::saveString(UDKEY_THIS_VERSION, version ? version : "");
}

void MainMenu::setLoadInterstial(bool) {}

// --- for tests and the driver ---

engine::ColorLayer* MainMenu::getCard(GameId id) const
{
    switch (id) {
    case kGamePlayAll:
        return mMenuPlayAll;
    case kGameStickBridge:
        return mMenuStickBridge;
    case kGameColorWheel:
        return mMenuColorWheel;
    case kGameMoveFloor:
        return mMenuMoveFloor;
    case kGamePingPong:
        return mMenuPingPong;
    case kGameJumpWall:
        return mMenuJumpWall;
    default:
        return nullptr;
    }
}

engine::PictureItem* MainMenu::getOptionButton(int tag) const
{
    return tag >= 0 && tag < kOptionCount ? mOptionButtons[tag] : nullptr;
}

engine::Sprite* MainMenu::getOptionIcon(int tag) const
{
    return tag >= 0 && tag < kOptionCount ? mOptionIcons[tag] : nullptr;
}

engine::Ptr<engine::Scene> makeMainMenuScene()
{
    return MainMenu::createScene();
}

std::vector<std::string> mainMenuPictures()
{
    return MainMenu::pictures();
}
