// The desktop game, and the driver that plays it from a script.
//
// With a display it opens a phone-shaped, resizable window; without one (or with --headless) it
// runs on SDL's offscreen driver, and says so. Every flag's value is checked before anything
// starts, and so is the data directory: a run that could not keep the player's results does not
// begin. Ctrl-C and SIGTERM end a run after the current frame, through the normal way out. A script feeds timed input
// at fixed 1/60 s steps; headless, frames are drawn only when the script asks for a screenshot, so long sessions step
// quickly.
#include "app/GameApp.h"
#include "base/Navigation.h"
#include "history/Recording.h"
#include "history/RunRecorder.h"
#include "history/SqlMgr.h"
#include "host/DesktopHost.h"
#include "host/NativeController.h"
#include "results/App2App.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/AudioPlayer.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/UnsavedWork.h"
#include "engine/WorkQueue.h"
#include "platform/desktop/DriverScript.h"
#include "platform/desktop/ReplayScript.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__) // GCC
#define QV_UNDER_ASAN 1
#elif defined(__has_feature) // Clang
#if __has_feature(address_sanitizer)
#define QV_UNDER_ASAN 1
#endif
#endif
#if defined(QV_UNDER_ASAN)
// Under the leak checker, libraries stay loaded to the end. The OpenGL driver loads its module
// and unloads it as the window goes; what that module leaked is then reported from an unknown
// module, past every suppression by library name, and would bury a leak of ours. This dlclose,
// found before the C library's, keeps every module loaded (the process is ending anyway).
extern "C" int dlclose(void*)
{
    return 0;
}
#endif

namespace {

constexpr const char* kUsage =
    "usage: quorvale [options]\n"
    "  --headless            no window (SDL's offscreen driver)\n"
    "  --windowed            a window or nothing: without a display, fail instead of running headless\n"
    "  --window WxH          window size in pixels, 64 to 8192 each (default 540x960)\n"
    "  --data-dir DIR        where settings, the score database and screenshots go\n"
    "                        (default $XDG_DATA_HOME/quorvale, else ~/.local/share/quorvale)\n"
    "  --assets DIR          the asset folder (default: the source tree's assets/)\n"
    "  --seed N              seed the game's random source (0 to 4294967295)\n"
    "  --lang CODE           device language (en, ja, zh-Hans, zh-Hant, ko, ...)\n"
    "  --script FILE         timed input to play (see README); FILE is read from the current directory\n"
    "  --export-replay ID FILE  write the recording of score history row ID as a driver script to FILE, leave\n"
    "  --replay FILE         play a recorded run's script back, print \"replay score: N\"; a score other than\n"
    "                        the recording's is exit status 1; the window opens at the run's size, or with\n"
    "                        --window at that size, the run shown at its own size between bars\n"
    "  --promo-url URL       fetch the result card's cross-promotion document from URL (http or https);\n"
    "                        without it the card shows the maker's own button\n"
    "  --seconds S           headless without a script: run S seconds (0 to 3600), save a screenshot, leave\n"
    "                        (default 3)\n"
    "  --software            headless: draw with the software renderer instead of OpenGL\n"
    "  --draw-every-frame    headless: draw every frame, as the window does (for measuring frames)\n"
    "  --quiet               keep the log off the terminal\n"
    "  --verbose             also log expected fallbacks (no sound device, ...)\n"
    "  --help                this text\n";

constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;
constexpr double kMaxSeconds = 3600;
constexpr double kMaxSeed = 4294967295.0;
// How long a replay may run past its recorded end (the fade to the game included) for its result.
constexpr uint64_t kReplayGraceFrames = 600;
// Exit statuses: a bad command line or unusable input, and the shell's 128 + signal number.
constexpr int kUsageError = 2;
constexpr int kSignalBase = 128;
// The run ended with results the disk refused to the last (a full disk, say).
constexpr int kUnsavedWork = 3;

struct Options {
    bool headless = false;
    bool windowed = false;
    bool software = false;
    bool drawEveryFrame = false;
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    int width = 540;
    int height = 960;
    std::string dataDir;
    std::string assets = QV_ASSET_DIR;
    std::optional<uint32_t> seed;
    std::string lang;
    std::string script;
    std::string replay;
    bool windowGiven = false; // --window was given
    std::optional<int> exportId;
    std::string exportFile;
    std::string promoUrl;
    float seconds = 3;
};

// The signal that asked the program to stop (0 while none has).
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal)
{
    gStopSignal = signal;
}

void installStopHandlers()
{
    // SDL would turn these into a window-close event, which ends the run as a success; the game
    // checks the flag once a frame instead and leaves with the signal's status.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// "WxH" in whole pixels, nothing before or after.
bool parseSize(const std::string& text, int& w, int& h)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    for (const std::string* part : {&ws, &hs})
        if (part->empty() || part->size() > 5 || part->find_first_not_of("0123456789") != std::string::npos)
            return false;
    w = std::stoi(ws);
    h = std::stoi(hs);
    return w >= kMinWindowSide && h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide;
}

bool fail(const char* format, const std::string& value)
{
    std::fprintf(stderr, "quorvale: ");
    std::fprintf(stderr, format, value.c_str());
    std::fputc('\n', stderr);
    return false;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless")
            o.headless = true;
        else if (arg == "--windowed")
            o.windowed = true;
        else if (arg == "--software")
            o.software = true;
        else if (arg == "--draw-every-frame")
            o.drawEveryFrame = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--verbose")
            o.verbose = true;
        else if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--export-replay") {
            if (i + 2 >= argc) return fail("%s needs a history row id and a file", arg);
            const std::string id = argv[++i];
            double number = 0;
            if (id.find_first_not_of("0123456789") != std::string::npos ||
                !desktop::parseNumber(id, 0, 2147483647.0, number))
                return fail("--export-replay wants a history row id from 0 to 2147483647, got \"%s\"", id);
            o.exportId = static_cast<int>(number);
            o.exportFile = argv[++i];
        } else if (arg == "--window" || arg == "--data-dir" || arg == "--assets" || arg == "--seed" ||
                   arg == "--lang" || arg == "--script" || arg == "--seconds" || arg == "--promo-url" ||
                   arg == "--replay") {
            if (i + 1 >= argc) return fail("%s needs a value", arg);
            const std::string v = argv[++i];
            double number = 0;
            if (arg == "--window") {
                o.windowGiven = true;
                if (!parseSize(v, o.width, o.height))
                    return fail(("--window wants WxH, each from " + std::to_string(kMinWindowSide) + " to " +
                                 std::to_string(kMaxWindowSide) + " pixels, got \"%s\"")
                                    .c_str(),
                                v);
            } else if (arg == "--data-dir")
                o.dataDir = v;
            else if (arg == "--assets")
                o.assets = v;
            else if (arg == "--seed") {
                if (v.find_first_not_of("0123456789") != std::string::npos ||
                    !desktop::parseNumber(v, 0, kMaxSeed, number))
                    return fail("--seed wants a whole number from 0 to 4294967295, got \"%s\"", v);
                o.seed = static_cast<uint32_t>(number);
            } else if (arg == "--lang")
                o.lang = v;
            else if (arg == "--script")
                o.script = v;
            else if (arg == "--replay")
                o.replay = v;
            else if (arg == "--promo-url") {
                if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
                    return fail("--promo-url wants an http or https address, got \"%s\"", v);
                o.promoUrl = v;
            } else if (arg == "--seconds") {
                if (!desktop::parseNumber(v, 0, kMaxSeconds, number))
                    return fail("--seconds wants a number of seconds from 0 to 3600, got \"%s\"", v);
                o.seconds = static_cast<float>(number);
            }
        } else {
            return fail("unknown option %s (--help lists the options)", arg);
        }
    }
    if (o.headless && o.windowed) return fail("%s", "--headless and --windowed ask for opposite things");
    if (!o.replay.empty() && !o.script.empty()) return fail("%s", "--replay and --script are two scripts; give one");
    return true;
}

void addAssetPaths(const std::string& root)
{
    engine::Files* files = engine::Files::instance();
    for (const char* sub : {"", "images", "sounds", "fonts", "particles"})
        files->addSearchDir(root + "/" + sub);
}

// The data directory must be a directory the game can write into; otherwise the player's stars
// and bests would be lost at exit, so the program says so before play.
bool dataDirUsable(const std::string& dir, std::string& why)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        const fs::path plain = fs::path(dir).parent_path(); // without the trailing '/'
        why = fs::exists(plain, ec) ? "it is not a directory" : "it cannot be created";
        return false;
    }
    const fs::path probe = fs::path(dir) / ".quorvale-write-test";
    {
        std::ofstream out(probe);
        if (!(out << "ok") || !(out.flush())) {
            why = std::string("it cannot be written (") + std::strerror(errno) + ")";
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

// A script is read from the path as given (relative to the current directory), never looked up
// among the assets, where a file of the same name would be read in its place. A directory, a pipe
// or a device named as the script is refused.
bool readScript(const std::string& path, std::string& text, std::string& why)
{
    return engine::Files::instance()->readFileAt(path, text, why);
}

// Writes the recording of history row `id` as a driver script; the exit status.
int exportReplay(int id, const std::string& file)
{
    std::optional<std::vector<uint8_t>> blob;
    {
        SqlMgr::Session session;
        if (session.isOpen()) blob = session.manager().selectRecording(id, Recording::kMaxBytes);
    }
    if (!blob) {
        std::fprintf(stderr, "quorvale: score history row %d has no recording\n", id);
        return 1;
    }
    std::string why;
    const std::optional<Recording::Run> run = Recording::read(*blob, &why);
    if (!run && Recording::readPlayAll(*blob)) {
        std::fprintf(stderr, "quorvale: row %d is a Play-All run; only a single game's run is written as a script\n",
                     id);
        return 1;
    }
    if (!run) {
        std::fprintf(stderr, "quorvale: the recording of row %d is refused: %s\n", id, why.c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!(out << desktop::scriptOfRun(*run, id)) || !out.flush()) {
        std::fprintf(stderr, "quorvale: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr, "quorvale: wrote the recording of row %d to %s\n", id, file.c_str());
    return 0;
}

// libasound prints its own complaints to stderr when there is no sound card, before SDL falls
// back to its dummy driver. They are silenced by giving the library a handler that drops them;
// the library is looked up at run time because SDL itself loads it that way.
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(dropAlsaMessage);
    // Kept loaded: the handler must stay installed while SDL uses the library.
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!parseOptions(argc, argv, opt)) return kUsageError;
    if (opt.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    installStopHandlers();
    engine::setLogToStderr(!opt.quiet);
    engine::setLogDetailsToStderr(opt.verbose);
    if (!opt.verbose) silenceAlsa();
    engine::logTagged("main", "starting Quorvale");

    if (!opt.lang.empty()) engine::Device::setLanguageOverride(opt.lang);
    // The maker's address is a placeholder on desktop: without --promo-url nothing is fetched and
    // the result card shows the maker's button.
    App2App::setDocumentUrl(opt.promoUrl);
    if (!opt.dataDir.empty()) engine::Files::instance()->setWritableDir(opt.dataDir);
    {
        const std::string dir = engine::Files::instance()->writableDir();
        std::string why;
        if (!dataDirUsable(dir, why)) {
            std::fprintf(stderr, "quorvale: the data directory %s is unusable: %s\n", dir.c_str(), why.c_str());
            return kUsageError;
        }
    }
    addAssetPaths(opt.assets);
    if (opt.seed) UtilitiesFunc::setRandomSeed(*opt.seed);

    if (opt.exportId) {
        const int status = exportReplay(*opt.exportId, opt.exportFile);
        SqlMgr::destroyInstance();
        engine::WorkQueue::instance()->shutdown();
        return status;
    }

    // A replay: the run its script describes, played back as the ranking screen plays one.
    std::optional<Recording::Run> replay;
    if (!opt.replay.empty()) {
        std::string text, error;
        if (!readScript(opt.replay, text, error)) {
            std::fprintf(stderr, "quorvale: cannot read the replay %s: %s\n", opt.replay.c_str(), error.c_str());
            return kUsageError;
        }
        const auto commands = desktop::parseDriverScript(text, error);
        if (error.empty()) replay = desktop::runOfScript(commands, error);
        if (!replay) {
            std::fprintf(stderr, "quorvale: replay %s is refused: %s\n", opt.replay.c_str(), error.c_str());
            return kUsageError;
        }
        // The game is laid out at the run's size whatever the window's (RunRecorder::play).
        if (!opt.windowGiven) {
            opt.width = replay->width;
            opt.height = replay->height;
        }
    }

    std::optional<desktop::DriverScript> script;
    if (!opt.script.empty()) {
        std::string text, error;
        if (!readScript(opt.script, text, error)) {
            std::fprintf(stderr, "quorvale: cannot read the script %s: %s\n", opt.script.c_str(), error.c_str());
            return kUsageError;
        }
        auto commands = desktop::parseDriverScript(text, error);
        if (!error.empty()) {
            std::fprintf(stderr, "quorvale: script %s: %s\n", opt.script.c_str(), error.c_str());
            return kUsageError;
        }
        script.emplace(std::move(commands));
        script->windowSize(opt.width, opt.height);
    }

    // With no display named at all, SDL would try each window system in turn (and one of them
    // complains on the terminal) before settling on an invisible window.
    const bool noDisplayNamed =
        !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");

    // Making the window and its renderer takes most of the start; the menu's pictures are
    // decoded meanwhile.
    GameApp::preloadMainMenu();

    engine::Director* director = engine::Director::instance();
    // The app first: its window is made with the drawing surface it asks for.
    GameApp app;
    engine::ViewConfig view;
    view.width = opt.width;
    view.height = opt.height;
    view.headless = opt.headless;
    view.forceSoftware = opt.software;
    if ((!opt.headless && noDisplayNamed) || !app.createView(view)) {
        if (opt.headless) return 1;
        if (opt.windowed) {
            std::fprintf(stderr, "quorvale: no display to open a window on (--windowed asks for one)\n");
            return 1;
        }
        std::fprintf(stderr, "quorvale: no display; running headless instead%s\n",
                     script ? "" : " for --seconds, then saving the last frame");
        view.headless = true;
        if (!app.createView(view)) return 1;
    }

    NativeController::setHost(std::make_unique<DesktopHost>());
    int rc = 0;
    // Once a frame: a stop signal ends the run after the frame in progress.
    auto stopAsked = [] { return gStopSignal != 0; };
    // A replay starts on the first frame, and the program leaves once its result has come.
    std::optional<int> replayScore;
    bool replayStarted = false;
    uint64_t replayFrames = 0;
    auto replayFrame = [&] {
        if (!replayStarted) {
            replayStarted = true;
            RunRecorder::play(*replay, [&](int score) { replayScore = score; });
            Navigation::startGame(replay->game);
        }
        // A run that never reaches its result (a changed game) stops a while after its recorded end.
        return !replayScore && ++replayFrames < replay->end + kReplayGraceFrames;
    };
    if (!director->isHeadless()) {
        rc = app.run([&] { return !stopAsked() && (!script || script->runFrame()) && (!replay || replayFrame()); });
    } else {
        if (!app.onLaunched()) return 1;
        const float step = 1.0f / 60;
        // Each frame stepped and then drawn, as the window loop does (captures wait for that drawing).
        if (opt.drawEveryFrame) director->setLoopDrawsFrames(true);
        auto frame = [&] {
            director->advance(step);
            if (opt.drawEveryFrame) director->drawFrame();
        };
        if (replay) {
            while (!director->endRequested() && !stopAsked() && replayFrame())
                frame();
        } else if (script) {
            for (;;) {
                // The script's touches and the frame's steps save their settings together.
                const engine::SettingsBatch batch;
                if (director->endRequested() || stopAsked() || !script->runFrame()) break;
                frame();
            }
        } else {
            const int frames = static_cast<int>(std::lround(opt.seconds * 60));
            for (int i = 0; i < frames && !director->endRequested() && !stopAsked(); ++i)
                frame();
            const std::string shot = engine::Files::instance()->writableDir() + "headless.png";
            if (!stopAsked()) {
                if (director->saveFramePng(shot)) {
                    std::fprintf(stderr, "quorvale: ran %g s headless; the last frame is in %s\n", opt.seconds,
                                 shot.c_str());
                } else {
                    std::fprintf(stderr, "quorvale: could not save the last frame to %s\n", shot.c_str());
                    rc = 1;
                }
            }
        }
        director->setLoopDrawsFrames(false);
    }
    if (script && script->failed()) rc = 1;
    if (replay && !stopAsked()) {
        RunRecorder::stopPlayback();
        if (replayScore) {
            std::printf("replay score: %d\n", *replayScore);
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "quorvale: the replay reached no result\n");
        }
        if (!replayScore || *replayScore != replay->score) {
            std::fprintf(stderr, "quorvale: the recording scored %d\n", replay->score);
            rc = 1;
        }
    }
    if (gStopSignal != 0) rc = kSignalBase + gStopSignal;

    // The same way out as a finished run: the game stores what it keeps as its scenes go, then the
    // work queue writes what is on its way (results, settings, reminders) and ends its threads.
    director->reset();
    // What the disk refused is tried once more; what it still refuses is lost, and the status says so.
    GameApp::saveWhatTheDiskRefused();
    engine::AudioPlayer::instance()->stopForExit();
    engine::WorkQueue::instance()->shutdown();
    director->destroyView();
    // Everything but the sound device, which the process's end closes without waiting for it.
    SDL_QuitSubSystem(SDL_WasInit(0) & ~SDL_INIT_AUDIO);
    if (engine::UnsavedWork::any()) {
        std::fprintf(stderr, "quorvale: the disk refused some of the player's results; they were not saved\n");
        if (rc == 0) rc = kUnsavedWork;
    }
    return rc;
}
