/*
 * Builds the screen where the player picks a hero: a header with the star count, and below it a
 * scroll view holding a gift box and a grid of hero cells. init reads the saved wallet and heroes,
 * decides what the gift box offers and lays everything out; the box stays hidden until onShown
 * slides it in. Tapping an unlocked hero stores it as the current one and goes home, while a
 * locked one only pops the star icon. A finished video adds its stars to the stored wallet first,
 * then flies them to the icon, each landing raising the shown count by one. A timer later brings
 * count and gift box back in line with the save data.
 */
#include "characters/OptionCharacter.h"

#include "base/Constants.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "characters/CharacterHeader.h"
#include "characters/StarFlight.h"
#include "heroes/HeroCatalogue.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

using engine::Ptr;
using engine::Rgb;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order of the layer's children.
constexpr int kZBackground = 0;
constexpr int kZHeroView = 10;
// Far above the hero view, so stars launched on the layer pass over the grid on their way to the
// icon.
constexpr int kZFlyingStars = 99;
// Inside the scroll view: the gift's text and pictures over everything else.
constexpr int kZInViewGift = 2;
constexpr int kZInView = 0;

// Layout in design units of a 1280-wide screen.
constexpr float kCellSide = 128;
constexpr float kGiftHeight = 200;
constexpr float kGiftFont = 72;
constexpr float kGiftPictureSide = 200;
constexpr float kGiftPictureInset = 200; // from either side to a gift picture's centre
constexpr float kGiftTextMargin = 16;    // at least between the text and each picture
// Out of 255, so the hero's picture still shows faintly through the lock drawn over it.
constexpr uint8_t kLockOpacity = 224;

// Motion.
constexpr float kGiftEntranceSeconds = 0.25f;
// The box's parts start this far above their resting place and slide down.
constexpr float kGiftEntranceLift = 200;
constexpr float kStarIconPop = 1.618f;
constexpr float kGiftTextPop = 2;
// The box is decided again this many flight spans after a gift (the flight is over by then).
constexpr float kRefreshAfterFlights = 1.618f;
const char* const kTimerGetHero = "showGetHero";

// The video gift: a whole number of stars in this range, both ends included.
constexpr int kVideoGiftMin = 50;
// At 50 stars the launches are 0.04 s apart, at 75 about 0.027 s, since the span is divided by the
// count.
constexpr int kVideoGiftMax = 75;

constexpr const char* kStarPicture = "option_character_stars.png";
constexpr const char* kNewHeroPicture = "game_button_hero.png";
constexpr const char* kVideoPicture = "game_button_video.png";
constexpr const char* kShadowPicture = "game_hero_shadow.png";
constexpr const char* kLockPicture = "game_hero_locked.png";

Ptr<engine::Label> whiteLabel(const std::string& text, const std::string& font, float fontSize, Size box)
{
    Ptr<engine::Label> label =
        engine::Label::create(text, font, fontSize, box, engine::HAlign::Center, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(Rgb::kWhite);
    return label;
}

} // namespace

// The order matters: the save data, banner flag, header colour and visible size are all read by
// addHeader and addHeroView, so they must be set before those calls.
bool OptionCharacter::init()
{
    if (!Screen::init()) return false;

    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    // This is the count on screen. It starts equal to the stored wallet and lags behind it while
    // gift stars are flying.
    mGameStars = SaveData::loadInt(UDKEY_GAME_STARS);
    mCurrentHero = SaveData::loadString(UDKEY_CURRENT_HERO);
    mUnlockedHero = SaveData::loadString(UDKEY_UNLOCK_HERO);
    mShowBanner = true;
    mStarsTime = 2.0f;
    mHeaderColor = UtilitiesColor::rainbowRandom();

    engine::Director* director = engine::Director::instance();
    mVisibleSize = director->visibleSize();
    mVisibleOrigin = director->visibleOrigin();

    Ptr<engine::Node> background = UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height);
    background->setPosition(mVisibleOrigin);
    addChild(background, kZBackground);
    addHeader();
    addHeroView();

    // The back key shares the home button's handler, which ignores its sender, so null is fine
    // here.
    AppScreens::addBackKeyListener(this, [this] { menuHomeCallback(nullptr); });
    return true;
}

void OptionCharacter::addHeader()
{
    const CharacterHeader::Parts parts =
        CharacterHeader::add(this, {mHeaderColor, "OptionCharacterTitle", "option_home.png",
                                    [this](engine::RefCounted* s) { menuHomeCallback(s); },
                                    [this](engine::RefCounted* s) { menuShareCallback(s); }, mGameStars});
    // Kept because the icon is both the target of the flying stars and the thing that pops when
    // the player lacks stars.
    mStarIcon = parts.starIcon;
    mStarCount = parts.starCount;
}

void OptionCharacter::addHeroView()
{
    const float w = mVisibleSize.width;
    // Rounds up so that a partly filled last row gets its own height: 10 heroes in 4 columns would
    // give 2 + 1 = 3 rows.
    const int rows = HeroCatalogue::kHeroCount / kHeroColumns + (HeroCatalogue::kHeroCount % kHeroColumns ? 1 : 0);
    const float cell = fit(kCellSide);
    // What the cells leave of the width is split evenly, with a gap at both edges as well as
    // between columns. With 4 columns of 128 on a width of 1280 that would be (1280 - 512) / 5 =
    // 153.6. The same gap is used between rows.
    const float gap = (w - kHeroColumns * cell) / (kHeroColumns + 1);
    const float banner = UtilitiesView::bannerAdHeight(mShowBanner);
    // The scroll view fills what lies between the ad banner at the bottom and the header bar at
    // the top.
    const Size view(w, mVisibleSize.height - fit(CharacterHeader::kBarHeight) - banner);
    // Never less than the view itself, so a short grid still has the gift box at the top of the
    // view, because the box and the grid are both placed downward from innerHeight.
    const float innerHeight = std::max(fit(kGiftHeight) + rows * cell + (rows + 1) * gap, view.height);

    Ptr<engine::ScrollView> scroll = engine::ScrollView::create();
    scroll->setBounce(false);
    scroll->setViewSize(view);
    scroll->setInnerSize(Size(w, innerHeight));
    // Raised by the banner's height so that the ad doesn't cover the last row.
    scroll->setPosition(mVisibleOrigin.x, mVisibleOrigin.y + banner);
    mScrollView = scroll.get();
    addChild(scroll, kZHeroView);

    // Must come before addGiftBox, which builds its nodes from the colour, text and picture chosen
    // here.
    setGiftContents();
    addGiftBox(innerHeight);

    // The grid starts right under the gift box. Heights grow upward, so later rows subtract more.
    const float gridTop = innerHeight - fit(kGiftHeight);
    for (int i = 0; i < HeroCatalogue::kHeroCount; ++i) {
        const int r = i / kHeroColumns;
        const int c = i % kHeroColumns;
        // Gives the cell's centre: half a cell, plus the whole cells and gaps before it. With
        // cells of 128 and gaps of 20, column 1 lies at 128 * 1.5 + 20 * 2 = 232, and row 0 lies
        // 64 + 20 = 84 below gridTop.
        const Vec2 at(cell * (c + 0.5f) + gap * (c + 1), gridTop - (cell * (r + 0.5f) + gap * (r + 1)));
        addHeroCell(i, at);
    }
    mScrollView->scrollToTop();
}

void OptionCharacter::addGiftBox(float innerHeight)
{
    const float w = mVisibleSize.width;
    const float y = innerHeight - fit(kGiftHeight / 2);
    Ptr<engine::PictureItem> button = UtilitiesObject::createMenuItemSprite(
        mGiftColor, w, fit(kGiftHeight), [this](engine::RefCounted* s) { menuGiftHeroCallback(s); });
    button->setPosition(w / 2, y);
    Ptr<engine::Menu> menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    // The button, text and pictures are all created hidden at their resting places; showGiftAnime
    // shows them and takes those positions as the end of the slide.
    menu->setVisible(false);
    mGiftButton = button.get();
    mGiftMenu = menu.get();
    mScrollView->addChild(menu, kZInView);

    // The text's box is the room between the two pictures, so a longer text (the video offer's, in
    // English) is drawn smaller rather than run under them.
    const float room = w - 2 * (fit(kGiftPictureInset) + fit(kGiftPictureSide) / 2 + fit(kGiftTextMargin));
    // On a width of 1280 with sizes unscaled, the room is 1280 - 2 * (200 + 100 + 16) = 648.
    Ptr<engine::Label> label =
        whiteLabel(mGiftText, UtilitiesView::getCustomFont(), fit(kGiftFont), Size(room, fit(kGiftHeight)));
    label->setPosition(w / 2, y);
    label->setVisible(false);
    mGiftLabel = label.get();
    mGiftLabel->setText(mGiftText);
    mScrollView->addChild(label, kZInViewGift);

    const float side = fit(kGiftPictureSide);
    // Addresses of the two members, so that one loop can create both pictures and store each in
    // its own field.
    engine::Sprite** pictures[] = {&mGiftLeft, &mGiftRight};
    const float xs[] = {fit(kGiftPictureInset), w - fit(kGiftPictureInset)};
    for (int k = 0; k < 2; ++k) {
        Ptr<engine::Sprite> picture = UtilitiesObject::createResizeSprite(mGiftBmp, side, side, xs[k], y);
        picture->setVisible(false);
        *pictures[k] = picture.get();
        mScrollView->addChild(picture, kZInViewGift);
    }
}

// Builds one cell in one of two forms. A locked hero becomes a touch button under a lock picture;
// an unlocked one becomes a menu item that can be chosen. Both carry the hero's index as their tag
// and are kept in mHeroCells, which is why heroCell returns a plain node.
void OptionCharacter::addHeroCell(int index, Vec2 at)
{
    const std::string hero = UtilitiesObject::getHeroBmpByIndex(index);
    const float cell = fit(kCellSide);

    // Centred on the cell's lower edge. Shadow, hero and lock share one drawing level, so they are
    // added in the order they should cover each other.
    Ptr<engine::Sprite> shadow = UtilitiesObject::createResizeSprite(kShadowPicture, cell, cell, at.x, at.y - cell / 2);
    mHeroShadows[index] = shadow.get();
    mScrollView->addChild(shadow, kZInView);

    // Uses the list of unlocked heroes loaded in init, the same one menuCharacterCallback checks
    // before storing a choice.
    if (!HeroCatalogue::isUnlocked(mUnlockedHero, hero)) {
        Ptr<engine::Button> button = engine::Button::create(hero);
        if (!button) {
            engine::log("OptionCharacter: hero picture %s could not be loaded", hero.c_str());
            // A blank button of the cell's size keeps the cell in place and touchable when its
            // picture is absent.
            button = engine::Button::createBlank(Size(cell, cell));
        }
        button->setPosition(at);
        button->setTag(index);
        button->setTouchCallback([this](engine::RefCounted* s, engine::TouchPhase phase) { touchLockEvent(s, phase); });
        mHeroCells[index] = button.get();
        mScrollView->addChild(button, kZInView);

        Ptr<engine::Sprite> lock = UtilitiesObject::createResizeSprite(kLockPicture, cell, cell, at.x, at.y);
        lock->setOpacity(kLockOpacity);
        mHeroLocks[index] = lock.get();
        mScrollView->addChild(lock, kZInView);
        // The rest is for unlocked heroes; no lock is recorded for them.
        return;
    }

    Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(
        hero, cell, cell, [this](engine::RefCounted* s) { menuCharacterCallback(s); });
    item->setPosition(at);
    // menuCharacterCallback turns this tag back into the hero's picture name, so it must stay the
    // catalogue index.
    item->setTag(index);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    // With the menu at the origin, the item's position is already in the scroll view's
    // coordinates.
    menu->setPosition(0, 0);
    mHeroCells[index] = item.get();
    mScrollView->addChild(menu, kZInView);
    // Only the current hero's cell moves, which marks it as the chosen one. The menu jumps rather
    // than the item inside it.
    if (hero == mCurrentHero) {
        UtilitiesView::shadowJump(shadow.get());
        UtilitiesView::characterJump(menu.get());
    }
}

void OptionCharacter::onShown()
{
    Screen::onShown();
    NativeController::showAdmobBanner();
    UtilitiesView::starRote(mStarIcon);
    showGiftAnime(mGiftMenu, mGiftLabel, mGiftLeft, mGiftRight, 0, fit(kGiftEntranceLift));
}

void OptionCharacter::showGiftAnime(engine::Menu* menu, engine::Label* label, engine::Sprite* left,
                                    engine::Sprite* right, float dx, float dy)
{
    for (engine::Node* node : {static_cast<engine::Node*>(menu), static_cast<engine::Node*>(label),
                               static_cast<engine::Node*>(left), static_cast<engine::Node*>(right)}) {
        // The resting place is read before the node is displaced, because it is where the move
        // must end.
        const Vec2 home = node->position();
        node->setVisible(true);
        node->setPosition(home + Vec2(dx, dy));
        node->run(engine::Move::to(kGiftEntranceSeconds, home));
    }
}

// Decides the offer and fills in state, text, picture and colour, but touches no node: addGiftBox
// and showGetHero carry the results over to the screen. A new hero comes first, then the video,
// and otherwise the box only informs.
void OptionCharacter::setGiftContents()
{
    // The stored wallet, not the count on screen: after a gift the count may still be catching up.
    const int wallet = SaveData::loadInt(UDKEY_GAME_STARS);
    const bool enoughStars = UtilitiesFunc::checkHeroStar(wallet);
    const bool heroLeft = UtilitiesFunc::checkHasNewHero();
    const bool giftDue = UtilitiesFunc::checkHeroTime();

    // A full wallet is not enough: with no locked hero left, the choice falls through to the video
    // or to the coming-soon text.
    if (enoughStars && heroLeft) {
        mGiftState = GiftState::NewHero;
        mGiftText = LocalizedString("OptionCharacterEnough", "OptionCharacterEnough");
        mGiftBmp = kNewHeroPicture;
        mGiftColor = UtilitiesColor::rainbowRandom(mHeaderColor);
    } else if (giftDue && NativeController::getAdmobRewardVideoRecived()) {
        mGiftState = GiftState::Video;
        mGiftText = LocalizedString("OptionCharacterVideo", "OptionCharacterVideo");
        mGiftBmp = kVideoPicture;
        mGiftColor = UtilitiesColor::rainbowRandom(mHeaderColor);
    } else {
        mGiftState = GiftState::Nothing;
        mGiftColor = UtilitiesColor::textScore();
        mGiftBmp = kStarPicture;
        // With heroes left, the text names the stars still lacking: at a price of 100 and a wallet
        // of 63 it says 37.
        mGiftText = heroLeft ? LocalizedText::formatWithOneInt(
                                   LocalizedString("OptionCharacterNotEnough", "OptionCharacterNotEnough"),
                                   HeroCatalogue::kHeroPrice - wallet)
                             : LocalizedString("OptionCharacterComingSoon", "OptionCharacterComingSoon");
    }
    engine::log("setGiftContents checkHasNewHero : %d", heroLeft ? 1 : 0);
    engine::log("setGiftContents UtilitiesFunc::checkHeroStar(mGameStars) : %d", enoughStars ? 1 : 0);
    engine::log("setGiftContents UtilitiesFunc::checkHeroTime() : %d", giftDue ? 1 : 0);
}

// --- buttons ---------------------------------------------------------------------------------------

void OptionCharacter::menuGiftHeroCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    // Acts on the state at the moment of the tap. In Busy, between a video gift and the box's
    // refresh, a tap only sounds, so no second video can be started from here.
    switch (mGiftState) {
    case GiftState::Video:
        // Only asks for the video. The stars are granted in showVideoFinished.
        NativeController::showAdmobRewardVideo();
        break;
    case GiftState::NewHero:
        Navigation::openNewCharacter();
        break;
    case GiftState::Nothing:
        popStarIcon();
        break;
    case GiftState::Busy:
        break;
    }
}

// A sender that is null or not a node gives an empty name, so the current hero stays as it was;
// the screen is left for home either way.
void OptionCharacter::menuCharacterCallback(engine::RefCounted* sender)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    auto* item = dynamic_cast<engine::Node*>(sender);
    const std::string hero = item ? UtilitiesObject::getHeroBmpByIndex(item->tag()) : std::string();
    // Only the cells of unlocked heroes call this; a cell that names no hero stores nothing.
    if (!hero.empty() && HeroCatalogue::isUnlocked(mUnlockedHero, hero)) SaveData::saveString(UDKEY_CURRENT_HERO, hero);
    menuHomeCallback(sender);
}

void OptionCharacter::touchLockEvent(engine::RefCounted*, engine::TouchPhase phase)
{
    // The button reports every phase of a touch; reacting to the lift alone gives one pop per tap
    // and none for a touch that is cancelled.
    if (phase == engine::TouchPhase::Ended) popStarIcon();
}

void OptionCharacter::menuHomeCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    Navigation::goHome();
}

void OptionCharacter::menuShareCallback(engine::RefCounted*)
{
    mShareText = LocalizedString("ShareCharacter", "ShareCharacter");
    Sharing::captureThenShare(mShareText, mPlaySe);
}

void OptionCharacter::popStarIcon()
{
    UtilitiesView::popupOnAnime(mStarIcon, kStarIconPop);
}

// --- the video gift --------------------------------------------------------------------------------

void OptionCharacter::showVideoFinished()
{
    const int gift = UtilitiesFunc::iRandom(kVideoGiftMin, kVideoGiftMax);
    // Stored before anything moves: the flight below only shows it. The wallet is read afresh so
    // that a gift arriving while an earlier one still flies adds to what is stored.
    const int wallet = SaveData::addInt(UDKEY_GAME_STARS, gift);
    SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(UtilitiesFunc::getNowSecond()));
    engine::log("OptionCharacter: video gift of %d stars, wallet now %d", gift, wallet);

    mGiftText =
        LocalizedText::formatWithOneInt(LocalizedString("OptionCharacterVideoDone", "OptionCharacterVideoDone"), gift);
    mGiftLabel->setText(mGiftText);
    UtilitiesView::popupOnAnime(mGiftLabel, kGiftTextPop);

    showStars01(gift);
    // Holds until showGetHero calls setGiftContents, so the box keeps its thank-you text while the
    // stars fly.
    mGiftState = GiftState::Busy;
    // 2.0 * 1.618 is about 3.24 s. The last star starts just before 2 s, which leaves it more than
    // a second to arrive.
    runAfter([this](float) { showGetHero(); }, mStarsTime * kRefreshAfterFlights, kTimerGetHero);
}

void OptionCharacter::showStars01(int count)
{
    // Also keeps the division below from dividing by zero.
    if (count <= 0) return;
    // Spreads the launches evenly over mStarsTime: 50 stars start every 0.04 s, the first at 0 and
    // the last at 1.96 s.
    const float step = mStarsTime / static_cast<float>(count);
    const Vec2 target = mStarIcon->position();
    for (int i = 0; i < count; ++i)
        StarFlight::launch(this, kZFlyingStars, target, static_cast<float>(i) * step, [this] { showStars03(); });
    // Added to, not set, so that a second gift during a flight counts on top of the stars still in
    // the air.
    mStarsInFlight += count;
}

// Runs once for each star that lands. One moves from in flight to shown, so their sum stays equal
// to the stored wallet: a wallet of 30 with a gift of 50 starts as 30 + 50, and after ten landings
// is 40 + 40.
void OptionCharacter::showStars03()
{
    UtilitiesFunc::playSe(SOUND_SE_STAR, mPlaySe);
    --mStarsInFlight;
    ++mGameStars;
    mStarCount->setText(CharacterHeader::starText(mGameStars));
}

// Ends the Busy state by choosing the offer afresh. With 160 stored and 3 stars still flying, the
// count is set to 157 and the three landings bring it to 160; setting it to 160 at once would end
// at 163.
void OptionCharacter::showGetHero()
{
    // Stars from far corners may still be on their way: they are left to count themselves in, so
    // the count ends on the stored wallet however long the flight takes.
    mGameStars = SaveData::loadInt(UDKEY_GAME_STARS) - mStarsInFlight;
    mStarCount->setText(CharacterHeader::starText(mGameStars));
    setGiftContents();
    mGiftLabel->setText(mGiftText);
    for (engine::Sprite* picture : {mGiftLeft, mGiftRight}) {
        picture->setTexture(mGiftBmp);
        // Sized again after each change of texture, since the new picture may have other
        // dimensions than the last.
        UtilitiesObject::resizeSprite(picture, fit(kGiftPictureSide), fit(kGiftPictureSide));
    }
    for (engine::Node* node : {static_cast<engine::Node*>(mGiftLabel), static_cast<engine::Node*>(mGiftLeft),
                               static_cast<engine::Node*>(mGiftRight)})
        UtilitiesView::popupOnAnime(node);
}

// --- for tests and the driver ----------------------------------------------------------------------

engine::Node* OptionCharacter::heroCell(int index) const
{
    // An index outside the catalogue gives null instead of reading past the array; heroShadow and
    // heroLock do the same.
    return index >= 0 && index < HeroCatalogue::kHeroCount ? mHeroCells[index] : nullptr;
}

engine::Sprite* OptionCharacter::heroShadow(int index) const
{
    return index >= 0 && index < HeroCatalogue::kHeroCount ? mHeroShadows[index] : nullptr;
}

engine::Sprite* OptionCharacter::heroLock(int index) const
{
    return index >= 0 && index < HeroCatalogue::kHeroCount ? mHeroLocks[index] : nullptr;
}

engine::Ptr<engine::Scene> makeOptionCharacterScene()
{
    return OptionCharacter::createScene();
}
