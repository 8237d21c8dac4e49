// A running scene at fixed 1/60 s steps on a headless 720 x 1280 view (pictures need a renderer),
// the game's assets on the search path, pictures made on the fly, and the log lines of the test.
#pragma once

#include "support/LogCapture.h"
#include "support/Stepping.h"

#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace toolkittest {

inline std::string scratchDir()
{
    static const std::string dir = [] {
        const std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("toolkit_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string() + "/";
    }();
    return dir;
}

// An opaque picture of one colour, w x h pixels, written as a PNG into the scratch directory.
inline std::string writePicture(const std::string& name, int w, int h, SDL_Color color = {200, 60, 60, 255})
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
    IMG_SavePNG(s, (scratchDir() + name).c_str());
    SDL_FreeSurface(s);
    return name;
}

class ToolkitTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        ASSERT_TRUE(director()->createView({.title = "toolkit tests", .width = 720, .height = 1280, .headless = true}));
        director()->reset();
        director()->setWindowSizeForTests({720, 1280});
        director()->setContentScale(1);
        engine::Files* files = engine::Files::instance();
        const std::string assets = QV_ASSET_DIR;
        for (const std::string& dir : {assets, assets + "/images", assets + "/fonts", assets + "/particles"})
            files->addSearchDir(dir);
        files->addSearchDir(scratchDir());
        mLog = std::make_unique<testsupport::LogCapture>();
        scene = engine::Scene::create();
        director()->runFirstScene(scene);
    }

    void TearDown() override
    {
        scene = nullptr;
        director()->reset();
        director()->setContentScale(1);
        mLog.reset();
        engine::Device::setLanguageOverride("");
        engine::TextureCache::instance()->clear();
    }

    static engine::Director* director() { return engine::Director::instance(); }
    static void step(int frames = 1) { testsupport::step(frames); }
    static void stepSeconds(float seconds) { testsupport::stepSeconds(seconds); }

    bool logMentions(const std::string& text) const { return mLog->contains(text); }

    engine::Ptr<engine::Scene> scene;
    std::unique_ptr<testsupport::LogCapture> mLog;
};

} // namespace toolkittest
