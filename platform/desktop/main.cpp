// The desktop game, and the driver that plays it from a script.
//
// With a display it opens a phone-shaped window; without one (or with --headless) it runs on
// SDL's offscreen driver. A script feeds timed input at fixed 1/60 s steps; headless, frames are
// drawn only when the script asks for a screenshot, so long sessions step quickly.
#include "app/GameApp.h"
#include "host/DesktopHost.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/AudioPlayer.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/desktop/DriverScript.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: quorvale [options]\n"
    "  --headless            no window (SDL's offscreen driver)\n"
    "  --window WxH          window size in pixels (default 540x960)\n"
    "  --data-dir DIR        where settings, the score database and screenshots go\n"
    "  --assets DIR          the asset folder (default: the source tree's assets/)\n"
    "  --seed N              seed the game's random source\n"
    "  --lang CODE           device language (en, ja, zh-Hans, zh-Hant, ko, ...)\n"
    "  --script FILE         timed input to play (see README)\n"
    "  --seconds S           headless without a script: run S seconds, save a screenshot, leave (default 3)\n"
    "  --software            headless: draw with the software renderer instead of OpenGL\n"
    "  --quiet               keep the log off the terminal\n";

struct Options {
    bool headless = false;
    bool software = false;
    bool quiet = false;
    int width = 540;
    int height = 960;
    std::string dataDir;
    std::string assets = QV_ASSET_DIR;
    std::optional<uint32_t> seed;
    std::string lang;
    std::string script;
    float seconds = 3;
};

bool parseSize(const std::string& text, int& w, int& h)
{
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (arg == "--headless")
            o.headless = true;
        else if (arg == "--software")
            o.software = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--help" || arg == "-h")
            return std::nullopt;
        else if (!(v = value())) {
            std::fprintf(stderr, "quorvale: %s needs a value\n", arg.c_str());
            return std::nullopt;
        } else if (arg == "--window") {
            if (!parseSize(*v, o.width, o.height)) {
                std::fprintf(stderr, "quorvale: --window wants WxH, got %s\n", v->c_str());
                return std::nullopt;
            }
        } else if (arg == "--data-dir")
            o.dataDir = *v;
        else if (arg == "--assets")
            o.assets = *v;
        else if (arg == "--seed")
            o.seed = static_cast<uint32_t>(std::strtoul(v->c_str(), nullptr, 10));
        else if (arg == "--lang")
            o.lang = *v;
        else if (arg == "--script")
            o.script = *v;
        else if (arg == "--seconds")
            o.seconds = std::strtof(v->c_str(), nullptr);
        else {
            std::fprintf(stderr, "quorvale: unknown option %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    return o;
}

void addAssetPaths(const std::string& root)
{
    engine::Files* files = engine::Files::instance();
    for (const char* sub : {"", "images", "sounds", "fonts", "particles"})
        files->addSearchDir(root + "/" + sub);
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Options opt = *parsed;
    engine::setLogToStderr(!opt.quiet);
    engine::logTagged("main", "starting Quorvale");

    if (!opt.lang.empty()) engine::Device::setLanguageOverride(opt.lang);
    if (!opt.dataDir.empty()) engine::Files::instance()->setWritableDir(opt.dataDir);
    addAssetPaths(opt.assets);
    if (opt.seed) UtilitiesFunc::setRandomSeed(*opt.seed);

    std::optional<desktop::DriverScript> script;
    if (!opt.script.empty()) {
        std::string error;
        const std::string text = engine::Files::instance()->readText(opt.script);
        auto commands = desktop::parseDriverScript(text, error);
        if (text.empty() || !error.empty()) {
            std::fprintf(stderr, "quorvale: script %s: %s\n", opt.script.c_str(),
                         error.empty() ? "empty or unreadable" : error.c_str());
            return 2;
        }
        script.emplace(std::move(commands));
    }

    engine::Director* director = engine::Director::instance();
    engine::ViewConfig view;
    view.width = opt.width;
    view.height = opt.height;
    view.headless = opt.headless;
    view.forceSoftware = opt.software;
    if (!director->createView(view)) {
        if (opt.headless) return 1;
        std::fprintf(stderr, "quorvale: no display could be opened; running headless instead "
                             "(nothing is shown: use --script to play and take screenshots)\n");
        view.headless = true;
        if (!director->createView(view)) return 1;
    }

    NativeController::setHost(std::make_unique<DesktopHost>());
    GameApp app;
    int rc = 0;
    if (!director->isHeadless()) {
        rc = app.run(script ? std::function<bool()>([&] { return script->runFrame(); }) : nullptr);
    } else {
        if (!app.onLaunched()) return 1;
        const float step = 1.0f / 60;
        if (script) {
            while (!director->endRequested() && script->runFrame())
                director->advance(step);
        } else {
            const int frames = static_cast<int>(opt.seconds * 60);
            for (int i = 0; i < frames && !director->endRequested(); ++i)
                director->advance(step);
            const std::string shot = engine::Files::instance()->writableDir() + "headless.png";
            if (director->saveFramePng(shot))
                std::fprintf(stderr, "quorvale: ran %.1f s headless; the last frame is in %s\n", opt.seconds,
                             shot.c_str());
        }
    }

    director->reset();
    engine::AudioPlayer::instance()->close();
    director->destroyView();
    SDL_Quit();
    return rc;
}
