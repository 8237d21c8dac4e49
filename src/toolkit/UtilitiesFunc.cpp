/*
 * Supplies stateless helpers around one piece of shared state, a replaceable clock behind a mutex.
 * Both override setters end in the same store, and the readings of seconds, milliseconds and
 * formatted time all come back through now(), so an override set before a reading governs every
 * one of them. Calendar differences reduce each date to a day or second count and subtract. The
 * text-to-number functions share one template that hides errno and reports the characters used.
 * The sound helpers do nothing when the caller's switch is off.
 */
#include "toolkit/UtilitiesFunc.h"

#include "base/Constants.h"
#include "engine/AudioPlayer.h"
#include "engine/Director.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

// The one clock; empty means the wall clock.
struct ClockSource {
    // Held only while the function below is copied or replaced, never while it runs.
    std::mutex lock;
    UtilitiesFunc::Clock clock;
};

// The static is built on the first call, which the language makes thread-safe, so the clock also
// works when another file's static initialiser asks for the time.
ClockSource& clockSource()
{
    static ClockSource source;
    return source;
}

// Runs a strtoX-style parser without ever throwing; reports how many characters it used.
template <typename T, typename Parse> T parseNumber(const std::string& text, unsigned int* idx, Parse parse)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // The strtoX functions report overflow through errno. The caller's value is put back
    // afterwards, so a parse leaves no trace there; an overflowing number shows only as the limit
    // value that the parser returns.
    const int savedErrno = errno;
    errno = 0;
    const T value = parse(begin, &end);
    errno = savedErrno;
    // The parser leaves end at begin when it finds no number, so idx becomes 0. Skipped leading
    // white space counts as used: "  42x" gives 42 and an idx of 4.
    if (idx != nullptr) *idx = static_cast<unsigned int>(end - begin);
    return value;
}

} // namespace

void UtilitiesFunc::setClockOverride(Clock clock)
{
    ClockSource& source = clockSource();
    std::lock_guard<std::mutex> guard(source.lock);
    source.clock = std::move(clock);
}

void UtilitiesFunc::setNowOverride(int64_t secondsSince1970)
{
    // The instant is worked out once and captured by value, so every later reading returns exactly
    // this point until the clock is replaced.
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::seconds(secondsSince1970));
    setClockOverride([fixed] { return fixed; });
}

std::chrono::system_clock::time_point UtilitiesFunc::now()
{
    Clock clock;
    {
        ClockSource& source = clockSource();
        std::lock_guard<std::mutex> guard(source.lock);
        // Copy under the lock and call after it is released. The mutex is not recursive, so a
        // clock function that itself called setClockOverride would deadlock if it ran inside the
        // guarded block.
        clock = source.clock;
    }
    return clock ? clock() : std::chrono::system_clock::now();
}

int UtilitiesFunc::getNowSecond()
{
    const auto since1970 = now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(since1970).count());
}

int UtilitiesFunc::getNowMillisecond()
{
    const auto since1970 = now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count();
    // Keeps the low 32 bits, so the value starts over every 2^32 ms (about 49.7 days) and can be
    // negative: 4294967297 ms gives 1, and 3000000000 ms gives -1294967296.
    return static_cast<int>(static_cast<uint32_t>(ms));
}

std::string UtilitiesFunc::getYYYYMMDDhhmmss(int t)
{
    const time_t seconds = t;
    struct tm local {};
    // localtime_r fills the caller's struct instead of a buffer shared between threads. It returns
    // null when the time cannot be converted, and the text is then empty.
    if (localtime_r(&seconds, &local) == nullptr) return "";
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 202401.
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string UtilitiesFunc::getNowYYYYMMDDhhmmss()
{
    return getYYYYMMDDhhmmss(getNowSecond());
}

int UtilitiesFunc::getAbsDays(YmdDate date)
{
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = date.year;
    const int p = y - 1;
    // Days in the p complete years before y, with one leap day for each fourth year, less the
    // centuries, plus each 400th year. For 2000, p is 1999 and the sum is 729635 + 499 - 19 + 4 =
    // 730119.
    int days = 365 * p + p / 4 - p / 100 + p / 400;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Adds the full months before date.month, with 29 days for February in a leap year. 1 March
    // 2000 adds 31 + 29 and gives 730179. Months past 12 add no more than the whole year.
    for (int m = 1; m < date.month && m <= 12; ++m) {
        days += kMonthDays[m - 1] + ((m == 2 && leap) ? 1 : 0);
    }
    return days + date.day - 1;
}

int UtilitiesFunc::getDiffDays(YmdDate from, YmdDate to)
{
    return getAbsDays(to) - getAbsDays(from);
}

int64_t UtilitiesFunc::getAbsSeconds(YmdhmsDate date)
{
    const int64_t days = getAbsDays({date.year, date.month, date.day});
    // Widened to 64 bits before multiplying, because the count for a present-day year is far
    // beyond an int: 730119 days are already 63082281600 seconds.
    return days * 86400 + int64_t{date.hour} * 3600 + int64_t{date.minute} * 60 + date.second;
}

int UtilitiesFunc::getDiffSeconds(YmdhmsDate from, YmdhmsDate to)
{
    // The subtraction runs in 64 bits; only the difference has to fit an int, which covers spans
    // of about 68 years either way.
    return static_cast<int>(getAbsSeconds(to) - getAbsSeconds(from));
}

int UtilitiesFunc::charToInt(char c)
{
    // Meant for '0' to '9', with no check: '7' gives 7, while ':' gives 10.
    return c - '0';
}

std::string UtilitiesFunc::intToString(int value)
{
    return std::to_string(value);
}

int UtilitiesFunc::stoi(const std::string& text, unsigned int* idx, int base)
{
    return static_cast<int>(stol(text, idx, base));
}

long UtilitiesFunc::stol(const std::string& text, unsigned int* idx, int base)
{
    // The base follows strtol's rules: 16 accepts an optional 0x, and 0 picks the base from the
    // prefix.
    return parseNumber<long>(text, idx, [base](const char* s, char** end) { return std::strtol(s, end, base); });
}

unsigned long UtilitiesFunc::stoul(const std::string& text, unsigned int* idx, int base)
{
    return parseNumber<unsigned long>(text, idx,
                                      [base](const char* s, char** end) { return std::strtoul(s, end, base); });
}

long long UtilitiesFunc::stoll(const std::string& text, unsigned int* idx, int base)
{
    return parseNumber<long long>(text, idx, [base](const char* s, char** end) { return std::strtoll(s, end, base); });
}

unsigned long long UtilitiesFunc::stoull(const std::string& text, unsigned int* idx, int base)
{
    return parseNumber<unsigned long long>(text, idx,
                                           [base](const char* s, char** end) { return std::strtoull(s, end, base); });
}

float UtilitiesFunc::stof(const std::string& text, unsigned int* idx)
{
    return static_cast<float>(stod(text, idx));
}

double UtilitiesFunc::stod(const std::string& text, unsigned int* idx)
{
    // strtod takes its decimal point from the C locale in force, so the same text can parse
    // differently after a locale change. stof inherits this.
    return parseNumber<double>(text, idx, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::vector<std::string> UtilitiesFunc::split(const std::string& text, const std::string& delimiter)
{
    // An empty delimiter is found at every position without moving start on, so the loop below
    // would never end. The whole text is returned as one piece instead.
    if (delimiter.empty()) return {text};
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos; found = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // The rest after the last delimiter, possibly empty: "a,,b," gives "a", "", "b" and "". Empty
    // text gives one empty piece, so the result always has an entry.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string UtilitiesFunc::addCommaToNumber(const std::string& digits)
{
    const size_t point = digits.rfind('.');
    const size_t integerEnd = point == std::string::npos ? digits.size() : point;
    std::string result;
    for (size_t k = 0; k < integerEnd; ++k) {
        // A comma goes before a character when a multiple of three remain up to the integer end.
        // In "1234567" that is at k = 1 (six left) and k = 4 (three left); k > 0 prevents a
        // leading comma for "123".
        if (k > 0 && (integerEnd - k) % 3 == 0) result += ',';
        result += digits[k];
    }
    return result + digits.substr(integerEnd);
}

bool UtilitiesFunc::compareString(const std::string& a, const std::string& b)
{
    return a == b;
}
// Strictly less, so equal values give false, as std::sort requires of its comparator; the
// descending twin keeps the same rule.
bool UtilitiesFunc::compareIntAsce(int a, int b)
{
    return a < b;
}
bool UtilitiesFunc::compareIntDesc(int a, int b)
{
    return a > b;
}

int UtilitiesFunc::getGcd(int a, int b)
{
    // Euclid's algorithm: 12 and 18 become (18, 12), (12, 6), (6, 0), giving 6. When b is 0 the
    // loop is skipped and a comes back unchanged.
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

double UtilitiesFunc::angleToRadian(float degrees)
{
    return degrees * kDesignPi / 180;
}

float UtilitiesFunc::getAngleFromVec2(engine::Vec2 a, engine::Vec2 b)
{
    const engine::Vec2 d = a - b;
    // The factor is 180 / pi, so the result lies between -180 and 180. With a straight above b it
    // is 90; swapping the arguments turns the direction round.
    return std::atan2(d.y, d.x) * 57.29578f;
}

void UtilitiesFunc::playBgm(const std::string& file, bool enabled)
{
    if (!enabled) return;
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    if (audio->isMusicPlaying()) return;
    audio->playMusic(file, true);
}

void UtilitiesFunc::stopBgm(bool enabled)
{
    // With the switch off, even music that is already playing is left alone, so a screen turning
    // music off must call this with true.
    if (!enabled) return;
    engine::AudioPlayer* audio = engine::AudioPlayer::instance();
    if (audio->isMusicPlaying()) audio->stopMusic(false);
}

void UtilitiesFunc::playSe(const std::string& file, bool enabled)
{
    if (!enabled) return;
    engine::AudioPlayer::instance()->playSound(file, false, 1.0f, 0.0f, 1.0f);
}

bool UtilitiesFunc::isPhoneScale()
{
    return isPhoneScale(engine::Director::instance()->windowSize());
}

bool UtilitiesFunc::isPhoneScale(engine::Size windowSize)
{
    // A window without height counts as a phone, which also keeps the division below away from
    // zero.
    if (windowSize.height <= 0) return true;
    // The limit is the float nearest to 2/3, so a 640 x 960 window is not above it and still
    // counts as a phone.
    return !(windowSize.width / windowSize.height > 0.6666667f);
}

std::string UtilitiesFunc::getSePiano1Combo(int combo)
{
    // Notes 2 .. 8 of the first piano's scale; anything else starts the scale again.
    return combo >= 1 && combo <= 7 ? SOUND_PIANO1_NOTES[combo] : SOUND_PIANO1_NOTES[0];
}

std::string UtilitiesFunc::getSePiano1MaxCombo()
{
    // The four chords follow the eight notes.
    constexpr int kFirstChord = 8;
    // Picks index 8 to 11. Each call uses up one draw of the shared random source, so it shifts
    // the draws that follow in a seeded run.
    return SOUND_PIANO1_NOTES[kFirstChord + iRandom(0, 3)];
}

std::string UtilitiesFunc::getSePiano2Combo(int combo)
{
    return combo >= 1 && combo <= 6 ? SOUND_PIANO2_NOTES[combo] : SOUND_PIANO2_NOTES[0];
}
