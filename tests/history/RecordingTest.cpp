// A run's recording: what it writes reads back as the same run, and a damaged or foreign blob is
// refused with its reason before any game sees it.
#include "history/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using Recording::Phase;

// A sound run that each refusal case changes in one place, so the baseline must be acceptable as
// it stands: steps never go back, downs and ups alternate, and the last touch at step 300 lies
// before the end at 900. The cases index touches 0, 1 and 2 directly, so reordering the list
// changes what they damage.
Recording::Run aRun()
{
    Recording::Run run;
    run.game = kGameStickBridge;
    run.seed = 0xdeadbeef;
    run.width = 540;
    run.height = 960;
    run.score = 12;
    run.end = 900;
    // Two touches share step 90, so equal steps are allowed. The last two lie on opposite corners,
    // (0, 0) and the full design width and height, which makes both edges of the screen inclusive.
    run.touches = {{40, Phase::Began, 640, 600},
                   {41, Phase::Moved, 641.5f, 600.25f},
                   {90, Phase::Ended, 641.5f, 600.25f},
                   {90, Phase::Began, 0, 0},
                   {300, Phase::Ended, Recording::kDesignWidth, Recording::designHeight(540, 960)}};
    return run;
}

TEST(Recording, AWrittenRunReadsBackTheSame)
{
    const Recording::Run run = aRun();
    const std::vector<uint8_t> blob = Recording::write(run);
    std::string why;
    const std::optional<Recording::Run> back = Recording::read(blob, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, run);
    EXPECT_LT(blob.size(), 128u) << "a short run is a few dozen bytes";
}

struct HostileRun {
    const char* name;
    // Changes the sound run in place before it is written. The writer has to put the damage into
    // the blob as it is, because the refusal is expected from the reader.
    std::function<void(Recording::Run&)> damage;
    const char* reason; // a word of the logged reason
};

class RecordingRefuses : public testing::TestWithParam<HostileRun> {};

TEST_P(RecordingRefuses, ARunThatCannotHaveBeenPlayed)
{
    Recording::Run run = aRun();
    GetParam().damage(run);
    std::string why;
    // The reason is checked as well as the refusal, so a case refused for some other cause still
    // fails.
    EXPECT_FALSE(Recording::read(Recording::write(run), &why));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// Several cases sit just past a limit: step 39 follows step 40, 901 is one past the end at 900,
// and nextafter gives the smallest float above the top edge. BeganTwice turns the Ended at step 90
// into a second Began while the touch from step 40 is still down. The last argument supplies the
// test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingRefuses,
    testing::Values(
        HostileRun{"UnknownGame", [](Recording::Run& r) { r.game = 6; }, "unknown game"},
        HostileRun{"PlayAllIsNoSingleGame", [](Recording::Run& r) { r.game = kGamePlayAll; }, "unknown game"},
        HostileRun{"TinyView", [](Recording::Run& r) { r.width = 63; }, "visible size"},
        HostileRun{"HugeView", [](Recording::Run& r) { r.height = 8193; }, "visible size"},
        HostileRun{"StepsOutOfOrder", [](Recording::Run& r) { r.touches[1].step = 39; }, "before"},
        HostileRun{"TouchAfterTheEnd", [](Recording::Run& r) { r.touches.back().step = 901; }, "after the run's end"},
        HostileRun{"EndPastAnHour", [](Recording::Run& r) { r.end = Recording::kMaxStep + 1; }, "hour"},
        HostileRun{"LeftOfTheScreen", [](Recording::Run& r) { r.touches[0].x = -0.01f; }, "outside"},
        HostileRun{"AboveTheScreen",
                   [](Recording::Run& r) { r.touches[0].y = std::nextafter(Recording::designHeight(540, 960), 1e9f); },
                   "outside"},
        HostileRun{"NotANumber", [](Recording::Run& r) { r.touches[0].x = std::numeric_limits<float>::quiet_NaN(); },
                   "outside"},
        HostileRun{"BeganTwice", [](Recording::Run& r) { r.touches[2].phase = Phase::Began; }, "while one is down"},
        HostileRun{"MovedWhileUp", [](Recording::Run& r) { r.touches[0].phase = Phase::Moved; }, "none is down"},
        HostileRun{"UnknownPhase", [](Recording::Run& r) { r.touches[0].phase = static_cast<Phase>(7); }, "phase"},
        HostileRun{"NegativeScore", [](Recording::Run& r) { r.score = -1; }, "score"}),
    [](const testing::TestParamInfo<HostileRun>& info) { return std::string(info.param.name); });

TEST(Recording, DamagedBytesAreRefused)
{
    const std::vector<uint8_t> good = Recording::write(aRun());
    // Each damage starts again from the good bytes, so a refusal is due to that one change.
    std::vector<uint8_t> blob = good;
    blob[0] = 'X';
    EXPECT_FALSE(Recording::read(blob)) << "another mark";
    blob = good;
    // The byte at offset 4 follows the four-byte mark and must differ from the value the writer
    // puts there for this to be a foreign blob.
    blob[4] = 2;
    EXPECT_FALSE(Recording::read(blob)) << "another version";
    blob = good;
    blob.pop_back();
    EXPECT_FALSE(Recording::read(blob)) << "cut short";
    blob = good;
    blob.push_back(0);
    EXPECT_FALSE(Recording::read(blob)) << "trailing bytes";
    EXPECT_FALSE(Recording::read(nullptr, 0));
    // The vector holds the whole blob but only 10 bytes are declared, so the reader must go by the
    // length it is given.
    EXPECT_FALSE(Recording::read(good.data(), 10)) << "a header cut short";
}

TEST(Recording, ABlobOverTheCapIsRefusedBeforeItIsRead)
{
    Recording::Run run = aRun();
    run.touches.clear();
    // Taps of two touches each, one a frame: far more than any real run.
    for (uint32_t i = 0; run.touches.size() * 13 < Recording::kMaxBytes; ++i) {
        run.touches.push_back({i, Phase::Began, 10, 10});
        run.touches.push_back({i, Phase::Ended, 10, 10});
    }
    // The last step is about half the number of touches, so this end lies after all of them and
    // leaves the size as the only ground for refusal.
    run.end = static_cast<uint32_t>(run.touches.size());
    const std::vector<uint8_t> blob = Recording::write(run);
    ASSERT_GT(blob.size(), Recording::kMaxBytes);
    std::string why;
    EXPECT_FALSE(Recording::read(blob, &why));
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

// --- a Play-All run ---

Recording::PlayAll aPlayAll()
{
    // The games follow the digits of the order, and each one scores its own number, so the total
    // is 3 + 1 + 5 + 2 + 4 = 15. Distinct scores and game numbers let a swapped game show up in
    // the comparison.
    Recording::PlayAll run;
    run.order = "31524";
    for (char digit : run.order) {
        Recording::Run game = aRun();
        game.game = digit - '0';
        game.score = digit - '0';
        run.score += game.score;
        run.games.push_back(game);
    }
    return run;
}

TEST(Recording, AWrittenPlayAllRunReadsBackTheSame)
{
    const Recording::PlayAll run = aPlayAll();
    std::string why;
    const std::optional<Recording::PlayAll> back = Recording::readPlayAll(Recording::writePlayAll(run), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, run);
    // The two readers must tell the two kinds of blob apart, whichever one they are handed.
    EXPECT_FALSE(Recording::read(Recording::writePlayAll(run))) << "a Play-All run is no single game's";
    EXPECT_FALSE(Recording::readPlayAll(Recording::write(aRun()))) << "nor the other way round";
}

struct HostilePlayAll {
    const char* name;
    std::function<void(Recording::PlayAll&)> damage;
    const char* reason;
};

class PlayAllRecordingRefuses : public testing::TestWithParam<HostilePlayAll> {};

TEST_P(PlayAllRecordingRefuses, ARunThatCannotHaveBeenPlayed)
{
    Recording::PlayAll run = aPlayAll();
    GetParam().damage(run);
    std::string why;
    EXPECT_FALSE(Recording::readPlayAll(Recording::writePlayAll(run), &why));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

// AGameTwice changes only the order, which then also disagrees with the last game, yet the
// complaint about the order itself is expected. Likewise FourGames upsets the sum but must be
// reported as cut short. In the damaged game's reason, games count from one and touches from zero,
// so games[2] is game 3. The last case claims 16 where the games add up to 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayAllRecordingRefuses,
    testing::Values(
        HostilePlayAll{"AGameTwice", [](Recording::PlayAll& r) { r.order = "31521"; }, "five games once each"},
        HostilePlayAll{"NotADigit", [](Recording::PlayAll& r) { r.order = "3152x"; }, "five games once each"},
        HostilePlayAll{"GamesOutOfOrder", [](Recording::PlayAll& r) { std::swap(r.games[0], r.games[1]); },
                       "not the order's"},
        HostilePlayAll{"FourGames", [](Recording::PlayAll& r) { r.games.pop_back(); }, "cut short"},
        HostilePlayAll{"ADamagedGame", [](Recording::PlayAll& r) { r.games[2].touches[0].x = -5; }, "game 3: touch 0"},
        HostilePlayAll{"AScoreNotTheSum", [](Recording::PlayAll& r) { r.score += 1; }, "not the sum"}),
    [](const testing::TestParamInfo<HostilePlayAll>& info) { return std::string(info.param.name); });

} // namespace
