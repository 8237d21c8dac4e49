// The reminder screen: the time shown and the slider's place for the stored time, the slider
// moved to either end, the weekday buttons, the preview cycle of the hero button, and what the
// close button stores, cancels and starts.
#include "options/OptionsTestSupport.h"

#include "base/Navigation.h"
#include "base/SaveData.h"
#include "options/OptionNotification.h"
#include "options/OptionSetting.h"
#include "options/ReminderSchedule.h"

#include <string>
#include <vector>

namespace {

class OptionNotificationTest : public optionstest::OptionsTest {
protected:
    OptionNotification* openReminders()
    {
        runScene(OptionNotification::createScene());
        return runningLayer<OptionNotification>();
    }

    // The point this far along the slider's track (0 the left end, 1 the right end).
    static engine::Vec2 alongSlider(OptionNotification* screen, float along)
    {
        engine::Slider* slider = screen->slider();
        const engine::Size s = slider->size();
        return slider->toWorld(engine::Vec2(1 + along * (s.width - 2), s.height / 2));
    }
    // Presses the slider this far along its track and lets go.
    void slideTo(OptionNotification* screen, float along) { tap(alongSlider(screen, along)); }

    // Closes the screen and waits for the reminder worker it starts.
    void closeAndWait(OptionNotification* screen)
    {
        // Finished workers are counted from the log, which keeps earlier ones, so the count is
        // taken before the tap: a second close in the same test starts from 1 and waits for 2.
        const int before = finishedWorkers();
        tap(centreOf(screen->closeButton()));
        // Registered before the wait below can fail, so that TearDown still waits for this worker
        // before the host goes.
        expectWorker();
        finishTransition();
        ASSERT_TRUE(waitForWorkers(before + 1));
    }

    // Counts the last of the five star cancels (id 336 = 14 * 24), so one match stands for one
    // whole run through the list.
    static int starCancels(const optionstest::ScheduleHost* host)
    {
        return host->notificationCount("cancel NOTIKEY_ZEMPLAR_QUORVALE_DAY_14 336");
    }
};

// The step is the slider's value, twelve to the hour: hour * 12 + minute / 5. 21:30 gives 252 + 6
// = 258, and 23:55 gives 276 + 11 = 287, the highest value.
struct TimeCase {
    int hour, minute;
    int step;
    const char* hourText;
    const char* minuteText;
};

class StoredTimeTest : public OptionNotificationTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(StoredTimeTest, TheStoredTimeSetsTheSliderAndTheDigits)
{
    const TimeCase& c = GetParam();
    SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, c.hour);
    SaveData::saveInt(UDKEY_NOTIFICATION_MINUTE, c.minute);
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->slider()->value(), c.step);
    EXPECT_EQ(screen->slider()->maxValue(), 287);
    // The digits must follow the stored time and not the step: 21:32 rests on step 258, which by
    // itself would read 21:30.
    EXPECT_EQ(screen->hourLabel()->text(), c.hourText);
    EXPECT_EQ(screen->minuteLabel()->text(), c.minuteText);
}

INSTANTIATE_TEST_SUITE_P(Stored, StoredTimeTest,
                         ::testing::Values(TimeCase{21, 30, 258, "21", "30"}, TimeCase{0, 0, 0, "00", "00"},
                                           TimeCase{23, 55, 287, "23", "55"},
                                           // Not a multiple of five: the step below, the minute as stored.
                                           TimeCase{21, 32, 258, "21", "32"}, TimeCase{7, 5, 85, "07", "05"}));

TEST_F(OptionNotificationTest, MovingTheSliderSetsTheTimeInFiveMinuteSteps)
{
    // Starts off the five-minute grid, so that a 32 surviving the move would show in the minute
    // digits.
    SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, 21);
    SaveData::saveInt(UDKEY_NOTIFICATION_MINUTE, 32);
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);

    slideTo(screen, 0);
    EXPECT_EQ(screen->slider()->value(), 0);
    EXPECT_EQ(screen->hourLabel()->text(), "00");
    EXPECT_EQ(screen->minuteLabel()->text(), "00");
    // Letting go pops the digits.
    EXPECT_GT(screen->hourLabel()->actionCount(), 0);

    slideTo(screen, 1);
    EXPECT_EQ(screen->slider()->value(), 287);
    // Step 287 read back as a time: 287 / 12 = 23 hours, and the remaining 11 steps of five
    // minutes make 55.
    EXPECT_EQ(screen->notiHour(), 23);
    EXPECT_EQ(screen->notiMinute(), 55);
    EXPECT_EQ(screen->hourLabel()->text(), "23");
    EXPECT_EQ(screen->minuteLabel()->text(), "55");
}

// What the close button stores as the reminder's time: the time the slider was last left at, or the
// stored time, as it was, when the slider was not touched.
struct CloseTimeCase {
    const char* what;
    int storedHour, storedMinute;
    // Each stroke presses at its first point, moves through the others and lifts at the last
    // (fractions along the track).
    std::vector<std::vector<float>> strokes;
    int hour, minute; // stored after the close
};

void PrintTo(const CloseTimeCase& c, std::ostream* os)
{
    *os << c.what;
}

class CloseTimeTest : public OptionNotificationTest, public ::testing::WithParamInterface<CloseTimeCase> {};

TEST_P(CloseTimeTest, TheCloseButtonStoresTheTimeTheSliderWasLeftAt)
{
    const CloseTimeCase& c = GetParam();
    SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, c.storedHour);
    SaveData::saveInt(UDKEY_NOTIFICATION_MINUTE, c.storedMinute);
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    for (const std::vector<float>& stroke : c.strokes) {
        press(alongSlider(screen, stroke.front()));
        for (size_t i = 1; i < stroke.size(); ++i) {
            step();
            testsupport::moveTo(alongSlider(screen, stroke[i]));
        }
        release(alongSlider(screen, stroke.back()));
        step(30);
    }
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_HOUR), c.storedHour) << "nothing is stored before the close";
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_MINUTE), c.storedMinute);
    closeAndWait(screen);
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_HOUR), c.hour);
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_MINUTE), c.minute);
}

// The track has 288 steps (0 to 287, five minutes each); a point a quarter along is step 72 (06:00)
// and three quarters along step 215 (17:55).
INSTANTIATE_TEST_SUITE_P(
    Close, CloseTimeTest,
    ::testing::Values(CloseTimeCase{"UntouchedKeepsAMinuteOffTheGrid", 21, 32, {}, 21, 32},
                      CloseTimeCase{"UntouchedKeepsMidnight", 0, 0, {}, 0, 0},
                      CloseTimeCase{"LeftEnd", 21, 30, {{0}}, 0, 0}, CloseTimeCase{"RightEnd", 7, 5, {{1}}, 23, 55},
                      CloseTimeCase{"AQuarterAlong", 21, 30, {{0.25f}}, 6, 0},
                      CloseTimeCase{"ThreeQuartersAlong", 21, 30, {{0.75f}}, 17, 55},
                      CloseTimeCase{"ADragEndsWhereTheFingerLifts", 21, 30, {{0, 0.5f, 1, 0.25f}}, 6, 0},
                      CloseTimeCase{"TheLastOfTwoTapsCounts", 12, 0, {{1}, {0}}, 0, 0},
                      CloseTimeCase{"ATouchThatLeavesTheStepAsItWasKeepsTheStoredMinute", 23, 57, {{1}}, 23, 57}),
    [](const ::testing::TestParamInfo<CloseTimeCase>& info) { return std::string(info.param.what); });

TEST_F(OptionNotificationTest, AShortWeekIsShownAndStoredAsSevenDays)
{
    SaveData::saveBool(UDKEY_NOTIFICATION_SET, true);
    // Character n stands for weekday n and a missing character counts as off, so this string turns
    // on days 1 and 2 only.
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, "011");
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    for (int day = 0; day < OptionNotification::kWeekdays; ++day)
        EXPECT_EQ(screen->weekCheck(day)->isVisible(), day == 1 || day == 2) << day;

    // A weekday tapped twice is back as it was; nothing is stored before the close button.
    tap(centreOf(screen->weekButton(4)));
    // Day 4 lies beyond the stored three characters; the tap can change it because the screen
    // works on a string filled up to seven.
    EXPECT_EQ(screen->optionWeek(), "0110100");
    EXPECT_TRUE(screen->weekCheck(4)->isVisible());
    tap(centreOf(screen->weekButton(4)));
    EXPECT_EQ(screen->optionWeek(), "0110000");
    EXPECT_FALSE(screen->weekCheck(4)->isVisible());
    EXPECT_TRUE(logged("pushOptionWeek tag : 4"));
    EXPECT_TRUE(logged("mOptionWeek = 0110000"));
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "011");

    closeAndWait(screen);
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "0110000");
    EXPECT_NE(runningLayer<OptionSetting>(), nullptr);
    // The worker has finished by now, so the schedule is complete. The index in the week string is
    // also the key's suffix, hence WEEK_1 and WEEK_2.
    const auto scheduled = schedule->schedule();
    EXPECT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled.count("NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1"), 1u);
    EXPECT_EQ(scheduled.count("NOTIKEY_ZEMPLAR_QUORVALE_WEEK_2"), 1u);
}

TEST_F(OptionNotificationTest, TheHeroButtonCyclesTheNinePreviewsAndThenClosesTheBubble)
{
    SaveData::saveInt(UDKEY_BEST_PINGPONG, 31);
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    stepSeconds(1);
    // The first preview pops up as soon as the screen is shown.
    EXPECT_TRUE(screen->bubble()->isVisible());
    EXPECT_EQ(screen->notiPreview(), 1);

    for (int kind = 0; kind < ReminderSchedule::kMessageKinds; ++kind) {
        SCOPED_TRACE("preview " + std::to_string(kind));
        if (kind > 0) {
            tap(centreOf(screen->heroButton()));
            stepSeconds(1);
        }
        const auto [first, second] = ReminderSchedule::messageLines(kind);
        EXPECT_EQ(screen->bubbleText()->text(), first + "\n" + second);
        EXPECT_TRUE(screen->bubble()->isVisible());
        EXPECT_TRUE(screen->bubbleText()->isVisible());
        EXPECT_FLOAT_EQ(screen->bubble()->scale(), 1);
    }
    EXPECT_EQ(screen->bubbleText()->text(),
              ReminderSchedule::messageLines(8).first + "\n" + ReminderSchedule::messageLines(8).second);
    EXPECT_EQ(ReminderSchedule::messageLines(5).second, "Your best is 31. Beat it today!");

    // The tenth shows nothing new and closes the bubble; the next starts again.
    tap(centreOf(screen->heroButton()));
    stepSeconds(1);
    EXPECT_FALSE(screen->bubble()->isVisible());
    EXPECT_FALSE(screen->bubbleText()->isVisible());
    EXPECT_EQ(screen->notiPreview(), 0);
    tap(centreOf(screen->heroButton()));
    stepSeconds(1);
    EXPECT_TRUE(screen->bubble()->isVisible());
    EXPECT_EQ(screen->bubbleText()->text().rfind(ReminderSchedule::messageLines(0).first + "\n", 0), 0u);
}

TEST_F(OptionNotificationTest, OnlyTheFirstCloseCancelsTheStarReminders)
{
    // With effects switched off, the card sound expected from the close button could not be
    // counted.
    SaveData::saveBool(UDKEY_PLAY_SE, true);
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, "0111110");
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    // Opening the screen is enough to store the badge flag, while the schedule stays empty until
    // the close.
    EXPECT_TRUE(SaveData::loadBool(UDKEY_NOTIFICATION_BADGE));
    EXPECT_TRUE(schedule->schedule().empty());

    closeAndWait(screen);
    EXPECT_TRUE(SaveData::loadBool(UDKEY_NOTIFICATION_SET));
    EXPECT_EQ(starCancels(schedule), 1);
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), 1);
    EXPECT_EQ(schedule->schedule().size(), 5u);
    EXPECT_TRUE(logged("別スレッド開始"));

    // The close led back to the settings screen, so the reminder screen is opened anew and its
    // pointer fetched again; the old layer must not be used after the transition.
    Navigation::openReminders();
    finishTransition();
    screen = runningLayer<OptionNotification>();
    ASSERT_NE(screen, nullptr);
    closeAndWait(screen);
    // The first close stored UDKEY_NOTIFICATION_SET, so the second adds no star cancels. The
    // weekly reminders are scheduled again under the same five keys, so their number stays at 5.
    EXPECT_EQ(starCancels(schedule), 1);
    EXPECT_EQ(schedule->schedule().size(), 5u);
}

} // namespace

// Every preview in every language lies inside the bubble's body (the picture without its tail),
// each of its two parts on one line, with no line starting with closing punctuation or a dash.
class BubbleLanguageTest : public OptionNotificationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BubbleLanguageTest, EveryPreviewFitsInsideTheBubblesBodyOnTwoLines)
{
    engine::Device::setLanguageOverride(GetParam());
    LocalizedText::resetForTesting();
    SaveData::saveInt(UDKEY_BEST_PLAYALL, 12345);
    OptionNotification* screen = openReminders();
    ASSERT_NE(screen, nullptr);
    stepSeconds(1);
    // The body's edges in the 1000 x 480 picture: 10 to 900 across, 14 to 404 down.
    const engine::Rect picture = screen->bubble()->bounds();
    const float across = picture.size.width / 1000, down = picture.size.height / 480;
    const float bodyLeft = picture.minX() + 10 * across, bodyRight = picture.minX() + 900 * across;
    const float bodyTop = picture.maxY() - 14 * down, bodyBottom = picture.maxY() - 404 * down;
    for (int kind = 0; kind < ReminderSchedule::kMessageKinds; ++kind) {
        SCOPED_TRACE("preview " + std::to_string(kind));
        if (kind > 0) {
            tap(centreOf(screen->heroButton()));
            stepSeconds(1);
        }
        engine::Label* message = screen->bubbleText();
        EXPECT_FALSE(message->overflowsBox()) << message->text();
        EXPECT_EQ(message->lineCount(), 2) << message->text();
        const engine::Rect box = message->bounds();
        EXPECT_GE(box.minX(), bodyLeft);
        EXPECT_LE(box.maxX(), bodyRight);
        EXPECT_LE(box.maxY(), bodyTop);
        EXPECT_GE(box.minY(), bodyBottom);
        for (int line = 0; line < message->lineCount(); ++line) {
            const std::string text = message->lineText(line);
            for (const char* never : {"—", "！", "。", "、", "？", "!", "."})
                EXPECT_NE(text.rfind(never, 0), 0u) << "line " << line << ": " << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BubbleLanguageTest, ::testing::Values("en", "ja", "zh-Hans", "zh-Hant"));
