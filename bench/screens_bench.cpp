// What a screen change and a game frame cost.
//
// A player feels a screen change as a hitch when the frame that builds the next screen takes much
// longer than a normal frame. Two sets of figures:
// - wall time against one drawn and read-back frame of the main menu (720 x 1280, headless
//   OpenGL): building the main menu, building a Stick Bridge scene, one Stick Bridge step, with
//   the pictures already in the cache;
// - the main thread's CPU time against the main thread's CPU time of a normal play frame (one
//   Stick Bridge step while the stick grows, drawn). CPU time of one thread does not count the
//   rasteriser's threads nor the time the thread waits, so it stays steady from run to run on a
//   shared machine. Measured this way: the first build of each screen and game with an empty
//   texture cache (every picture decoded on the main thread), and the first tap into each game
//   and screen as the player meets it: the menu has shown and the game's pictures and sounds
//   were preloaded in the background, then one frame takes the tap and starts the fade (and,
//   separately, the worst frame of the transition that follows, which includes the frame at the
//   fade's midpoint that builds the next scene and draws only the cover). The very first such tap
//   of the process is printed on its own: glyph and sound caches that no repetition can empty
//   again are cold only there (the benchmarks run in random order, so what ran before it varies).
// Each ratio compares medians of interleaved repetitions.
#include "BenchSupport.h"

#include "app/GameApp.h"
#include "base/Games.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/Screenshot.h"
#include "characters/NewCharacter.h"
#include "games/GameStickBridge.h"
#include "menu/MainMenu.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/FrameWriter.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kStep = 1.0f / 60;
// Frames the menu gets to settle and to upload what was preloaded, at most (the preloading
// usually ends well before).
constexpr int kSettleFrames = 600;
// Frames watched after a tap: the fade and the new scene's entrance.
constexpr int kFramesAfterTap = 60;
// Frames watched after a game-over capture for its answer (it comes well within them), and the
// play frames before the next, so that it follows frames as the baseline's frames do.
constexpr int kFramesAfterCapture = 600;
constexpr int kFramesBetweenCaptures = 10;
// Play frames measured just before each capture frame, whose median is its own baseline.
constexpr int kFramesBeforeCapture = 5;

// Builds a scene and lets it go the way a replaced scene goes: its actions and timers, which a
// new layer starts at once, are stopped with it, or they would keep it alive.
template <class MakeScene> void buildAndDrop(MakeScene makeScene)
{
    Ptr<Scene> scene = makeScene();
    benchmark::DoNotOptimize(scene.get());
    scene->halt();
    // The actions and timers it stopped leave the director's lists on its next step, as they do in
    // the game; without a step the lists would grow with every repetition.
    Director::instance()->advance(0);
}

// Steps frames until the preloaded pictures are decoded and uploaded, at most kSettleFrames.
void waitForPreloads()
{
    for (int i = 0; i < kSettleFrames && TextureCache::instance()->pendingPreloads() > 0; ++i) {
        Director::instance()->advance(kStep);
        SDL_Delay(1); // the worker decodes meanwhile, as it does while a real frame waits for its deadline
    }
}

// The pictures as the game holds them: the main menu's are named for preloading before the first
// menu is built (`firstScreen`), the rest of the game's while it shows, and all are decoded and
// uploaded before any benchmark frame. Named pictures share texture pages, which changes the
// number of draw calls of every frame; a picture loaded before it was named would keep a texture
// of its own, which the game never draws.
template <class FirstScreen> void loadPicturesAsTheGameDoes(FirstScreen firstScreen)
{
    TextureCache::instance()->clear();
    GameApp::preloadMainMenu();
    firstScreen();
    GameApp::preloadTheGame();
    // As the game does while its first screen rests.
    FrameWriter::startWorker();
    Director::instance()->prepareCapture();
    waitForPreloads();
}

// The headless view and the data directory, made once; false, and `state` skipped, without a view.
bool setUp(benchmark::State& state)
{
    static const bool ready = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Director* director = Director::instance();
        if (!director->createView({.title = "screens bench", .width = kWidth, .height = kHeight, .headless = true}))
            return false;
        director->setContentScale(1280.0f / kWidth);
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv-screens-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Files* files = Files::instance();
        files->setWritableDir(dir.string() + "/");
        const std::string assets = QV_ASSET_DIR;
        for (const char* sub : {"", "/images", "/sounds", "/fonts", "/particles"})
            files->addSearchDir(assets + sub);
        SettingsStore::instance()->useFile((dir / "settings.json").string());
        // The frames are stepped and drawn as the window loop does it.
        director->setLoopDrawsFrames(true);
        UtilitiesFunc::setRandomSeed(7);
        setLogToStderr(false);
        // What the game's start does before any tap: the first main menu creates the score
        // history and writes the first-launch settings, each with a sync. Without this, whichever
        // benchmark happens to run first would count those in its first tap.
        loadPicturesAsTheGameDoes([] { buildAndDrop([] { return MainMenu::createScene(); }); });
        return true;
    }();
    if (!ready) state.SkipWithError("no headless view");
    return ready;
}

// Runs a new scene from `makeScene` and lets its entrance finish. The director is cleared first:
// clearing drops listeners, so a scene made before it would no longer hear touches.
template <class MakeScene> void runUntilSettled(MakeScene makeScene)
{
    Director* director = Director::instance();
    director->reset();
    director->runFirstScene(makeScene());
    for (int i = 0; i < 90; ++i)
        director->advance(kStep);
}

// Lets the held touch go and clears the director for the next benchmark.
void stopGrowingStick()
{
    Director::instance()->events()->sendTouchCancelled();
    Director::instance()->reset();
}

// The mean over the iterations of `total` seconds, in microseconds, as the counter `name`.
void setMeanMicroseconds(benchmark::State& state, const char* name, double total)
{
    state.counters[name] = benchmark::Counter(total * 1e6 / static_cast<double>(state.iterations()));
}

// The median of `seconds`, in microseconds, as the counter `name` (nothing when there are none).
void setMedianMicroseconds(benchmark::State& state, const char* name, std::vector<double> seconds)
{
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters[name] = benchmark::Counter(seconds[seconds.size() / 2] * 1e6);
}

void BM_DrawMenuFrame(benchmark::State& state)
{
    if (!setUp(state)) return;
    runUntilSettled([] { return MainMenu::createScene(); });
    Director* director = Director::instance();
    for (int i = 0; i < 10; ++i)
        director->drawFrame(); // the rasteriser compiles its shaders on first use
    for (auto _ : state) {
        director->drawFrame();
        bench::waitForFrame();
    }
    director->reset();
}

void BM_CreateMainMenu(benchmark::State& state)
{
    if (!setUp(state)) return;
    buildAndDrop([] { return MainMenu::createScene(); }); // pictures into the cache
    for (auto _ : state)
        buildAndDrop([] { return MainMenu::createScene(); });
}

void BM_CreateStickBridge(benchmark::State& state)
{
    if (!setUp(state)) return;
    buildAndDrop([] { return GameStickBridge::createScene(); });
    for (auto _ : state)
        buildAndDrop([] { return GameStickBridge::createScene(); });
}

void BM_StickBridgeStep(benchmark::State& state)
{
    if (!setUp(state)) return;
    runUntilSettled([] { return GameStickBridge::createScene(); });
    Director* director = Director::instance();
    // A held touch: the stick grows every step until it reaches its longest.
    director->events()->sendTouchBegan({360, 900});
    for (auto _ : state)
        director->advance(kStep);
    auto* game = dynamic_cast<GameStickBridge*>(director->runningScene()->children().front().get());
    if (!game || game->gameStatus() != 1) state.SkipWithError("the stick was not growing");
    stopGrowingStick();
}

// CPU time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The main thread's CPU time of `work`, in seconds.
template <class Work> double cpuSecondsOf(Work work)
{
    const double before = threadCpuSeconds();
    work();
    return threadCpuSeconds() - before;
}

// One frame as the window loop runs it: a step, then drawing it.
void playFrame()
{
    Director* director = Director::instance();
    director->advance(kStep);
    director->drawFrame();
    bench::waitForFrame();
}

// A Stick Bridge scene with a held touch, its stick growing every step, a few frames in (the
// rasteriser compiles its shaders on first use): the normal play frame.
void startGrowingStick()
{
    runUntilSettled([] { return GameStickBridge::createScene(); });
    Director::instance()->events()->sendTouchBegan({360, 900});
    for (int i = 0; i < 10; ++i)
        playFrame();
}

// Where a tap leads, in the benchmarks' argument order: from the menu, the games of the table (a
// game without a maker is skipped), the Play-All run, the character screen, the new-character
// screen, the settings and the ranking; the reminders from the settings; and the main menu itself.
enum class Way { Card, OptionButton, Navigate, Home };

struct Target {
    const char* name;
    GameInfo::SceneMaker make; // for the first build with an empty cache
    Way way;
    int what = 0;                        // the card's game id, or the option button's tag
    void (*open)() = nullptr;            // for Way::Navigate: what the tapped button calls
    GameInfo::SceneMaker from = nullptr; // the screen tapped on; the main menu when null
};

std::vector<Target> targets()
{
    std::vector<Target> out;
    for (const GameInfo& game : kGames)
        out.push_back({game.titleKey, game.createScene, Way::Card, game.id});
    out.push_back({"PlayAllRun", kGames.front().createScene, Way::Card, kGamePlayAll});
    out.push_back({"OptionCharacter", &makeOptionCharacterScene, Way::OptionButton, MainMenu::kOptionCharacter});
    // Reached from the character screen's gift box; opened here from the menu, which builds the same scene.
    out.push_back({"NewCharacter", &makeNewCharacterScene, Way::Navigate, 0, &Navigation::openNewCharacter});
    out.push_back({"OptionSetting", &makeOptionSettingScene, Way::OptionButton, MainMenu::kOptionSetting});
    out.push_back({"ScoreRank", &makeScoreRankScene, Way::OptionButton, MainMenu::kOptionRank});
    // The settings' reminders tile opens it.
    out.push_back({"OptionNotification", &makeOptionNotificationScene, Way::Navigate, 0, &Navigation::openReminders,
                   &makeOptionSettingScene});
    out.push_back({"MainMenu", &makeMainMenuScene, Way::Home, 0});
    return out;
}

constexpr int kTargetCount = kGameCount + 7;

const Target* targetFor(benchmark::State& state)
{
    static const std::vector<Target> all = targets();
    const auto index = static_cast<size_t>(state.range(0));
    if (!setUp(state)) return nullptr;
    if (index >= all.size()) {
        state.SkipWithError("no such screen");
        return nullptr;
    }
    state.SetLabel(all[index].name);
    return &all[index];
}

// The state a player's first tap meets: the menu has run (or, for the way back to the menu, a
// game has), and the game's pictures and sounds were preloaded and uploaded while it showed.
// (The pictures stay cached from one repetition to the next: preloading again would end in the
// same state.)
void settleWithPreloadedPictures(const Target& target)
{
    if (target.way == Way::Home)
        runUntilSettled([] { return GameStickBridge::createScene(); });
    else if (target.from)
        runUntilSettled(target.from);
    else
        runUntilSettled([] { return MainMenu::createScene(); });
    GameApp::preloadTheGame();
    waitForPreloads();
    for (int i = 0; i < 10; ++i)
        playFrame(); // the rasteriser compiles its shaders on first use
}

void tapNode(const Node* node)
{
    if (!node) return;
    const Size size = node->size();
    const Vec2 at = node->toWorld(Vec2(size.width / 2, size.height / 2));
    Director::instance()->events()->sendTouchBegan(at);
    Director::instance()->events()->sendTouchEnded(at);
}

// The tap itself: on a card or an option button of the menu, or (for the menu) the way home a
// result card's button takes.
void tapInto(const Target& target)
{
    MainMenu* menu = MainMenu::sharedScene();
    switch (target.way) {
    case Way::Card:
        if (menu) tapNode(menu->getCard(target.what));
        break;
    case Way::OptionButton:
        if (menu) tapNode(menu->getOptionButton(target.what));
        break;
    case Way::Navigate:
        target.open();
        break;
    case Way::Home:
        Navigation::goHome();
        break;
    }
}

// Settles as the player's first tap meets the menu (or a game), then taps in a frame of its own,
// with its saves written once, as the window loop runs a frame.
void settleAndTap(const Target& target)
{
    settleWithPreloadedPictures(target);
    const SettingsBatch batch;
    tapInto(target);
    playFrame();
}

// Wall time of `work`, in seconds.
template <class Work> double wallSecondsOf(Work work)
{
    const auto before = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
}

// Baseline: the main thread's CPU time of one drawn Stick Bridge frame while the stick grows.
// Its wall time is kept too ("wall_us", the mean), for the capture's wall-time ratio.
void BM_PlayFrameCpu(benchmark::State& state)
{
    if (!setUp(state)) return;
    startGrowingStick();
    double wall = 0;
    for (auto _ : state)
        wall += wallSecondsOf([&] { state.SetIterationTime(cpuSecondsOf(playFrame)); });
    setMeanMicroseconds(state, "wall_us", wall);
    state.counters["draw_calls"] = Director::instance()->renderer()->drawCallCount();
    stopGrowingStick();
}

// The median of `seconds` (not empty).
double medianOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The worst and the median of `frames` frames, each measured with `frame` (which returns seconds).
struct FrameRun {
    double worst = 0;
    double median = 0;
};
template <class Frame> FrameRun measureFrames(int frames, Frame frame)
{
    std::vector<double> seconds;
    for (int i = 0; i < frames; ++i)
        seconds.push_back(frame());
    if (seconds.empty()) return {};
    return {*std::max_element(seconds.begin(), seconds.end()), medianOf(seconds)};
}

// The result card's thumbnail as the card shows it: the captured picture, scaled to the free height
// above two rows of buttons, growing in and settling.
Ptr<Sprite> showThumbnail(Ptr<Texture> picture)
{
    Ptr<Sprite> shot = Sprite::createFromTexture(std::move(picture));
    if (!shot) return nullptr;
    const Size visible = Director::instance()->visibleSize();
    const float buttons = visible.height * 200 / 1280;
    const Sharing::ThumbnailPlace place = Sharing::thumbnailPlace(visible, 0, buttons, true, shot->size().height);
    shot->setPosition(place.centre);
    shot->setScale(place.scale);
    shot->setOpacity(0);
    shot->run(Sequence::create(
        Together::create(Fade::to(Sharing::kThumbnailGrowSeconds, 255),
                         Scale::to(Sharing::kThumbnailGrowSeconds, place.scale * Sharing::kThumbnailGrowScale)),
        Scale::to(Sharing::kThumbnailSettleSeconds, place.scale)));
    Director::instance()->runningScene()->addChild(shot, 999);
    return shot;
}

// The frame in which a game is lost: the capture of the screen is asked for as the result overlay
// asks for it the instant the hero fails (into "screenshot.jpg"), and the frame is stepped and
// drawn as the window loop does it. The frame is drawn once, into the captured picture, which is
// copied to the window; the frames after it read the picture back a band a frame until the answer
// has come ("after_worst_us", the median over the repetitions of the worst of them, and
// "after_median_us", of their median), so that work moved to a later frame shows. Then the
// captured picture is shown as the result card shows its thumbnail, through its growing in and
// settling ("thumbnail_worst_us", "thumbnail_median_us"). Each is set against as many play frames
// with no capture about ("plain_worst_us", "plain_median_us"): the worst of a few frames is always
// above their mean.
void BM_CaptureFrameCpu(benchmark::State& state)
{
    if (!setUp(state)) return;
    startGrowingStick();
    Director* director = Director::instance();
    double wall = 0;
    std::vector<double> afterWorst, afterMedian, thumbnailWorst, thumbnailMedian, plainWorst, plainMedian;
    std::vector<double> captureFrames;
    std::vector<double> framesBefore;
    int unanswered = 0;
    const int thumbnailFrames =
        static_cast<int>(std::lround((Sharing::kThumbnailGrowSeconds + Sharing::kThumbnailSettleSeconds) / kStep));
    for (auto _ : state) {
        // Untimed: the play frames just before, the fairest baseline on a machine whose load drifts.
        state.PauseTiming();
        std::vector<double> before;
        for (int i = 0; i < kFramesBeforeCapture; ++i)
            before.push_back(cpuSecondsOf(playFrame));
        framesBefore.push_back(medianOf(before));
        state.ResumeTiming();
        // Shared with the answer, which may come after this repetition when it is late.
        auto answered = std::make_shared<bool>(false);
        auto picture = std::make_shared<Ptr<Texture>>();
        wall += wallSecondsOf([&] {
            const double seconds = cpuSecondsOf([&] {
                director->captureFrame(
                    [answered, picture](bool, const std::string&) {
                        *answered = true;
                        *picture = Director::instance()->capturedPicture();
                    },
                    screenshotPath());
                playFrame();
            });
            state.SetIterationTime(seconds);
            captureFrames.push_back(seconds);
        });
        // Untimed: the frames that follow, until the answer has come (the picture is read back and
        // the worker encodes meanwhile).
        std::vector<double> after;
        while (static_cast<int>(after.size()) < kFramesAfterCapture && !*answered)
            after.push_back(cpuSecondsOf(playFrame));
        if (!*answered || after.empty()) {
            ++unanswered;
            continue;
        }
        afterWorst.push_back(*std::max_element(after.begin(), after.end()));
        afterMedian.push_back(medianOf(after));
        FrameWriter::waitUntilIdle();
        Ptr<Sprite> thumbnail = showThumbnail(*picture);
        *picture = nullptr;
        const FrameRun shown = measureFrames(thumbnailFrames, [] { return cpuSecondsOf(playFrame); });
        thumbnailWorst.push_back(shown.worst);
        thumbnailMedian.push_back(shown.median);
        if (thumbnail) director->runningScene()->removeChild(thumbnail.get());
        const FrameRun plain = measureFrames(std::max(static_cast<int>(after.size()), thumbnailFrames),
                                             [] { return cpuSecondsOf(playFrame); });
        plainWorst.push_back(plain.worst);
        plainMedian.push_back(plain.median);
        for (int i = 0; i < kFramesBetweenCaptures; ++i)
            playFrame();
    }
    if (unanswered > 0) state.SkipWithError("a capture was not answered within the frames watched");
    setMeanMicroseconds(state, "wall_us", wall);
    setMedianMicroseconds(state, "after_worst_us", afterWorst);
    setMedianMicroseconds(state, "after_median_us", afterMedian);
    setMedianMicroseconds(state, "thumbnail_worst_us", thumbnailWorst);
    setMedianMicroseconds(state, "thumbnail_median_us", thumbnailMedian);
    setMedianMicroseconds(state, "plain_worst_us", plainWorst);
    setMedianMicroseconds(state, "plain_median_us", plainMedian);
    setMedianMicroseconds(state, "capture_us", captureFrames);
    setMedianMicroseconds(state, "before_us", framesBefore);
    stopGrowingStick();
}

// The work a capture leaves to the writer's worker: encoding and writing the JPEG of a play frame.
void BM_WriteCapturedJpeg(benchmark::State& state)
{
    if (!setUp(state)) return;
    startGrowingStick();
    CapturedFrame frame;
    if (!Director::instance()->readFrame(frame.rgba, frame.width, frame.height)) {
        state.SkipWithError("the frame could not be read");
        stopGrowingStick();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameWriter::writeJpeg(frame, screenshotPath()));
    stopGrowingStick();
}

// For comparison: the main thread's CPU time of one drawn frame of the settled main menu.
void BM_MenuFrameCpu(benchmark::State& state)
{
    if (!setUp(state)) return;
    runUntilSettled([] { return MainMenu::createScene(); });
    for (int i = 0; i < 10; ++i)
        playFrame();
    for (auto _ : state)
        state.SetIterationTime(cpuSecondsOf(playFrame));
    state.counters["draw_calls"] = Director::instance()->renderer()->drawCallCount();
    Director::instance()->reset();
}

// Building a screen or game with no picture in the cache: every picture is decoded at once.
void BM_FirstBuildEmptyCacheCpu(benchmark::State& state)
{
    const Target* target = targetFor(state);
    if (!target) return;
    Director::instance()->reset();
    for (auto _ : state) {
        TextureCache::instance()->clear();
        state.SetIterationTime(cpuSecondsOf([&] { buildAndDrop(target->make); }));
    }
    Director::instance()->reset();
    // The pictures it loaded have textures of their own; the benchmarks after it get the game's.
    loadPicturesAsTheGameDoes([] {});
}

// The frame in which the player taps into a game or screen (the fade builds its scene later).
void BM_FirstTapCpu(benchmark::State& state)
{
    const Target* target = targetFor(state);
    if (!target) return;
    // One tap: settled first, then the tap and the frame it falls in, as the window loop runs a
    // frame (its saves are written once). The frame's CPU seconds, or a negative number when the
    // tap started no screen change.
    auto tapFrame = [&](double& tap) {
        settleWithPreloadedPictures(*target);
        const double frame = cpuSecondsOf([&] {
            const SettingsBatch batch;
            tap = cpuSecondsOf([&] { tapInto(*target); });
            playFrame();
        });
        return Director::instance()->inTransition() ? frame : -1.0;
    };
    // The first tap into this target in the process, kept apart from the repeated ones: caches no
    // repetition can empty again (the glyphs of its texts, the sounds' first play) are still cold
    // there.
    static std::map<int64_t, double> firstInProcess;
    if (!firstInProcess.count(state.range(0))) {
        double tap = 0;
        firstInProcess[state.range(0)] = tapFrame(tap);
    }
    double tapSeconds = 0;
    for (auto _ : state) {
        double tap = 0;
        const double frame = tapFrame(tap);
        if (frame < 0) {
            state.SkipWithError("the tap started no screen change");
            break;
        }
        state.SetIterationTime(frame);
        tapSeconds += tap;
    }
    state.counters["first_us"] = benchmark::Counter(firstInProcess[state.range(0)] * 1e6);
    // How much of the frame the tap's own handling takes; the rest is the step and the drawing.
    setMeanMicroseconds(state, "tap_us", tapSeconds);
    Director::instance()->reset();
}

// The worst frame after that tap, while the fade runs, builds the new scene at its midpoint and the
// new scene makes its entrance.
void BM_AfterFirstTapWorstFrameCpu(benchmark::State& state)
{
    const Target* target = targetFor(state);
    if (!target) return;
    for (auto _ : state) {
        settleAndTap(*target);
        double worst = 0;
        for (int i = 0; i < kFramesAfterTap; ++i)
            worst = std::max(worst, cpuSecondsOf(playFrame));
        state.SetIterationTime(worst);
    }
    Director::instance()->reset();
}

// The frame at the fade's midpoint that builds the new scene and draws the cover alone, and
// ("first_shown_us", the median) the next one, which draws the new scene for the first time.
void BM_MidpointFrameCpu(benchmark::State& state)
{
    const Target* target = targetFor(state);
    if (!target) return;
    Director* director = Director::instance();
    std::vector<double> firstShown;
    for (auto _ : state) {
        settleAndTap(*target);
        double building = 0;
        for (int i = 0; i < kFramesAfterTap && director->awaitingScene(); ++i)
            building = cpuSecondsOf(playFrame);
        if (director->awaitingScene() || !director->inTransition()) {
            state.SkipWithError("no fade built its scene at its midpoint");
            break;
        }
        state.SetIterationTime(building);
        firstShown.push_back(cpuSecondsOf(playFrame));
    }
    setMedianMicroseconds(state, "first_shown_us", firstShown);
    director->reset();
}

// Frames watched after the tap on the new hero's card: the stars' flight into it and its first turns.
constexpr int kFramesAfterRevealTap = 180;

// The tap on the new hero's face-down card, which stores the purchase and starts the reveal (no
// screen change): the frame of the tap, and ("after_worst_us", the median over the repetitions)
// the worst frame of the reveal that follows. Each repetition has the stars for one more hero and
// the same heroes unlocked.
void BM_RevealCardTapCpu(benchmark::State& state)
{
    if (!setUp(state)) return;
    const std::string unlocked = SaveData::loadString(UDKEY_UNLOCK_HERO);
    std::vector<double> afterWorst;
    for (auto _ : state) {
        state.PauseTiming();
        SaveData::saveInt(UDKEY_GAME_STARS, 300);
        SaveData::saveString(UDKEY_UNLOCK_HERO, unlocked);
        runUntilSettled([] { return NewCharacter::createScene(); });
        GameApp::preloadTheGame();
        waitForPreloads();
        for (int i = 0; i < 10; ++i)
            playFrame();
        Scene* scene = Director::instance()->runningScene();
        auto* screen = scene && !scene->children().empty()
                           ? dynamic_cast<NewCharacter*>(scene->children().front().get())
                           : nullptr;
        state.ResumeTiming();
        const double frame = cpuSecondsOf([&] {
            const SettingsBatch batch;
            if (screen) tapNode(screen->cardButton());
            playFrame();
        });
        state.SetIterationTime(frame);
        if (!screen || screen->revealState() == NewCharacter::RevealState::Waiting) {
            state.SkipWithError("the tap started no reveal");
            break;
        }
        afterWorst.push_back(measureFrames(kFramesAfterRevealTap, [] { return cpuSecondsOf(playFrame); }).worst);
    }
    setMedianMicroseconds(state, "after_worst_us", afterWorst);
    SaveData::saveString(UDKEY_UNLOCK_HERO, unlocked);
    Director::instance()->reset();
}

BENCHMARK(BM_DrawMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateMainMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateStickBridge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StickBridgeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameCpu)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrameCpu)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureFrameCpu)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteCapturedJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RevealCardTapCpu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstBuildEmptyCacheCpu)
    ->DenseRange(0, kTargetCount - 1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstTapCpu)
    ->DenseRange(0, kTargetCount - 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AfterFirstTapWorstFrameCpu)
    ->DenseRange(0, kTargetCount - 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MidpointFrameCpu)
    ->DenseRange(0, kTargetCount - 1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nagainst one drawn frame of the main menu:\n");
        times.printRatio("BM_CreateMainMenu/", "BM_DrawMenuFrame/", "building the main menu");
        times.printRatio("BM_CreateStickBridge/", "BM_DrawMenuFrame/", "building a Stick Bridge scene");
        times.printRatio("BM_StickBridgeStep/", "BM_DrawMenuFrame/", "one Stick Bridge step (1/60 s)");
        std::printf("\nmain-thread CPU time against one drawn play frame's (target: first tap at most 1.5):\n");
        times.printRatio("BM_MenuFrameCpu/", "BM_PlayFrameCpu/", "one drawn frame of the main menu");
        std::printf("\nthe game-over frame that captures the screen (target: at most 1.3):\n");
        times.printRatio("BM_CaptureFrameCpu/", "BM_PlayFrameCpu/", "capture frame, main-thread CPU");
        times.printCounterPairRatio("BM_CaptureFrameCpu/", "capture_us", "before_us",
                                    "capture frame, against the play frames just before it");
        times.printCounterRatio("BM_CaptureFrameCpu/", "after_median_us", "BM_PlayFrameCpu/",
                                "frames reading the picture back (median), CPU");
        times.printCounterPairRatio("BM_CaptureFrameCpu/", "after_median_us", "plain_median_us",
                                    "frames reading the picture back, against as many play frames (medians)");
        times.printCounterRatio("BM_CaptureFrameCpu/", "after_worst_us", "BM_PlayFrameCpu/",
                                "worst frame until the answer, CPU");
        times.printCounterPairRatio("BM_CaptureFrameCpu/", "after_worst_us", "plain_worst_us",
                                    "worst frame until the answer, against the worst of as many play frames");
        times.printCounterRatio("BM_CaptureFrameCpu/", "thumbnail_median_us", "BM_PlayFrameCpu/",
                                "frames showing the thumbnail (median), CPU");
        times.printCounterPairRatio("BM_CaptureFrameCpu/", "thumbnail_median_us", "plain_median_us",
                                    "frames showing the thumbnail, against as many play frames (medians)");
        times.printCounterRatio("BM_CaptureFrameCpu/", "thumbnail_worst_us", "BM_PlayFrameCpu/",
                                "worst frame until the thumbnail has settled, CPU");
        times.printCounterPairRatio("BM_CaptureFrameCpu/", "thumbnail_worst_us", "plain_worst_us",
                                    "worst frame until the thumbnail has settled, against the worst of as many "
                                    "play frames");
        times.printCountersRatio("BM_CaptureFrameCpu/", "BM_PlayFrameCpu/", "wall_us",
                                 "capture frame, wall time (for information)");
        std::printf("\nthe tap on the new hero's card, which starts its reveal on the same screen:\n");
        times.printRatio("BM_RevealCardTapCpu/", "BM_PlayFrameCpu/", "the new hero's card: tap frame");
        times.printCounterRatio("BM_RevealCardTapCpu/", "after_worst_us", "BM_PlayFrameCpu/",
                                "the new hero's card: worst frame of the reveal after it");
        const std::vector<Target> all = targets();
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string n = std::to_string(i);
            const std::string name = all[i].name;
            times.printRatio("BM_FirstBuildEmptyCacheCpu/" + n, "BM_PlayFrameCpu/",
                             (name + ": first build, empty cache").c_str());
            times.printRatio("BM_FirstTapCpu/" + n, "BM_PlayFrameCpu/", (name + ": tap frame (repeated)").c_str());
            times.printCounterRatio("BM_FirstTapCpu/" + n, "first_us", "BM_PlayFrameCpu/",
                                    (name + ": first tap frame of the process").c_str());
            times.printRatio("BM_AfterFirstTapWorstFrameCpu/" + n, "BM_PlayFrameCpu/",
                             (name + ": worst frame after it").c_str());
            times.printRatio("BM_MidpointFrameCpu/" + n, "BM_PlayFrameCpu/",
                             (name + ": the fade's midpoint frame, which builds it").c_str());
            times.printCounterRatio("BM_MidpointFrameCpu/" + n, "first_shown_us", "BM_PlayFrameCpu/",
                                    (name + ": the frame that first shows it").c_str());
        }
        // The tap frame also draws the screen that was tapped (and the step of its fade), so it can
        // never cost less than that screen's own frame: measured against it, what the tap adds shows.
        std::printf("\nthe tap frame against a drawn frame of the screen tapped on (the menu; for the way home, "
                    "a game):\n");
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].from) continue; // tapped on another screen than these
            const std::string n = std::to_string(i);
            const std::string name = all[i].name;
            const char* tappedOn = all[i].way == Way::Home ? "BM_PlayFrameCpu/" : "BM_MenuFrameCpu/";
            times.printRatio("BM_FirstTapCpu/" + n, tappedOn, (name + ": tap frame (repeated)").c_str());
            times.printCounterRatio("BM_FirstTapCpu/" + n, "first_us", tappedOn,
                                    (name + ": first tap frame of the process").c_str());
        }
    });
}
