// The reminder screen: the player picks the weekdays and the time of the weekly reminders. A hero
// button cycles previews of the nine reminder messages in a speech bubble. The only way out is the
// close button, which stores the choice, hands the rescheduling to the reminder worker and goes
// back to the settings screen; until then the choice lives in the members only.
//
// Opening the screen once is what takes the reminder badge off the main menu and the settings
// screen, so the badge flag is stored as soon as the screen is built.
#pragma once

#include "base/Screen.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/widgets/Slider.h"

#include <array>
#include <string>

class OptionNotification : public Screen<OptionNotification> {
public:
    static constexpr int kWeekdays = 7;

    bool init() override;
    void onShown() override;

    void setBackView();
    void setOptionView();

    // --- handlers, each given the tapped item ---
    void pushOptionWeek(engine::RefCounted* sender);
    void pushOptionTime(engine::RefCounted* sender);
    // Also called with no item once the screen is shown, so the first preview pops up at once.
    void pushOptionNoti(engine::RefCounted* sender);
    void pushClose(engine::RefCounted* sender);

    // The time display: a slider step sets the hour and the minute; both show two digits.
    void setTimeText(int step);
    void setTimeHourText(int hour);
    void setTimeMinuteText(int minute);

    void popupOnAnime(engine::Node* node);
    void showNotiSpriteAnime(engine::Sprite* sprite, bool show);
    void showNotiLabelAnime(engine::Label* label, bool show);

    // --- what the screen holds and shows, for tests and the driver ---
    const std::string& optionWeek() const { return mOptionWeek; }
    int notiHour() const { return mNotiHour; }
    int notiMinute() const { return mNotiMinute; }
    int notiPreview() const { return mNotiPreview; }
    engine::PictureItem* weekButton(int day) const { return mWeekButtons[day]; }
    engine::Sprite* weekCheck(int day) const { return mWeekChecks[day]; }
    engine::PictureItem* timeButton() const { return mTimeButton; }
    engine::Label* hourLabel() const { return mHourLabel; }
    engine::Label* minuteLabel() const { return mMinuteLabel; }
    engine::Slider* slider() const { return mSlider; }
    engine::Sprite* sliderPointer() const { return mSliderPointer; }
    engine::Sprite* sliderBox() const { return mSliderBox; }
    engine::PictureItem* heroButton() const { return mHeroButton; }
    engine::PictureItem* closeButton() const { return mCloseButton; }
    engine::Sprite* bubble() const { return mBubble; }
    // The previewed message in the bubble: its two parts, one line each.
    engine::Label* bubbleText() const { return mBubbleText; }

private:
    void addWeekdays();
    void addTime();
    void addSlider();
    void addPreview();
    // A menu holding one item, placed so that the item's position is in the layer's coordinates.
    void addButton(engine::Ptr<engine::PictureItem> item, int z);

    std::string mOptionWeek;
    int mNotiHour = 0;
    int mNotiMinute = 0;
    int mTimeSteps = 0;
    int mStepsPerHour = 0;
    int mNotiPreview = 0;
    bool mPlaySe = false;
    engine::Rgb mTitleColor;
    engine::Rgb mWeekColor;
    engine::Rgb mTimeColor;

    engine::Size mVisibleSize;

    // Children of this layer; they go with it.
    std::array<engine::PictureItem*, kWeekdays> mWeekButtons{};
    std::array<engine::Sprite*, kWeekdays> mWeekChecks{};
    engine::PictureItem* mTimeButton = nullptr;
    engine::Label* mHourLabel = nullptr;
    engine::Label* mMinuteLabel = nullptr;
    engine::Slider* mSlider = nullptr;
    engine::Sprite* mSliderPointer = nullptr;
    engine::Sprite* mSliderBox = nullptr;
    engine::PictureItem* mHeroButton = nullptr;
    engine::PictureItem* mCloseButton = nullptr;
    engine::Sprite* mBubble = nullptr;
    engine::Label* mBubbleText = nullptr;
};
