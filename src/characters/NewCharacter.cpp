/*
 * Sells the player one hero and plays its reveal. A tap on the face-down card checks the balance,
 * picks a locked hero and stores the purchase at once; the animation that follows is a chain in
 * which each step's closing call starts the next: turns, burst, new picture, buttons. The reveal
 * state moves from Waiting through Revealing to Revealed and gates the callbacks, so a second
 * purchase, leaving mid-reveal and starting a game too early are refused. Child nodes are held as
 * bare pointers that the layer keeps alive.
 */
#include "characters/NewCharacter.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "characters/CharacterHeader.h"
#include "characters/StarFlight.h"
#include "heroes/HeroCatalogue.h"
#include "host/NativeController.h"
#include "results/PlayAllRun.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

using engine::Ptr;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order of the layer's children (the header's parts take 1 to 4).
constexpr int kZBackground = 0;
constexpr int kZGameButton = 5;
constexpr int kZGameIcon = 6;
// Above the game buttons and below the card, so the rays fan out from behind the hero.
constexpr int kZLight = 10;
constexpr int kZCard = 50;
constexpr int kZFlyingStars = 99;

// Layout in design units of a 1280-wide screen.
constexpr float kCardSide = 128;
constexpr float kGameButtonSide = 200;
constexpr float kGameButtonGap = 10;
// The icons are drawn for a 440 x 320 card and shrink to sit inside a button.
constexpr float kIconWidth = 440;
constexpr float kIconHeight = 320;
// About 0.33: the 440 x 320 picture comes out near 145 x 106 units, inside the 200-unit button.
constexpr float kIconScale = (kGameButtonSide / kIconWidth) * (kIconHeight / kIconWidth);
constexpr float kLightSide = 800;

// The reveal. The card turns once, then four more times while growing by kFlipScale each time.
constexpr float kTurnSeconds = 1.618f;
constexpr float kBurstSeconds = 0.382f;
// Used twice: the old card swells by this factor as it vanishes, and the hero's picture starts at
// that swollen size and settles back.
constexpr float kBurstGrowth = 1.2f;
constexpr float kShowHeroSeconds = 0.618f;
constexpr int kCostStars = HeroCatalogue::kHeroPrice;
constexpr int kRays = 16;
constexpr float kRayStartScale = 0.25f;
constexpr float kRayGrowSeconds = 2;
constexpr float kRayTurnSeconds = 1.618f;
constexpr int kRaySwayMax = 90; // degrees either way, a third of it in each of the three stages
constexpr float kButtonsSeconds = 0.382f;
constexpr float kButtonsRise = 200;
constexpr float kButtonsEaseRate = 2;
constexpr float kShareBlinkSeconds = 14;
constexpr int kShareBlinks = 14;

// The "Tap" hint under the face-down card: it swells and settles until the card is tapped.
constexpr float kHintFontSize = 64;
constexpr float kHintBelowCard = 0.9f; // its centre below the card's centre, in card sides
constexpr float kHintPulseScale = 1.2f;
constexpr float kHintPulseSeconds = 0.618f;
// A deep pink of the header's hue, dark enough to read on the pale background.
const engine::Rgba kHintColor{196, 36, 104, 255};

constexpr const char* kCardPicture = "game_hero_locked.png";
constexpr const char* kLightPicture = "character_light.png";

} // namespace

// The settings are copied into members once, so the rest of the screen works on these copies and
// not on later changes in the store. The header comes before the card and the buttons, but drawing
// order is set by the z values and not by this order.
bool NewCharacter::init()
{
    if (!Screen::init()) return false;

    // Two roles: the balance the purchase is checked against, and afterwards the number the wallet
    // counts down.
    mGameStars = SaveData::loadInt(UDKEY_GAME_STARS);
    mUnlockedHero = SaveData::loadString(UDKEY_UNLOCK_HERO);
    mRevealState = RevealState::Waiting;
    mFlipCount = 0;
    mShowBanner = false;
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mHeaderColor = UtilitiesColor::rainbowPink();
    engine::log("mUnlockedHero : %s", mUnlockedHero.c_str());

    engine::Director* director = engine::Director::instance();
    mVisibleSize = director->visibleSize();
    mVisibleOrigin = director->visibleOrigin();

    Ptr<engine::Node> background = UtilitiesObject::getBackgroundSprite(mVisibleSize.width, mVisibleSize.height);
    background->setPosition(mVisibleOrigin);
    addChild(background, kZBackground);

    const CharacterHeader::Parts parts =
        CharacterHeader::add(this, {mHeaderColor, "NewCharacterTitle", "option_back.png",
                                    [this](engine::RefCounted* s) { menuHomeCallback(s); },
                                    [this](engine::RefCounted* s) { menuShareCallback(s); }, mGameStars});
    // These point at children the layer owns; the wallet's count and the share menu are changed
    // later in the reveal.
    mBackItem = parts.leave;
    mShareMenu = parts.shareMenu;
    mStarIcon = parts.starIcon;
    mStarCount = parts.starCount;

    addCard();
    addGameButtons();

    AppScreens::addBackKeyListener(this, [this] { menuHomeCallback(nullptr); });
    return true;
}

// The card exists twice at the same place: a menu item that takes the tap, and a hidden sprite
// that carries the animation. The tap hides the first and shows the second, so the change is not
// seen and the turning card can no longer be tapped.
void NewCharacter::addCard()
{
    const Vec2 centre = mVisibleOrigin + Vec2(mVisibleSize.width / 2, mVisibleSize.height / 2);
    const float side = fit(kCardSide);
    Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(
        kCardPicture, side, side, [this](engine::RefCounted* s) { menuHeroCallback(s); });
    item->setPosition(centre);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    mHeroItem = item.get();
    mHeroMenu = menu.get();
    addChild(menu, kZCard);

    Ptr<engine::Sprite> card = UtilitiesObject::createResizeSprite(kCardPicture, side, side, centre.x, centre.y);
    card->setVisible(false);
    mHeroCard = card.get();
    addChild(card, kZCard);

    Ptr<engine::Label> hint = engine::Label::create(
        LocalizedString("NewCharacterTapHint", "Tap"), UtilitiesView::getCustomFont(), fit(kHintFontSize),
        engine::Size(mVisibleSize.width, fit(kHintFontSize) * 2), engine::HAlign::Center, engine::VAlign::Center);
    if (hint) {
        hint->setTextColor(kHintColor);
        // 0.9 of 128 puts the hint's centre about 115 units below the card's centre, clear of the
        // card's lower edge at 64.
        hint->setPosition(centre.x, centre.y - side * kHintBelowCard);
        // Runs without end, so the tap has to stop it explicitly.
        hint->run(engine::Forever::create(
            engine::Sequence::create(engine::Ease::out(engine::Scale::to(kHintPulseSeconds, kHintPulseScale), 2),
                                     engine::Ease::out(engine::Scale::to(kHintPulseSeconds, 1), 2))));
        mTapHint = hint.get();
        addChild(hint, kZCard);
    }
}

// Builds Play-All and the five games as hidden button and icon pairs. They are laid out at their
// final places here, because the later entrance takes a node's position at that time as its goal.
void NewCharacter::addGameButtons()
{
    using Callback = void (NewCharacter::*)(engine::RefCounted*);
    struct Row {
        const GameInfo* game;
        Callback callback;
    };
    // Each row's colour and picture come from its game entry while the callback names the game by
    // id, so the order of kGames and the callbacks listed here must agree.
    const std::array<Row, kGameButtons> rows = {{
        {&kPlayAllInfo, &NewCharacter::menuPlayAllCallback},
        {&kGames[0], &NewCharacter::menuStickBridgeCallback},
        {&kGames[1], &NewCharacter::menuColorWheelCallback},
        {&kGames[2], &NewCharacter::menuMoveFloorCallback},
        {&kGames[3], &NewCharacter::menuPingPongCallback},
        {&kGames[4], &NewCharacter::menuJumpWallCallback},
    }};
    const float side = fit(kGameButtonSide);
    // The centre sits 110 units above the visible bottom, which leaves a 10-unit gap under the
    // button, plus the height given for the banner.
    const float y =
        mVisibleOrigin.y + fit(kGameButtonSide / 2 + kGameButtonGap) + UtilitiesView::bannerAdHeight(mShowBanner);
    // The centres are 210 units apart: on a 1280-wide screen k = 0 gives 640 - 525 = 115 and k = 5
    // gives 640 + 525 = 1165.
    for (int k = 0; k < kGameButtons; ++k) {
        // Six buttons side by side, centred on the screen.
        const float x = mVisibleOrigin.x + mVisibleSize.width / 2 -
                        fit(kGameButtonSide + kGameButtonGap) / 2 * static_cast<float>(kGameButtons - 1 - 2 * k);
        const Row& row = rows[static_cast<size_t>(k)];
        Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(
            row.game->color(), side, side, [this, cb = row.callback](engine::RefCounted* s) { (this->*cb)(s); });
        item->setPosition(x, y);
        Ptr<engine::Menu> menu = engine::Menu::create({item});
        menu->setPosition(0, 0);
        // Hidden until the reveal ends; the callbacks test the state as well, so they do not
        // depend on this alone.
        menu->setVisible(false);
        mGameItems[k] = item.get();
        mGameMenus[k] = menu.get();
        addChild(menu, kZGameButton);

        Ptr<engine::Sprite> icon =
            UtilitiesObject::createResizeSprite(row.game->cardHero, fit(kIconWidth), fit(kIconHeight), x, y);
        // On top of the resize, so the picture's pixel count does not change its size.
        icon->setScale(icon->scaleX() * kIconScale, icon->scaleY() * kIconScale);
        icon->setVisible(false);
        mGameIcons[k] = icon.get();
        addChild(icon, kZGameIcon);
    }
}

// The star icon comes from the set-up, so this relies on init() having run.
void NewCharacter::onShown()
{
    Screen::onShown();
    NativeController::hideAdmobBanner();
    UtilitiesView::starRote(mStarIcon);
}

// --- the card --------------------------------------------------------------------------------------

void NewCharacter::menuHeroCallback(engine::RefCounted*)
{
    // Played before the state is tested, so a tap that is refused is still answered with the
    // sound.
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    if (mRevealState != RevealState::Waiting) return;

    // The character screen opens this one only when both hold; anything else reaching here
    // (a store changed behind its back) spends nothing and leaves the card face down.
    if (!UtilitiesFunc::checkHeroStar(mGameStars)) {
        engine::log("NewCharacter: %d stars are fewer than the %d a hero costs; nothing spent", mGameStars,
                    HeroCatalogue::kHeroPrice);
        return;
    }
    // Picked from the heroes missing in the unlocked string; an empty result means none is left,
    // and it is tested before anything is changed or stored.
    const std::optional<std::string> hero = HeroCatalogue::pickLockedHero(mUnlockedHero);
    if (!hero) {
        engine::log("NewCharacter: every hero is already unlocked; nothing spent");
        return;
    }

    // Set before any animation starts; from here on a further tap on the card returns early and
    // the leave button is refused.
    mRevealState = RevealState::Revealing;
    mHeroMenu->setVisible(false);
    // The hint may not have been created, hence the test.
    if (mTapHint) {
        mTapHint->stopActions();
        mTapHint->setVisible(false);
    }
    mHeroCard->setVisible(true);

    mNewHero = *hero;
    // The id is joined on with no separator, the form in which the string is stored and handed to
    // the hero catalogue.
    mUnlockedHero += mNewHero;
    engine::log("mUnlockedHero : %s", mUnlockedHero.c_str());
    // The purchase is complete here, whatever becomes of the reveal.
    SaveData::saveInt(UDKEY_GAME_STARS, mGameStars - HeroCatalogue::kHeroPrice);
    SaveData::saveString(UDKEY_UNLOCK_HERO, mUnlockedHero);

    // The reveal picture is large: it is decoded in the background while the card turns.
    engine::TextureCache::instance()->preload({HeroCatalogue::revealPictureOf(mNewHero)});
    // Started together with the first turn, since the stars' departures are timed over all the
    // turns of the card.
    starCostAnime();
    // The first turn keeps the card's size; its closing call begins the growing turns.
    mHeroCard->run(engine::Sequence::create(engine::OrbitTurn::create(kTurnSeconds, 0, 360),
                                            engine::Call::create([this] { heroFlipAnime(); })));
}

// Plays one growing turn and, from its closing call, either the next one or the burst. The count
// is raised first, so turn n ends at n times mFlipScale: the growth is by equal steps and does not
// compound.
void NewCharacter::heroFlipAnime()
{
    ++mFlipCount;
    const float scale = mFlipScale * static_cast<float>(mFlipCount);
    mHeroCard->run(engine::Sequence::create(engine::Together::create(engine::OrbitTurn::create(kTurnSeconds, 0, 360),
                                                                     engine::Scale::to(kTurnSeconds, scale)),
                                            engine::Call::create([this] {
                                                // At the last turn the count equals mFlipTimes, so
                                                // exactly mFlipTimes growing turns are played.
                                                if (mFlipCount < mFlipTimes)
                                                    heroFlipAnime();
                                                else
                                                    heroFlipAnimeDone();
                                            })));
}

// Swells the card to 1.2 times its last size while it fades to nothing, so the picture can be
// swapped unseen.
void NewCharacter::heroFlipAnimeDone()
{
    const float scale = mFlipScale * static_cast<float>(mFlipTimes) * kBurstGrowth;
    mHeroCard->run(engine::Sequence::create(
        engine::Together::create(engine::Scale::to(kBurstSeconds, scale), engine::Fade::to(kBurstSeconds, 0)),
        engine::Call::create([this] { showNewHeroAnime(); })));
}

// Runs the burst backwards with the hero's picture: it starts at the swollen size, still
// transparent from the fade before, and shrinks to the size of the last turn while it fades in.
void NewCharacter::showNewHeroAnime()
{
    // The hero's reveal picture has the pixels of its drawn size; resized to the card, it grows
    // from the card's size as the card did.
    mHeroCard->setTexture(HeroCatalogue::revealPictureOf(mNewHero));
    // Has to follow the change of texture, because the scale that fits a picture to the card
    // depends on that picture's own size.
    UtilitiesObject::resizeSprite(mHeroCard, fit(kCardSide), fit(kCardSide));
    // Read before the next line overwrites it; it is the factor that draws this picture at 128
    // units, and the reveal's scales are multiples of it.
    const float cardScale = mHeroCard->scaleX();
    mHeroCard->setScale(cardScale * mFlipScale * static_cast<float>(mFlipTimes) * kBurstGrowth);
    const float scale = cardScale * mFlipScale * static_cast<float>(mFlipTimes);
    mHeroCard->run(engine::Sequence::create(
        engine::Together::create(engine::Scale::to(kShowHeroSeconds, scale), engine::Fade::to(kShowHeroSeconds, 255)),
        engine::Call::create([this] { doneNewHeroAnime(); })));
    // Starts along with the fade-in, so the rays open while the hero appears.
    showBoomLight(mHeroCard->position());
}

// Opens the gates: from this state on the leave button works again and the game buttons start
// games.
void NewCharacter::doneNewHeroAnime()
{
    mRevealState = RevealState::Revealed;
    showButtonsView(true);
    // Fourteen blinks in fourteen seconds, one a second, to draw the eye to sharing.
    mShareMenu->run(engine::Blink::create(kShareBlinkSeconds, kShareBlinks));
}

// Launches one star for each star of the price, spaced evenly. With four growing turns the span is
// 5 x 1.618 = 8.09 seconds; a price of 100, for example, would give a step of 0.081 seconds, and
// the last star would leave one step before the span ends.
void NewCharacter::starCostAnime()
{
    // The stars set off over the five turns of the card.
    const float step = static_cast<float>(mFlipTimes + 1) * kTurnSeconds / static_cast<float>(kCostStars);
    const Vec2 target = mVisibleOrigin + Vec2(mVisibleSize.width / 2, mVisibleSize.height / 2);
    for (int i = 0; i < kCostStars; ++i)
        StarFlight::launch(this, kZFlyingStars, target, static_cast<float>(i) * step, [this] { showStars03(); });
}

// Called back once for each launched star. The store was already lowered by the whole price at the
// tap, so this only brings the shown number down, and the two agree when the last star has
// reported.
void NewCharacter::showStars03()
{
    UtilitiesFunc::playSe(SOUND_SE_STAR, mPlaySe);
    --mGameStars;
    mStarCount->setText(CharacterHeader::starText(mGameStars));
}

// Sends out 16 rays at random angles, each turning slowly by its own random amount. A ray lives 2
// + 1.618 + 1.618 = 5.236 seconds, well past the hero's fade-in, and then removes itself, so no
// pointer to it is kept.
void NewCharacter::showBoomLight(Vec2 position)
{
    for (int i = 0; i < kRays; ++i) {
        const auto a0 = static_cast<float>(UtilitiesFunc::iRandom(0, 360));
        const int b = UtilitiesFunc::iRandom(-kRaySwayMax, kRaySwayMax);
        // A third of the sway for each stage: b = 60 gives d = 20, and the ray passes a0 + 20 and
        // a0 + 40 and ends at a0 + 60 degrees. A negative b turns it the other way.
        const float d = static_cast<float>(b) / 3;
        Ptr<engine::Sprite> ray = UtilitiesObject::createResizeSprite(kLightPicture, fit(kLightSide), fit(kLightSide),
                                                                      position.x, position.y);
        ray->setOpacity(0);
        ray->setScale(kRayStartScale);
        ray->setRotation(a0);
        ray->run(engine::Sequence::create(engine::Together::create(engine::Scale::to(kRayGrowSeconds, mFlipScale * 2),
                                                                   engine::Fade::to(kRayGrowSeconds, 255),
                                                                   engine::Rotate::to(kRayGrowSeconds, a0 + d)),
                                          engine::Rotate::to(kRayTurnSeconds, a0 + 2 * d),
                                          engine::Together::create(engine::Fade::to(kRayTurnSeconds, 0),
                                                                   engine::Rotate::to(kRayTurnSeconds, a0 + 3 * d)),
                                          engine::Remove::create()));
        addChild(ray, kZLight);
    }
}

// Brings the buttons in; with false it does nothing, and does not hide them.
void NewCharacter::showButtonsView(bool show)
{
    if (!show) return;
    for (int k = 0; k < kGameButtons; ++k) {
        // The menu stands at 0,0 and the icon at its button's centre, but both start 200 units
        // lower and take the same time, so they rise as one.
        showView(mGameMenus[k], 255, kButtonsSeconds, 0, 0, -fit(kButtonsRise));
        showView(mGameIcons[k], 255, kButtonsSeconds, 0, 0, -fit(kButtonsRise));
    }
}

// Fades a node in while it moves from an offset to where it stood. The offset is where it starts,
// so a negative dy makes it rise.
void NewCharacter::showView(engine::Node* node, uint8_t opacity, float duration, float delay, float dx, float dy)
{
    // Taken before the node is shifted and used as the goal of the move. A call while the node is
    // still moving would make that halfway point its resting place, so call it on a node at rest.
    const Vec2 home = node->position();
    node->setVisible(true);
    node->setOpacity(0);
    node->setPosition(home + Vec2(dx, dy));
    node->run(engine::Sequence::create(engine::Delay::create(delay),
                                       engine::Ease::out(engine::Together::create(engine::Fade::to(duration, opacity),
                                                                                  engine::Move::to(duration, home)),
                                                         kButtonsEaseRate)));
}

// --- buttons ---------------------------------------------------------------------------------------

void NewCharacter::menuHomeCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    if (mRevealState == RevealState::Revealing) return;
    Navigation::openCharacters();
}

// Has no state test, unlike the other buttons, so it also answers during the reveal. The sound
// setting is passed on with the text and not used here.
void NewCharacter::menuShareCallback(engine::RefCounted*)
{
    mShareText = LocalizedString("ShareNewCharacter", "ShareNewCharacter");
    Sharing::captureThenShare(mShareText, mPlaySe);
}

// The common path of the five single games. Both values are stored before the screen change is
// requested, so they are in place when the game's scene is built.
void NewCharacter::startGameWithNewHero(GameId id)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    if (mRevealState != RevealState::Revealed) return;
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 0);
    SaveData::saveString(UDKEY_CURRENT_HERO, mNewHero);
    Navigation::startGame(id);
}

// Stores the hero as the single games do, but leaves the Play-All index to the run it starts.
void NewCharacter::menuPlayAllCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    if (mRevealState != RevealState::Revealed) return;
    SaveData::saveString(UDKEY_CURRENT_HERO, mNewHero);
    PlayAllRun::start(Navigation::Transition::Fade);
}

// This and the four callbacks after it differ only in the game id; they exist as separate members
// because the button table holds member-function pointers of one shape.
void NewCharacter::menuStickBridgeCallback(engine::RefCounted*)
{
    startGameWithNewHero(kGameStickBridge);
}
void NewCharacter::menuColorWheelCallback(engine::RefCounted*)
{
    startGameWithNewHero(kGameColorWheel);
}
void NewCharacter::menuMoveFloorCallback(engine::RefCounted*)
{
    startGameWithNewHero(kGameMoveFloor);
}
void NewCharacter::menuPingPongCallback(engine::RefCounted*)
{
    startGameWithNewHero(kGamePingPong);
}
void NewCharacter::menuJumpWallCallback(engine::RefCounted*)
{
    startGameWithNewHero(kGameJumpWall);
}

// --- for tests and the driver ----------------------------------------------------------------------

engine::PictureItem* NewCharacter::gameButton(int k) const
{
    // Null outside 0 to 5, where 0 is Play-All and 1 to 5 follow the order of kGames. The item is
    // returned even while its menu is hidden.
    return k >= 0 && k < kGameButtons ? mGameItems[static_cast<size_t>(k)] : nullptr;
}

// Navigation calls this once its fade has covered the old screen, so the balance and the unlocked
// heroes are read at that moment and not when the change was requested.
engine::Ptr<engine::Scene> makeNewCharacterScene()
{
    return NewCharacter::createScene();
}
