// The ranking screen on a 720 x 1280 window: which game it opens on, what the bands show for the
// rows of the score history, what the game buttons, home, share and the back key do, and how it
// carries on when the database cannot be read.
#include "support/Contrast.h"
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/UtilitiesColor.h"
#include "games/MiniGameLayer.h"
#include "history/Recording.h"
#include "history/RunRecorder.h"
#include "menu/MainMenu.h"
#include "ranking/ScoreRank.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using engine::Vec2;

// Tolerance for comparing computed float positions, which need not match to the last bit.
constexpr float kNear = 0.01f;
// Full opacity. It marks the shown game's button and icon, and is also what the selection bar and
// the settled labels are held to.
constexpr int kSelected = 255;
constexpr int kUnselected = 128;

// Shared steps for the ranking tests. Scores and the last-played game are stored first, then the
// screen is opened, because its opening state is built from what is stored at that moment.
class ScoreRankTest : public gametest::GameTest {
protected:
    // Opens the ranking screen and lets its entrance and the first ranks settle.
    ScoreRank* openRanking()
    {
        runScene(ScoreRank::createScene());
        // Checks on opacity and position read settled values, so the entrance has to run out
        // before the layer is handed to a test.
        stepSeconds(1);
        return runningLayer<ScoreRank>();
    }

    // Stores one history row. The stamp is fourteen digits, of which the screen shows the first
    // eight as a date: 20160305101500 becomes 2016/03/05. A failed ASSERT here leaves this helper
    // only; the calling test is marked failed but keeps running.
    static void addRow(int id, GameId game, int score, const std::string& stamp)
    {
        SqlMgr::Session session;
        ASSERT_TRUE(session.isOpen());
        // Called for every row, so the first row of a test needs no separate set-up.
        session.manager().createTable();
        ASSERT_TRUE(session.manager().insertData(id, "player", game, score, stamp));
    }

    // The button position of a game id: the five games in order, then Play-All.
    static int buttonOf(GameId game) { return game == kGamePlayAll ? kGameCount : game - 1; }
};

// One stored value and the screen expected from it. The description also becomes the test's name
// once its spaces and hyphens are stripped, so two descriptions must not differ in punctuation
// alone.
struct OpeningCase {
    const char* what;
    std::optional<int> stored; // UDKEY_LAST_GAMES_NUMBER, absent when empty
    GameId shown;
    // A function rather than a colour, so it is called while the test runs and not while the case
    // list is being built.
    engine::Rgb (*color)();
    const char* title;
};

class ScoreRankOpeningTest : public ScoreRankTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ScoreRankOpeningTest, OpensOnTheGamePlayedLast)
{
    const OpeningCase& c = GetParam();
    // An empty value leaves the key unwritten, which is a different case from a stored 0, although
    // both must open on Play-All.
    if (c.stored) SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, *c.stored);
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);

    EXPECT_EQ(rank->rankGame(), c.shown);
    for (int k = 0; k < ScoreRank::kButtonCount; ++k) {
        // For a stored 3 (Move Floor) the expected button is 3 - 1 = 2; Play-All takes position
        // kGameCount, after the last game. Every other button and icon must be dimmed.
        const int expected = k == buttonOf(c.shown) ? kSelected : kUnselected;
        EXPECT_EQ(rank->buttonMenu(k)->opacity(), expected) << "button " << k;
        EXPECT_EQ(rank->buttonIcon(k)->opacity(), expected) << "icon " << k;
    }
    EXPECT_EQ(rank->selectionBar()->color(), c.color());
    EXPECT_EQ(rank->selectionBar()->opacity(), kSelected);
    EXPECT_EQ(rank->barTitle()->text(), c.title);
    // The bar's title stands over the shown game's button.
    EXPECT_NEAR(rank->barTitle()->x(), centreOf(rank->button(buttonOf(c.shown))).x, kNear);
    for (int a = 0; a < ScoreRank::kBandCount; ++a)
        EXPECT_EQ(rank->band(a)->color(), c.color()) << "band " << a;
}

INSTANTIATE_TEST_SUITE_P(
    LastGame, ScoreRankOpeningTest,
    ::testing::Values(OpeningCase{"before any result", std::nullopt, kGamePlayAll, &UtilitiesColor::rainbowPink,
                                  "Play All"},
                      OpeningCase{"after a Play-All run", 0, kGamePlayAll, &UtilitiesColor::rainbowPink, "Play All"},
                      OpeningCase{"Stick Bridge", 1, kGameStickBridge, &UtilitiesColor::rainbowRed, "Stick Bridge"},
                      OpeningCase{"Color Wheel", 2, kGameColorWheel, &UtilitiesColor::rainbowYellow, "Color Wheel"},
                      OpeningCase{"Move Floor", 3, kGameMoveFloor, &UtilitiesColor::rainbowGreen, "Move Floor"},
                      OpeningCase{"Ping Pong", 4, kGamePingPong, &UtilitiesColor::rainbowBlue, "Ping Pong"},
                      OpeningCase{"Jump Wall", 5, kGameJumpWall, &UtilitiesColor::rainbowPurple, "Jump Wall"}),
    [](const auto& info) {
        std::string name = info.param.what;
        // GoogleTest does not accept spaces or hyphens in a parameterised test name, so "after a
        // Play-All run" becomes "afteraPlayAllrun". The cast matters because isalnum is undefined
        // for a negative char.
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

TEST_F(ScoreRankTest, AGameWithTwoRowsShowsThemBestFirstAndThreeEmptyBands)
{
    // The lower score goes in first, so showing the rows in insertion order would fail the check.
    addRow(1000, kGameMoveFloor, 7, "20160305101500");
    addRow(1001, kGameMoveFloor, 23, "20261130090000");
    // A higher score for a different game: it would take No.1 here if the rows were not filtered
    // by game.
    addRow(1002, kGameStickBridge, 99, "20261201090000");
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, kGameMoveFloor);
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);

    // A band shows either the rank, score and date or the empty text; the texts of the other kind
    // are blank.
    struct Band {
        const char* rank;
        const char* score;
        const char* date;
        const char* empty;
    };
    const Band expected[ScoreRank::kBandCount] = {{"No.1", "23", "2026/11/30", ""},
                                                  {"No.2", "7", "2016/03/05", ""},
                                                  {"", "", "", "No score yet"},
                                                  {"", "", "", "No score yet"},
                                                  {"", "", "", "No score yet"}};
    for (int a = 0; a < ScoreRank::kBandCount; ++a) {
        SCOPED_TRACE("band " + std::to_string(a));
        EXPECT_EQ(rank->rankLabel(a)->text(), expected[a].rank);
        EXPECT_EQ(rank->scoreLabel(a)->text(), expected[a].score);
        EXPECT_EQ(rank->dateLabel(a)->text(), expected[a].date);
        EXPECT_EQ(rank->emptyLabel(a)->text(), expected[a].empty);
        // Both kinds of label are fully opaque on every band, so the unused one is hidden by its
        // blank text and not by fading.
        EXPECT_EQ(rank->emptyLabel(a)->opacity(), kSelected);
        EXPECT_EQ(rank->rankLabel(a)->opacity(), kSelected);
        EXPECT_EQ(rank->band(a)->opacity(), 32);
    }
    // The logged size counts the shown game's rows, two of the three stored.
    EXPECT_TRUE(logged("mScoreRankSize = 2"));

    // Another game's button switches to its rows.
    tap(centreOf(rank->button(buttonOf(kGameStickBridge))));
    stepSeconds(1);
    EXPECT_EQ(rank->rankGame(), kGameStickBridge);
    EXPECT_EQ(rank->scoreLabel(0)->text(), "99");
    // This band held Move Floor's 7 a moment ago. Stick Bridge has a single row, so the old text
    // must be cleared and the empty text must take its place.
    EXPECT_EQ(rank->scoreLabel(1)->text(), "");
    EXPECT_EQ(rank->emptyLabel(0)->text(), "");
    EXPECT_EQ(rank->emptyLabel(1)->text(), "No score yet");
    EXPECT_EQ(rank->buttonMenu(buttonOf(kGameStickBridge))->opacity(), kSelected);
    EXPECT_EQ(rank->buttonMenu(buttonOf(kGameMoveFloor))->opacity(), kUnselected);
    EXPECT_EQ(rank->selectionBar()->color(), UtilitiesColor::rainbowRed());
}

TEST_F(ScoreRankTest, PressingTheShownGamesButtonOnlyPlaysTheSound)
{
    addRow(1000, kGameColorWheel, 12, "20261201090000");
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, kGameColorWheel);
    // Sound effects are switched on explicitly so that the press has something to count.
    SaveData::saveBool(UDKEY_PLAY_SE, true);
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);
    // Opening the screen already logs a read, so the counts are taken here as a baseline and
    // compared after the press.
    const int reads = loggedCount("mScoreRankSize");
    const int sounds = effectsPlayed(SOUND_SE_CARD);

    tap(centreOf(rank->button(buttonOf(kGameColorWheel))));
    // Looked at before the next second is stepped: a switch animation that had already finished
    // would leave a count of zero too.
    EXPECT_EQ(rank->barTitle()->actionCount(), 0);
    EXPECT_EQ(rank->band(0)->actionCount(), 0);
    stepSeconds(1);
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), sounds + 1);
    // An unchanged count means the rows were not read again.
    EXPECT_EQ(loggedCount("mScoreRankSize"), reads);
    EXPECT_EQ(rank->rankGame(), kGameColorWheel);
    EXPECT_EQ(rank->scoreLabel(0)->text(), "12");
    EXPECT_EQ(rank->buttonMenu(buttonOf(kGameColorWheel))->opacity(), kSelected);
}

TEST_F(ScoreRankTest, ADamagedDatabaseGivesFiveEmptyBands)
{
    {
        // The inner block closes the stream, so the text is in the file before the screen tries to
        // open it as a database.
        std::ofstream out(path("score.db"), std::ios::binary | std::ios::trunc);
        out << "this is not a database, only some text where the score history should be";
    }
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, kGameStickBridge);
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);
    EXPECT_TRUE(rank->rows().empty());
    EXPECT_TRUE(logged("mScoreRankSize = 0"));
    for (int a = 0; a < ScoreRank::kBandCount; ++a) {
        // Fatal, because the pointer is used on the next line.
        ASSERT_NE(rank->band(a), nullptr);
        EXPECT_TRUE(rank->band(a)->isVisible());
        EXPECT_EQ(rank->rankLabel(a)->text(), "");
        EXPECT_EQ(rank->scoreLabel(a)->text(), "");
        EXPECT_EQ(rank->emptyLabel(a)->text(), "No score yet");
    }
    // The other games' buttons still answer.
    tap(centreOf(rank->button(buttonOf(kGamePingPong))));
    stepSeconds(1);
    EXPECT_EQ(rank->rankGame(), kGamePingPong);
}

TEST_F(ScoreRankTest, TheMenuOpensItAndHomeAndTheBackKeyReturn)
{
    runScene(MainMenu::createScene());
    stepSeconds(1);
    MainMenu* menu = runningLayer<MainMenu>();
    ASSERT_NE(menu, nullptr);
    tap(centreOf(menu->getOptionButton(MainMenu::kOptionRank)));
    // The new layer is looked up once the transition has ended, since until then the old screen
    // may still be the running one.
    finishTransition();
    ScoreRank* rank = runningLayer<ScoreRank>();
    ASSERT_NE(rank, nullptr);
    stepSeconds(1);

    tap(centreOf(rank->homeButton()));
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);

    // The second visit skips the menu button, which is covered above, and serves to try the back
    // key.
    Navigation::openRanking();
    finishTransition();
    ASSERT_NE(runningLayer<ScoreRank>(), nullptr);
    backKey();
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);
}

TEST_F(ScoreRankTest, ShareCapturesTheScreenAndOpensTheShareSheetWithTheText)
{
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);
    tap(centreOf(rank->shareButton()));
    const std::string expected =
        "openShareDialog Here are my best scores on Quorvale. Think you can top them? " + path(SCREENSHOT_FILE);
    // The picture is encoded off the main thread; the share sheet opens once the file is complete.
    for (int i = 0; i < 300 && !host->called(expected); ++i) {
        // Stepping lets the main thread pick up the finished picture, while the sleep gives the
        // worker real time. The loop stops at the expected call or after 300 rounds, at least 600
        // ms of sleeping.
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // On failure the last host call is printed; the check for an empty list keeps back() from
    // being called on it.
    EXPECT_TRUE(host->called(expected)) << (host->calls.empty() ? "no host call" : host->calls.back());
    EXPECT_TRUE(std::filesystem::exists(path(SCREENSHOT_FILE)));
}

// --- play marks ---

std::vector<uint8_t> recordingOf(GameId game, int score, int width, int height)
{
    // A run of 120 steps with one touch, down at step 40 and up at 70, both before its end.
    Recording::Run run;
    run.game = game;
    run.seed = 7;
    run.width = width;
    run.height = height;
    run.score = score;
    run.end = 120;
    run.touches = {{40, Recording::Phase::Began, 640, 900}, {70, Recording::Phase::Ended, 640, 900}};
    return Recording::write(run);
}

TEST_F(ScoreRankTest, OnlyABandWithASoundRecordingOfItsRunShowsAPlayMark)
{
    struct Row {
        int id;
        int score;
        // Empty for a row stored without a recording, which gets no mark and has no log line to
        // look for.
        std::optional<std::vector<uint8_t>> recording;
        bool marked;
        const char* logged; // a part of the log line that says why there is no mark
    };
    // Its score of 40 matches row 1002, so the damaged byte is the one reason left for refusing
    // it.
    std::vector<uint8_t> damaged = recordingOf(kGameStickBridge, 40, 720, 1280);
    damaged[damaged.size() - 10] = 0xff; // the top byte of the last touch's step: far past the run's end
    // Listed from the highest score down, the order the bands use, so rows[a] is what band a
    // shows. Row 1003 scored 30 but its recording says 31, which makes it another run's.
    const Row rows[] = {
        {1001, 50, recordingOf(kGameStickBridge, 50, 720, 1280), true, nullptr},
        {1002, 40, damaged, false, "the recording of row 1002 is refused"},
        {1003, 30, recordingOf(kGameStickBridge, 31, 720, 1280), false, "row 1003 is of another run"},
        {1004, 20, recordingOf(kGameStickBridge, 20, 540, 960), true, nullptr}, // plays at its own size
        {1005, 10, std::nullopt, false, nullptr},
    };
    for (const Row& row : rows) {
        addRow(row.id, kGameStickBridge, row.score, "20261201090000");
        if (!row.recording) continue;
        SqlMgr::Session session;
        // The recording is attached by id after addRow has created the table and the row.
        ASSERT_TRUE(session.manager().insertRecording(row.id, *row.recording));
    }
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, kGameStickBridge);
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);
    for (int a = 0; a < ScoreRank::kBandCount; ++a) {
        SCOPED_TRACE("band " + std::to_string(a));
        EXPECT_EQ(rank->playMark(a)->isVisible(), rows[a].marked);
        if (rows[a].logged) {
            EXPECT_TRUE(logged(rows[a].logged));
        }
    }

    // The mark plays the run again in its game.
    tap(centreOf(rank->playMark(0)->children().front().get()));
    finishTransition();
    MiniGameLayer* game = runningLayer<MiniGameLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameId(), kGameStickBridge);
    EXPECT_TRUE(game->isReplay());
    EXPECT_NE(game->replayMarks(), nullptr);
    // Playback is ended through RunRecorder itself, so that it does not carry on past this test.
    RunRecorder::stopPlayback();
}

} // namespace

// Every band's texts, the rows' and the empty bands' alike, read at a contrast of 4.5 or more on
// the band, drawn at its opacity over the darker end of the screen's background, for every game.
TEST_F(ScoreRankTest, TheBandsTextsAreReadableOnEveryGamesBand)
{
    // One row for each game fills the first band and leaves four empty, so both kinds of text are
    // measured on each game's colour.
    for (const GameInfo& game : kGames)
        addRow(1000 + game.id, game.id, 1234, "20261201090000");
    addRow(1100, kGamePlayAll, 5678, "20261201090000");
    ScoreRank* rank = openRanking();
    ASSERT_NE(rank, nullptr);
    const engine::Rgba ground = UtilitiesColor::background02();
    for (int k = 0; k < ScoreRank::kButtonCount; ++k) {
        // With no last game stored the screen opens on Play-All, the last button, so each tap in
        // this order is a real switch.
        tap(centreOf(rank->button(k)));
        stepSeconds(1);
        SCOPED_TRACE("game " + std::to_string(rank->rankGame()));
        for (int a = 0; a < ScoreRank::kBandCount; ++a) {
            engine::Sprite* band = rank->band(a);
            // The colour actually seen behind the text. At a band opacity of 32 the band adds only
            // about an eighth (32 / 255), and the background supplies the rest.
            const engine::Rgb behind =
                testsupport::over(band->color(), band->opacity(), engine::Rgb{ground.r, ground.g, ground.b});
            for (engine::Label* label :
                 {rank->rankLabel(a), rank->scoreLabel(a), rank->dateLabel(a), rank->emptyLabel(a)}) {
                // Blank labels draw nothing: the empty text on a filled band, the other three on
                // an empty one.
                if (label->text().empty()) continue;
                EXPECT_GE(testsupport::contrastRatio(testsupport::drawnColour(*label), behind),
                          testsupport::kReadableContrast)
                    << "band " << a << ": " << label->text();
            }
        }
    }
}
