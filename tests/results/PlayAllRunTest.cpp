// The Play-All run: its random order, the icons in each game of a run, moving on between games,
// the fifth game's chart (geometry, rating, labels, stars), the Play-All best, storing the run on
// its worker (also when the player has already left), retry, and whole runs through real scenes.
#include "support/CarelessPlayer.h"
#include "support/ResultTestSupport.h"

#include "base/Games.h"
#include "base/Navigation.h"
#include "games/MiniGameLayer.h"
#include "menu/MainMenu.h"
#include "results/PlayAllRun.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesView.h"

#include "engine/DrawNode.h"
#include "engine/Files.h"
#include "engine/SettingsStore.h"
#include "engine/WorkQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <set>

namespace {

using engine::Vec2;
using Scores = std::array<int, kGameCount>;

// Sorting a copy turns the check into one comparison: "31524" sorts to "12345" and passes, while a
// repeated, foreign or absent digit ("11345", "3x524", "3152") leaves a different string and
// fails.
bool isOrder(const std::string& order)
{
    std::string sorted = order;
    std::sort(sorted.begin(), sorted.end());
    return sorted == "12345";
}

// Shared helpers for the Play-All tests. A run lives in two settings, the order string and a
// position counted from 1, and a game's overlay finds its place in the run from them, so a test
// must save both before the game's scene starts. Code that indexes the order or a Scores array
// counts from 0 instead.
class PlayAllTest : public gametest::ResultTest {
protected:
    // The fifth game of a run of `order`: the first four games' last scores stored, then the fifth
    // played to its result with the last score.
    GameLayerResult* playFifthGame(const std::string& order, const Scores& scores)
    {
        // The order needs at least four characters here, because the loop below indexes positions
        // 0 to 3 and back() names the fifth game. These settings must be stored before
        // playToResult, which builds the overlay that reads them.
        SaveData::saveString(UDKEY_PLAYALL_ORDER, order);
        SaveData::saveInt(UDKEY_PLAYALL_INDEX, PlayAllRun::kLastPosition);
        // A character that names no game finds no entry and is skipped, so its score is dropped:
        // with "1x345" the second score is stored nowhere. A digit that appears twice keeps only
        // the later score, as both positions share one last-score key.
        for (int k = 0; k + 1 < kGameCount; ++k)
            if (const GameInfo* game = findGame(gameIdFromDigit(order[static_cast<size_t>(k)])))
                SaveData::saveInt(game->lastKey, scores[static_cast<size_t>(k)]);
        return playToResult(scores[kGameCount - 1], gameIdFromDigit(order.back()));
    }

    // The session lasts only for this call. A session holds the database against the worker, so do
    // not call this while a test keeps a session of its own open.
    static std::vector<SqlMgr::Score> rowsOf(GameId id)
    {
        SqlMgr::Session session;
        return session.manager().selectDataByGameId(id);
    }

    // The overlay of the game now running, once its entering has finished.
    static GameLayerResult* runningOverlay()
    {
        // The transition must end first, so that the layer looked up is the incoming game and not
        // the one sliding out.
        finishTransition();
        MiniGameLayer* game = runningLayer<MiniGameLayer>();
        return game ? game->resultLayer() : nullptr;
    }

    // Plays the run that has just started, game by game through each real game scene's overlay:
    // game k scores scores[k]. Checks every game's position, its own stored results, and that the
    // next one slides in with no card in between. Answers the fifth game's overlay.
    GameLayerResult* playStartedRun(const std::string& order, const Scores& scores)
    {
        for (int k = 0; k < kGameCount; ++k) {
            SCOPED_TRACE(testing::Message() << "game " << k + 1 << " of " << order);
            GameLayerResult* overlay = runningOverlay();
            if (!overlay) {
                ADD_FAILURE() << "no game is running";
                return nullptr;
            }
            const GameId id = gameIdFromDigit(order[static_cast<size_t>(k)]);
            EXPECT_EQ(GameLayerResult::currentGameId(), id);
            EXPECT_EQ(overlay->playAllIndex(), k + 1);
            EXPECT_EQ(overlay->playAllIcons().size(), size_t(kGameCount));
            // Counted before the result, because an order may name the same game more than once,
            // as "11111" does; the rows of earlier positions are then already there.
            const size_t rowsBefore = rowsOf(id).size();

            const int score = scores[static_cast<size_t>(k)];
            // The overlay is driven directly through one game's calls, from zero score and start
            // to final score and game over, so the score is exactly the given one. The game's own
            // rules play no part in it.
            overlay->showScore(0);
            overlay->setGameStart();
            overlay->showScore(score);
            overlay->setGameOver();
            step(2);
            overlay->showResultView(true);

            EXPECT_EQ(SaveData::loadInt(findGame(id)->lastKey), score);
            // A result adds one row until the history is full. From then on the count stays at
            // kHistoryRowsKept, which the minimum allows for.
            EXPECT_EQ(rowsOf(id).size(), std::min(rowsBefore + 1, StoredResults::kHistoryRowsKept));
            // The fifth game has no successor, so the checks on moving on do not apply to it and
            // its overlay, now showing the chart, is handed back.
            if (k + 1 == kGameCount) return overlay;
            // The stored position counts from 1 and has already moved on: after the first game (k
            // = 0) it reads 2.
            EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), k + 2);
            EXPECT_TRUE(director()->inTransition()) << "the next game slides in at once";
            EXPECT_FALSE(overlay->homeMenu()->isVisible()) << "no card between games";
        }
        return nullptr;
    }

    // The same, with each game played by a careless player (a tap now and then) until it is lost
    // and its own ending hands the result over. Adds each game's score to `scores`.
    GameLayerResult* playStartedRunCarelessly(const std::string& order, std::vector<int>& scores)
    {
        for (int k = 0; k < kGameCount; ++k) {
            SCOPED_TRACE(testing::Message() << "game " << k + 1 << " of " << order);
            finishTransition();
            MiniGameLayer* game = runningLayer<MiniGameLayer>();
            if (!game) {
                ADD_FAILURE() << "no game is running";
                return nullptr;
            }
            // The expected game comes from the order and is compared with what the running scene
            // says, so a run that opened the wrong game fails here and not later in the totals.
            const GameId id = gameIdFromDigit(order[static_cast<size_t>(k)]);
            EXPECT_EQ(game->gameId(), id);
            EXPECT_EQ(game->resultLayer()->playAllIndex(), k + 1);
            const size_t rowsBefore = rowsOf(id).size();

            if (!testsupport::loseCarelessly(game, {kWidth / 2, kHeight / 2})) {
                ADD_FAILURE() << "the careless player never lost";
                return nullptr;
            }
            // The game's ending plays, then it hands the result to its overlay.
            for (int i = 0; i < 60 * 10 && testsupport::overlayCallsOf(game).showResultView == 0; ++i)
                step();
            // The wait above gives up after 600 steps, so this catches an ending that did not hand
            // over its result as well as one that did so twice.
            EXPECT_EQ(testsupport::overlayCallsOf(game).showResultView, 1);
            // Appended in playing order, so scores[k] belongs to position k of the run. When this
            // helper answers an overlay, it has added exactly kGameCount entries.
            scores.push_back(game->score());

            EXPECT_EQ(SaveData::loadInt(findGame(id)->lastKey), game->score());
            EXPECT_EQ(rowsOf(id).size(), std::min(rowsBefore + 1, StoredResults::kHistoryRowsKept));
            if (k + 1 == kGameCount) return game->resultLayer();
            EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), k + 2);
            EXPECT_TRUE(director()->inTransition()) << "the next game slides in at once";
            EXPECT_FALSE(game->resultLayer()->homeMenu()->isVisible()) << "no card between games";
        }
        return nullptr;
    }
};

// --- the order -------------------------------------------------------------------------------------

TEST_F(PlayAllTest, EveryOneOfTheHundredAndTwentyOrdersComesAboutEquallyOften)
{
    // With 24000 draws and a chance of 1/120, the standard deviation is sqrt(24000 * 1/120 *
    // 119/120), about 14. Five of them are about 70, which gives the bounds 130 and 270 around
    // 200. Changing the number of draws means working out both bounds again.
    constexpr int kDraws = 24000; // 200 of each order expected
    std::map<std::string, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        const std::string order = UtilitiesFunc::getPlayAllOrder();
        ASSERT_TRUE(isOrder(order)) << order;
        ++counts[order];
    }
    // An order that was not drawn at all has no entry in the map, so the loop below could not
    // notice it. Only the number of entries shows that it is absent.
    EXPECT_EQ(counts.size(), 120u);
    for (const auto& [order, count] : counts) {
        EXPECT_GT(count, 130) << order; // five standard deviations either side
        EXPECT_LT(count, 270) << order;
    }
}

TEST_F(PlayAllTest, IconsAndLastScoresFollowTheOrderAndADamagedCharacterGivesRedAndZero)
{
    // Ten times the id gives each game a different last score, so a lookup that picks the wrong
    // position shows up in the number.
    for (GameId id = kGameStickBridge; id <= kGameJumpWall; ++id)
        SaveData::saveInt(findGame(id)->lastKey, 10 * id);
    struct Case {
        const char* order;
        int pos;
        const char* icon;
        int lastScore;
    };
    // Red is also the icon of game 1, so the icon alone cannot tell a damaged character from a
    // real '1'; the last score does. "31524" at 1 gives red and 10, "3x524" at 1 gives red and 0.
    // The other damaged cases are a digit that names no game, a position past the end of a short
    // order, and a negative position.
    const Case cases[] = {
        {"31524", 0, "game_playall_green.png", 30},  {"31524", 1, "game_playall_red.png", 10},
        {"31524", 2, "game_playall_purple.png", 50}, {"31524", 3, "game_playall_yellow.png", 20},
        {"31524", 4, "game_playall_blue.png", 40},   {"3x524", 1, "game_playall_red.png", 0},
        {"3052", 1, "game_playall_red.png", 0},      {"3152", 4, "game_playall_red.png", 0},
        {"31524", -1, "game_playall_red.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " at " << c.pos);
        EXPECT_EQ(GameLayerResult::getPlayAllIcon(c.order, c.pos), c.icon);
        EXPECT_EQ(GameLayerResult::getPlayAllLastScore(c.order, c.pos), c.lastScore);
    }
}

// --- the icons of a run ----------------------------------------------------------------------------

TEST_F(PlayAllTest, InAGameOfTheRunItsIconPopsInAndTheOthersStayDim)
{
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "31524");
    // Position 3 is the third character of "31524", the '5', which is why Jump Wall is the game
    // started below and why the icon at index 2 is the bright one.
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 3);
    GameLayerResult* overlay = startGame(kGameJumpWall);
    stepSeconds(1);
    EXPECT_EQ(overlay->gameIcon(), nullptr) << "a run shows its five icons instead";
    ASSERT_EQ(overlay->playAllIcons().size(), size_t(kGameCount));
    for (int i = 0; i < kGameCount; ++i) {
        SCOPED_TRACE(i);
        const engine::Sprite* icon = overlay->playAllIcons()[static_cast<size_t>(i)].get();
        EXPECT_EQ(icon->opacity(), i == 2 ? 255 : 32);
        // The icons stand in a row from the left, a step of 0.667 * 200 apart: before fitting to
        // the screen, the first is at 100, the second at 233.4 and the fifth at 633.6.
        EXPECT_FLOAT_EQ(icon->x(), fit(200 * (0.667f * static_cast<float>(i) + 0.5f)));
        EXPECT_FLOAT_EQ(icon->y(), kHeight - fit(100));
    }
    EXPECT_EQ(overlay->playAllStarBase(0), nullptr) << "the stars come with the fifth game only";
}

// --- the chart -------------------------------------------------------------------------------------

struct ChartCase {
    const char* what;
    // The two sums differ on purpose. `sum` adds the scores after each is clamped to 1..100 and
    // decides the stars, while `total` adds them as played. For {150, 20, 20, 20, 20} the sum is
    // 100 + 80 = 180, worth four stars, and the total is 230.
    Scores scores; // by position in the run "12345"
    int sum;
    int stars;
    int total;
    bool newBest; // with a stored Play-All best of 0
    // Given only for the rows whose clamped scores are all equal. There the score polygon has the
    // outline's shape, so the ratio of their widths is one meaningful share; uneven scores have no
    // single share.
    float reach;  // how far the score polygon reaches, as a share of the outline; 0: not checked
};

class ChartTest : public PlayAllTest, public testing::WithParamInterface<ChartCase> {};

TEST_P(ChartTest, TheChartRatesTheRunAndShowsTheRealScores)
{
    // The rating is checked first as a plain calculation and then through a played fifth game, so
    // a failure shows whether the arithmetic or the overlay is at fault.
    const ChartCase& c = GetParam();
    const PlayAllRun::Rating rating = PlayAllRun::rate(c.scores);
    EXPECT_EQ(rating.sum, c.sum);
    EXPECT_EQ(rating.stars, c.stars);
    EXPECT_EQ(rating.total, c.total);

    GameLayerResult* overlay = playFifthGame("12345", c.scores);
    EXPECT_EQ(overlay->score(), c.total);
    EXPECT_EQ(overlay->playAllStarsEarned(), c.stars);
    // A total has to exceed the stored best to replace it: the run of five zeros ties with the
    // best of 0, so it is no new best and nothing goes to the leaderboard.
    EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_PLAYALL), c.newBest ? c.total : 0);
    EXPECT_EQ(overlay->gameBest(), c.newBest ? c.total : 0);
    EXPECT_EQ(host->count("sendLearderBoard quorvale_leaderboard_playall " + std::to_string(c.total)),
              c.newBest ? 1 : 0);
    // The last game played is recorded as the Play-All run itself, not as the fifth game that has
    // just ended.
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_GAMES_NUMBER), kGamePlayAll);
    // Taken after the result is reached but before the chart's time runs, so that sounds from the
    // game itself do not count as landing stars.
    const int boomsBefore = effectsPlayed("se_boom.mp3");

    stepSeconds(5);
    for (int k = 0; k < kGameCount; ++k) {
        SCOPED_TRACE(k);
        // The labels carry the scores as played, not the clamped ones that shape the rating: 999
        // is shown as 999 although it counts as 100.
        EXPECT_EQ(overlay->polygonScore(k)->text(), std::to_string(c.scores[static_cast<size_t>(k)]));
        EXPECT_EQ(overlay->polygonScore(k)->opacity(), 255);
        EXPECT_EQ(overlay->playAllStarBase(k)->opacity(), 255);
        // All five star bases are shown whatever the rating, and the earned stars fill them from
        // the first one on. Two stars light positions 0 and 1.
        EXPECT_EQ(overlay->playAllStarIcon(k)->isVisible(), k < c.stars);
        if (k < c.stars) {
            EXPECT_EQ(overlay->playAllStarIcon(k)->opacity(), 255);
            EXPECT_EQ(overlay->playAllStarIcon(k)->position(), overlay->playAllStarBase(k)->position()) << "landed";
            EXPECT_FLOAT_EQ(overlay->playAllStarIcon(k)->scale(), 1.0f);
        }
    }
    EXPECT_EQ(effectsPlayed("se_boom.mp3") - boomsBefore, c.stars) << "one sound for each landing star";
    // The total stands under the rating's stars, above the chart's highest icon.
    engine::Label* total = overlay->playAllTotal();
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), "Total " + std::to_string(c.total));
    EXPECT_EQ(total->opacity(), 255);
    EXPECT_FALSE(total->overflowsBox());
    // The y axis points up, so the total's upper edge must lie below the lower edge of the star
    // bases. One unit of overlap is tolerated.
    EXPECT_LT(total->bounds().maxY(), overlay->playAllStarBase(0)->bounds().minY() + 1);
    for (const engine::Ptr<engine::Sprite>& icon : overlay->playAllIcons())
        EXPECT_FALSE(total->bounds().intersects(icon->bounds())) << "the total covers a chart icon";
    EXPECT_EQ(overlay->scoreLabel()->opacity(), 0);
    EXPECT_EQ(overlay->bestLabel()->opacity(), 0);

    if (c.reach > 0) {
        engine::Rect outline, scores;
        ASSERT_TRUE(overlay->chartOutline()->drawnBounds(outline));
        ASSERT_TRUE(overlay->chartScores()->drawnBounds(scores));
        EXPECT_NEAR(scores.size.width / outline.size.width, c.reach, 0.02f);
    }

    // The worker writes the run's row on its own time, so the row may only be read after this
    // wait. The chart's five seconds alone do not prove that it is there.
    ASSERT_TRUE(waitForRunStored());
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), c.total);
    const std::vector<SqlMgr::Score> runs = rowsOf(kGamePlayAll);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].score, c.total);
}

// GoogleTest accepts only letters, digits and underscores in a case name, so each other character
// of the description becomes an underscore: "all 100 or more" runs as "all_100_or_more". The cast
// to unsigned char is needed because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(
    Runs, ChartTest,
    testing::Values(ChartCase{"all 100 or more", {100, 120, 100, 999, 100}, 500, 5, 1419, true, 1.0f},
                    ChartCase{"all zero", {0, 0, 0, 0, 0}, 5, 0, 0, false, 0.1f},
                    ChartCase{"two tens and a five", {10, 10, 5, 0, 0}, 27, 2, 25, true, 0},
                    ChartCase{"one high and four twenties", {150, 20, 20, 20, 20}, 180, 4, 230, true, 0}),
    [](const testing::TestParamInfo<ChartCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The rating's star thresholds, one clamped point below each and exactly on it: the first four
// scores are given, the fifth game scores what brings the clamped sum to edge + offset.
struct RatingEdgeCase {
    const char* what;
    int edge;
    int offset;
    std::array<int, kGameCount - 1> firstFour;
    int stars;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes, pointer value included.
void PrintTo(const RatingEdgeCase& c, std::ostream* os)
{
    *os << c.what;
}

class RatingEdgeTest : public PlayAllTest, public testing::WithParamInterface<RatingEdgeCase> {};

TEST_P(RatingEdgeTest, EachStarBeginsExactlyAtItsSum)
{
    const RatingEdgeCase& c = GetParam();
    const int sum = c.edge + c.offset;
    Scores scores{};
    int firstFourSum = 0;
    for (size_t k = 0; k + 1 < kGameCount; ++k) {
        scores[k] = c.firstFour[k];
        // The same clamp that the rating applies, so the fifth score can be worked out backwards.
        // For the edge at 250, {101, 999, 1, 1} counts as 100 + 100 + 1 + 1 = 202, which leaves 48
        // for the fifth game, or 47 for one point below.
        firstFourSum += std::clamp(c.firstFour[k], 1, 100);
    }
    scores[kGameCount - 1] = sum - firstFourSum;
    // A fifth score outside 1..100 would itself be clamped and the sum would miss the edge under
    // test. A new row must therefore choose its first four scores so that the rest falls into this
    // range.
    ASSERT_GE(scores[kGameCount - 1], 1) << "the row's fifth score counts as itself";
    ASSERT_LE(scores[kGameCount - 1], 100);

    const PlayAllRun::Rating rating = PlayAllRun::rate(scores);
    EXPECT_EQ(rating.sum, sum);
    EXPECT_EQ(rating.stars, c.stars);

    GameLayerResult* overlay = playFifthGame("12345", scores);
    EXPECT_EQ(overlay->playAllStarsEarned(), c.stars);
    stepSeconds(5);
    // Counts the stars the player sees, which must agree with the rating after the animation has
    // ended and not only in the overlay's own figure.
    int landed = 0;
    for (int k = 0; k < kGameCount; ++k)
        if (overlay->playAllStarIcon(k)->isVisible()) ++landed;
    EXPECT_EQ(landed, c.stars);
}

// Each threshold comes as a pair around 10, 25, 75, 150 and 250. In the first pair four zeros
// count as 4, so the fifth game scores 5 to reach 9 and 6 to reach 10.
INSTANTIATE_TEST_SUITE_P(Thresholds, RatingEdgeTest,
                         testing::Values(RatingEdgeCase{"below10_zerosCountAsOne", 10, -1, {0, 0, 0, 0}, 0},
                                         RatingEdgeCase{"at10_zerosCountAsOne", 10, 0, {0, 0, 0, 0}, 1},
                                         RatingEdgeCase{"below25", 25, -1, {1, 1, 1, 1}, 1},
                                         RatingEdgeCase{"at25", 25, 0, {1, 1, 1, 1}, 2},
                                         RatingEdgeCase{"below75", 75, -1, {10, 10, 10, 10}, 2},
                                         RatingEdgeCase{"at75", 75, 0, {10, 10, 10, 10}, 3},
                                         RatingEdgeCase{"below150", 150, -1, {100, 10, 10, 10}, 3},
                                         RatingEdgeCase{"at150", 150, 0, {100, 10, 10, 10}, 4},
                                         RatingEdgeCase{"below250_above100CountsAs100", 250, -1, {101, 999, 1, 1}, 4},
                                         RatingEdgeCase{"at250_above100CountsAs100", 250, 0, {101, 999, 1, 1}, 5}),
                         [](const testing::TestParamInfo<RatingEdgeCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(PlayAllTest, ARunBelowTheStoredBestKeepsIt)
{
    // The run totals 230, below this best, so the best must survive in both the overlay and the
    // settings, and no score may be sent.
    SaveData::saveInt(UDKEY_BEST_PLAYALL, 300);
    GameLayerResult* overlay = playFifthGame("12345", {150, 20, 20, 20, 20});
    EXPECT_EQ(overlay->gameBest(), 300);
    EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_PLAYALL), 300);
    EXPECT_FALSE(host->called("sendLearderBoard quorvale_leaderboard_playall 230"));
}

TEST_F(PlayAllTest, TheChartsGeometryOnATallViewWithTheExtraButton)
{
    // The expected values hang together: the top is 0.85 * 1920 = 1632, the centre lies midway
    // between 1632 and 500 at 1066, and the radius is 0.618 of the half height 566. The icons
    // stand 88.8 further out than the corners. Corner 0 points straight up from the middle of the
    // 1280 wide view.
    const PlayAllRun::ChartGeometry g = PlayAllRun::chartGeometry({1280, 1920}, 500, 200);
    EXPECT_FLOAT_EQ(g.top, 1632);
    EXPECT_FLOAT_EQ(g.bottom, 500);
    EXPECT_FLOAT_EQ(g.cy, 1066);
    EXPECT_NEAR(g.radius, 349.788f, 1e-3f);
    EXPECT_NEAR(g.iconRadius, 438.588f, 1e-3f);
    EXPECT_NEAR(g.corner(0).x, 640, 1e-3f);
    EXPECT_NEAR(g.corner(0).y, 1066 + 349.788f, 1e-3f);

    // The same chart drawn by the overlay on such a view, the extra button offering a rating.
    director()->setWindowSizeForTests({1280, 1920});
    // A scale of 1 lets the numbers above be compared with the drawn chart directly. Size and
    // scale must both be set before the game is started, since the overlay lays itself out for the
    // view it finds.
    director()->setContentScale(1);
    SaveData::saveString(UDKEY_RATE_VERSION, "");
    GameLayerResult* overlay = playFifthGame("12345", {100, 100, 100, 100, 100});
    // The extra button lifts the chart's lower edge to 500. Without it the edge would be the
    // button row at 200 + 100 = 300 and the positions below would not hold.
    ASSERT_EQ(overlay->actionType(), GameLayerResult::kActionRateApp);
    stepSeconds(1.1f);
    const engine::Sprite* first = overlay->playAllIcons()[0].get();
    EXPECT_NEAR(first->x(), 640, 1e-2f);
    EXPECT_NEAR(first->y(), 1066 + 438.588f, 1e-2f);
    EXPECT_EQ(first->opacity(), 192);
    engine::Rect outline;
    ASSERT_TRUE(overlay->chartOutline()->drawnBounds(outline));
    EXPECT_NEAR(outline.maxY(), 1066 + 349.788f, 2.5f) << "corner 0 lies R above the centre (plus its border)";
    EXPECT_FLOAT_EQ(overlay->chartOutline()->y(), 0) << "slid down into place";
}

TEST_F(PlayAllTest, WithoutTheExtraButtonTheChartReachesDownToTheButtonRow)
{
    GameLayerResult* overlay = playFifthGame("12345", {1, 2, 3, 4, 5});
    ASSERT_EQ(overlay->actionType(), GameLayerResult::kActionNone);
    // The lower edge when no extra button stands above the row. The geometry function's own
    // figures are pinned by the test before this one, so here it can serve as the expected value
    // for where the overlay puts its icons.
    const float row = fit(200) + fit(100);
    const PlayAllRun::ChartGeometry g = PlayAllRun::chartGeometry(director()->visibleSize(), row, fit(200));
    stepSeconds(1.1f);
    for (int k = 0; k < kGameCount; ++k) {
        const engine::Sprite* icon = overlay->playAllIcons()[static_cast<size_t>(k)].get();
        EXPECT_NEAR(icon->x(), g.icon(k).x, 1e-2f) << k;
        EXPECT_NEAR(icon->y(), g.icon(k).y, 1e-2f) << k;
        EXPECT_EQ(icon->opacity(), 192) << k;
    }
}

TEST_F(PlayAllTest, ADamagedOrderCharacterDrawsRedAndCountsAsOne)
{
    // The damaged second position has no game to read a score from. It adds 0 to the total, 4 * 40
    // = 160, but its 0 is clamped to 1 for the rating, so the stars are those of 161.
    GameLayerResult* overlay = playFifthGame("1x345", {40, 40, 40, 40, 40});
    EXPECT_EQ(overlay->score(), 160) << "the damaged position adds nothing";
    stepSeconds(3);
    EXPECT_EQ(overlay->polygonScore(1)->text(), "0");
    EXPECT_EQ(overlay->playAllStarsEarned(), PlayAllRun::starsFor(4 * 40 + 1));
}

// --- storing the run -------------------------------------------------------------------------------

TEST_F(PlayAllTest, TheWorkerStoresTheRunAfterHalfASecondBesideTheFifthGamesRowOfTheSameSecond)
{
    GameLayerResult* overlay = playFifthGame("12345", {1, 2, 3, 4, 5});
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), overlay->score()) << "the total goes with the chart's frame";
    // The two steps bracket the half second: after 0.4 s nothing may have started, and after 0.6 s
    // in all the worker must be on its way.
    stepSeconds(0.4f);
    EXPECT_FALSE(logged("別スレッド開始"));
    EXPECT_TRUE(rowsOf(kGamePlayAll).empty());
    stepSeconds(0.2f);
    ASSERT_TRUE(waitForRunStored());
    EXPECT_TRUE(logged("別スレッド終了"));

    // The clock stands still, so the fifth game's row and the run's row share their second; the
    // run's goes under the next free id and both are kept.
    const std::vector<SqlMgr::Score> fifth = rowsOf(kGameJumpWall);
    const std::vector<SqlMgr::Score> runs = rowsOf(kGamePlayAll);
    ASSERT_EQ(fifth.size(), 1u);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(fifth[0].id, kNow);
    EXPECT_EQ(runs[0].id, kNow + 1);
    EXPECT_EQ(runs[0].score, 15);
    EXPECT_EQ(runs[0].update, fifth[0].update);
}

// Each write of the settings is a file written and synced twice (it and its directory): a game
// over stores the game's results, and the last game of a run also the run's best and total, in one.
struct GameOverCase {
    const char* what;
    // Counted from 1 like the stored position, and `game` must be the one that "12345" names
    // there, so that the scene fits the run it claims to belong to.
    int playAllIndex; // 0: a game played on its own
    GameId game;
};

class GameOverWrites : public PlayAllTest, public testing::WithParamInterface<GameOverCase> {};

TEST_P(GameOverWrites, WriteTheSettingsOnce)
{
    const GameOverCase& c = GetParam();
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "12345");
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, c.playAllIndex);
    GameLayerResult* overlay = startGame(c.game);
    overlay->showScore(0);
    overlay->setGameStart();
    overlay->showScore(5);
    engine::SettingsStore* settings = engine::SettingsStore::instance();
    // The writes caused by the setup must be finished before counting starts, or they would be
    // counted as part of the game over.
    settings->waitUntilWritten();
    const std::string file = settings->filePath();
    // Atomic, so that the check below can count from whichever thread does the writing. Only the
    // settings file is counted, as the results also go to the database.
    std::atomic<int> writes{0};
    engine::Files::setWriteCheck([&](const std::string& path) {
        if (path == file) ++writes;
        return true;
    });

    {
        // The batch lives only for this block, so it has ended before the wait that follows.
        const engine::SettingsBatch gameOverFrame; // as the director runs the frame the game is lost in
        overlay->showResultView(true);
    }
    // Every frame's writes reach the disk before the next frame, so none could merge with another.
    settings->waitUntilWritten();
    // Two seconds reach well past the half second after which a run's worker starts, so a late
    // extra write of the settings would be counted too.
    for (int frame = 0; frame < 60 * 2; ++frame) {
        step();
        settings->waitUntilWritten();
    }
    ASSERT_TRUE(waitForRunStored());
    settings->waitUntilWritten();
    // The check refers to the local counter, so it must be removed before the test returns.
    engine::Files::setWriteCheck(nullptr);
    EXPECT_EQ(writes.load(), 1);
    EXPECT_EQ(SaveData::loadInt(findGame(c.game)->lastKey), 5);
    if (c.playAllIndex == PlayAllRun::kLastPosition) {
        // No last scores are stored for the first four games here, so the run's total is the fifth
        // game's 5 alone, and that also beats the empty best.
        EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), 5);
        EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_PLAYALL), 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GameOverWrites,
                         testing::Values(GameOverCase{"AloneGame", 0, kGameStickBridge},
                                         GameOverCase{"FirstOfARun", PlayAllRun::kFirstPosition, kGameStickBridge},
                                         GameOverCase{"LastOfARun", PlayAllRun::kLastPosition, kGameJumpWall}),
                         [](const testing::TestParamInfo<GameOverCase>& info) { return std::string(info.param.what); });

TEST_F(PlayAllTest, TheRunIsStoredEvenWhenThePlayerHasLeftBeforeTheWorkerEnds)
{
    if (!engine::kWorkQueueThreads)
        GTEST_SKIP() << "without threads the run's task runs on the thread that holds the database";
    GameLayerResult* overlay = playFifthGame("12345", {10, 10, 5, 0, 0});
    // The main thread holds the database, so the worker has to wait for it past the overlay's end.
    auto session = std::make_unique<SqlMgr::Session>();
    stepSeconds(1.0f);
    step();
    ASSERT_EQ(overlay->resultStatus(), GameLayerResult::kStatusDone);
    // Leaving ends the game's scene, and the overlay goes with it, so the pointer must not be used
    // after this transition.
    tap(centreOf(overlay->homeMenu()));
    finishTransition();
    ASSERT_NE(runningLayer<MainMenu>(), nullptr);
    step(10); // the game's scene and its overlay are gone
    // Started but not ended proves that the worker was still waiting when the overlay went.
    // Without this pair the test could pass with a worker that had finished early.
    EXPECT_TRUE(logged("別スレッド開始"));
    EXPECT_FALSE(logged("別スレッド終了"));
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), 25) << "stored with the chart, before the database";

    // Releasing the database lets the worker finish. It also has to come before rowsOf, which
    // opens a session of its own.
    session.reset();
    ASSERT_TRUE(waitForRunStored());
    const std::vector<SqlMgr::Score> runs = rowsOf(kGamePlayAll);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].score, 25);
}

// --- retry and whole runs --------------------------------------------------------------------------

TEST_F(PlayAllTest, RetryAfterTheFifthGameStartsANewRun)
{
    GameLayerResult* overlay = playFifthGame("12345", {1, 2, 3, 4, 5});
    stepSeconds(1.1f);
    const int sounds = effectsPlayed("se_card.mp3");
    tap(centreOf(overlay->retryMenu()));
    EXPECT_EQ(effectsPlayed("se_card.mp3"), sounds + 1);
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 1);
    // The new order is only checked for being a valid one. It may equal the old one by chance,
    // once in 120 draws, so a test for difference would not hold in general.
    const std::string order = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    EXPECT_TRUE(isOrder(order)) << order;
    EXPECT_TRUE(director()->inTransition());
}

TEST_F(PlayAllTest, AWholeRunOfRealGameScenesMovesOnGameByGameAndEndsOnTheChart)
{
    // Stick Bridge five times over: the run's mechanics do not care which games the order names.
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "11111");
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 1);
    createScoreTable();
    ASSERT_TRUE(PlayAllRun::showGame("1", Navigation::Transition::Fade));
    // The scores add up to 14, yet the total is 25: all five positions share one last-score key,
    // which the fifth game leaves at 5, and 5 * 5 = 25.
    GameLayerResult* fifth = playStartedRun("11111", {3, 1, 4, 1, 5});
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->score(), 25) << "every position reads Stick Bridge's last score";
    EXPECT_FALSE(host->called("showAdmobInterstitial"));
    EXPECT_EQ(host->count("showAdmobBanner"), 1) << "only after the fifth game";
    stepSeconds(1); // the worker starts half a second after the chart
    ASSERT_TRUE(waitForRunStored());
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), 25);
    EXPECT_EQ(rowsOf(kGamePlayAll).size(), 1u);
    EXPECT_EQ(rowsOf(kGameStickBridge).size(), 5u);
}

TEST_F(PlayAllTest, AWholeRunFromTheMainMenusCardThenRetry)
{
    runScene(MainMenu::createScene());
    stepSeconds(3);
    MainMenu* menu = runningLayer<MainMenu>();
    ASSERT_NE(menu, nullptr);
    engine::Node* card = menu->getCard(kGamePlayAll);
    tap(card->toWorld(Vec2(card->size().width / 2, card->size().height / 2)));
    // Read right after the tap: the order is drawn and stored as the run starts, and the helper
    // needs it to know which game to expect at each position.
    const std::string order = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    ASSERT_TRUE(isOrder(order)) << order;
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 1);

    std::vector<int> scores;
    GameLayerResult* fifth = playStartedRunCarelessly(order, scores);
    ASSERT_NE(fifth, nullptr);
    int total = 0;
    for (int score : scores)
        total += score;
    // A real order names each game once, so no last score is overwritten during the run and the
    // total is the plain sum of what was played.
    EXPECT_EQ(fifth->score(), total);
    ASSERT_NE(fifth->chartOutline(), nullptr) << "the fifth game ends on the chart";
    for (int k = 0; k < kGameCount; ++k)
        EXPECT_EQ(fifth->polygonScore(k)->text(), std::to_string(scores[static_cast<size_t>(k)])) << k;
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_GAMES_NUMBER), kGamePlayAll);
    stepSeconds(1);
    ASSERT_TRUE(waitForRunStored());
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_PLAYALL), total);
    EXPECT_EQ(rowsOf(kGamePlayAll).size(), 1u);

    tap(centreOf(fifth->retryMenu()));
    const std::string next = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    EXPECT_TRUE(isOrder(next));
    // This rests on the fixed random sequence. If a change makes the game draw more or fewer
    // random numbers before this point, the two orders could turn out equal without anything being
    // broken.
    EXPECT_NE(next, order) << "a new order (this seed draws a different one)";
    // Waits for the transition first, so this is the new run's first game and not the overlay
    // whose retry button was tapped.
    GameLayerResult* first = runningOverlay();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->playAllIndex(), 1);
    EXPECT_EQ(GameLayerResult::currentGameId(), gameIdFromDigit(next[0]));
}

} // namespace
