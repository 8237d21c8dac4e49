// What the app tests share: a fresh director and settings store in a scratch data directory, the
// desktop host installed, captured log lines, and stepping at 1/60 s.
#pragma once

#include "host/DesktopHost.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <stdlib.h>

class AppTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::Files::instance()->setWritableDir(dir);
        engine::SettingsStore::instance()->useFile(dir + "/settings.json");
        director()->reset();
        director()->setWindowSizeForTests({720, 1280});
        NativeController::setHost(std::make_unique<DesktopHost>());
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mLogMutex);
            mLog.push_back(line);
        });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        NativeController::setHost(nullptr);
        director()->reset();
        UtilitiesFunc::setClockOverride(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static engine::Director* director() { return engine::Director::instance(); }
    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            director()->advance(kStep);
    }
    static void stepSeconds(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }
    static DesktopHost& desktopHost() { return dynamic_cast<DesktopHost&>(NativeController::host()); }

    bool logged(const std::string& text) const
    {
        std::lock_guard lock(mLogMutex);
        return std::any_of(mLog.begin(), mLog.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

    std::string dir;

private:
    mutable std::mutex mLogMutex;
    std::vector<std::string> mLog;
};
