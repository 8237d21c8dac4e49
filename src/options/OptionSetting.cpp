// The settings screen, laid out in 1280-wide design units: a title bar over two rows of tiles and
// a credit link below them. Every tile is a plain rectangle in a menu of its own with its icon and
// caption drawn over it, so an icon can be swapped without touching the button.
#include "options/OptionSetting.h"

#include "base/BuildSettings.h"
#include "base/Constants.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "host/NativeController.h"
#include "options/OptionTitleBar.h"
#include "options/ReminderSchedule.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Director.h"

using engine::Ptr;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order.
constexpr int kZBackground = 0;
// Depths 1 and 2 are taken by OptionTitleBar::kZBar and kZTitle, so the home button at 3 lies over
// both the bar and the title, whose label box spans the full width.
constexpr int kZHome = 3;
constexpr int kZTile = 4;
constexpr int kZOverTile = 5; // icons, captions, the badge and the credit link

// Design lengths (1280-wide units).
constexpr float kHomeSide = 200;
constexpr float kRowGap = 128; // between the title bar, the rows and the credit link
constexpr float kCaptionFont = 64;
// The caption box is as tall as the tile, so its bottom edge ends about 88 units below the tile's,
// and one bottom-aligned line of size 64 stays inside the 128-unit row gap.
constexpr float kCaptionDrop = 64 * 1.382f; // the caption box's centre below the tile's
constexpr float kBadgeSide = 32;
constexpr float kCreditBoxHeight = 200;
// A tile is a quarter of the visible width; the gap between tiles a quarter of a tile.
constexpr float kTilesPerWidth = 4;
// Three tiles and four gaps fill the width exactly: on 1280 units a tile is 320 and a gap 80, and
// 3 * 320 + 4 * 80 = 1280.
constexpr float kGapPerTile = 0.25f;

struct TileLook {
    const char* on;
    const char* off; // the same picture for tiles that do not switch
    const char* caption;
};
// Looked up by index(tile), so the rows must keep the order of the Tile enum: Reminder is 2 and
// takes the third row. A missing row would leave null pointers at the end.
constexpr TileLook kTileLooks[OptionSetting::kTileCount] = {
    {"option_sound_bgm_on.png", "option_sound_bgm_off.png", "OptionSettingBgm"},
    {"option_sound_se_on.png", "option_sound_se_off.png", "OptionSettingSe"},
    {"option_reminder_on.png", "option_reminder_off.png", "OptionSettingReminder"},
    {"option_rate.png", "option_rate.png", "OptionSettingRate"},
    {"option_more.png", "option_more.png", "OptionSettingMore"},
};

const char* text(const char* key)
{
    return LocalizedString(key, key);
}

} // namespace

bool OptionSetting::init()
{
    if (!Screen::init()) return false;

    mPlayBgm = SaveData::loadBool(UDKEY_PLAY_BGM);
    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    // A stored string shorter than seven days is padded with zeros first, so "01" reads as
    // "0100000" and gives true.
    mNotiReminder = ReminderSchedule::anyDayOn(SaveData::loadString(UDKEY_NOTIFICATION_WEEK));
    // Each pick is handed the colours chosen before it, so the three calls must stay in this
    // order.
    mTitleColor = UtilitiesColor::rainbowRandom();
    mFirstRowColor = UtilitiesColor::rainbowRandom(mTitleColor);
    mSecondRowColor = UtilitiesColor::rainbowRandom(mTitleColor, mFirstRowColor);

    mVisibleSize = engine::Director::instance()->visibleSize();
    const float w = mVisibleSize.width;
    const float h = mVisibleSize.height;
    mTile = w / kTilesPerWidth;
    const float gap = mTile * kGapPerTile;
    const float top = h - fit(OptionTitleBar::kHeight);
    // Row centres, counted down from the bar's lower edge: on 1280 units the first is 128 + 160 =
    // 288 below it and the second 256 + 480 = 736, which leaves 128 between the rows.
    const float y1 = top - fit(kRowGap) - mTile / 2;
    const float y2 = top - 2 * fit(kRowGap) - 1.5f * mTile;

    addChild(UtilitiesObject::getBackgroundSprite(w, h), kZBackground);
    addHeader();

    const float left = w / 2 - mTile - gap;
    const float right = w / 2 + mTile + gap;
    addTile(Tile::Bgm, {left, y1}, mFirstRowColor, &OptionSetting::menuBgmCallback);
    addTile(Tile::Se, {w / 2, y1}, mFirstRowColor, &OptionSetting::menuSeCallback);
    addTile(Tile::Reminder, {right, y1}, mFirstRowColor, &OptionSetting::menuReminderCallback);
    addTile(Tile::Rate, {left, y2}, mSecondRowColor, &OptionSetting::menuRateCallback);
    addTile(Tile::More, {w / 2, y2}, mSecondRowColor, &OptionSetting::menuMoreCallback);

    // The badge is centred on the tile's upper right corner; once the flag is stored, none is made
    // and mBadge stays null.
    if (!SaveData::loadBool(UDKEY_NOTIFICATION_BADGE)) {
        Ptr<engine::Sprite> badge = UtilitiesObject::createResizeSprite(
            "badge_32.png", fit(kBadgeSide), fit(kBadgeSide), right + mTile / 2, y1 + mTile / 2);
        mBadge = badge.get();
        addChild(badge, kZOverTile);
    }
    addCreditLink();

    // These calls must follow addTile, since they use mTileIcons, which holds null until then.
    // Tiles start with their on picture, and this step brings the switching ones in line with the
    // stored state. It also starts or stops the music as the screen opens.
    setSoundBgm(mPlayBgm);
    setSoundSe(mPlaySe);
    setNotiReminder(mNotiReminder);

    // The back key leaves just as the home button does; null will do as the sender because the
    // handler ignores it.
    AppScreens::addBackKeyListener(this, [this] { menuHomeCallback(nullptr); });
    return true;
}

void OptionSetting::addHeader()
{
    const float barY = OptionTitleBar::add(this, mVisibleSize, mTitleColor, text("OptionSettingTitle"));

    Ptr<engine::PictureItem> home = UtilitiesObject::createMenuItemSprite(
        "option_home.png", fit(kHomeSide), fit(kHomeSide), [this](engine::RefCounted* s) { menuHomeCallback(s); });
    home->setPosition(fit(kHomeSide) / 2, barY);
    mHomeButton = home.get();
    Ptr<engine::Menu> menu = engine::Menu::create({home});
    menu->setPosition(0, 0);
    addChild(menu, kZHome);
}

void OptionSetting::addTile(Tile tile, Vec2 centre, engine::Rgb color,
                            void (OptionSetting::*handler)(engine::RefCounted*))
{
    const TileLook& look = kTileLooks[index(tile)];
    Ptr<engine::PictureItem> button = UtilitiesObject::createMenuItemSprite(
        color, mTile, mTile, [this, handler](engine::RefCounted* s) { (this->*handler)(s); });
    button->setPosition(centre);
    Ptr<engine::Menu> menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    addChild(menu, kZTile);

    Ptr<engine::Sprite> picture = UtilitiesObject::createResizeSprite(look.on, mTile, mTile, centre.x, centre.y);
    addChild(picture, kZOverTile);

    // The caption may use the gap beside its tile as well, so that a two-word caption stays on one
    // line under the tile instead of wrapping up into it.
    const float captionWidth = mTile * (1 + kGapPerTile);
    Ptr<engine::Label> label =
        engine::Label::create(text(look.caption), UtilitiesView::getCustomFont(), fit(kCaptionFont),
                              Size(captionWidth, mTile), engine::HAlign::Center, engine::VAlign::Bottom);
    label->setShrinkToFit(1);
    label->setColor(UtilitiesColor::menuBlack());
    label->setPosition(centre.x, centre.y - fit(kCaptionDrop));
    addChild(label, kZOverTile);

    mTileButtons[index(tile)] = button.get();
    mTileIcons[index(tile)] = picture.get();
    mTileCaptions[index(tile)] = label.get();
}

void OptionSetting::addCreditLink()
{
    const float w = mVisibleSize.width;
    const float y3 = mVisibleSize.height - fit(OptionTitleBar::kHeight) - 3 * fit(kRowGap) - 2.5f * mTile;
    Ptr<engine::Label> label =
        engine::Label::create(text("OptionSettingSoundLink"), UtilitiesView::getCustomFont(), fit(kCaptionFont),
                              Size(w, fit(kCreditBoxHeight)), engine::HAlign::Center, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(UtilitiesColor::menuBlack());
    Ptr<engine::TextItem> link =
        engine::TextItem::create(label, [this](engine::RefCounted* s) { menuSoundLinkCallback(s); });
    mCreditLink = link.get();
    Ptr<engine::Menu> menu = engine::Menu::create({link});
    menu->setPosition(w / 2, y3);
    addChild(menu, kZOverTile);
}

void OptionSetting::showTileIcon(Tile tile, const char* file)
{
    engine::Sprite* icon = mTileIcons[index(tile)];
    icon->setTexture(file);
    // Sized again after the swap, so that the new picture fills the tile whatever its own pixel
    // size is.
    UtilitiesObject::resizeSprite(icon, mTile, mTile);
}

// Storing is left to menuBgmCallback, so init can pass in the loaded value without writing it
// back.
void OptionSetting::setSoundBgm(bool on)
{
    const TileLook& look = kTileLooks[index(Tile::Bgm)];
    showTileIcon(Tile::Bgm, on ? look.on : look.off);
    if (on)
        UtilitiesFunc::playBgm(SOUND_BGM_MISSION, true);
    else
        UtilitiesFunc::stopBgm(true);
}

void OptionSetting::setSoundSe(bool on)
{
    const TileLook& look = kTileLooks[index(Tile::Se)];
    showTileIcon(Tile::Se, on ? look.on : look.off);
}

// The tile's tap handler does not come here: it opens the reminder screen, and the icon follows
// the stored weekdays when init next runs.
void OptionSetting::setNotiReminder(bool on)
{
    const TileLook& look = kTileLooks[index(Tile::Reminder)];
    showTileIcon(Tile::Reminder, on ? look.on : look.off);
}

// --- handlers ---

void OptionSetting::menuHomeCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    Navigation::goHome();
}

void OptionSetting::menuBgmCallback(engine::RefCounted*)
{
    mPlayBgm = !mPlayBgm;
    SaveData::saveBool(UDKEY_PLAY_BGM, mPlayBgm);
    setSoundBgm(mPlayBgm);
}

void OptionSetting::menuSeCallback(engine::RefCounted*)
{
    // The flip comes first so that playSe is handed the new setting: true on the tap that turns
    // effects on, false on the one that turns them off.
    mPlaySe = !mPlaySe;
    SaveData::saveBool(UDKEY_PLAY_SE, mPlaySe);
    UtilitiesFunc::playSe(SOUND_SE_STAR, mPlaySe);
    setSoundSe(mPlaySe);
}

void OptionSetting::menuReminderCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    Navigation::openReminders();
}

void OptionSetting::menuRateCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    NativeController::openStoreRate();
}

void OptionSetting::menuMoreCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    NativeController::openStoreDeveloper();
}

void OptionSetting::menuSoundLinkCallback(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    NativeController::openUrl(BuildSettings::kSoundCreditUrl);
}

engine::Ptr<engine::Scene> makeOptionSettingScene()
{
    return OptionSetting::createScene();
}
