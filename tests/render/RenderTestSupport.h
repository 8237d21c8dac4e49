// Shared set-up for the drawing tests: one headless view for the process, the game's assets on the
// search path, pictures made on the fly, and pixel reads in scene coordinates (y-up).
#pragma once

#include "support/LogCapture.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rendertest {

inline constexpr int kWidth = 360;
inline constexpr int kHeight = 640;

struct Pixel {
    int r, g, b, a;
};

inline std::string scratchDir()
{
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(d);
        return d + "/";
    }();
    return dir;
}

// A picture `w` x `h` whose four quarters have the given colours (upper left, upper right,
// lower left, lower right), written as a PNG into the scratch directory; returns its full path.
inline std::string writeQuadrantPicture(const std::string& name, int w, int h, Pixel ul, Pixel ur, Pixel ll, Pixel lr)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2, top = y < h / 2;
            const Pixel c = top ? (left ? ul : ur) : (left ? ll : lr);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = static_cast<uint8_t>(c.a);
        }
    }
    const std::string path = scratchDir() + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    engine::Files::instance()->readBytes(path, bytes);
    return bytes;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director* director = engine::Director::instance();
        ASSERT_TRUE(
            director->createView({.title = "render tests", .width = kWidth, .height = kHeight, .headless = true}));
        engine::Files::instance()->addSearchDir(QV_ASSET_DIR);
        engine::Files::instance()->addSearchDir(scratchDir());
        director->setContentScale(1);
        mLog.clear();
    }

    void TearDown() override
    {
        engine::Director::instance()->reset();
        engine::TextureCache::instance()->clear();
    }

    // A scene with a plain background, made the running one.
    engine::Ptr<engine::Scene> runScene(engine::Rgb background = {40, 40, 40})
    {
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(engine::Rgba(background, 255)), -1000);
        engine::Director::instance()->runFirstScene(scene);
        return scene;
    }

    // Draws the frame and keeps its pixels.
    void drawFrame()
    {
        engine::Director::instance()->drawFrame();
        ASSERT_TRUE(engine::Director::instance()->readFrame(mPixels, mFrameWidth, mFrameHeight));
    }

    // The pixel at scene position (x, y): y-up, origin at the lower left.
    Pixel pixel(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(mFrameHeight - 1 - y) * mFrameWidth + x) * 4;
        return {mPixels[i], mPixels[i + 1], mPixels[i + 2], mPixels[i + 3]};
    }

    bool logMentions(const std::string& text) const { return mLog.contains(text); }

    std::vector<uint8_t> mPixels;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    // Every log line of the test, from any thread.
    testsupport::LogCapture mLog;
};

inline bool nearWithin(Pixel got, Pixel want, int tolerance)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

inline bool near(Pixel got, Pixel want)
{
    return nearWithin(got, want, 3);
}

inline std::ostream& operator<<(std::ostream& os, const Pixel& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

#define EXPECT_PIXEL(x, y, want)                                                                                       \
    EXPECT_PRED2(::rendertest::near, pixel((x), (y)), (want)) << "at (" << (x) << ", " << (y) << ")"

inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kYellow{255, 255, 0, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kBackground{40, 40, 40, 255};

} // namespace rendertest
