/*
 * Tests the colours and the random draws that the game builds on. Draws are judged by repetition:
 * a test takes enough of them that a missing value or a skewed share shows, then compares what was
 * seen with the full set expected. The contrast helper is first checked against known figures,
 * because the readability test for the score text relies on it.
 */
#include "support/Contrast.h"
#include "support/DataTestSupport.h"

#include "base/Games.h"
#include "base/RandomSource.h"
#include "base/UtilitiesColor.h"

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using engine::Rgb;
using Key = std::tuple<int, int, int>;

// Turns a colour into a tuple, whose built-in ordering lets it serve as a map key.
Key keyOf(Rgb c)
{
    return {c.r, c.g, c.b};
}

class PaletteTest : public DataTest {};

// The avoided list holds at most two colours, since the test calls rainbowRandom with none, one or
// two; a third would be ignored.
struct RainbowCase {
    const char* name;
    std::vector<Rgb> avoided;
    std::vector<Rgb> expected;
};

TEST_F(PaletteTest, RainbowRandomDrawsEvenlyAmongTheColoursNotAvoided)
{
    const Rgb red = UtilitiesColor::rainbowRed(), yellow = UtilitiesColor::rainbowYellow(),
              green = UtilitiesColor::rainbowGreen(), blue = UtilitiesColor::rainbowBlue(),
              purple = UtilitiesColor::rainbowPurple(), pink = UtilitiesColor::rainbowPink();
    const RainbowCase cases[] = {
        {"no avoid", {}, {red, yellow, green, blue, purple}},
        {"avoid red", {red}, {yellow, green, blue, purple}},
        {"avoid pink, which is never drawn", {pink}, {red, yellow, green, blue, purple}},
        {"avoid blue twice", {blue, blue}, {red, yellow, green, purple}},
        {"avoid green and purple", {green, purple}, {red, yellow, blue}},
    };
    // Large enough for the 6% tolerance below. With five colours each is due 4000 draws, give or
    // take 240, while chance alone gives a standard deviation of about 57; far fewer draws would
    // make the test fail at random.
    constexpr int kDraws = 20000;
    for (const RainbowCase& c : cases) {
        std::map<Key, int> counts;
        for (int i = 0; i < kDraws; ++i) {
            Rgb drawn;
            if (c.avoided.empty())
                drawn = UtilitiesColor::rainbowRandom();
            else if (c.avoided.size() == 1)
                drawn = UtilitiesColor::rainbowRandom(c.avoided[0]);
            else
                drawn = UtilitiesColor::rainbowRandom(c.avoided[0], c.avoided[1]);
            ++counts[keyOf(drawn)];
        }
        // Has to come before the loop below, because looking up a colour that was never drawn adds
        // it to the map and would change the size.
        ASSERT_EQ(counts.size(), c.expected.size()) << c.name;
        const double share = double(kDraws) / double(c.expected.size());
        for (const Rgb& colour : c.expected) {
            EXPECT_NEAR(counts[keyOf(colour)], share, share * 0.06) << c.name;
        }
    }
}

// The contrast formula on pairs whose figures are well known.
TEST(Contrast, TheWcagRatioOfKnownPairs)
{
    // The ratio must not depend on the order of the two colours, hence black and white both ways
    // round. It runs from 1 for equal colours to 21.
    const struct {
        Rgb a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {0, 0, 0}, 21.0},
        {{118, 118, 118}, {255, 255, 255}, 4.54}, {{192, 192, 192}, {255, 255, 255}, 1.81},
        {{255, 0, 0}, {255, 255, 255}, 4.0},      {{77, 77, 77}, {77, 77, 77}, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(testsupport::contrastRatio(c.a, c.b), c.ratio, 0.01);
    EXPECT_EQ(testsupport::over({255, 0, 0}, 255, {0, 0, 255}), Rgb(255, 0, 0));
    EXPECT_EQ(testsupport::over({255, 0, 0}, 0, {0, 0, 255}), Rgb(0, 0, 255));
    // An opacity of 51 out of 255 is one fifth, so white over black gives 255 / 5 = 51 in each
    // channel.
    EXPECT_EQ(testsupport::over({255, 255, 255}, 51, {0, 0, 0}), Rgb(51, 51, 51));
}

TEST_F(PaletteTest, ScoreTextIsReadableOnWhiteAndUnderWhiteText)
{
    EXPECT_GE(testsupport::contrastRatio(UtilitiesColor::textScore(), Rgb::kWhite), testsupport::kReadableContrast);
    EXPECT_GE(testsupport::contrastRatio(UtilitiesColor::textScore(),
                                         Rgb{UtilitiesColor::background02().r, UtilitiesColor::background02().g,
                                             UtilitiesColor::background02().b}),
              testsupport::kReadableContrast);
    EXPECT_EQ(gameOrPlayAll(1).color(), UtilitiesColor::rainbowRed());
    EXPECT_EQ(gameOrPlayAll(5).color(), UtilitiesColor::rainbowPurple());
    // Numbers outside the games' own range, here 0 and 9, share pink, the colour that
    // rainbowRandom never draws.
    EXPECT_EQ(gameOrPlayAll(0).color(), UtilitiesColor::rainbowPink());
    EXPECT_EQ(gameOrPlayAll(9).color(), UtilitiesColor::rainbowPink());
}

class RandomTest : public DataTest {};

struct IntRangeCase {
    int a, b;
    std::set<int> expected;
};

// The bounds may come in either order and both can be drawn. With at most four values and even
// draws, the chance that 400 draws miss one is negligible.
TEST_F(RandomTest, IntegerDrawsCoverTheInclusiveRangeInEitherOrder)
{
    const IntRangeCase cases[] = {
        {5, 5, {5}},
        {3, 1, {1, 2, 3}},
        {1, 3, {1, 2, 3}},
        {-2, 1, {-2, -1, 0, 1}},
    };
    for (const IntRangeCase& c : cases) {
        std::set<int> seen;
        std::set<long> seenLong;
        for (int i = 0; i < 400; ++i) {
            seen.insert(UtilitiesFunc::iRandom(c.a, c.b));
            seenLong.insert(UtilitiesFunc::lRandom(c.a, c.b));
        }
        EXPECT_EQ(seen, c.expected) << c.a << ".." << c.b;
        // A set of long does not compare with a set of int, so for these draws the number of
        // distinct values is checked.
        EXPECT_EQ(seenLong.size(), c.expected.size()) << c.a << ".." << c.b;
    }
}

TEST_F(RandomTest, FloatDrawsStayOnTheTenThousandthGridBetweenTheBounds)
{
    for (const auto& [a, b] : {std::pair{0.5f, 1.5f}, std::pair{1.5f, 0.5f}}) {
        // Both start outside 0.5 to 1.5, on the far side, so the first draw replaces them.
        float lowest = 2, highest = 0;
        for (int i = 0; i < 200000; ++i) {
            const float v = UtilitiesFunc::fRandom(a, b);
            ASSERT_GE(v, 0.5f);
            ASSERT_LE(v, 1.5f);
            const double steps = double(v) * 10000;
            // A float between 1 and 2 can be off by about 6e-8, which becomes 6e-4 after
            // multiplying by 10000; the tolerance has to stay above that.
            ASSERT_NEAR(steps, std::round(steps), 1e-3) << v;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Exact comparison works because 0.5 and 1.5 have exact float values. The grid has 10001
        // points, so with even draws each bound is due about 20 times in 200000.
        EXPECT_EQ(lowest, 0.5f);
        EXPECT_EQ(highest, 1.5f);
    }
    EXPECT_EQ(UtilitiesFunc::fRandom(0.25f, 0.25f), 0.25f);
    const float huge = UtilitiesFunc::fRandom(1e30f, 2e30f); // beyond the grid: pinned, not overflowed
    // Only the sign is checked: a scaled value that wrapped round to a negative number would fail
    // here.
    EXPECT_GT(huge, 0.0f);
}

TEST_F(RandomTest, SameSeedGivesTheSameDraws)
{
    std::vector<int> first, second;
    UtilitiesFunc::setRandomSeed(7);
    for (int i = 0; i < 50; ++i)
        first.push_back(UtilitiesFunc::iRandom(0, 1000000));
    // Seeding again restarts the sequence; without it the second fifty draws would carry on where
    // the first fifty stopped.
    UtilitiesFunc::setRandomSeed(7);
    for (int i = 0; i < 50; ++i)
        second.push_back(UtilitiesFunc::iRandom(0, 1000000));
    EXPECT_EQ(first, second);
}

TEST_F(RandomTest, OtherIndexNeverReturnsTheExcludedOne)
{
    std::set<int> seen;
    for (int i = 0; i < 500; ++i)
        seen.insert(UtilitiesFunc::getOtherIndex(2, 5));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 3, 4}));
    // With one index in total and that one excluded nothing is left to choose, and the answer is
    // -1, which a caller must not use as an index.
    EXPECT_EQ(UtilitiesFunc::getOtherIndex(0, 1), -1);
}

} // namespace
