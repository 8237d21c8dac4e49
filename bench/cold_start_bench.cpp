// How long the game takes from its start to its first drawn menu frame, against the least a
// program can do to show a picture (bare_first_frame: open a window, decode one PNG, draw it).
//
// Each iteration starts the program as a child process, headless, and times it from just before
// the start until the child writes "checkpoint: drawn" on stderr (the game writes it from a
// script that draws its first frame, logs and leaves; the bare program once its frame is drawn).
// A second pair times whole runs, from the start to the child's end: the game's `--seconds 0`
// (its first frame written as headless.png, then the way out every run takes) against the bare
// program writing its frame as a PNG. Both pay the same process start, dynamic linking and GL
// set-up, so the ratios are what the game adds to a start and to a start and an end.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The line both programs write once their first frame is drawn.
constexpr const char* kDrawnLine = "checkpoint: drawn";
// The picture the bare program draws: the game's logo, the largest picture of the first menu.
constexpr const char* kBarePicture = "/images/menu_logo_en.png";

const std::filesystem::path& scratchDir()
{
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = std::filesystem::temp_directory_path() / "qv-cold-start-bench";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d / "data");
        std::ofstream(d / "first-frame.txt") << "draw\nlog drawn\nexit\n";
        return d;
    }();
    return dir;
}

// Seconds from a child's start until it wrote kDrawnLine and until it ended; negative when it
// never wrote the line, or did not end with status 0.
struct Times {
    double drawn = -1;
    double ended = -1;
};

// Starts `argv` with stderr into a pipe and times it.
Times timesOf(const std::vector<std::string>& argv)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    Times times;
    auto since = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t got = 0;
        while (times.drawn < 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(got));
            if (seen.find(kDrawnLine) != std::string::npos) times.drawn = since();
        }
        while (read(pipeEnds[0], buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) times.ended = since();
    }
    close(pipeEnds[0]);
    return times;
}

// What a benchmark times of each run: to the drawn line, or to the end.
enum class Until { Drawn, Ended };

template <class Args> void measureStarts(benchmark::State& state, Until until, Args args)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::vector<std::string> argv = args();
    auto seconds = [&] {
        const Times times = timesOf(argv);
        return until == Until::Drawn ? times.drawn : times.ended;
    };
    const char* failure = until == Until::Drawn ? "the program did not draw its first frame" : "the run failed";
    if (seconds() < 0) { // also fills the page cache, as a second start finds it
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        const double taken = seconds();
        if (taken < 0) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(taken);
    }
}

void BM_BareFirstFrame(benchmark::State& state)
{
    measureStarts(state, Until::Drawn, [] {
        return std::vector<std::string>{QV_BARE_PROGRAM, QV_ASSET_DIR + std::string(kBarePicture)};
    });
}

void BM_BareWholeRun(benchmark::State& state)
{
    measureStarts(state, Until::Ended, [] {
        return std::vector<std::string>{QV_BARE_PROGRAM, QV_ASSET_DIR + std::string(kBarePicture),
                                        (scratchDir() / "bare.png").string()};
    });
}

// A returning player's start: the data directory holds the settings and score database the
// first (unmeasured) start wrote.
void BM_GameFirstMenuFrame(benchmark::State& state)
{
    measureStarts(state, Until::Drawn, [] {
        const std::filesystem::path& dir = scratchDir();
        return std::vector<std::string>{QV_GAME_PROGRAM, "--headless",
                                        "--window",      "720x1280",
                                        "--data-dir",    (dir / "data").string() + "/",
                                        "--seed",        "1",
                                        "--script",      (dir / "first-frame.txt").string()};
    });
}

// The same start, headless for no time: its first frame written as headless.png, then its end.
void BM_GameWholeRun(benchmark::State& state)
{
    measureStarts(state, Until::Ended, [] {
        const std::filesystem::path& dir = scratchDir();
        return std::vector<std::string>{
            QV_GAME_PROGRAM, "--headless", "--window",  "720x1280", "--data-dir", (dir / "data").string() + "/",
            "--seed",        "1",          "--seconds", "0"};
    });
}

BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFirstMenuFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWholeRun)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWholeRun)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nstart to the first drawn frame, against the bare SDL program (target 1.25):\n");
        times.printRatio("BM_GameFirstMenuFrame/", "BM_BareFirstFrame/", "the game's first menu frame");
        std::printf("a whole run to its written first frame and its end, against the bare program (target 1.2):\n");
        times.printRatio("BM_GameWholeRun/", "BM_BareWholeRun/", "the game's --seconds 0 run");
    });
}
