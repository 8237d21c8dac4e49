// What the app tests share: a fresh director and settings store in a scratch data directory, the
// desktop host installed, captured log lines, and stepping at 1/60 s.
#pragma once

#include "results/App2App.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/Stepping.h"

#include "host/DesktopHost.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <stdlib.h>

// Fixtures that build on this one call its SetUp before their own steps and its TearDown after
// them, because their scenes and files depend on the director, host and directory prepared here.
class AppTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        // The directory comes first: the writable path and the settings file below both point into
        // it.
        mScratch = std::make_unique<testsupport::ScratchDir>("qv-app");
        dir = mScratch->string();
        engine::Files::instance()->setWritableDir(dir);
        engine::SettingsStore::instance()->useFile(dir + "/settings.json");
        director()->reset();
        // Sizes in the tests rest on this window. On a width of 720, for example, 200 design units
        // come to 112.5.
        director()->setWindowSizeForTests({720, 1280});
        NativeController::setHost(std::make_unique<DesktopHost>());
        App2App::setDocumentUrl(""); // no test reaches outside this machine
        mLog = std::make_unique<testsupport::LogCapture>();
    }
    void TearDown() override
    {
        // The scratch directory is released last, after the host and the director that worked with
        // paths inside it.
        mLog.reset();
        NativeController::setHost(nullptr);
        director()->reset();
        // The clock override is static and would carry over into the next test.
        UtilitiesFunc::setClockOverride(nullptr);
        mScratch.reset();
    }

    static engine::Director* director() { return engine::Director::instance(); }
    static void step(int frames = 1) { testsupport::step(frames); }
    static void stepSeconds(float seconds) { testsupport::stepSeconds(seconds); }
    // A cast to a reference throws std::bad_cast when another kind of host is installed, so a test
    // never goes on with a null host.
    static DesktopHost& desktopHost() { return dynamic_cast<DesktopHost&>(NativeController::host()); }

    bool logged(const std::string& text) const { return mLog->contains(text); }
    void clearLog() { mLog->clear(); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Binary mode keeps each byte as stored. A missing file reads as an empty string, so check for
    // existence separately where the difference matters.
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Old content is replaced, and the temporary stream closes at the end of the statement, so the
    // file is complete on return.
    static void writeFile(const std::string& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

    std::string dir;

private:
    std::unique_ptr<testsupport::ScratchDir> mScratch;
    std::unique_ptr<testsupport::LogCapture> mLog;
};
