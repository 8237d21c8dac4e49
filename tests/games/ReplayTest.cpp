// Replays, for each of the five games: a run played by a scripted player is recorded and stored
// with its row; played back from that recording it reaches the same score, the same stars and
// the same picture of the game at the moment the run is lost; playing it back stores nothing and comes back to
// the ranking. The stored regression corpus (tests/games/data/replays) replays to its scores, so
// a change to a game's rules that changes an outcome shows up here.
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "games/MiniGameLayer.h"
#include "heroes/HeroCatalogue.h"
#include "history/Recording.h"
#include "history/RunRecorder.h"
#include "platform/desktop/ReplayScript.h"
#include "ranking/ScoreRank.h"
#include "results/PlayAllRun.h"

#include "engine/SettingsStore.h"
#include "engine/TextureCache.h"

#include <SDL.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using gametest::GameTest;

struct RunOutcome {
    int score = -1;
    int stars = -1;
    std::vector<uint8_t> lostFrame; // RGBA of the frame in which the run was lost
};

class Replay : public GameTest, public ::testing::WithParamInterface<GameId> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SaveData::writeFirstLaunchValues();
        createScoreTable();
    }
    void TearDown() override
    {
        RunRecorder::stopPlayback();
        GameTest::TearDown();
    }

    static MiniGameLayer* runningGame() { return runningLayer<MiniGameLayer>(); }

    // Shows game `id` with the fade its menu card uses, from a scene of nothing.
    static MiniGameLayer* showGame(GameId id)
    {
        runScene(engine::Scene::create());
        EXPECT_TRUE(Navigation::startGame(id));
        finishTransition();
        return runningGame();
    }

    // Steps the running game to its result, calling `play` every frame until the run is lost, and
    // takes the frame it was lost in (the replay's tag and rings hidden).
    static RunOutcome playToTheEnd(const std::function<void(int frame)>& play)
    {
        MiniGameLayer* game = runningGame();
        RunOutcome outcome;
        if (!game) return outcome;
        for (int frame = 0; frame < 60 * 240 && game->gameStatus() < MiniGameLayer::kStateLost; ++frame) {
            play(frame);
            step();
        }
        EXPECT_GE(game->gameStatus(), MiniGameLayer::kStateLost) << "the run is lost within four minutes";
        // The game's own picture: the overlay (whose card a replay never slides in) and the
        // replay's marks are left out of it.
        if (game->replayMarks()) game->replayMarks()->setVisible(false);
        if (game->resultLayer()) game->resultLayer()->setVisible(false);
        director()->drawFrame();
        int w = 0, h = 0;
        EXPECT_TRUE(director()->readFrame(outcome.lostFrame, w, h));
        if (game->resultLayer()) game->resultLayer()->setVisible(true);
        for (int i = 0; i < 600 && game->gameStatus() != MiniGameLayer::kStateOver; ++i)
            step();
        step();
        outcome.score = game->score();
        outcome.stars = testsupport::overlayCallsOf(game).addStar;
        return outcome;
    }

    // A player who presses somewhere now and then and holds for a while: enough for every game
    // to score sometimes and lose in the end. Its choices come from its own generator.
    static std::function<void(int)> randomPlayer(uint32_t seed, engine::Size visible = {kWidth, kHeight})
    {
        const float kWidth = visible.width, kHeight = visible.height;
        auto random = std::make_shared<std::mt19937>(seed);
        auto next = std::make_shared<int>(30);
        auto releaseAt = std::make_shared<int>(-1);
        auto at = std::make_shared<engine::Vec2>();
        return [=](int frame) {
            if (frame == *releaseAt) testsupport::release(*at);
            if (frame != *next) return;
            std::uniform_real_distribution<float> x(0.1f * kWidth, 0.9f * kWidth), y(0.3f * kHeight, 0.7f * kHeight);
            *at = {x(*random), y(*random)};
            testsupport::press(*at);
            *releaseAt = frame + std::uniform_int_distribution(1, 50)(*random);
            *next = *releaseAt + std::uniform_int_distribution(5, 60)(*random);
        };
    }

    // The recording stored with the last row of `id`.
    static std::optional<Recording::Run> storedRecording(GameId id)
    {
        SqlMgr::instance()->waitForPosted();
        SqlMgr::Session session;
        std::optional<Recording::Run> newest;
        int newestId = -1;
        for (const SqlMgr::Score& row : session.manager().selectDataByGameId(id)) {
            if (row.id < newestId) continue;
            const auto blob = session.manager().selectRecording(row.id, Recording::kMaxBytes);
            if (!blob) continue;
            newestId = row.id;
            newest = Recording::read(*blob);
        }
        return newest;
    }

    // Plays `run` back as the ranking's play mark does; the score its end reported.
    static std::optional<int> playBack(const Recording::Run& run, RunOutcome* outcome = nullptr)
    {
        std::optional<int> ended;
        runScene(engine::Scene::create());
        RunRecorder::play(run, [&](int score) { ended = score; });
        EXPECT_TRUE(Navigation::startGame(run.game));
        finishTransition();
        EXPECT_TRUE(runningGame() && runningGame()->isReplay());
        const RunOutcome played = playToTheEnd([](int) {});
        if (outcome) *outcome = played;
        return ended;
    }

    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Everything a run may leave behind: the settings file (wallet, bests, last scores, counts)
    // and every row and recording of the score history.
    std::string storedState() const
    {
        engine::SettingsStore::instance()->waitUntilWritten();
        SqlMgr::instance()->waitForPosted();
        std::string state = fileText(dir + "/settings.json");
        SqlMgr::Session session;
        for (const SqlMgr::Score& row : session.manager().selectAllData()) {
            state += "\nrow " + std::to_string(row.id) + " " + std::to_string(row.scene) + " " +
                     std::to_string(row.score) + " " + row.update;
            const auto blob = session.manager().selectRecording(row.id, Recording::kMaxBytes);
            state += blob ? " recorded " + std::to_string(blob->size()) : " unrecorded";
        }
        return state;
    }

    // Each game's player seed, picked so that its run scores.
    static uint32_t playerSeed(GameId id)
    {
        constexpr uint32_t kSeeds[] = {49, 84, 36, 5, 14};
        return kSeeds[id - 1];
    }
};

TEST_P(Replay, ARecordedRunPlaysBackToTheSameScoreStarsAndFrame)
{
    const GameInfo& info = *findGame(GetParam());
    ASSERT_TRUE(showGame(info.id));
    const RunOutcome live = playToTheEnd(randomPlayer(playerSeed(info.id)));
    const std::optional<Recording::Run> run = storedRecording(info.id);
    ASSERT_TRUE(run) << "the run's row carries its recording";
    EXPECT_EQ(run->score, live.score);
    EXPECT_EQ(run->width, static_cast<int>(kWidth));
    EXPECT_EQ(run->height, static_cast<int>(kHeight));
    EXPECT_FALSE(run->touches.empty());

    RunOutcome replayed;
    EXPECT_EQ(playBack(*run, &replayed), live.score);
    EXPECT_EQ(replayed.score, live.score);
    EXPECT_EQ(replayed.stars, live.stars);
    ASSERT_EQ(replayed.lostFrame.size(), live.lostFrame.size());
    EXPECT_TRUE(replayed.lostFrame == live.lostFrame) << "the frame the run is lost in is the same, pixel for pixel";
}

TEST_P(Replay, PlayingBackStoresNothingAndComesBackToTheRanking)
{
    ASSERT_TRUE(showGame(GetParam()));
    playToTheEnd(randomPlayer(playerSeed(GetParam())));
    const std::optional<Recording::Run> run = storedRecording(GetParam());
    ASSERT_TRUE(run);
    step(120);
    const std::string before = storedState();
    const int submissions = host->count("sendLearderBoard");
    const int adverts = host->count("showAdmobBanner") + host->count("showAdmobInterstitial");

    EXPECT_EQ(playBack(*run), run->score);
    stepSeconds(3);
    EXPECT_NE(runningLayer<ScoreRank>(), nullptr) << "the end of a replay goes back to the ranking";
    EXPECT_FALSE(RunRecorder::isPlayingBack());
    EXPECT_EQ(storedState(), before) << "no wallet, best, history or setting changes";
    EXPECT_EQ(host->count("sendLearderBoard"), submissions);
    EXPECT_EQ(host->count("showAdmobBanner") + host->count("showAdmobInterstitial"), adverts) << "no advert";
}

TEST_P(Replay, ThePlayersOwnTouchesDoNotReachAPlayedBackGameAndBackLeavesIt)
{
    ASSERT_TRUE(showGame(GetParam()));
    playToTheEnd(randomPlayer(playerSeed(GetParam())));
    const std::optional<Recording::Run> run = storedRecording(GetParam());
    ASSERT_TRUE(run);
    SaveData::saveInt(findGame(GetParam())->bestKey, 0);
    SaveData::saveInt(UDKEY_GAME_STARS, 0);

    runScene(engine::Scene::create());
    std::optional<int> ended;
    RunRecorder::play(*run, [&](int score) { ended = score; });
    ASSERT_TRUE(Navigation::startGame(run->game));
    finishTransition();
    // A player tapping all over the replay changes nothing of it.
    const RunOutcome replayed = playToTheEnd([](int frame) {
        if (frame % 7 == 0) testsupport::tap({kWidth / 3, kHeight / 3});
    });
    EXPECT_EQ(replayed.score, run->score);
    EXPECT_EQ(ended, run->score);

    // Back, during a replay, stops it and goes to the ranking without an end.
    runScene(engine::Scene::create());
    ended.reset();
    RunRecorder::play(*run, [&](int score) { ended = score; });
    ASSERT_TRUE(Navigation::startGame(run->game));
    finishTransition();
    step(10);
    backKey();
    stepSeconds(1);
    EXPECT_NE(runningLayer<ScoreRank>(), nullptr);
    EXPECT_FALSE(RunRecorder::isPlayingBack());
    EXPECT_FALSE(ended);
}

INSTANTIATE_TEST_SUITE_P(
    Games, Replay, ::testing::Values(kGameStickBridge, kGameColorWheel, kGameMoveFloor, kGamePingPong, kGameJumpWall),
    [](const ::testing::TestParamInfo<GameId>& info) { return std::string(findGame(info.param)->titleKey); });

// --- a run recorded in a view of another size ---

// Stick Bridge recorded in a 540 x 960 view and played back in views of other sizes and shapes:
// the game is laid out at the recording's size, drawn scaled into the view between bars, and the
// ranking after it is laid out at the view's own size again.
class ReplayInAnotherView : public Replay {
protected:
    void SetUp() override
    {
        Replay::SetUp();
        // The GL driver stays loaded while the views are closed and opened again, so that it is
        // not unloaded and loaded for each.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        RunRecorder::stopPlayback();
        openView(static_cast<int>(kWidth), static_cast<int>(kHeight));
        Replay::TearDown();
    }

    // Opens the headless view at width x height, its pictures scaled as the game's are.
    static void openView(int width, int height)
    {
        director()->reset();
        engine::TextureCache::instance()->clear();
        director()->destroyView();
        ASSERT_TRUE(
            director()->createView({.title = "game tests", .width = width, .height = height, .headless = true}));
        director()->setWindowSizeForTests({static_cast<float>(width), static_cast<float>(height)});
        director()->setContentScale(Recording::kDesignWidth / static_cast<float>(width));
    }
};

TEST_F(ReplayInAnotherView, PlaysAtItsOwnSizeBetweenBarsToTheSameScoreAndStars)
{
    const engine::Size recorded{540, 960};
    openView(540, 960);
    ASSERT_TRUE(showGame(kGameStickBridge));
    const RunOutcome live = playToTheEnd(randomPlayer(4, recorded));
    const std::optional<Recording::Run> run = storedRecording(kGameStickBridge);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->width, 540);
    ASSERT_EQ(run->height, 960);
    ASSERT_GT(live.score, 0) << "a run that scores shows whether the replay follows it";

    struct View {
        int width, height;
        int barWidth, barHeight; // of each bar, in view pixels
    };
    const View views[] = {{720, 1280, 0, 0}, {1080, 1920, 0, 0}, {600, 800, 75, 0}, {540, 1200, 0, 120}};
    for (const View& view : views) {
        SCOPED_TRACE(std::to_string(view.width) + "x" + std::to_string(view.height));
        openView(view.width, view.height);
        step(120);
        const std::string before = storedState();

        std::optional<int> ended;
        runScene(engine::Scene::create());
        RunRecorder::play(*run, [&](int score) { ended = score; });
        ASSERT_TRUE(Navigation::startGame(run->game));
        finishTransition();
        ASSERT_TRUE(runningGame() && runningGame()->isReplay());
        EXPECT_EQ(director()->visibleSize(), recorded);
        EXPECT_EQ(director()->viewSize(), engine::Size(view.width, view.height));

        // The frame is read at the view's size, the game inside it and the bars black.
        step(30);
        director()->drawFrame();
        std::vector<uint8_t> frame;
        int w = 0, h = 0;
        ASSERT_TRUE(director()->readFrame(frame, w, h));
        ASSERT_EQ(w, view.width);
        ASSERT_EQ(h, view.height);
        auto pixel = [&](int x, int y) {
            const size_t at = (static_cast<size_t>(y) * w + x) * 4;
            return std::array<uint8_t, 3>{frame[at], frame[at + 1], frame[at + 2]};
        };
        const std::array<uint8_t, 3> black{0, 0, 0};
        if (view.barWidth > 0) {
            EXPECT_EQ(pixel(view.barWidth / 2, h / 2), black);
            EXPECT_EQ(pixel(w - view.barWidth / 2, h / 2), black);
            EXPECT_NE(pixel(view.barWidth + 4, h / 2), black);
        }
        if (view.barHeight > 0) {
            EXPECT_EQ(pixel(w / 2, view.barHeight / 2), black);
            EXPECT_EQ(pixel(w / 2, h - view.barHeight / 2), black);
            EXPECT_NE(pixel(w / 2, view.barHeight + 4), black);
        }

        const RunOutcome replayed = playToTheEnd([](int) {});
        EXPECT_EQ(replayed.score, live.score);
        EXPECT_EQ(replayed.stars, live.stars);
        EXPECT_EQ(ended, live.score);

        stepSeconds(3);
        ScoreRank* rank = runningLayer<ScoreRank>();
        ASSERT_NE(rank, nullptr) << "the end of a replay goes back to the ranking";
        EXPECT_EQ(director()->visibleSize(), engine::Size(view.width, view.height)) << "laid out at its own size";
        EXPECT_EQ(rank->playMark(0)->isVisible(), true) << "the run recorded at 540x960 keeps its play mark";
        EXPECT_EQ(storedState(), before) << "nothing stored changes";
    }
}

// --- a Play-All run ---

class PlayAllReplay : public Replay {
protected:
    // Plays the five games of the running Play-All run, each with its own player, to its chart.
    std::vector<int> playTheRun(bool replayed)
    {
        std::vector<int> scores;
        const MiniGameLayer* last = nullptr;
        for (int position = 1; position <= kGameCount; ++position) {
            // The next game slides in when the last one's result comes.
            for (int i = 0; i < 120 && (runningGame() == last || director()->inTransition()); ++i)
                step();
            EXPECT_NE(runningGame(), last) << "game " << position << " comes";
            last = runningGame();
            if (!last) return scores;
            EXPECT_EQ(last->isReplay(), replayed);
            const RunOutcome outcome = playToTheEnd(replayed ? std::function<void(int)>([](int) {})
                                                             : randomPlayer(playerSeed(last->gameId())));
            scores.push_back(outcome.score);
        }
        step(120);
        return scores;
    }
};

TEST_F(PlayAllReplay, ARecordedRunPlaysItsFiveGamesBackInItsOrderToTheSameTotal)
{
    runScene(engine::Scene::create());
    PlayAllRun::start(Navigation::Transition::Fade);
    const std::vector<int> live = playTheRun(false);
    ASSERT_EQ(live.size(), static_cast<size_t>(kGameCount));
    SqlMgr::instance()->waitForPosted();

    std::optional<Recording::PlayAll> run;
    int total = -1;
    {
        SqlMgr::Session session;
        const std::vector<SqlMgr::Score> rows = session.manager().selectDataByGameId(kGamePlayAll);
        ASSERT_EQ(rows.size(), 1u);
        total = rows[0].score;
        const auto blob = session.manager().selectRecording(rows[0].id, Recording::kMaxBytes);
        ASSERT_TRUE(blob) << "the run's row carries the run's recording";
        std::string why;
        run = Recording::readPlayAll(*blob, &why);
        ASSERT_TRUE(run) << why;
    }
    EXPECT_EQ(run->order, SaveData::loadString(UDKEY_PLAYALL_ORDER)) << "the order the run drew";
    EXPECT_EQ(run->score, total);
    int sum = 0;
    for (int score : live)
        sum += score;
    EXPECT_EQ(total, sum);

    step(120);
    const std::string before = storedState();
    std::optional<int> ended;
    runScene(engine::Scene::create());
    RunRecorder::playAll(*run, [&](int score) { ended = score; });
    ASSERT_TRUE(Navigation::startGame(run->games.front().game));
    finishTransition();
    EXPECT_EQ(playTheRun(true), live) << "each game reaches its score again";
    EXPECT_EQ(ended, total);
    stepSeconds(3);
    EXPECT_NE(runningLayer<ScoreRank>(), nullptr);
    EXPECT_EQ(storedState(), before) << "the replayed run stores nothing, its place in the settings included";
}

// --- the regression corpus -------------------------------------------------------------------

class ReplayCorpus : public Replay {};

TEST_F(ReplayCorpus, EveryStoredReplayReachesItsScore)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QV_TEST_DATA_DIR) / "replays";
    std::map<GameId, int> perGame;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        const auto commands = desktop::parseDriverScript(fileText(entry.path().string()), error);
        ASSERT_EQ(error, "");
        const std::optional<Recording::Run> run = desktop::runOfScript(commands, error);
        ASSERT_TRUE(run) << error;
        ASSERT_EQ(run->width, static_cast<int>(kWidth)) << "the corpus is recorded at the tests' view size";
        ++perGame[run->game];
        EXPECT_EQ(playBack(*run), run->score);
    }
    for (const GameInfo& game : kGames)
        EXPECT_EQ(perGame[game.id], 5) << "five replays of " << game.titleKey;
}

} // namespace
