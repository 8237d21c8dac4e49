// How long the game takes from its start to its first drawn menu frame, against the least a
// program can do to show a picture (bare_first_frame: open a window, decode one PNG, draw it).
//
// Each iteration starts the program as a child process, headless, and times it from just before
// the start until the child writes "checkpoint: drawn" on stderr (the game writes it from a
// script that draws its first frame, logs and leaves; the bare program once its frame is drawn).
// What the program does after that (leaving) is not counted. Both pay the same process start,
// dynamic linking and GL set-up, so the ratio is what the game adds to a start.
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

// Starts `argv` with stderr into a pipe and returns the seconds until it writes kDrawnLine (a
// negative number when it never does); then waits for it to end.
double secondsToDrawn(const std::vector<std::string>& argv)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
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
    double seconds = -1;
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t got = 0;
        while (seconds < 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(got));
            if (seen.find(kDrawnLine) != std::string::npos)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        while (read(pipeEnds[0], buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(pipeEnds[0]);
    return seconds;
}

template <class Args> void measureStarts(benchmark::State& state, Args args)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::vector<std::string> argv = args();
    if (secondsToDrawn(argv) < 0) { // also fills the page cache, as a second start finds it
        state.SkipWithError("the program did not draw its first frame");
        return;
    }
    for (auto _ : state) {
        const double seconds = secondsToDrawn(argv);
        if (seconds < 0) {
            state.SkipWithError("the program did not draw its first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BareFirstFrame(benchmark::State& state)
{
    measureStarts(state, [] {
        return std::vector<std::string>{QV_BARE_PROGRAM, QV_ASSET_DIR + std::string(kBarePicture)};
    });
}

// A returning player's start: the data directory holds the settings and score database the
// first (unmeasured) start wrote.
void BM_GameFirstMenuFrame(benchmark::State& state)
{
    measureStarts(state, [] {
        const std::filesystem::path& dir = scratchDir();
        return std::vector<std::string>{QV_GAME_PROGRAM, "--headless",
                                        "--window",      "720x1280",
                                        "--data-dir",    (dir / "data").string() + "/",
                                        "--seed",        "1",
                                        "--script",      (dir / "first-frame.txt").string()};
    });
}

BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFirstMenuFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nstart to the first drawn frame, against the bare SDL program (target 1.25):\n");
        times.printRatio("BM_GameFirstMenuFrame/", "BM_BareFirstFrame/", "the game's first menu frame");
    });
}
