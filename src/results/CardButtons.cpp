/*
 * Builds the five buttons of a result card, hidden, and then slides them into place. Each call of
 * buildNextButton makes one button with its icons, so the work can be spread over several frames;
 * mButtonsMade remembers the next one and mBuilt marks the end. slideIn builds whatever is still
 * missing before it animates anything. A button's menu and its icon are separate nodes, so they
 * are placed on the same centre and animated with the same values.
 */
#include "results/CardButtons.h"

#include "base/UtilitiesColor.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"

using engine::Ptr;
using engine::Vec2;

namespace {

// Drawing order: the extra button under the row, home over its neighbours.
constexpr int kExtraButtonZ = 9;
constexpr int kRowButtonZ = 10;
constexpr int kHomeButtonZ = 11;

// Design lengths (1280-wide units) and shares of half the width.
constexpr float kIconSize = 200;
constexpr float kButtonHeight = 200;
// Half of kButtonHeight, so the lower edge of the row rests on the top of the banner.
constexpr float kRowAboveBanner = 100;
// The two shares add up to 1, so small, large, large, small fills the width exactly: at a width of
// 1000 the buttons are 191, 309, 309 and 191 wide.
constexpr float kSmallButtonShare = 0.382f;
constexpr float kLargeButtonShare = 0.618f;

// The slide-in: the buttons rise from this far below their place, the row one by one from the
// left, the extra button last and slower.
constexpr float kSlideDistance = -128;
constexpr float kSlideEaseRate = 2;
constexpr float kButtonSlideSeconds = 0.25f;
constexpr float kExtraSlideSeconds = 0.5f;
// Starts are 0.1 seconds apart and each slide takes 0.25, so neighbours overlap. The row ends at
// 1.05 seconds; the extra button runs from 1.0 to 1.5.
constexpr float kHomeDelay = 0.5f;
constexpr float kShareDelay = 0.6f;
constexpr float kRetryDelay = 0.7f;
constexpr float kRankDelay = 0.8f;
constexpr float kExtraDelay = 1.0f;
constexpr int kShownOpacity = 255;

float width()
{
    return engine::Director::instance()->visibleSize().width;
}

} // namespace

Ptr<CardButtons> CardButtons::create(float bannerHeight, Answers answers)
{
    Ptr<CardButtons> buttons = engine::make<CardButtons>();
    buttons->mBannerHeight = bannerHeight;
    buttons->mAnswers = std::move(answers);
    return buttons;
}

float CardButtons::rowY() const
{
    // The banner height is added without fit, so create must be given a height that is already
    // scaled.
    return mBannerHeight + fit(kRowAboveBanner);
}

float CardButtons::highestRowY(bool extraButton) const
{
    // One full button height above the row's centre, so the extra button touches the row without
    // covering it.
    return extraButton ? rowY() + fit(kButtonHeight) : rowY();
}

Vec2 CardButtons::shareButtonCentre() const
{
    const float small = width() / 2 * kSmallButtonShare;
    const float large = width() / 2 * kLargeButtonShare;
    return Vec2(small + large / 2, rowY());
}

Ptr<engine::Menu> CardButtons::addButton(engine::Rgb color, float width, Vec2 centre, int z, const Answer& answer)
{
    Ptr<engine::PictureItem> item = UtilitiesObject::createMenuItemSprite(color, width, fit(kButtonHeight), answer);
    item->setPosition(centre);
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    // The item carries the centre while the menu stays at the origin; showView later moves the
    // menu, whose resting place is therefore (0, 0).
    menu->setPosition(0, 0);
    menu->setOpacity(0);
    menu->setVisible(false);
    addChild(menu, z);
    return menu;
}

Ptr<engine::Sprite> CardButtons::addButtonIcon(const char* file, Vec2 centre, int z)
{
    Ptr<engine::Sprite> icon = UtilitiesObject::createResizeSprite(file, fit(kIconSize), fit(kIconSize));
    icon->setPosition(centre);
    icon->setOpacity(0);
    icon->setVisible(false);
    addChild(icon, z);
    return icon;
}

void CardButtons::buildAll()
{
    // Ends because the fifth button sets mBuilt; when all are built already, nothing happens.
    while (!mBuilt)
        buildNextButton();
}

void CardButtons::buildNextButton()
{
    // Needed because the default case takes every count above 3: without this test a further call
    // would add a second home button.
    if (mBuilt) return;
    const float w = width();
    const float small = w / 2 * kSmallButtonShare;
    const float large = w / 2 * kLargeButtonShare;
    const float y = rowY();

    switch (mButtonsMade++) {
    case 0: {
        // Three icons share this one place, all hidden; slideIn reveals just the one it is given.
        const Vec2 extra(w / 2, highestRowY(true));
        mActionMenu = addButton(UtilitiesColor::rainbowRed(), w, extra, kExtraButtonZ, mAnswers.action);
        mHeroIcon = addButtonIcon("game_button_hero.png", extra, kExtraButtonZ);
        mVideoIcon = addButtonIcon("game_button_video.png", extra, kExtraButtonZ);
        mRateIcon = addButtonIcon("game_button_rate.png", extra, kExtraButtonZ);
        break;
    }
    case 1:
        mShareMenu = addButton(UtilitiesColor::rainbowBlue(), large, shareButtonCentre(), kRowButtonZ, mAnswers.share);
        mShareIcon = addButtonIcon("game_button_camera.png", shareButtonCentre(), kRowButtonZ);
        break;
    case 2: {
        // Past the home and share buttons and half of its own width: at a width of 1000, 191 +
        // 463.5 = 654.5.
        const Vec2 retry(small + 1.5f * large, y);
        mRetryMenu = addButton(UtilitiesColor::rainbowGreen(), large, retry, kRowButtonZ, mAnswers.retry);
        mRetryIcon = addButtonIcon("game_button_play.png", retry, kRowButtonZ);
        break;
    }
    case 3: {
        // At a width of 1000 the centre is 286.5 + 618 = 904.5, and half the button's 191 takes it
        // to the right edge.
        const Vec2 rank(1.5f * small + 2 * large, y);
        mRankMenu = addButton(UtilitiesColor::rainbowYellow(), small, rank, kRowButtonZ, mAnswers.rank);
        mRankIcon = addButtonIcon("game_button_rank.png", rank, kRowButtonZ);
        break;
    }
    default: {
        const Vec2 home(small / 2, y);
        mHomeMenu = addButton(UtilitiesColor::rainbowPurple(), small, home, kHomeButtonZ, mAnswers.home);
        mHomeIcon = addButtonIcon("game_button_home.png", home, kHomeButtonZ);
        mBuilt = true;
        break;
    }
    }
}

void CardButtons::slideIn(engine::Sprite* extraIcon)
{
    // Has to come first: the table below takes raw pointers from members that are null until their
    // button is built.
    buildAll();
    const float m = fit(kSlideDistance);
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
    // Without an icon the extra button is left hidden as well, and only the row appears.
    if (!extraIcon) return;
    showView(mActionMenu.get(), kShownOpacity, kExtraSlideSeconds, kExtraDelay, 0, m);
    showView(extraIcon, kShownOpacity, kExtraSlideSeconds, kExtraDelay, 0, m);
}

void CardButtons::showView(engine::Node* node, int opacity, float duration, float delay, float dx, float dy)
{
    // The position at the call is taken as the resting place, so it must be read before the shift
    // below, and the node must already stand where it belongs.
    const Vec2 home = node->position();
    // Visible from now on but fully transparent, so nothing shows during the delay and the fade
    // starts from 0.
    node->setVisible(true);
    node->setOpacity(0);
    node->setPosition(home + Vec2(dx, dy));
    // Fade and move run together inside one ease, so the node reaches full opacity just as it
    // arrives. With dy at -128 design units it rises from below.
    node->run(engine::Sequence::create(
        engine::Delay::create(delay),
        engine::Ease::out(engine::Together::create(engine::Fade::to(duration, static_cast<uint8_t>(opacity)),
                                                   engine::Move::to(duration, home)),
                          kSlideEaseRate)));
}
