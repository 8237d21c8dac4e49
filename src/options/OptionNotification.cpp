// The reminder screen, laid out in 1280-wide design units from the top: the title bar, the row of
// seven weekday buttons, the time button with the slider under it, and at the bottom right the
// hero button with its speech bubble.
#include "options/OptionNotification.h"

#include "base/Constants.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "heroes/HeroCatalogue.h"
#include "host/NativeController.h"
#include "options/OptionTitleBar.h"
#include "options/ReminderSchedule.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"

using engine::Ptr;
using engine::Size;
using engine::Vec2;

namespace {

// Drawing order.
constexpr int kZBackground = 0;
constexpr int kZClose = 3;
constexpr int kZButtons = 10;     // section titles, weekday buttons, the time button
constexpr int kZOverButtons = 11; // weekday names, check marks, the time's digits
constexpr int kZSlider = 12;      // the slider group, the hero button, the bubble and its texts

// Design lengths (1280-wide units), measured down from the top of the screen unless said.
constexpr float kCloseSide = 200;
constexpr float kSectionFont = 72;
constexpr float kWeekTitleDown = 350;
constexpr float kWeekRowDown = 500;
constexpr float kWeekButtonSide = 176;
constexpr float kTimeTitleDown = 750;
constexpr float kTimeRowDown = 900;
constexpr float kButtonFont = 64;
// With a side of 176 the hour and the minute are centred 61.6 units left and right of the colon.
constexpr float kDigitsOffset = 0.35f; // of a weekday button's side, from the ":" to each number
constexpr float kPointerSide = 64;
constexpr float kPointerTurn = 45;
// Puts the pointer's centre 0.72 * 176 = 126.72 units below the time row, so at about 1027 from
// the top. The slider box's top edge runs through the same height.
constexpr float kPointerDown = 0.72f; // of a weekday button's side, below the time row
constexpr float kBoxWidth = 1260;
constexpr float kBoxHeight = 192;
constexpr float kBoxCorner = 0.15f; // of a weekday button's side
constexpr float kHeroSide = 128;
constexpr float kHeroFromRight = 100;
constexpr float kHeroAboveBanner = 100;
constexpr float kBubbleWidth = 1000;
constexpr float kBubbleHeight = 480;
constexpr float kBubbleFromRight = 700;
constexpr float kBubbleY = 440; // from the bottom
// The bubble's body, without its tail and shadow, is the picture's left 890 x 390 (of 1000 x 480):
// its centre lies 45 left of and 31 above the picture's. The message is laid out inside it with
// a margin of 45 each side and 50 above and below.
constexpr float kBodyShiftX = -45;
constexpr float kBodyShiftY = 31;
constexpr float kMessageWidth = 800;
constexpr float kMessageHeight = 290;
// Each of the message's two parts takes one line, at a smaller size if it is long.
constexpr int kMessageLines = 2;

// The slider: one step every five minutes of the day.
constexpr int kTimeSteps = 288;
// Twelve steps for each of 24 hours make the 288 above, so the two change together. The number
// must also divide 60 evenly: kMinutesPerStep is an integer division, and a remainder would make
// the slider's starting step disagree with the time setTimeText works out.
constexpr int kStepsPerHour = 12;
constexpr int kMinutesPerStep = 60 / kStepsPerHour;

// The preview cycle: the nine messages, then a tap that closes the bubble.
constexpr int kPreviewClosed = ReminderSchedule::kMessageKinds;

// Pop-ups.
constexpr float kPopScale = 1.2f;
constexpr float kPopUpSeconds = 0.125f;
constexpr float kPopBackSeconds = 0.25f;
constexpr float kBubbleSmall = 0.318f;
constexpr float kLineSmall = 0.1f;
constexpr float kBubbleSwell = 1.1f;
constexpr float kBubbleSwellSeconds = 0.125f;
constexpr float kBubbleSettleSeconds = 0.25f;
constexpr float kBubbleShrinkSeconds = 0.125f;

// Sunday comes first. The index here is also the button's tag and the day's position in
// mOptionWeek, so the order can't change without shifting the meaning of stored weeks.
constexpr const char* kWeekdayKeys[OptionNotification::kWeekdays] = {"OptionWeekSun", "OptionWeekMon", "OptionWeekTue",
                                                                     "OptionWeekWed", "OptionWeekThu", "OptionWeekFri",
                                                                     "OptionWeekSat"};

const char* text(const char* key)
{
    return LocalizedString(key, key);
}

// Pads to two places: 5 becomes "05", 0 becomes "00" and 35 stays "35". Meant for hours and
// minutes, so n must not be negative.
std::string twoDigits(int n)
{
    return n > 9 ? std::to_string(n) : "0" + std::to_string(n);
}

Ptr<engine::Label> centredText(const std::string& words, float fontSize, engine::Rgb color, Vec2 at)
{
    Ptr<engine::Label> label = engine::Label::create(words, UtilitiesView::getCustomFont(), fontSize, Size(),
                                                     engine::HAlign::Center, engine::VAlign::Center);
    label->setColor(color);
    label->setPosition(at);
    return label;
}

// Runs both changes side by side. The fade goes to full opacity whatever the scale does, so a
// shrinking node doesn't fade out; a hide has to end with its own Hide action.
Ptr<engine::TimedAction> scaleAndFade(float seconds, float scale)
{
    return engine::Together::create(engine::Scale::to(seconds, scale), engine::Fade::to(seconds, 255));
}

// The bubble and its lines: a show swells from `small` past full size and settles; a hide swells a
// little and shrinks back to `small`. A tap during a pop-up replaces it, so fast taps never leave a
// late "hide" behind a newer "show".
void popBubblePart(engine::Node* node, bool show, float small)
{
    node->stopActions();
    if (show) {
        // The scale jumps to the small size before the node becomes visible, so it isn't seen at
        // its old size first. The show then takes 0.125 s up to 1.1 and 0.25 s back to 1.
        node->setScale(small);
        node->setVisible(true);
        node->run(engine::Sequence::create(scaleAndFade(kBubbleSwellSeconds, kBubbleSwell),
                                           scaleAndFade(kBubbleSettleSeconds, 1)));
    } else {
        // The stopped action may have left the node half grown or half faded, so the hide starts
        // from a known full state. Hide comes last in the sequence, which keeps the node visible
        // until it has finished shrinking.
        node->setOpacity(255);
        node->setScale(1);
        node->run(engine::Sequence::create(scaleAndFade(kBubbleSwellSeconds, kBubbleSwell),
                                           scaleAndFade(kBubbleShrinkSeconds, small), engine::Hide::create()));
    }
}

} // namespace

// Loads the stored week and time and picks the colours first, because the methods that build the
// nodes read those fields. From then on the handlers change the fields and the labels, and the
// schedule goes back to the store in pushClose.
bool OptionNotification::init()
{
    if (!Screen::init()) return false;

    mPlaySe = SaveData::loadBool(UDKEY_PLAY_SE);
    mOptionWeek = SaveData::loadString(UDKEY_NOTIFICATION_WEEK);
    mNotiHour = SaveData::loadInt(UDKEY_NOTIFICATION_HOUR);
    mNotiMinute = SaveData::loadInt(UDKEY_NOTIFICATION_MINUTE);
    mTimeSteps = kTimeSteps;
    mStepsPerHour = kStepsPerHour;
    mNotiPreview = 0;
    // The order matters: each later call is handed the colours already chosen.
    mTitleColor = UtilitiesColor::rainbowRandom();
    mWeekColor = UtilitiesColor::rainbowRandom(mTitleColor);
    mTimeColor = UtilitiesColor::rainbowRandom(mTitleColor, mWeekColor);
    mVisibleSize = engine::Director::instance()->visibleSize();

    setBackView();
    setOptionView();

    // Opening the screen is enough to set this flag, whether or not the schedule is changed.
    // MainMenu::addOptionsRow reads it and builds no badge once it is true.
    if (!SaveData::loadBool(UDKEY_NOTIFICATION_BADGE)) SaveData::saveBool(UDKEY_NOTIFICATION_BADGE, true);
    return true;
}

// Pushes the hero button once on the player's behalf, so the bubble opens with the first message.
// The handler ignores its sender, so null will do.
void OptionNotification::onShown()
{
    Screen::onShown();
    pushOptionNoti(nullptr);
}

// Gives the button a menu of its own at the layer's origin, so that the item's position can be
// given in layer coordinates and z orders the button among the layer's other children.
void OptionNotification::addButton(Ptr<engine::PictureItem> item, int z)
{
    Ptr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, z);
}

void OptionNotification::setBackView()
{
    const float w = mVisibleSize.width;
    const float h = mVisibleSize.height;
    addChild(UtilitiesObject::getBackgroundSprite(w, h), kZBackground);
    const float barY = OptionTitleBar::add(this, mVisibleSize, mTitleColor, text("OptionSettingReminder"));

    Ptr<engine::PictureItem> close = UtilitiesObject::createMenuItemSprite(
        "btn_close.png", fit(kCloseSide), fit(kCloseSide), [this](engine::RefCounted* s) { pushClose(s); });
    // Half its own side from the left puts the button flush with the screen's edge, and the height
    // returned by the title bar lines it up with the bar.
    close->setPosition(fit(kCloseSide) / 2, barY);
    mCloseButton = close.get();
    addButton(close, kZClose);
}

// The time labels are built before the slider because the slider's callback writes to them. Within
// one drawing order, later children cover earlier ones, so the order of addChild calls counts too.
void OptionNotification::setOptionView()
{
    addWeekdays();
    addTime();
    addSlider();
    addPreview();
}

void OptionNotification::addWeekdays()
{
    const float w = mVisibleSize.width;
    const float h = mVisibleSize.height;
    addChild(centredText(text("OptionWeekTitle"), fit(kSectionFont), UtilitiesColor::menuBlack(),
                         {w / 2, h - fit(kWeekTitleDown)}),
             kZButtons);

    // The loop below and pushOptionWeek index this string by day without a length check, so it
    // must hold seven characters from here on.
    mOptionWeek = ReminderSchedule::fullWeek(mOptionWeek);
    const float side = fit(kWeekButtonSide);
    // Shares the leftover width among eight gaps, one on each side of every button. At 1280 wide,
    // 7 * 176 = 1232 leaves 48, so each gap is 6; the first centre is at 6 + 88 = 94 and the last
    // at 1186, equally far from the right edge.
    const float gap = (w - kWeekdays * side) / (kWeekdays + 1);
    const float y = h - fit(kWeekRowDown);
    for (int i = 0; i < kWeekdays; ++i) {
        const Vec2 at((i + 1) * gap + side * (i + 0.5f), y);
        Ptr<engine::PictureItem> button = UtilitiesObject::createMenuItemSprite(
            mWeekColor, side, side, [this](engine::RefCounted* s) { pushOptionWeek(s); });
        button->setTag(i);
        button->setPosition(at);
        mWeekButtons[i] = button.get();
        addButton(button, kZButtons);

        addChild(centredText(text(kWeekdayKeys[i]), fit(kButtonFont), engine::Rgb::kWhite, at), kZOverButtons);

        Ptr<engine::Sprite> check =
            UtilitiesObject::createResizeSprite("notification_week_ok.png", side, side, at.x, at.y);
        // Anything but '0' counts as on: "0111110" ticks Monday to Friday. The mark is added after
        // the day's name at the same drawing order, so it lies over it.
        check->setVisible(mOptionWeek[i] != '0');
        mWeekChecks[i] = check.get();
        addChild(check, kZOverButtons);
    }
}

void OptionNotification::addTime()
{
    const float w = mVisibleSize.width;
    const float h = mVisibleSize.height;
    addChild(centredText(text("OptionTimeTitle"), fit(kSectionFont), UtilitiesColor::menuBlack(),
                         {w / 2, h - fit(kTimeTitleDown)}),
             kZButtons);

    const float side = fit(kWeekButtonSide);
    const float y = h - fit(kTimeRowDown);
    Ptr<engine::PictureItem> button = UtilitiesObject::createMenuItemSprite(
        mTimeColor, 2 * side, side, [this](engine::RefCounted* s) { pushOptionTime(s); });
    button->setPosition(w / 2, y);
    mTimeButton = button.get();
    addButton(button, kZButtons);

    const float font = fit(kButtonFont);
    addChild(centredText(":", font, engine::Rgb::kWhite, {w / 2, y}), kZOverButtons);
    Ptr<engine::Label> hour = centredText("", font, engine::Rgb::kWhite, {w / 2 - kDigitsOffset * side, y});
    Ptr<engine::Label> minute = centredText("", font, engine::Rgb::kWhite, {w / 2 + kDigitsOffset * side, y});
    // These must be set before the two calls at the end, which write the loaded time through them.
    // Separate labels keep the colon still while the digits change.
    mHourLabel = hour.get();
    mMinuteLabel = minute.get();
    addChild(hour, kZOverButtons);
    addChild(minute, kZOverButtons);
    setTimeHourText(mNotiHour);
    setTimeMinuteText(mNotiMinute);
}

void OptionNotification::addSlider()
{
    const float w = mVisibleSize.width;
    const float side = fit(kWeekButtonSide);
    const float pointerY = mVisibleSize.height - fit(kTimeRowDown) - kPointerDown * side;
    const float boxY = pointerY - fit(kBoxHeight) / 2;

    Ptr<engine::Sprite> pointer = UtilitiesObject::createColorRectSprite(mTimeColor, fit(kPointerSide),
                                                                         fit(kPointerSide), w / 2, pointerY, false);
    // The turned square shows as a diamond. The box is added later with its top edge through the
    // diamond's centre, so it covers the lower half and leaves an arrow pointing up at the time
    // button.
    pointer->setRotation(kPointerTurn);
    mSliderPointer = pointer.get();
    addChild(pointer, kZSlider);

    Ptr<engine::Sprite> box =
        UtilitiesObject::createRoundSprite(mTimeColor, fit(kBoxWidth), fit(kBoxHeight), kBoxCorner * side);
    box->setPosition(w / 2, boxY);
    mSliderBox = box.get();
    addChild(box, kZSlider);

    Ptr<engine::Slider> slider =
        engine::Slider::create("slider_back.png", "slider_pressbar.png", "slidernode_normal.png",
                               "slidernode_press.png", "slidernode_disable.png");
    // The last step, 287, stands for 23:55. One more would show hour 24.
    slider->setRange(0, mTimeSteps - 1);
    // The reverse of setTimeText: 9:35 gives 9 * 12 + 35 / 5 = 115. A stored minute between steps
    // rounds down, so 9:37 also gives 115, while the label and mNotiMinute keep 37 until the
    // slider is moved.
    slider->setValue(mNotiHour * mStepsPerHour + mNotiMinute / kMinutesPerStep);
    slider->setPosition(w / 2, boxY);
    // Attached after setValue, so placing the slider at the stored time can't run the callback,
    // which reads mSlider before it is assigned below.
    slider->setChangeCallback([this](engine::RefCounted*, engine::SliderEvent type) {
        switch (type) {
        case engine::SliderEvent::ValueChanged:
            setTimeText(mSlider->value());
            break;
        case engine::SliderEvent::TouchEnded:
            UtilitiesView::popupOnAnime(mHourLabel);
            UtilitiesView::popupOnAnime(mMinuteLabel);
            break;
        }
    });
    mSlider = slider.get();
    addChild(slider, kZSlider);
}

void OptionNotification::addPreview()
{
    const float w = mVisibleSize.width;
    Ptr<engine::PictureItem> hero =
        UtilitiesObject::createMenuItemSprite(UtilitiesObject::getHeroBmp(), fit(kHeroSide), fit(kHeroSide),
                                              [this](engine::RefCounted* s) { pushOptionNoti(s); });
    // Measured up from the strip reserved for the banner. The bubble's height is counted from the
    // bottom of the screen instead, so the two don't move together if the banner's height changes.
    hero->setPosition(w - fit(kHeroFromRight), UtilitiesView::bannerAdHeight(true) + fit(kHeroAboveBanner));
    mHeroButton = hero.get();
    addButton(hero, kZSlider);

    // In design units the bubble is centred at 1280 - 700 = 580 and ends at 1080, which leaves 36
    // before the hero button's left edge at 1116.
    const float x = w - fit(kBubbleFromRight);
    Ptr<engine::Sprite> bubble = UtilitiesObject::createResizeSprite("notification_pop.png", fit(kBubbleWidth),
                                                                     fit(kBubbleHeight), x, fit(kBubbleY));
    bubble->setVisible(false);
    mBubble = bubble.get();
    addChild(bubble, kZSlider);

    Ptr<engine::Label> message = engine::Label::create("", UtilitiesView::getCustomFont(), fit(kButtonFont),
                                                       Size(fit(kMessageWidth), fit(kMessageHeight)),
                                                       engine::HAlign::Center, engine::VAlign::Center);
    message->setShrinkToFit(kMessageLines);
    message->setColor(engine::Rgb::kBlack);
    message->setPosition(x + fit(kBodyShiftX), fit(kBubbleY + kBodyShiftY));
    // The bubble and its message are separate children of the layer, so each is hidden here and
    // each needs its own animation in pushOptionNoti.
    message->setVisible(false);
    mBubbleText = message.get();
    addChild(message, kZSlider);
}

// --- the time display ---

void OptionNotification::setTimeText(int step)
{
    // Step 115 gives hour 115 / 12 = 9 and minute (115 % 12) * 60 / 12 = 35. Multiplying before
    // dividing keeps the integer arithmetic exact. The fields are what pushClose saves; the labels
    // just follow them.
    mNotiHour = step / mStepsPerHour;
    mNotiMinute = (step % mStepsPerHour) * 60 / mStepsPerHour;
    setTimeHourText(mNotiHour);
    setTimeMinuteText(mNotiMinute);
}

void OptionNotification::setTimeHourText(int hour)
{
    mHourLabel->setText(twoDigits(hour));
}

void OptionNotification::setTimeMinuteText(int minute)
{
    mMinuteLabel->setText(twoDigits(minute));
}

// --- animations ---

void OptionNotification::popupOnAnime(engine::Node* node)
{
    node->setScale(1);
    // Swells to 1.2 in 0.125 s and settles back to normal size in 0.25 s. Nothing is hidden at the
    // end.
    node->run(engine::Sequence::create(scaleAndFade(kPopUpSeconds, kPopScale), scaleAndFade(kPopBackSeconds, 1)));
}

void OptionNotification::showNotiSpriteAnime(engine::Sprite* sprite, bool show)
{
    popBubblePart(sprite, show, kBubbleSmall);
}

void OptionNotification::showNotiLabelAnime(engine::Label* label, bool show)
{
    // The text starts from a smaller scale than the bubble but uses the same durations, so both
    // settle or vanish together.
    popBubblePart(label, show, kLineSmall);
}

// --- handlers ---

void OptionNotification::pushOptionWeek(engine::RefCounted* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    // A sender that is null or not a node, or a tag outside 0..6, is ignored, which keeps the
    // array and string accesses below in range.
    if (!button || button->tag() < 0 || button->tag() >= kWeekdays) return;
    const int i = button->tag();
    engine::log("pushOptionWeek tag : %d", i);
    engine::Sprite* check = mWeekChecks[i];
    // The check mark's visibility is the state being toggled, and the string is set to match, so
    // the two must change together. With "0111110", a tap on Sunday (tag 0) gives "1111110". The
    // store is untouched until pushClose.
    const bool wasOn = check->isVisible();
    check->setVisible(!wasOn);
    mOptionWeek[i] = wasOn ? '0' : '1';
    engine::log("mOptionWeek = %s", mOptionWeek.c_str());
}

// Doesn't change the time: it makes the slider's pointer and box swell, to show where the time is
// set.
void OptionNotification::pushOptionTime(engine::RefCounted*)
{
    popupOnAnime(mSliderPointer);
    popupOnAnime(mSliderBox);
}

void OptionNotification::pushOptionNoti(engine::RefCounted*)
{
    // mNotiPreview is the index of the next message. After the last one it equals kPreviewClosed,
    // so the next tap resets it to 0 and hides the bubble, and the tap after that starts again at
    // message 0.
    if (mNotiPreview < kPreviewClosed) {
        const auto [first, second] = ReminderSchedule::messageLines(mNotiPreview);
        mBubbleText->setText(first + "\n" + second);
        ++mNotiPreview;
    } else {
        mNotiPreview = 0;
    }
    // Read after the increment, so even message 0 leaves the counter at 1 and counts as a show.
    // Zero can only come from the closing branch, which leaves the old text in place while the
    // bubble shrinks.
    const bool show = mNotiPreview != 0;
    showNotiSpriteAnime(mBubble, show);
    showNotiLabelAnime(mBubbleText, show);
}

void OptionNotification::pushClose(engine::RefCounted*)
{
    UtilitiesFunc::playSe(SOUND_SE_CARD, mPlaySe);
    NativeController::showNotificationDialog();
    // The flag lets cancelNotificationStar run on the first close and skips it on later ones.
    if (!SaveData::loadBool(UDKEY_NOTIFICATION_SET)) {
        SaveData::saveBool(UDKEY_NOTIFICATION_SET, true);
        UtilitiesFunc::cancelNotificationStar();
    }
    // The store holds these values as soon as they are saved, so the worker started next reads them.
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, mOptionWeek);
    SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, mNotiHour);
    SaveData::saveInt(UDKEY_NOTIFICATION_MINUTE, mNotiMinute);
    // Runs on every close, even when nothing was changed or no day is ticked. It has to stay below
    // the three saves.
    ReminderSchedule::startWorker();
    Navigation::openSettings();
}

engine::Ptr<engine::Scene> makeOptionNotificationScene()
{
    return OptionNotification::createScene();
}
