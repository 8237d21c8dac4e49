// The weekly reminders: when each chosen weekday's reminder falls due (also across a change to or
// from summer time), what is cancelled and scheduled, which message a reminder carries, the star
// reminders, and the worker: passes started by two quick closes, and the worker running while the
// main thread keeps using the settings store.
#include "options/OptionsTestSupport.h"

#include "base/SaveData.h"
#include "host/DesktopHost.h"
#include "options/ReminderSchedule.h"

#include "engine/WorkQueue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace {

using optionstest::Reminder;

// Wednesdays, in UTC.
constexpr int64_t kWednesday1000 = 1798020000; // 2026-12-23 10:00
constexpr int64_t kWednesday2200 = 1798063200; // 2026-12-23 22:00
constexpr int64_t kSeptember30 = 1790762400;   // 2026-09-30 10:00, the last day of a 30-day month

std::string weekKey(int day)
{
    return ReminderSchedule::kWeekKeyPrefix + std::to_string(day);
}

class ReminderScheduleTest : public optionstest::OptionsTest {
protected:
    static void store(const std::string& week, int hour, int minute)
    {
        SaveData::saveString(UDKEY_NOTIFICATION_WEEK, week);
        SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, hour);
        SaveData::saveInt(UDKEY_NOTIFICATION_MINUTE, minute);
    }

    // Every message a reminder may carry with the bests stored now.
    static std::set<std::string> allMessages()
    {
        std::set<std::string> messages;
        for (int kind = 0; kind < ReminderSchedule::kMessageKinds; ++kind) {
            const auto [first, second] = ReminderSchedule::messageLines(kind);
            messages.insert(first + second);
        }
        return messages;
    }
};

struct DueCase {
    const char* what;
    const char* tz;
    int64_t now;
    const char* week;
    int hour, minute;
    int day;     // the weekday scheduled
    int seconds; // its delay
    const char* logLine;
};

class ReminderDueTest : public ReminderScheduleTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(ReminderDueTest, TheChosenWeekdayIsDueAtTheChosenWallClockTime)
{
    const DueCase& c = GetParam();
    useTimeZone(c.tz);
    UtilitiesFunc::setNowOverride(c.now);
    store(c.week, c.hour, c.minute);

    UtilitiesFunc::setNotificationWeeds();

    const std::map<std::string, Reminder> scheduled = schedule->schedule();
    ASSERT_EQ(scheduled.size(), 1u);
    ASSERT_EQ(scheduled.count(weekKey(c.day)), 1u);
    const Reminder& reminder = scheduled.at(weekKey(c.day));
    EXPECT_EQ(reminder.id, ReminderSchedule::kWeekIdBase + c.day);
    EXPECT_EQ(reminder.seconds, c.seconds);
    EXPECT_EQ(allMessages().count(reminder.message), 1u) << reminder.message;
    EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    for (int day = 0; day < ReminderSchedule::kWeekdays; ++day)
        EXPECT_EQ(schedule->notificationCount("cancel " + weekKey(day) + " " + std::to_string(100 + day)), 1) << day;
}

INSTANTIATE_TEST_SUITE_P(
    Delays, ReminderDueTest,
    ::testing::Values(DueCase{"today later", "UTC0", kWednesday1000, "0001000", 21, 30, 3, 41400,
                              "ymdhms = 2026/12/23 21:30:0, week = 3, diff = 41400"},
                      DueCase{"today passed", "UTC0", kWednesday2200, "0001000", 21, 30, 3, 603000,
                              "ymdhms = 2026/12/30 21:30:0, week = 3, diff = 603000"},
                      DueCase{"past the month's end", "UTC0", kSeptember30, "0000001", 21, 30, 6, 3 * 86400 + 41400,
                              "ymdhms = 2026/9/33 21:30:0, week = 6, diff = 300600"},
                      DueCase{"a single character", "UTC0", kWednesday1000, "1", 21, 30, 0, 4 * 86400 + 41400,
                              "ymdhms = 2026/12/27 21:30:0, week = 0, diff = 387000"},
                      // Central Europe: summer time ends on Sunday 25 October 2026 at 03:00 and begins on
                      // Sunday 29 March 2026 at 02:00. Wednesday 10:00 local to Sunday 21:30 local.
                      DueCase{"summer time ends", "CET-1CEST,M3.5.0,M10.5.0/3", 1792569600, "1000000", 21, 30, 0,
                              4 * 86400 + 41400 + 3600, "ymdhms = 2026/10/25 21:30:0, week = 0, diff = 390600"},
                      DueCase{"summer time begins", "CET-1CEST,M3.5.0,M10.5.0/3", 1774429200, "1000000", 21, 30, 0,
                              4 * 86400 + 41400 - 3600, "ymdhms = 2026/3/29 21:30:0, week = 0, diff = 383400"}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

TEST_F(ReminderScheduleTest, SevenZerosCancelEveryWeeklyReminderAndScheduleNone)
{
    UtilitiesFunc::setNowOverride(kWednesday1000);
    store("0111110", 21, 30);
    UtilitiesFunc::setNotificationWeeds();
    EXPECT_EQ(schedule->schedule().size(), 5u);

    store("0000000", 21, 30);
    UtilitiesFunc::setNotificationWeeds();
    EXPECT_TRUE(schedule->schedule().empty());
    EXPECT_EQ(schedule->notificationCount("cancel " + weekKey(1) + " 101"), 2);
}

TEST_F(ReminderScheduleTest, MessagesNameTheGamesWithTheirBests)
{
    SaveData::saveInt(UDKEY_BEST_COLORWHEEL, 12);
    SaveData::saveInt(UDKEY_BEST_PLAYALL, 345);
    const std::pair<std::string, std::string> expected[ReminderSchedule::kMessageKinds] = {
        {"Time for a little break", "Five quick games are waiting!"},
        {"Your heroes miss you", "Come and play a round!"},
        {"Stick Bridge", "Your best is 0. Beat it today!"},
        {"Color Wheel", "Your best is 12. Beat it today!"},
        {"Move Floor", "Your best is 0. Beat it today!"},
        {"Ping Pong", "Your best is 0. Beat it today!"},
        {"Jump Wall", "Your best is 0. Beat it today!"},
        {"Play All", "Your best is 345. Beat it today!"},
        {"Got a minute?", "That's all it takes to set a new best!"},
    };
    for (int kind = 0; kind < ReminderSchedule::kMessageKinds; ++kind)
        EXPECT_EQ(ReminderSchedule::messageLines(kind), expected[kind]) << kind;

    // The drawn message is one of the nine, the two lines with nothing between them.
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(UtilitiesFunc::getNotificationWeek());
    EXPECT_EQ(drawn, allMessages());
}

TEST_F(ReminderScheduleTest, TheStarRemindersAreCancelledInTheirOrder)
{
    UtilitiesFunc::cancelNotificationStar();
    const std::vector<std::string> expected = {
        "cancel NOTIKEY_ZEMPLAR_QUORVALE_HOUR_6 6",   "cancel NOTIKEY_ZEMPLAR_QUORVALE_DAY_1 24",
        "cancel NOTIKEY_ZEMPLAR_QUORVALE_DAY_3 72",   "cancel NOTIKEY_ZEMPLAR_QUORVALE_DAY_7 168",
        "cancel NOTIKEY_ZEMPLAR_QUORVALE_DAY_14 336",
    };
    EXPECT_EQ(schedule->notificationCalls(), expected);
}

// The bad interleaving of two quick closes: the first pass has read the old settings and is inside
// its first host call when the new settings are stored and a second worker starts. The reminders
// left must be the new settings' alone.
TEST_F(ReminderScheduleTest, TheSettingsStoredLastWinWhateverTheWorkersTiming)
{
    if (!engine::kWorkQueueThreads) GTEST_SKIP() << "a pass held inside a host call needs a thread of its own";
    UtilitiesFunc::setNowOverride(kWednesday1000);
    store("1010100", 8, 0);
    schedule->holdNextWorkerCall();
    ReminderSchedule::startWorker();
    expectWorker();
    ASSERT_TRUE(schedule->waitUntilHeld());

    store("0000011", 21, 30);
    ReminderSchedule::startWorker();
    expectWorker();
    // Give the second worker every chance to run ahead while the first one is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    schedule->release();
    ASSERT_TRUE(waitForWorkers(2));

    const std::map<std::string, Reminder> scheduled = schedule->schedule();
    std::set<std::string> keys;
    for (const auto& [key, reminder] : scheduled)
        keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{weekKey(5), weekKey(6)}));
    EXPECT_EQ(scheduled.at(weekKey(5)).seconds, 2 * 86400 + 41400);
    EXPECT_EQ(scheduled.at(weekKey(6)).seconds, 3 * 86400 + 41400);
    const std::vector<std::string> lines = mLog.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "別スレッド開始"), 2);
}

// Run under ThreadSanitizer by scripts/test.sh: the worker reads the store, the texts, the clock and
// the random source and writes the desktop host's schedule file while the main thread keeps
// writing and reading settings and stepping frames.
TEST_F(ReminderScheduleTest, TheWorkerRunsBesideTheMainThreadUsingTheStore)
{
    NativeController::setHost(std::make_unique<DesktopHost>());
    host = nullptr;
    schedule = nullptr;
    UtilitiesFunc::setNowOverride(kWednesday1000);
    store("0111110", 21, 30);
    SaveData::saveInt(UDKEY_BEST_JUMPWALL, 5);

    ReminderSchedule::startWorker();
    expectWorker();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; finishedWorkers() < 1 && std::chrono::steady_clock::now() < deadline; ++i) {
        SaveData::saveInt(UDKEY_GAME_STARS, i);
        EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), i);
        EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "0111110");
        step();
    }
    ASSERT_TRUE(waitForWorkers(1));

    // The desktop host's schedule file shows each reminder with its due time.
    std::ifstream in(path(DesktopHost::kScheduleFile));
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_array()) << "no schedule file";
    std::map<std::string, nlohmann::json> byKey;
    for (const nlohmann::json& entry : file)
        byKey[entry.value("key", "")] = entry;
    ASSERT_EQ(byKey.size(), 5u);
    EXPECT_EQ(byKey.count(weekKey(0)), 0u);
    EXPECT_EQ(byKey[weekKey(3)]["due"], kWednesday1000 + 41400);
    EXPECT_EQ(byKey[weekKey(3)]["dueLocal"], "2026-12-23 21:30:00 +0000");
    EXPECT_EQ(byKey[weekKey(1)]["dueLocal"], "2026-12-28 21:30:00 +0000");
}

} // namespace
