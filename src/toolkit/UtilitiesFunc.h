// Small helpers that many screens share: random numbers, the clock and calendar arithmetic,
// conversions, comparisons, angles, number formatting, the sound calls that honour the player's
// switches, and the shape of the screen.
//
// Every random draw in the game goes through one source and every clock read through one clock,
// so that tests and the driver can make a run repeatable: seed the source, set the clock. In
// production the source is arc4random and the clock is the wall clock.
#pragma once

#include "engine/Math.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UtilitiesFunc {
public:
    UtilitiesFunc() = delete;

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

    // --- the random source ---------------------------------------------------------------------
    // Switches every draw to a deterministic generator started from `seed`; particle effects
    // draw from it too, so a seeded run gives the same frames.
    static void setRandomSeed(uint32_t seed);
    // Makes the particle effects draw from this source (the game does so at launch).
    static void drawParticlesFromThisSource();
    // Switches back to arc4random.
    static void useSystemRandom();
    // One raw 32-bit draw from the current source; thread-safe.
    static uint32_t random32();

    // Uniform in [min(a,b), max(a,b)], both ends included.
    static int iRandom(int a, int b);
    static long lRandom(long a, long b);
    // Uniform on a grid of 0.0001 between a and b, both ends included.
    static float fRandom(float a, float b);
    // A uniformly drawn index in 0..count-1 other than exclude; -1 when there is none.
    static int getOtherIndex(int exclude, int count);

    // --- the clock -----------------------------------------------------------------------------
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Every clock read asks `clock` instead of the wall clock; an empty function restores it.
    static void setClockOverride(Clock clock);
    // Convenience for tests: the clock stands still at `secondsSince1970`.
    static void setNowOverride(int64_t secondsSince1970);
    static std::chrono::system_clock::time_point now();

    // Whole seconds since 1970 (UTC).
    static int getNowSecond();
    // Seconds x 1000 + milliseconds, wrapped to 32 bits.
    static int getNowMillisecond();
    // Local date and time of t as year (unpadded) then month, day, hour, minute, second (2 digits each).
    static std::string getYYYYMMDDhhmmss(int t);
    static std::string getNowYYYYMMDDhhmmss();

    // Days since 1 January of year 1 (day 0), Gregorian. The day may run past its month's end.
    static int getAbsDays(YmdDate date);
    static int getDiffDays(YmdDate from, YmdDate to);
    static int64_t getAbsSeconds(YmdhmsDate date);
    static int getDiffSeconds(YmdhmsDate from, YmdhmsDate to);

    // --- conversions ---------------------------------------------------------------------------
    static int charToInt(char c);
    static std::string intToString(int value);
    // The leading number of the text (0 when there is none), never throwing; idx, when given,
    // receives the count of characters read.
    static int stoi(const std::string& text, unsigned int* idx = nullptr, int base = 10);
    static long stol(const std::string& text, unsigned int* idx = nullptr, int base = 10);
    static unsigned long stoul(const std::string& text, unsigned int* idx = nullptr, int base = 10);
    static long long stoll(const std::string& text, unsigned int* idx = nullptr, int base = 10);
    static unsigned long long stoull(const std::string& text, unsigned int* idx = nullptr, int base = 10);
    static float stof(const std::string& text, unsigned int* idx = nullptr);
    static double stod(const std::string& text, unsigned int* idx = nullptr);
    // The pieces between delimiters, empty ones included, as if one more delimiter followed text.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiter);
    // "1234567.5" -> "1,234,567.5": a comma between groups of three digits left of the last ".".
    static std::string addCommaToNumber(const std::string& digits);

    // --- comparisons and arithmetic ------------------------------------------------------------
    static bool compareString(const std::string& a, const std::string& b);
    static bool compareIntAsce(int a, int b);
    static bool compareIntDesc(int a, int b);
    static int getGcd(int a, int b);
    static double angleToRadian(float degrees);
    // Direction of a - b in degrees from the x axis.
    static float getAngleFromVec2(engine::Vec2 a, engine::Vec2 b);

    // --- sound: each call passes the switch its screen read from the store -----------------------
    // Starts looping music unless music is already playing (whatever the file).
    static void playBgm(const std::string& file, bool enabled);
    // Stops the music if it plays, keeping it loaded.
    static void stopBgm(bool enabled);
    static void playSe(const std::string& file, bool enabled);

    // --- screen shape --------------------------------------------------------------------------
    // True for phone-shaped windows (width / height at most 2:3), false for tablet-shaped ones.
    static bool isPhoneScale();
    static bool isPhoneScale(engine::Size windowSize);

    // --- hero catalogue checks (defined beside the catalogue, in characters/HeroCatalogue.cpp) ----
    // The wallet holds the price of a hero.
    static bool checkHeroStar(int stars);
    // At least one hero is still locked.
    static bool checkHasNewHero();
    // The last video gift is at least a day old (against the time as the store holds it).
    static bool checkHeroTime();

    // --- piano notes kept with the shared sounds (no screen plays them) -------------------------
    // "se_piano1_2re.mp3" .. "se_piano1_8do.mp3" for combo 1..7, else "se_piano1_1do.mp3".
    static std::string getSePiano1Combo(int combo);
    // One of the four chords, drawn with iRandom(0, 3).
    static std::string getSePiano1MaxCombo();
    // "se_piano2_2re.mp3" .. "se_piano2_7si.mp3" for combo 1..6, else "se_piano2_1do.mp3".
    static std::string getSePiano2Combo(int combo);

    // --- the Play-All run (defined beside it, in results/PlayAllRun.cpp) ------------------------
    // A new random order of the five game ids as the digits "1".."5"; all 120 orders equally likely.
    static std::string getPlayAllOrder();

    // --- weekly reminders (defined beside the reminder screen, in options/ReminderSchedule.cpp) ----
    // Cancels the seven weekly reminders and schedules one for each weekday the stored settings
    // mark, at its next occurrence of the stored time. Runs on the reminder worker thread.
    static void setNotificationWeeds();
    // One of the nine reminder messages, drawn at random.
    static std::string getNotificationWeek();
    // Cancels the five star reminders, which the game never schedules any more.
    static void cancelNotificationStar();

    // --- stored results (defined beside them, in results/StoredResults.cpp) ----------------------
    // True when every one of the five games has a stored best above 0.
    static bool isAllScoreNotZero();
    // True when the player has already rated this version of the app (the stored rated version
    // equals the stored installed version).
    static bool checkSaveRate();
};
