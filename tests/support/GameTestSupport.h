// What the screen and game tests share: a headless 720 x 1280 view with the design scale the app
// sets, the game's assets on the search path, a scratch data directory (settings store, score
// database, screenshot), a seeded random source and a fixed clock, a host that records every
// call, captured log lines, and stepping and touching at fixed 1/60 s frames.
#pragma once

#include "app/LocalizedString.h"
#include "history/SqlMgr.h"
#include "host/Host.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/AudioPlayer.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace gametest {

// A host that does nothing but remember what it was asked, one line per call:
// "showAdmobBanner", "sendLearderBoard quorvale_leaderboard_stickbridge 12", ...
class RecordingHost : public Host {
public:
    std::vector<std::string> calls;
    // What getAdmobRewardVideoRecived answers.
    bool rewardVideoReady = false;

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    bool called(const std::string& call) const { return count(call) > 0; }

    void openShareDialog(const std::string& text, const std::string& imagePath) override
    {
        calls.push_back("openShareDialog " + text + " " + imagePath);
    }
    void openStoreRate() override { calls.push_back("openStoreRate"); }
    void openStore(const std::string& appId) override { calls.push_back("openStore " + appId); }
    void openStoreDeveloper() override { calls.push_back("openStoreDeveloper"); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl " + url); }
    void showAdmobBanner() override { calls.push_back("showAdmobBanner"); }
    void hideAdmobBanner() override { calls.push_back("hideAdmobBanner"); }
    void showAdmobInterstitial() override { calls.push_back("showAdmobInterstitial"); }
    void loadAdmobRewardVideo() override { calls.push_back("loadAdmobRewardVideo"); }
    void showAdmobRewardVideo() override { calls.push_back("showAdmobRewardVideo"); }
    bool getAdmobRewardVideoRecived() override { return rewardVideoReady; }
    void setNotification(const std::string& message, const std::string& key, int seconds, int id) override
    {
        calls.push_back("setNotification " + key + " " + std::to_string(id) + " " + std::to_string(seconds) + " " +
                        message);
    }
    void cancelNotification(const std::string& key, int id) override
    {
        calls.push_back("cancelNotification " + key + " " + std::to_string(id));
    }
    void sendLearderBoard(const std::string& boardId, int score) override
    {
        calls.push_back("sendLearderBoard " + boardId + " " + std::to_string(score));
    }
    void showLearderBoard(const std::string& boardId) override { calls.push_back("showLearderBoard " + boardId); }
    void androidExit() override { calls.push_back("androidExit"); }
    void getAppVersionName() override { calls.push_back("getAppVersionName"); }
    void detachCurrentThread() override {}
};

class GameTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;
    static constexpr float kWidth = 720;
    static constexpr float kHeight = 1280;
    // 2026-12-23 12:00:00 UTC, the clock every test starts at.
    static constexpr int64_t kNow = 1798027200;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-game-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_TRUE(director()->createView({.title = "game tests", .width = 720, .height = 1280, .headless = true}));
        director()->reset();
        director()->setWindowSizeForTests({kWidth, kHeight});
        director()->setContentScale(1280 / kWidth);

        engine::Files* files = engine::Files::instance();
        files->setWritableDir(dir);
        const std::string assets = QV_ASSET_DIR;
        for (const std::string& sub : {std::string(), std::string("/images"), std::string("/sounds"),
                                       std::string("/fonts"), std::string("/particles")})
            files->addSearchDir(assets + sub);
        engine::SettingsStore::instance()->useFile(dir + "/settings.json");
        engine::Device::setLanguageOverride("en");

        auto recording = std::make_unique<RecordingHost>();
        host = recording.get();
        NativeController::setHost(std::move(recording));

        engine::AudioPlayer::instance()->resetCalls();
        UtilitiesFunc::setRandomSeed(20261223);
        UtilitiesFunc::setNowOverride(kNow);
        engine::setLogSink([this](const std::string& line) { mLog.push_back(line); });
    }

    void TearDown() override
    {
        director()->reset();
        SqlMgr::destroyInstance();
        engine::setLogSink(nullptr);
        NativeController::setHost(nullptr);
        host = nullptr;
        UtilitiesFunc::setClockOverride(nullptr);
        UtilitiesFunc::useSystemRandom();
        engine::Device::setLanguageOverride("");
        engine::TextureCache::instance()->clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static engine::Director* director() { return engine::Director::instance(); }
    static engine::EventDispatcher* events() { return director()->events(); }

    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            director()->advance(kStep);
    }
    static void stepSeconds(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }

    // Runs `scene` as the first scene and steps until its entering has finished.
    static void runScene(engine::Ptr<engine::Scene> scene)
    {
        director()->runFirstScene(std::move(scene));
        step();
    }
    // Steps until no transition runs (at most `maxSeconds`).
    static void finishTransition(float maxSeconds = 2)
    {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && director()->inTransition(); ++i)
            step();
        step();
    }

    // Touches, at a point in scene units (one unit is one window pixel, y up).
    static void press(engine::Vec2 at) { events()->sendTouchBegan(at); }
    static void release(engine::Vec2 at) { events()->sendTouchEnded(at); }
    static void tap(engine::Vec2 at)
    {
        press(at);
        release(at);
    }
    static void backKey()
    {
        events()->sendKeyPressed(engine::Key::Escape);
        events()->sendKeyReleased(engine::Key::Escape);
    }

    // The first child of the running scene, as the class the test expects (null if it is not).
    template <class T> static T* runningLayer()
    {
        engine::Scene* scene = director()->runningScene();
        if (!scene || scene->children().empty()) return nullptr;
        return dynamic_cast<T*>(scene->children().front().get());
    }

    bool logged(const std::string& text) const
    {
        return std::any_of(mLog.begin(), mLog.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    int loggedCount(const std::string& text) const
    {
        return static_cast<int>(std::count_if(mLog.begin(), mLog.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Effects played so far with this file name (the audio engine counts them).
    static int effectsPlayed(const std::string& file)
    {
        const auto& effects = engine::AudioPlayer::instance()->calls().effects;
        const auto it = effects.find(file);
        return it == effects.end() ? 0 : it->second;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The score table the main menu makes at start-up, for tests that start a game without it.
    static void createScoreTable()
    {
        SqlMgr::Session session;
        session.manager().createTable();
    }

    std::string dir;
    RecordingHost* host = nullptr;
    std::vector<std::string> mLog;
};

} // namespace gametest
