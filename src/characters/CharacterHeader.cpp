/*
 * Builds the header from the caller's look: a bar across the visible top, the title over it, two
 * buttons at the left and the star wallet at the right. The parts become children of the given
 * layer, which keeps them alive, and the caller gets bare pointers to those it may change later.
 * Sizes are design units passed through fit(), and positions start from the visible origin, so the
 * header follows the visible area.
 */
#include "characters/CharacterHeader.h"

#include "base/LocalizedString.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Director.h"

using engine::Ptr;
using engine::Size;
using engine::Vec2;

namespace {

// Design units of a 1280-wide screen.
constexpr float kTitleFont = 72;
constexpr float kButtonSide = 200;
constexpr float kStarIconSide = 200;
constexpr float kStarCountFont = 80;
constexpr float kStarCountWidth = 320;
constexpr float kStarCountGap = 12; // between the count's right end and the star icon's box
constexpr const char* kStarPicture = "option_character_stars.png";
constexpr const char* kSharePicture = "option_camera.png";

// Centred vertically in its box and allowed to shrink, so that a long title or count keeps to the
// box it was given.
Ptr<engine::Label> whiteLabel(const std::string& text, const std::string& font, float fontSize, Size box,
                              engine::HAlign align)
{
    Ptr<engine::Label> label = engine::Label::create(text, font, fontSize, box, align, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(engine::Rgb::kWhite);
    return label;
}

// Each button gets a menu of its own placed at 0,0, so the item's x and y are also its place on
// the layer. The menu owns the item and the layer owns the menu; the returned pointer and the one
// written to `item` are good only while the layer keeps them.
engine::Menu* addButton(engine::Node* layer, const char* picture, float x, float y, engine::MenuItem::Callback onTap,
                        engine::PictureItem** item)
{
    Ptr<engine::PictureItem> button =
        UtilitiesObject::createMenuItemSprite(picture, fit(kButtonSide), fit(kButtonSide), std::move(onTap));
    button->setPosition(x, y);
    *item = button.get();
    Ptr<engine::Menu> menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    engine::Menu* raw = menu.get();
    layer->addChild(menu, CharacterHeader::kZButtons);
    return raw;
}

} // namespace

namespace CharacterHeader {

std::string starText(int stars)
{
    return std::to_string(stars);
}

Parts add(engine::Node* layer, const Look& look)
{
    engine::Director* director = engine::Director::instance();
    const Size visible = director->visibleSize();
    const Vec2 origin = director->visibleOrigin();
    // The vertical centre of the bar, 100 units below the visible top; the buttons and the wallet
    // share it.
    const float y = origin.y + visible.height - fit(CharacterHeader::kBarHeight / 2);
    Parts parts;

    Ptr<engine::Sprite> bar =
        UtilitiesObject::createResizeSprite(look.barColor, visible.width, fit(CharacterHeader::kBarHeight));
    bar->setPosition(origin.x + visible.width / 2, y);
    layer->addChild(bar, kZTitleBar);
    Ptr<engine::Label> title =
        whiteLabel(LocalizedString(look.titleKey, look.titleKey), UtilitiesView::getCustomFont(), fit(kTitleFont),
                   Size(visible.width, fit(CharacterHeader::kBarHeight)), engine::HAlign::Center);
    title->setPosition(bar->position());
    layer->addChild(title, kZTitleText);

    addButton(layer, look.leavePicture, origin.x + fit(kButtonSide / 2), y, look.onLeave, &parts.leave);
    // The centres lie 100 and 300 units from the left edge, so the two 200-unit buttons touch
    // without overlapping. The share item itself is not handed back, only its menu.
    engine::PictureItem* share = nullptr;
    parts.shareMenu = addButton(layer, kSharePicture, origin.x + fit(kButtonSide * 1.5f), y, look.onShare, &share);

    const float iconX = origin.x + visible.width - fit(kStarIconSide / 2);
    Ptr<engine::Sprite> icon =
        UtilitiesObject::createResizeSprite(kStarPicture, fit(kStarIconSide), fit(kStarIconSide), iconX, y);
    parts.starIcon = icon.get();
    layer->addChild(icon, kZWallet);

    Ptr<engine::Label> count =
        whiteLabel(starText(look.stars), UtilitiesView::getNumberFont(), fit(kStarCountFont),
                   Size(fit(kStarCountWidth), fit(CharacterHeader::kBarHeight)), engine::HAlign::Right);
    // Right-aligned against the star with a small gap, so a count of any length grows leftwards and
    // never reaches into the star's arm.
    count->setAnchor({1, 0.5f});
    // The star's centre is 100 units from the right edge and the count ends 112 units left of
    // that, 212 from the edge.
    count->setPosition(iconX - fit(kStarIconSide / 2 + kStarCountGap), y);
    parts.starCount = count.get();
    layer->addChild(count, kZWallet);
    return parts;
}

} // namespace CharacterHeader
