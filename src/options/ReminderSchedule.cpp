#include "options/ReminderSchedule.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/SaveData.h"
#include "host/NativeController.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <atomic>
#include <ctime>

namespace ReminderSchedule {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr const char* kActionKey = "NotificationAction";

// The star reminders are only ever cancelled: key and id, the id being the hours the key names.
struct StarReminder {
    const char* key;
    int id;
};
constexpr StarReminder kStarReminders[] = {
    {"NOTIKEY_ZEMPLAR_QUORVALE_HOUR_6", 6},   {"NOTIKEY_ZEMPLAR_QUORVALE_DAY_1", 24},
    {"NOTIKEY_ZEMPLAR_QUORVALE_DAY_3", 72},   {"NOTIKEY_ZEMPLAR_QUORVALE_DAY_7", 168},
    {"NOTIKEY_ZEMPLAR_QUORVALE_DAY_14", 336},
};

// Message kinds that are two fixed texts; the kinds between them name a game and its best.
constexpr const char* kFirstMessage[2] = {"NotificationMessage01_row01", "NotificationMessage01_row02"};
constexpr const char* kSecondMessage[2] = {"NotificationMessage02_row01", "NotificationMessage02_row02"};
constexpr const char* kLastMessage[2] = {"NotificationMessage03_row01", "NotificationMessage03_row02"};
constexpr int kFirstGameMessage = 2;
constexpr int kPlayAllMessage = kFirstGameMessage + kGameCount;

std::string text(const char* key)
{
    return LocalizedString(key, key);
}

std::string bestLine(const GameInfo& game)
{
    return LocalizedText::formatWithOneInt(text("MenuTitleBest"), SaveData::loadInt(game.bestKey));
}

// The wall clock's reading of `date` in the device's time zone, as seconds since 1970; the fields
// may run past their ranges (day 33 is a day in the next month). False when the C library cannot
// place it.
bool localSeconds(const UtilitiesFunc::YmdhmsDate& date, time_t* out)
{
    struct tm fields {};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = date.hour;
    fields.tm_min = date.minute;
    fields.tm_sec = date.second;
    fields.tm_isdst = -1; // let the zone's rules say whether summer time applies on that day
    const time_t placed = mktime(&fields);
    if (placed == static_cast<time_t>(-1)) return false;
    *out = placed;
    return true;
}

long secondsUntil(const UtilitiesFunc::YmdhmsDate& target, time_t now, const UtilitiesFunc::YmdhmsDate& nowFields)
{
    time_t due = 0;
    if (localSeconds(target, &due)) return static_cast<long>(due - now);
    // The C library could not place it: count plain calendar seconds instead.
    return UtilitiesFunc::getDiffSeconds(nowFields, target);
}

// Passes run one at a time on the reminders lane; each knows the number it was started with and
// gives way as soon as a later one has been started.
std::atomic<unsigned> gLatestWorker{0};

void runWorker(unsigned number)
{
    engine::log("別スレッド開始");
    const auto stillWanted = [number] { return gLatestWorker.load() == number; };
    if (stillWanted())
        schedulePass(stillWanted);
    else
        engine::log("ReminderSchedule: reminder pass %u skipped, a newer one follows", number);
    NativeController::detachCurrentThread();
    engine::Director::instance()->scheduler()->runOnMainThread([] { engine::log("別スレッド終了"); });
}

} // namespace

std::string fullWeek(std::string week)
{
    while (week.size() < kWeekdays)
        week += '0';
    return week;
}

bool anyDayOn(const std::string& week)
{
    const std::string days = fullWeek(week);
    for (int i = 0; i < kWeekdays; ++i)
        if (UtilitiesFunc::charToInt(days[i]) == 1) return true;
    return false;
}

std::pair<std::string, std::string> messageLines(int kind)
{
    if (kind == 0) return {text(kFirstMessage[0]), text(kFirstMessage[1])};
    if (kind == 1) return {text(kSecondMessage[0]), text(kSecondMessage[1])};
    if (kind >= kFirstGameMessage && kind < kPlayAllMessage) {
        const GameInfo& game = kGames[kind - kFirstGameMessage];
        return {text(game.titleKey), bestLine(game)};
    }
    // The Play-All run's message is titled with the game's own name, not "Play All".
    if (kind == kPlayAllMessage) return {text("GameTitle"), bestLine(kPlayAllInfo)};
    return {text(kLastMessage[0]), text(kLastMessage[1])};
}

Due nextDue(std::chrono::system_clock::time_point now, int weekday, int hour, int minute)
{
    const time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
    struct tm local {};
    localtime_r(&nowSeconds, &local);
    const UtilitiesFunc::YmdhmsDate nowFields{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                              local.tm_hour,        local.tm_min,     local.tm_sec};

    const int daysAhead = (weekday - local.tm_wday + kDaysPerWeek) % kDaysPerWeek;
    Due due;
    due.target = {nowFields.year, nowFields.month, nowFields.day + daysAhead, hour, minute, 0};
    due.seconds = secondsUntil(due.target, nowSeconds, nowFields);
    if (due.seconds < 0) {
        // Today, but the time has passed: the same weekday next week.
        due.target.day += kDaysPerWeek;
        due.seconds = secondsUntil(due.target, nowSeconds, nowFields);
    }
    return due;
}

void schedulePass(const std::function<bool()>& stillWanted)
{
    const auto now = UtilitiesFunc::now();
    const std::string week = fullWeek(SaveData::loadString(UDKEY_NOTIFICATION_WEEK));
    const int hour = SaveData::loadInt(UDKEY_NOTIFICATION_HOUR);
    const int minute = SaveData::loadInt(UDKEY_NOTIFICATION_MINUTE);

    for (int i = 0; i < kWeekdays; ++i) {
        if (!stillWanted()) {
            engine::log("ReminderSchedule: reminder pass stopped at weekday %d, a newer one follows", i);
            return;
        }
        const std::string key = kWeekKeyPrefix + std::to_string(i);
        const int id = kWeekIdBase + i;
        NativeController::cancelNotification(key.c_str(), id);
        if (UtilitiesFunc::charToInt(week[i]) != 1) continue;

        const Due due = nextDue(now, i, hour, minute);
        engine::log("ymdhms = %d/%d/%d %d:%d:%d, week = %d, diff = %lu", due.target.year, due.target.month,
                    due.target.day, due.target.hour, due.target.minute, due.target.second, i,
                    static_cast<unsigned long>(due.seconds));
        const std::string message = UtilitiesFunc::getNotificationWeek();
        NativeController::setNotification(message.c_str(), key.c_str(), static_cast<int>(due.seconds), id,
                                          text(kActionKey).c_str(), kBadgeNumber);
    }
}

void startWorker()
{
    const unsigned number = ++gLatestWorker;
    engine::WorkQueue::instance()->post(engine::Lane::Reminders, [number] { runWorker(number); });
}

} // namespace ReminderSchedule

// --- the reminder functions every screen knows through UtilitiesFunc -------------------------------

void UtilitiesFunc::setNotificationWeeds()
{
    ReminderSchedule::schedulePass([] { return true; });
}

std::string UtilitiesFunc::getNotificationWeek()
{
    const auto [first, second] =
        ReminderSchedule::messageLines(static_cast<int>(random32() % ReminderSchedule::kMessageKinds));
    return first + second;
}

void UtilitiesFunc::cancelNotificationStar()
{
    for (const ReminderSchedule::StarReminder& star : ReminderSchedule::kStarReminders)
        NativeController::cancelNotification(star.key, star.id);
}
