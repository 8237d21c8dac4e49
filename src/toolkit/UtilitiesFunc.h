// Small helpers that many screens share: the clock and calendar arithmetic, conversions,
// comparisons, angles, number formatting, the sound calls that honour the player's switches, the
// shape of the screen and the piano notes.
//
// Every clock read goes through one clock, as every random draw goes through the one source in
// base/RandomSource.h (included here), so that tests and the driver can make a run repeatable:
// seed the source, set the clock. In production the clock is the wall clock.
//
// The namespace is opened again beside the data its other functions read: the hero checks in
// heroes/HeroCatalogue.h, the Play-All order in results/PlayAllRun.h, the stored-result checks in
// results/StoredResults.h and the weekly reminders in options/ReminderSchedule.h.
#pragma once

#include "base/RandomSource.h"

#include "engine/Math.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UtilitiesFunc {

struct YmdDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
struct YmdhmsDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// --- the clock -----------------------------------------------------------------------------
using Clock = std::function<std::chrono::system_clock::time_point()>;
// Every clock read asks `clock` instead of the wall clock; an empty function restores it.
void setClockOverride(Clock clock);
// Convenience for tests: the clock stands still at `secondsSince1970`.
void setNowOverride(int64_t secondsSince1970);
std::chrono::system_clock::time_point now();

// Whole seconds since 1970 (UTC).
int getNowSecond();
// Seconds x 1000 + milliseconds, wrapped to 32 bits.
int getNowMillisecond();
// Local date and time of t as year (unpadded) then month, day, hour, minute, second (2 digits each).
std::string getYYYYMMDDhhmmss(int t);
std::string getNowYYYYMMDDhhmmss();

// Days since 1 January of year 1 (day 0), Gregorian. The day may run past its month's end.
int getAbsDays(YmdDate date);
int getDiffDays(YmdDate from, YmdDate to);
int64_t getAbsSeconds(YmdhmsDate date);
int getDiffSeconds(YmdhmsDate from, YmdhmsDate to);

// --- conversions ---------------------------------------------------------------------------
int charToInt(char c);
std::string intToString(int value);
// The leading number of the text (0 when there is none), never throwing; idx, when given,
// receives the count of characters read.
int stoi(const std::string& text, unsigned int* idx = nullptr, int base = 10);
long stol(const std::string& text, unsigned int* idx = nullptr, int base = 10);
unsigned long stoul(const std::string& text, unsigned int* idx = nullptr, int base = 10);
long long stoll(const std::string& text, unsigned int* idx = nullptr, int base = 10);
unsigned long long stoull(const std::string& text, unsigned int* idx = nullptr, int base = 10);
float stof(const std::string& text, unsigned int* idx = nullptr);
double stod(const std::string& text, unsigned int* idx = nullptr);
// The pieces between delimiters, empty ones included, as if one more delimiter followed text.
std::vector<std::string> split(const std::string& text, const std::string& delimiter);
// "1234567.5" -> "1,234,567.5": a comma between groups of three digits left of the last ".".
std::string addCommaToNumber(const std::string& digits);

// --- comparisons and arithmetic ------------------------------------------------------------
bool compareString(const std::string& a, const std::string& b);
bool compareIntAsce(int a, int b);
bool compareIntDesc(int a, int b);
int getGcd(int a, int b);
double angleToRadian(float degrees);
// Direction of a - b in degrees from the x axis.
float getAngleFromVec2(engine::Vec2 a, engine::Vec2 b);

// --- sound: each call passes the switch its screen read from the store -----------------------
// Starts looping music unless music is already playing (whatever the file).
void playBgm(const std::string& file, bool enabled);
// Stops the music if it plays, keeping it loaded.
void stopBgm(bool enabled);
void playSe(const std::string& file, bool enabled);

// --- screen shape --------------------------------------------------------------------------
// True for phone-shaped windows (width / height at most 2:3), false for tablet-shaped ones.
bool isPhoneScale();
bool isPhoneScale(engine::Size windowSize);

// --- piano notes kept with the shared sounds (no screen plays them) -------------------------
// "se_piano1_2re.mp3" .. "se_piano1_8do.mp3" for combo 1..7, else "se_piano1_1do.mp3".
std::string getSePiano1Combo(int combo);
// One of the four chords, drawn with iRandom(0, 3).
std::string getSePiano1MaxCombo();
// "se_piano2_2re.mp3" .. "se_piano2_7si.mp3" for combo 1..6, else "se_piano2_1do.mp3".
std::string getSePiano2Combo(int combo);

} // namespace UtilitiesFunc
