// What the screen and game tests share: a headless 720 x 1280 view with the design scale the app
// sets, the game's assets on the search path, a scratch data directory (settings store, score
// database, screenshot), a seeded random source and a fixed clock, a host that records every
// call, captured log lines, and stepping and touching at fixed 1/60 s frames.
#pragma once

#include "support/Assets.h"
#include "support/AudioLog.h"
#include "support/History.h"
#include "support/LogCapture.h"
#include "support/OverlayLog.h"
#include "support/RecordingHost.h"
#include "support/ScratchDir.h"
#include "support/Stepping.h"
#include "support/Touches.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "history/SqlMgr.h"
#include "host/NativeController.h"
#include "results/App2App.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/AudioPlayer.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/FrameWriter.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <memory>

namespace gametest {

using RecordingHost = testsupport::RecordingHost;

// The ids of the five games, for tests run once per game.
inline std::vector<GameId> everyGame()
{
    std::vector<GameId> ids;
    for (const GameInfo& game : kGames)
        ids.push_back(game.id);
    return ids;
}

// A per-game test's name: the game's title key without its "Menu" ("MenuStickBridge" -> "StickBridge").
inline std::string gameTestName(const ::testing::TestParamInfo<GameId>& info)
{
    return std::string(findGame(info.param)->titleKey).substr(4);
}

class GameTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;
    static constexpr float kWidth = 720;
    static constexpr float kHeight = 1280;
    // 2026-12-23 12:00:00 UTC, the clock every test starts at.
    static constexpr int64_t kNow = 1798027200;

    void SetUp() override
    {
        mScratch = std::make_unique<testsupport::ScratchDir>("qv-game");
        dir = mScratch->string();
        ASSERT_TRUE(director()->createView({.title = "game tests", .width = 720, .height = 1280, .headless = true}));
        director()->reset();
        director()->setWindowSizeForTests({kWidth, kHeight});
        director()->setContentScale(1280 / kWidth);

        engine::Files::instance()->setWritableDir(dir);
        testsupport::addAssetSearchDirs();
        engine::SettingsStore::instance()->useFile(dir + "/settings.json");
        engine::Device::setLanguageOverride("en");

        auto recording = std::make_unique<RecordingHost>();
        host = recording.get();
        NativeController::setHost(std::move(recording));

        testsupport::audioLog().clear();
        testsupport::overlayLog().clear();
        // No test reaches outside this machine: the cross-promotion document is fetched only where a
        // test serves one itself.
        App2App::setDocumentUrl("");
        UtilitiesFunc::setRandomSeed(20261223);
        UtilitiesFunc::setNowOverride(kNow);
        mLog.clear();
    }

    void TearDown() override
    {
        director()->reset();
        SqlMgr::destroyInstance();
        NativeController::setHost(nullptr);
        host = nullptr;
        UtilitiesFunc::setClockOverride(nullptr);
        UtilitiesFunc::useSystemRandom();
        engine::Device::setLanguageOverride("");
        // A test that switched language leaves the next one to read its own language's texts.
        LocalizedText::resetForTesting();
        engine::TextureCache::instance()->clear();
        // A capture still being written goes into the scratch directory before it is removed.
        engine::FrameWriter::waitUntilIdle();
        mScratch.reset();
    }

    static engine::Director* director() { return engine::Director::instance(); }
    static engine::InputDispatcher* events() { return director()->events(); }

    static void step(int frames = 1) { testsupport::step(frames); }
    static void stepSeconds(float seconds) { testsupport::stepSeconds(seconds); }

    // Runs `scene` as the first scene and steps until its entering has finished.
    static void runScene(engine::Ptr<engine::Scene> scene)
    {
        director()->runFirstScene(std::move(scene));
        step();
    }
    // Steps until no transition runs (at most `maxSeconds`).
    static void finishTransition(float maxSeconds = 2) { testsupport::finishTransition(maxSeconds); }

    // Touches, at a point in scene units (one unit is one window pixel, y up).
    static void press(engine::Vec2 at) { testsupport::press(at); }
    static void release(engine::Vec2 at) { testsupport::release(at); }
    static void tap(engine::Vec2 at) { testsupport::tap(at); }
    static void backKey() { testsupport::backKey(); }
    // The centre of a node's content box in scene space, and a tap there.
    static engine::Vec2 centreOf(const engine::Node* node) { return testsupport::centreOf(node); }
    static void tapNode(const engine::Node* node) { testsupport::tapNode(node); }

    // The first child of the running scene, as the class the test expects (null if it is not).
    template <class T> static T* runningLayer()
    {
        engine::Scene* scene = director()->runningScene();
        if (!scene || scene->children().empty()) return nullptr;
        return dynamic_cast<T*>(scene->children().front().get());
    }

    bool logged(const std::string& text) const { return mLog.contains(text); }
    int loggedCount(const std::string& text) const { return mLog.count(text); }
    // Sounds played so far with this file name (the audio log hears them).
    static int effectsPlayed(const std::string& file) { return testsupport::audioLog().soundsPlayed(file); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The score table the main menu makes at start-up, for tests that start a game without it.
    static void createScoreTable() { testsupport::createScoreTable(); }

    std::string dir;
    RecordingHost* host = nullptr;
    // Every log line of the test (the sink is in place from the fixture's construction to its end).
    testsupport::LogCapture mLog;

private:
    std::unique_ptr<testsupport::ScratchDir> mScratch;
};

} // namespace gametest
