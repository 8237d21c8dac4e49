#include "app/GameApp.h"

#include "app/SaveNotice.h"

#include "base/Constants.h"
#include "base/Navigation.h"
#include "heroes/HeroCatalogue.h"
#include "host/NativeController.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/AudioPlayer.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/FrameWriter.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/TextureCache.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A picture every build has; the others lie beside it.
constexpr const char* kAPicture = "game_stars_icon.png";
// Seconds after the start at which the captures' writer thread starts and the texture the first
// capture is drawn into is made, once the first screen rests.
constexpr float kCapturePrepareDelay = 1.5f;

// The logos, one a language. Only the device language's is ever drawn, and the main menu
// preloads that one itself; each of the others would hold 2 MB of texture memory for nothing.
constexpr std::string_view kLogoPrefix = "menu_logo_";

// Every picture of the game, by file name: those in the folder of the game's pictures, but for the
// heroes' reveal pictures (each is shown once in a while, and all of them would hold a hundred
// megabytes), which the reveal loads for its hero, and the logos.
std::vector<std::string> gamePictures()
{
    std::vector<std::string> names;
    const std::string known = engine::Files::instance()->resolve(kAPicture);
    if (known.empty()) return names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(known).parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && !HeroCatalogue::isRevealPicture(name) &&
            !name.starts_with(kLogoPrefix))
            names.push_back(name);
    }
    return names;
}

GameApp::SceneFactory& firstSceneFactory()
{
    static GameApp::SceneFactory factory;
    return factory;
}

} // namespace

// While the first screen shows, the pictures and sound effects of the rest of the game are decoded
// in the background, so that opening a game or a screen decodes nothing on the main thread.
void GameApp::preloadTheGame()
{
    engine::TextureCache::instance()->preload(gamePictures());
    engine::AudioPlayer::instance()->preloadSounds(
        {SOUND_SE_CARD, SOUND_SE_STAR, SOUND_SE_BOOM, SOUND_SE_OVER, SOUND_SE_SHUTTER});
}

// The first screen's own pictures are all its first frame waits for: the rest start decoding once
// that frame is drawn, so the workers leave the processor to it. A posted function runs at the start
// of the next frame, so this one posts its work again, which then runs at the start of the second.
void GameApp::preloadTheGameAfterTheFirstFrame()
{
    engine::Director::instance()->scheduler()->runOnMainThread([] {
        engine::Director::instance()->scheduler()->runOnMainThread([] {
            // Not on the way out of a program that drew nothing (the director's reset runs what is posted).
            if (engine::Director::instance()->frameCount() > 0) preloadTheGame();
        });
    });
}

void GameApp::preloadMainMenu()
{
    engine::TextureCache::instance()->preload(mainMenuPictures());
}

GameApp::GameApp(engine::ViewConfig view) : mView(std::move(view)) {}

void GameApp::setFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = std::move(factory);
}

bool GameApp::onLaunched()
{
    engine::Director* director = engine::Director::instance();
    if (!director->hasView()) {
        mView.title = "Quorvale";
        if (!createView(mView)) {
            engine::log("GameApp: no view could be made; the game cannot start");
            return false;
        }
    }
    UtilitiesFunc::drawParticlesFromThisSource();
    SaveNotice::watchTheDisk();
    director->setStatsShown(false);
    director->setFrameInterval(kFrameInterval);
    director->setContentScale(kDesignWidth / director->windowSize().width);

    const SceneFactory& factory = firstSceneFactory();
    if (!factory) preloadMainMenu();
    engine::Ptr<engine::Scene> first = factory ? factory() : makeMainMenuScene();
    if (!first) {
        engine::log("GameApp: the first scene could not be made; opening the main menu");
        first = makeMainMenuScene();
    }
    director->runFirstScene(first);
    preloadTheGameAfterTheFirstFrame();
    // Starting a thread costs about a play frame's work, and making the texture a capture is drawn
    // into costs the driver more: both are done while the first screen rests, so that the first
    // game over pays for neither.
    first->runAfter(
        [](float) {
            engine::FrameWriter::startWorker();
            engine::Director::instance()->prepareCapture();
        },
        kCapturePrepareDelay, "prepare the capture");
    return true;
}

// Only the frame loop stops and starts: the music carries on as it was.
void GameApp::onBackground()
{
    // The engine then drains the durable lanes of the work queue (results, settings, reminders).
    engine::Director::instance()->stopFrameLoop();
    // What the disk refused is tried once more before the engine drains the lanes.
    saveWhatTheDiskRefused();
}

void GameApp::saveWhatTheDiskRefused()
{
    StoredResults::saveRefusedHistoryRows(); // after every row on its way
    NativeController::saveWhatTheDiskRefused();
    engine::SettingsStore::instance()->waitUntilWritten();
}

void GameApp::onForeground()
{
    engine::Director::instance()->startFrameLoop();
}
