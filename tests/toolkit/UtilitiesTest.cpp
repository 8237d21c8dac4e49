/*
 * Checks the UtilitiesFunc helpers against fixed expected values: calendar arithmetic, text
 * conversion, small maths, window shape, sound switches and note file names. Pure functions are
 * mostly fed from tables in a loop, and many checks print the failing input. The clock, time zone,
 * file search path, audio log and random source outlive a single call, so tests that depend on
 * them put them into a known state first. The sound tests go through the real AudioPlayer and then
 * read the audio log, which counts the calls that reached it.
 */
#include "support/AudioLog.h"
#include "support/DataTestSupport.h"

#include "engine/AudioPlayer.h"
#include "engine/Files.h"
#include "toolkit/UtilitiesFunc.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

namespace {

// The tests read "now" as 1457161449 before setting any clock themselves, so they depend on the
// clock the fixture starts with.
class CalendarTest : public DataTest {};

TEST_F(CalendarTest, DayNumbersCountFromTheFirstOfJanuaryOfYearOne)
{
    // Day 0 is 1 January of year 1. The March dates sit just past a possible 29 February, so a
    // wrong leap rule shifts them by one: 2015 to 2016 spans 736023 - 735657 = 366 days.
    const std::pair<UtilitiesFunc::YmdDate, int> cases[] = {
        {{1, 1, 1}, 0},         {{2016, 3, 1}, 736023},
        {{2015, 3, 1}, 735657}, {{2000, 3, 1}, 730179}, // 2000 is a leap year
        {{1900, 3, 1}, 693654},                         // 1900 is not
    };
    for (const auto& [date, days] : cases) {
        EXPECT_EQ(UtilitiesFunc::getAbsDays(date), days) << date.year << "-" << date.month << "-" << date.day;
    }
    EXPECT_EQ(UtilitiesFunc::getDiffDays({2016, 2, 28}, {2016, 3, 1}), 2);
}

TEST_F(CalendarTest, DaysPastTheMonthsEndRunOnIntoTheNextMonth)
{
    // 31 February counts as two days past the 29th, which is 2 March, so the gap from the 28th is
    // 3 x 86400 = 259200 seconds.
    EXPECT_EQ(UtilitiesFunc::getDiffSeconds({2016, 2, 28, 21, 30, 0}, {2016, 2, 31, 21, 30, 0}), 259200);
    EXPECT_EQ(UtilitiesFunc::getAbsSeconds({2016, 2, 31, 0, 0, 0}),
              UtilitiesFunc::getAbsSeconds({2016, 3, 2, 0, 0, 0}));
    // The result is second minus first, so an earlier second date gives a negative number.
    EXPECT_EQ(UtilitiesFunc::getDiffSeconds({2016, 3, 5, 7, 4, 9}, {2016, 3, 5, 6, 4, 9}), -3600);
}

TEST_F(CalendarTest, TimeStampPadsEverythingButTheYear)
{
    // The expected text is in UTC. tzset() makes the C library pick up the changed TZ, both here
    // and after the variable is removed.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(UtilitiesFunc::getYYYYMMDDhhmmss(1457161449), "20160305070409");
    EXPECT_EQ(UtilitiesFunc::getNowYYYYMMDDhhmmss(), "20160305070409");
    EXPECT_EQ(UtilitiesFunc::getYYYYMMDDhhmmss(0), "19700101000000");
    unsetenv("TZ");
    tzset();
}

TEST_F(CalendarTest, ClockReadsFollowTheOverride)
{
    EXPECT_EQ(UtilitiesFunc::getNowSecond(), 1457161449);
    UtilitiesFunc::setClockOverride(
        [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1457161449123LL)); });
    EXPECT_EQ(UtilitiesFunc::getNowSecond(), 1457161449);
    // The milliseconds don't fit an int and keep just their low 32 bits: 1457161449123 - 339 x
    // 4294967296 = 1167535779.
    EXPECT_EQ(UtilitiesFunc::getNowMillisecond(), static_cast<int>(static_cast<uint32_t>(1457161449123LL)));
}

TEST(ConversionTest, NumbersFromTextNeverThrow)
{
    unsigned int used = 99;
    // Parsing stops at the first character that is not a digit, and used receives the number of
    // characters taken. Text with no leading number gives 0 and used 0, and the count pointer may
    // be null.
    EXPECT_EQ(UtilitiesFunc::stoi("42abc", &used, 10), 42);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(UtilitiesFunc::stoi("abc", &used, 10), 0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(UtilitiesFunc::stoi("", nullptr, 10), 0);
    EXPECT_EQ(UtilitiesFunc::stoi("ff", nullptr, 16), 255);
    EXPECT_EQ(UtilitiesFunc::stoll("9999999999", nullptr, 10), 9999999999LL);
    EXPECT_FLOAT_EQ(UtilitiesFunc::stof("2.5x", &used), 2.5f);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(UtilitiesFunc::charToInt('7'), 7);
    EXPECT_EQ(UtilitiesFunc::intToString(-305), "-305");
}

TEST(ConversionTest, CommasGroupThreeDigitsLeftOfThePoint)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"7", "7"},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"1234567.891", "1,234,567.891"},
        {"12345.67", "12,345.67"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UtilitiesFunc::addCommaToNumber(in), out) << in;
}

TEST(ConversionTest, SplitKeepsEmptyPieces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(UtilitiesFunc::split("a,b", ","), (V{"a", "b"}));
    EXPECT_EQ(UtilitiesFunc::split("a,b,", ","), (V{"a", "b", ""}));
    // Each separator ends a piece, so two leading commas yield two empty strings before "a".
    EXPECT_EQ(UtilitiesFunc::split(",,a", ","), (V{"", "", "a"}));
    EXPECT_EQ(UtilitiesFunc::split("a--b", "--"), (V{"a", "b"}));
}

TEST(ArithmeticTest, SmallHelpers)
{
    EXPECT_TRUE(UtilitiesFunc::compareString("", ""));
    EXPECT_FALSE(UtilitiesFunc::compareString("a", "A"));
    EXPECT_EQ(UtilitiesFunc::getGcd(12, 18), 6);
    EXPECT_EQ(UtilitiesFunc::getGcd(7, 0), 7);
    // The tolerance is tighter than the gap between 3.1415926 and pi (about 5e-8), so this pins
    // the shortened constant.
    EXPECT_NEAR(UtilitiesFunc::angleToRadian(180), 3.1415926, 1e-9);
    // The angle is that of first point minus second: (0, 1) gives 90 degrees, and (0, 0) - (1, 0)
    // = (-1, 0) gives 180.
    EXPECT_NEAR(UtilitiesFunc::getAngleFromVec2({0, 1}, {0, 0}), 90.0f, 1e-4);
    EXPECT_NEAR(UtilitiesFunc::getAngleFromVec2({0, 0}, {1, 0}), 180.0f, 1e-4);
}

TEST(ScreenShapeTest, PhoneShapedWindowsAreNarrowerThanTwoToThree)
{
    // The limit itself counts as a phone: 1080/1620 is exactly two thirds and passes, while one
    // pixel more in width fails.
    const std::pair<engine::Size, bool> cases[] = {
        {{720, 1280}, true},  {{1536, 2048}, false}, {{640, 960}, true}, // exactly 2:3
        {{1080, 1620}, true}, {{1081, 1620}, false},
    };
    for (const auto& [size, phone] : cases) {
        EXPECT_EQ(UtilitiesFunc::isPhoneScale(size), phone) << size.width << "x" << size.height;
    }
}

// A second of silence as a WAV file, so music really plays on SDL's dummy audio driver.
void writeSilentWav(const std::string& path)
{
    const uint32_t rate = 22050, samples = rate;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Integers are written in the host's byte order, which matches WAV's on a little-endian
    // machine.
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header: 36 + 44100 = 44136.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

class SoundTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        writeSilentWav((mDir / "music_a.wav").string());
        writeSilentWav((mDir / "music_b.wav").string());
        // Saved before the test folder is added, so that TearDown can put back exactly the earlier
        // list.
        mSavedPaths = engine::Files::instance()->searchDirs();
        engine::Files::instance()->addSearchDir(mDir.string());
        testsupport::audioLog().clear();
    }
    void TearDown() override
    {
        // The player is shared between tests, and playBgm does nothing while music plays, so a
        // track left running would spoil the next test.
        engine::AudioPlayer::instance()->stopMusic(true);
        engine::Files::instance()->setSearchDirs(mSavedPaths);
        DataTest::TearDown();
    }
    std::vector<std::string> mSavedPaths;
};

TEST_F(SoundTest, SwitchedOffSoundCallsDoNothing)
{
    UtilitiesFunc::playBgm("music_a.wav", false);
    UtilitiesFunc::playSe("se_card.mp3", false);
    UtilitiesFunc::stopBgm(false);
    const auto& calls = testsupport::audioLog().calls();
    EXPECT_EQ(calls.playMusic, 0);
    EXPECT_EQ(calls.playSound, 0);
    EXPECT_EQ(calls.stopMusic, 0);
}

TEST_F(SoundTest, MusicAlreadyPlayingIsNeverRestarted)
{
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    UtilitiesFunc::playBgm("music_a.wav", true);
    // Fatal on failure, because the counts below mean nothing unless the first track is really
    // playing.
    ASSERT_TRUE(audio->isMusicPlaying()) << "the dummy audio driver should play music";
    UtilitiesFunc::playBgm("music_a.wav", true);
    // Asking for a different track doesn't replace the current one either; it has to be stopped
    // first.
    UtilitiesFunc::playBgm("music_b.wav", true);
    EXPECT_EQ(testsupport::audioLog().calls().playMusic, 1);
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, "music_a.wav");

    UtilitiesFunc::stopBgm(true);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(testsupport::audioLog().calls().stopMusic, 1);
    UtilitiesFunc::stopBgm(true); // nothing playing: no second stop
    EXPECT_EQ(testsupport::audioLog().calls().stopMusic, 1);

    UtilitiesFunc::playBgm("music_b.wav", true);
    EXPECT_EQ(testsupport::audioLog().calls().playMusic, 2);
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, "music_b.wav");
}

TEST_F(SoundTest, EffectsPlayOncePerCall)
{
    UtilitiesFunc::playSe("se_star.mp3", true);
    UtilitiesFunc::playSe("se_over.mp3", true);
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 2);
    EXPECT_EQ(testsupport::audioLog().calls().lastSound, "se_over.mp3");
}

} // namespace

TEST(PianoNotesTest, CombosPickTheirNoteAndStartAgainOutsideTheScale)
{
    struct Case {
        int combo;
        const char* first;  // getSePiano1Combo
        const char* second; // getSePiano2Combo
    };
    // Piano 1 has eight notes and piano 2 seven, so combo 7 is the high do on one and falls back
    // to the first on the other. Combos past the end don't wrap: 8 on piano 2 gives 1do, where 8
    // mod 7 would give 2re.
    const Case cases[] = {
        {-1, "se_piano1_1do.mp3", "se_piano2_1do.mp3"}, {0, "se_piano1_1do.mp3", "se_piano2_1do.mp3"},
        {1, "se_piano1_2re.mp3", "se_piano2_2re.mp3"},  {6, "se_piano1_7si.mp3", "se_piano2_7si.mp3"},
        {7, "se_piano1_8do.mp3", "se_piano2_1do.mp3"},  {8, "se_piano1_1do.mp3", "se_piano2_1do.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtilitiesFunc::getSePiano1Combo(c.combo), c.first) << c.combo;
        EXPECT_EQ(UtilitiesFunc::getSePiano2Combo(c.combo), c.second) << c.combo;
    }
}

TEST(PianoNotesTest, TheMaxComboIsOneOfTheFourChords)
{
    // A fixed seed makes the 200 draws repeatable. Comparing whole sets fails on a chord that
    // never came up as well as on an unexpected name.
    UtilitiesFunc::setRandomSeed(3);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(UtilitiesFunc::getSePiano1MaxCombo());
    UtilitiesFunc::useSystemRandom();
    EXPECT_EQ(seen, (std::set<std::string>{"se_piano1_9c_chord.mp3", "se_piano1_10g_chord.mp3",
                                           "se_piano1_11am_chord.mp3", "se_piano1_12f_chord.mp3"}));
}
