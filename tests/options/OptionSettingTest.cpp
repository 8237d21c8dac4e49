// The settings screen: what its reminder tile shows for the stored weekdays, what the two sound
// switches play and store, where its tiles and the credit link lead, and the reminder badge, which
// goes from here and from the main menu once the reminder screen has been opened.
#include "options/OptionsTestSupport.h"
#include "support/AudioLog.h"

#include "base/Navigation.h"
#include "base/SaveData.h"
#include "menu/MainMenu.h"
#include "options/OptionNotification.h"
#include "options/OptionSetting.h"

#include "engine/TextureCache.h"

namespace {

using Tile = OptionSetting::Tile;

// The fixture opens the settings scene directly, so a test starts on that screen without passing
// through the menu. Stored values are set before opening, and input goes through taps at button
// centres or the back key.
class OptionSettingTest : public optionstest::OptionsTest {
protected:
    // Callers assert that the result is not null before using it. The pointer stands for the layer
    // running now, so after a change of scene the tests look the layer up again.
    OptionSetting* openSettings()
    {
        runScene(OptionSetting::createScene());
        return runningLayer<OptionSetting>();
    }

    // Compares texture pointers, not pixels or names. This works as long as the cache hands out
    // one texture object per file, so that adding a file already shown by the icon returns the
    // same object.
    static bool shows(const engine::Sprite* icon, const char* file)
    {
        return icon->texture() == engine::TextureCache::instance()->add(file).get();
    }

    void tapTile(OptionSetting* screen, Tile tile) { tap(centreOf(screen->tileButton(tile))); }
};

// One stored weekday string, a character per day, and whether the tile should then read as on.
struct WeekCase {
    const char* stored;
    bool on;
};

class ReminderTileTest : public OptionSettingTest, public ::testing::WithParamInterface<WeekCase> {};

TEST_P(ReminderTileTest, ShowsWhetherAnyWeekdayIsOn)
{
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, GetParam().stored);
    OptionSetting* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->notiReminder(), GetParam().on);
    EXPECT_TRUE(
        shows(screen->tileIcon(Tile::Reminder), GetParam().on ? "option_reminder_on.png" : "option_reminder_off.png"));
    // Nothing is stored back.
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), GetParam().stored);
}

// The strings cover both ends: all zeros and an empty string are off, while a single 1 in the last
// place is enough for on. "01" is shorter than a week and still counts, through its second
// character.
INSTANTIATE_TEST_SUITE_P(StoredWeek, ReminderTileTest,
                         ::testing::Values(WeekCase{"0000000", false}, WeekCase{"", false}, WeekCase{"0000001", true},
                                           WeekCase{"01", true}));

TEST_F(OptionSettingTest, SwitchingEffectsOnPlaysTheStarOnceAndOffPlaysNothing)
{
    SaveData::saveBool(UDKEY_PLAY_SE, false);
    OptionSetting* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shows(screen->tileIcon(Tile::Se), "option_sound_se_off.png"));

    tapTile(screen, Tile::Se);
    EXPECT_EQ(effectsPlayed(SOUND_SE_STAR), 1);
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_TRUE(shows(screen->tileIcon(Tile::Se), "option_sound_se_on.png"));

    // Counts calls for every sound, not just the star, so the second tap is shown to be silent
    // whatever effect it might have played.
    const int effects = testsupport::audioLog().calls().playSound;
    tapTile(screen, Tile::Se);
    EXPECT_EQ(testsupport::audioLog().calls().playSound, effects);
    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_TRUE(shows(screen->tileIcon(Tile::Se), "option_sound_se_off.png"));
}

TEST_F(OptionSettingTest, SwitchingMusicStartsAndStopsTheMissionTrack)
{
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    // The player is a shared instance, so music left running would break the check below that
    // opening with music off stays silent.
    audio->stopMusic();
    SaveData::saveBool(UDKEY_PLAY_BGM, false);
    OptionSetting* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_TRUE(shows(screen->tileIcon(Tile::Bgm), "option_sound_bgm_off.png"));

    // Drops calls logged during setup, including the stop above. The log is not cleared between
    // the two taps, so the single start and single stop are totals over both.
    testsupport::audioLog().clear();
    tapTile(screen, Tile::Bgm);
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(testsupport::audioLog().calls().playMusic, 1);
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, SOUND_BGM_MISSION);
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 0); // the music tile makes no sound of its own
    EXPECT_TRUE(shows(screen->tileIcon(Tile::Bgm), "option_sound_bgm_on.png"));

    tapTile(screen, Tile::Bgm);
    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(testsupport::audioLog().calls().stopMusic, 1);

    // Opened with music stored on and none playing, the screen starts it.
    SaveData::saveBool(UDKEY_PLAY_BGM, true);
    director()->reset();
    testsupport::audioLog().clear();
    // The last tap left the music stopped, so if it plays now, opening the screen must have
    // started it.
    ASSERT_NE(openSettings(), nullptr);
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, SOUND_BGM_MISSION);
    audio->stopMusic();
}

TEST_F(OptionSettingTest, RateMoreAndTheCreditLinkGoThroughTheHost)
{
    SaveData::saveBool(UDKEY_PLAY_SE, true);
    OptionSetting* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    tapTile(screen, Tile::Rate);
    tapTile(screen, Tile::More);
    tap(centreOf(screen->creditLink()));
    const std::vector<std::string> expected = {"openStoreRate", "openStoreDeveloper",
                                               "openUrl https://sound-credit.example/"};
    // Comparing whole vectors checks the order and rules out extra calls. Notification calls would
    // not appear here, since the schedule host records those in its own log.
    EXPECT_EQ(host->calls, expected);
    // One card sound for each of the three taps: two tiles and the link.
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), 3);
}

TEST_F(OptionSettingTest, HomeAndTheBackKeyReturnToTheMenu)
{
    OptionSetting* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    tap(centreOf(screen->homeButton()));
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);

    // The home button has already left the settings screen, so it is opened again to try the back
    // key separately.
    Navigation::openSettings();
    finishTransition();
    ASSERT_NE(runningLayer<OptionSetting>(), nullptr);
    backKey();
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);
}

TEST_F(OptionSettingTest, TheBadgeGoesHereAndOnTheMenuOnceTheReminderScreenWasOpened)
{
    runScene(MainMenu::createScene());
    stepSeconds(1);
    MainMenu* menu = runningLayer<MainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getBadge(), nullptr);

    tap(centreOf(menu->getOptionButton(MainMenu::kOptionSetting)));
    finishTransition();
    OptionSetting* screen = runningLayer<OptionSetting>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->badge(), nullptr);

    tapTile(screen, Tile::Reminder);
    finishTransition();
    OptionNotification* reminders = runningLayer<OptionNotification>();
    ASSERT_NE(reminders, nullptr);
    // The stored flag means the reminder screen has been opened: true hides the badge.
    EXPECT_TRUE(SaveData::loadBool(UDKEY_NOTIFICATION_BADGE));

    tap(centreOf(reminders->closeButton()));
    // Closing the reminder screen starts a worker. Counting it before the next assertion makes
    // TearDown wait for it even if the test ends early.
    expectWorker();
    finishTransition();
    screen = runningLayer<OptionSetting>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->badge(), nullptr);
    // Runs what the worker posts to the main thread until its finishing line is logged, giving up
    // after ten seconds.
    ASSERT_TRUE(waitForWorkers(1));

    tap(centreOf(screen->homeButton()));
    finishTransition();
    // The menu is looked up again because the pointer from the start belongs to a scene that has
    // since been left.
    menu = runningLayer<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getBadge(), nullptr);
}

} // namespace
