// The weekly reminders: which weekdays and time the player chose, when each reminder falls due,
// which message it carries, and the worker that hands them to the host when the reminder screen
// closes.
//
// The reminder screen stores the choice and starts a worker; the worker cancels the seven weekly
// reminders and schedules one for each chosen weekday from what the store holds when its pass
// begins. Two quick closes can start two workers: passes run one at a time, and a pass that learns
// a newer one has been started stops and leaves the work to it, so the reminders left scheduled
// are always those of the settings stored last.
//
// Due times are computed in the device's time zone from the wall-clock time chosen, so a reminder
// set for 21:30 fires at 21:30 also on the far side of a daylight-saving change.
#pragma once

#include "toolkit/UtilitiesFunc.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace ReminderSchedule {

inline constexpr int kWeekdays = 7;
// Weekly reminders: this key followed by the weekday (0 Sunday .. 6 Saturday), id base + weekday.
inline constexpr const char* kWeekKeyPrefix = "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_";
inline constexpr int kWeekIdBase = 100;
// Every weekly reminder carries this badge number.
inline constexpr int kBadgeNumber = 1;
// The kinds of message a reminder (and the reminder screen's preview) can carry.
inline constexpr int kMessageKinds = 9;

// The stored weekday string read as seven days: "0" appended until it has seven characters.
std::string fullWeek(std::string week);
// At least one of the first seven days is on.
bool anyDayOn(const std::string& week);

// The two lines of message kind 0..8; the reminder's text is the first followed by the second.
std::pair<std::string, std::string> messageLines(int kind);

struct Due {
    // The target's calendar fields as computed: the day may run past the end of its month.
    UtilitiesFunc::YmdhmsDate target;
    // Seconds from `now` until the target's wall-clock time in the device's time zone.
    long seconds = 0;
};
// The next time weekday `weekday` (0 Sunday) shows hour:minute on the clock, at or after `now`.
Due nextDue(std::chrono::system_clock::time_point now, int weekday, int hour, int minute);

// One cancel-and-schedule pass from the stored settings. `stillWanted` is asked before each
// weekday; a pass told no stops where it is (a newer pass will do the whole work).
void schedulePass(const std::function<bool()>& stillWanted);

// Posts a pass that reschedules the weekly reminders to the work queue's reminders lane; returns
// at once. Going to the background and leaving wait for it.
void startWorker();

} // namespace ReminderSchedule

namespace UtilitiesFunc {

// Cancels the seven weekly reminders and schedules one for each weekday the stored settings
// mark, at its next occurrence of the stored time. Runs on the reminder worker thread.
void setNotificationWeeds();
// One of the nine reminder messages, drawn at random.
std::string getNotificationWeek();
// Cancels the five star reminders; the game schedules none of them.
void cancelNotificationStar();

} // namespace UtilitiesFunc
