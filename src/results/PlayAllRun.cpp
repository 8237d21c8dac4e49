/*
 * Holds the rules of a Play-All run, with its progress kept in the settings store and not in an
 * object. start writes the position and a fresh order and opens the first game; moveOn only
 * advances the stored position, and showing the next game is a separate call. The chart functions
 * turn an order and its stored scores into points and a rating without touching a scene. The
 * finished total is saved directly, while the history row is handed to a worker.
 */
#include "results/PlayAllRun.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "host/NativeController.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <algorithm>
#include <cmath>

namespace {

// The chart fills this share of the free height (or width) between the score and the buttons.
constexpr float kChartShare = 0.618f * 0.5f;
// The icons stand this far (in icon sides) outside the chart's corners...
constexpr float kIconRingGap = 0.444f;
// ...and the score labels this far along the way to them.
constexpr float kLabelRingShare = 0.618f;
constexpr float kTopHeight = 0.85f;
constexpr int kFullScore = 100;
constexpr int kLeastScore = 1;
constexpr double kTenthOfTheRadius = 10;

// The smallest clamped sum for 5, 4, 3, 2 and 1 stars.
constexpr int kStarSums[] = {250, 150, 75, 25, 10};

// Gives 0 both for a position outside the order and for a character that names no game, so callers
// have one failure value to handle.
GameId gameAt(const std::string& order, int pos)
{
    const std::string digit = PlayAllRun::digitAt(order, pos);
    return digit.empty() ? 0 : gameIdFromDigit(digit[0]);
}

} // namespace

std::string UtilitiesFunc::getPlayAllOrder()
{
    std::string left = "12345";
    std::string order;
    while (!left.empty()) {
        // Draws without putting back: picking index 2 of "12345" gives '3' and leaves "1245". The
        // upper bound shrinks with the string, so no digit comes twice and the loop ends after
        // five draws.
        const int r = iRandom(0, static_cast<int>(left.size()) - 1);
        order += left[static_cast<size_t>(r)];
        left.erase(static_cast<size_t>(r), 1);
    }
    return order;
}

namespace PlayAllRun {

void start(Navigation::Transition how)
{
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, kFirstPosition);
    const std::string order = UtilitiesFunc::getPlayAllOrder();
    // Position and order are both stored before the game is shown, so whatever reads them from
    // then on sees the new run.
    SaveData::saveString(UDKEY_PLAYALL_ORDER, order);
    showGame(digitAt(order, 0), how);
}

std::string digitAt(const std::string& order, int pos)
{
    if (pos < 0 || static_cast<size_t>(pos) >= order.size()) return "";
    return std::string(1, order[static_cast<size_t>(pos)]);
}

bool showGame(const std::string& digit, Navigation::Transition how)
{
    // The length is tested first, so digit[0] is not read from an empty string.
    if (digit.size() != 1 || gameIdFromDigit(digit[0]) == 0) {
        engine::log("PlayAllRun: \"%s\" names no game of the run", digit.c_str());
        return false;
    }
    return Navigation::startGame(gameIdFromDigit(digit[0]), how);
}

int moveOn(int position)
{
    // Stored positions count from 1 but digitAt from 0: after moveOn(2) returns 3, the game to
    // show is digitAt(order, 2). There is no upper check here, so the caller stops before the last
    // position.
    const int next = position + 1;
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, next);
    return next;
}

const char* iconAt(const std::string& order, int pos)
{
    return gameOrPlayAll(gameAt(order, pos)).icon;
}

int lastScoreAt(const std::string& order, int pos)
{
    const GameInfo* game = findGame(gameAt(order, pos));
    // This is the game's latest stored score, so the fifth game's result has to be saved before
    // the chart is drawn.
    return game ? SaveData::loadInt(game->lastKey) : 0;
}

// --- the chart ---

engine::Vec2 ChartGeometry::direction(int k)
{
    // Whole degrees, as the design computes them: 90, 162, 234, 306, 378.
    const int degrees = (k * 360) / kGameCount + 90;
    // Position 1 is at 162 degrees, about (-0.951, 0.309): up and to the left. Position 4, at 378,
    // is the same as 18 degrees.
    const double radians = degrees * kDesignPi / 180;
    return engine::Vec2(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)));
}

engine::Vec2 ChartGeometry::corner(int k) const
{
    return engine::Vec2(cx, cy) + direction(k) * radius;
}

engine::Vec2 ChartGeometry::scoreCorner(int k, int clamped) const
{
    // The divisor is the square root of 100, so a full score reaches the radius, 25 reaches half
    // of it and 1 a tenth. With equal scores the polygon's area therefore grows in step with the
    // score. The value must be clamped first: a negative one has no real root and one above 100
    // would pass the outer corner.
    const float r = static_cast<float>(radius * std::sqrt(static_cast<double>(clamped)) / kTenthOfTheRadius);
    return engine::Vec2(cx, cy) + direction(k) * r;
}

engine::Vec2 ChartGeometry::icon(int k) const
{
    return engine::Vec2(cx, cy) + direction(k) * iconRadius;
}

engine::Vec2 ChartGeometry::label(int k) const
{
    return engine::Vec2(cx, cy) + direction(k) * (kLabelRingShare * iconRadius);
}

ChartGeometry chartGeometry(engine::Size visible, float bottom, float iconSize)
{
    ChartGeometry g;
    g.cx = visible.width / 2;
    g.top = visible.height * kTopHeight;
    g.bottom = bottom;
    g.cy = (g.top + g.bottom) / 2;
    const float span = g.top - g.bottom;
    // The smaller side decides, so the chart fits both ways. For a 1000 by 2000 view and bottom
    // 500, top is 1700, the span 1200 and the radius 1000 * 0.309 = 309; icons of side 200 then
    // ring at 397.8 and the labels at 245.8, inside the corners.
    g.radius = std::min(span, visible.width) * kChartShare;
    g.iconRadius = iconSize * kIconRingGap + g.radius;
    return g;
}

int clampedValue(int score)
{
    // A negative score (a damaged stored value) counts as the least, like 0.
    if (score > kFullScore) return kFullScore;
    // A least value of 1 keeps each score corner off the centre, so the polygon keeps its five
    // corners even when all scores are 0.
    if (score < kLeastScore) return kLeastScore;
    return score;
}

int starsFor(int sum)
{
    // Counts down along the thresholds, which must stay in falling order. A sum of 100 misses 250
    // and 150 and meets 75, giving 3 stars; five zero scores clamp to a sum of 5 and give none.
    int stars = static_cast<int>(std::size(kStarSums));
    for (int least : kStarSums) {
        if (sum >= least) return stars;
        --stars;
    }
    return 0;
}

// Stars come from the clamped sum, so one huge score cannot make up for weak ones: 900 and four
// zeros total 900 but sum to 104, which is 3 stars.
Rating rate(const std::array<int, kGameCount>& scores)
{
    Rating rating;
    for (int score : scores) {
        rating.total += score;
        rating.sum += clampedValue(score);
    }
    rating.stars = starsFor(rating.sum);
    return rating;
}

int recordBest(int total)
{
    const int best = SaveData::loadInt(UDKEY_BEST_PLAYALL);
    // An equal total counts as no new best, so it is neither written nor submitted again.
    if (total <= best) return best;
    SaveData::saveInt(UDKEY_BEST_PLAYALL, total);
    NativeController::sendLearderBoard(LEADERBOARD_PLAYALL, total);
    return total;
}

// --- storing a finished run ---

void recordLast(int total)
{
    SaveData::saveInt(UDKEY_LAST_PLAYALL, total);
}

void storeRunOnWorker(int total, std::string player, std::vector<uint8_t> recording)
{
    engine::log("PlayAllRun: storing the run's total %d on a worker thread", total);
    // The score history's lane: the row lands after the results stored before it, and leaving the
    // program waits for it.
    engine::WorkQueue::instance()->post(
        engine::Lane::ScoreHistory, [total, player = std::move(player), recording = std::move(recording)]() mutable {
            engine::log("別スレッド開始");
            // The lambda is mutable so that its own copy of the recording can be moved on instead
            // of copied once more.
            StoredResults::saveHistoryRowOnThisThread(kGamePlayAll, player, total, std::move(recording));
            engine::Director::instance()->scheduler()->runOnMainThread([] { engine::log("別スレッド終了"); });
        });
}

} // namespace PlayAllRun
