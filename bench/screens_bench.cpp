// What a screen change and a game frame cost, measured against drawing one frame of the main menu
// in the same run.
//
// A player feels a screen change as a hitch when building the next screen takes longer than a
// frame or two, and a game as sluggish when its step takes a large share of the frame. So each
// figure is printed as a ratio to one drawn and read-back frame of the main menu (720 x 1280,
// headless OpenGL): building the main menu (with its settings and score-database work), building
// a Stick Bridge scene (physics world, blocks, hero, overlay), and one 1/60 s step of Stick Bridge
// while the stick grows. Pictures are cached after the first build, as they are in the game.
// Each ratio compares medians of interleaved repetitions.
#include "BenchSupport.h"

#include "app/MainMenu.h"
#include "games/GameStickBridge.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SettingsStore.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kStep = 1.0f / 60;

bool setUp()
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
        UtilitiesFunc::setRandomSeed(7);
        setLogToStderr(false);
        return true;
    }();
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

// Builds a scene and lets it go the way a replaced scene goes: its actions and timers, which a
// new layer starts at once, are stopped with it, or they would keep it alive.
template <class MakeScene> void buildAndDrop(MakeScene makeScene)
{
    Ptr<Scene> scene = makeScene();
    benchmark::DoNotOptimize(scene.get());
    scene->halt();
}

void BM_DrawMenuFrame(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no headless view");
        return;
    }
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
    if (!setUp()) {
        state.SkipWithError("no headless view");
        return;
    }
    buildAndDrop([] { return MainMenu::createScene(); }); // pictures into the cache
    for (auto _ : state)
        buildAndDrop([] { return MainMenu::createScene(); });
}

void BM_CreateStickBridge(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no headless view");
        return;
    }
    buildAndDrop([] { return GameStickBridge::createScene(); });
    for (auto _ : state)
        buildAndDrop([] { return GameStickBridge::createScene(); });
}

void BM_StickBridgeStep(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no headless view");
        return;
    }
    runUntilSettled([] { return GameStickBridge::createScene(); });
    Director* director = Director::instance();
    // A held touch: the stick grows every step until it reaches its longest.
    director->events()->sendTouchBegan({360, 900});
    for (auto _ : state)
        director->advance(kStep);
    auto* game = dynamic_cast<GameStickBridge*>(director->runningScene()->children().front().get());
    if (!game || game->gameStatus() != 1) state.SkipWithError("the stick was not growing");
    director->events()->sendTouchCancelled();
    director->reset();
}

BENCHMARK(BM_DrawMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateMainMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateStickBridge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StickBridgeStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nagainst one drawn frame of the main menu:\n");
        times.printRatio("BM_CreateMainMenu/", "BM_DrawMenuFrame/", "building the main menu");
        times.printRatio("BM_CreateStickBridge/", "BM_DrawMenuFrame/", "building a Stick Bridge scene");
        times.printRatio("BM_StickBridgeStep/", "BM_DrawMenuFrame/", "one Stick Bridge step (1/60 s)");
    });
}
