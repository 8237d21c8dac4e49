// The Play-All run: the five games once each in a random order, then the run's chart. The run lives
// in the settings store (its order and the position of the game now played), so each game's result
// overlay knows where the run stands.
//
// Every way of starting a run (the main menu's card, the new-character screen, retry after a run)
// goes through start(). The rest are the run's rules without a scene: which game comes next, the
// chart's geometry and rating, and storing the finished run on a worker thread. The overlay draws
// and animates; it asks here what and where.
#pragma once

#include "base/Constants.h"
#include "base/Navigation.h"

#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace PlayAllRun {

// Positions in a run: 0 is a single game, 1..5 the game being played.
inline constexpr int kNotInRun = 0;
inline constexpr int kFirstPosition = 1;
inline constexpr int kLastPosition = kGameCount;

// Stores position 1 and a new order, then shows the order's first game the given way.
void start(Navigation::Transition how);

// The order's character at 0-based position `pos` as a one-character string; "" past its end.
std::string digitAt(const std::string& order, int pos);
// Shows the game of a digit "1".."5" the given way; false (and nothing shown) for any other string.
bool showGame(const std::string& digit, Navigation::Transition how);
// After the result of the game at `position` (1..4): stores and returns the next position.
int moveOn(int position);

// The icon and the stored last score of the game at 0-based position `pos` of the order; a
// damaged character gives the red icon and a score of 0.
const char* iconAt(const std::string& order, int pos);
int lastScoreAt(const std::string& order, int pos);

// --- the chart ---

// Where the chart stands: its centre, its radius R and the radius of the ring of icons.
struct ChartGeometry {
    float cx = 0, cy = 0;
    float top = 0, bottom = 0;
    float radius = 0;
    float iconRadius = 0;

    // The unit direction of position k (0..4): position 0 at the top, the next ones counter-clockwise.
    static engine::Vec2 direction(int k);
    engine::Vec2 corner(int k) const;
    // The corner of the score polygon for a clamped value 1..100 (100 reaches the outer corner).
    engine::Vec2 scoreCorner(int k, int clamped) const;
    engine::Vec2 icon(int k) const;
    engine::Vec2 label(int k) const;
};
// top is 0.85 H (the score label's centre); bottom the centre of the highest row of buttons;
// iconSize the icons' side in scene units.
ChartGeometry chartGeometry(engine::Size visible, float bottom, float iconSize);

// A score as the chart counts it: 100 or more is 100, 0 counts as 1.
int clampedValue(int score);
// Stars for the sum of the five clamped values (5..500).
int starsFor(int sum);

struct Rating {
    int total = 0; // the real scores added up: the run's score
    int sum = 0;   // the clamped values added up
    int stars = 0;
};
Rating rate(const std::array<int, kGameCount>& scores);

// The Play-All best after a run with this total: a higher total is stored and submitted to the
// Play-All leaderboard. Returns the best to show.
int recordBest(int total);

// --- storing a finished run ---

// Stores the total under UDKEY_LAST_PLAYALL. The chart's frame calls it beside recordBest, so the
// run's settings reach the disk in one write.
void recordLast(int total);
// Stores the run's history row under game id 0 (trimmed like a game's), with the run's recording
// when given, on the work queue's score history lane, with its own copies of the values, so the
// overlay may be gone while it runs; the task posts only a log line back to the main thread.
void storeRunOnWorker(int total, std::string player, std::vector<uint8_t> recording = {});

} // namespace PlayAllRun

namespace UtilitiesFunc {

// A new random order of the five game ids as the digits "1".."5"; all 120 orders equally likely.
std::string getPlayAllOrder();

} // namespace UtilitiesFunc
