// What the benchmark programs share. The machines are shared and noisy, so a figure on its own
// means little: each program prints ratios against a baseline measured in the same run, from
// interleaved repetitions compared by their medians.
#pragma once

#include "engine/Director.h"
#include "engine/Renderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Reading one pixel back waits until everything queued has been drawn, so a drawn frame's
// rasteriser work falls inside the measured time.
inline void waitForFrame()
{
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(engine::Director::instance()->renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// A console reporter that also keeps each benchmark's time per iteration (the median when there
// are repetitions), so that ratios can be printed once every benchmark has run.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) {
                const std::string name = run.run_name.function_name + "/" + run.run_name.args;
                mTimes[name] = {run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit)};
                for (const auto& [counter, value] : run.counters)
                    mCounters[name + ":" + counter] = value.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints `what`, measured / baseline and both times, when both ran. Names are
    // "BM_Function/args", or "BM_Function/" for a benchmark without arguments.
    void printRatio(const std::string& measured, const std::string& baseline, const char* what) const
    {
        const auto m = mTimes.find(measured), b = mTimes.find(baseline);
        if (m == mTimes.end() || b == mTimes.end() || b->second.time <= 0) return;
        std::printf("  %-44s %.3f  (%.1f %s vs %.1f %s)\n", what, m->second.time / b->second.time, m->second.time,
                    m->second.unit, b->second.time, b->second.unit);
    }

    // Prints `what`, measured / baseline in wall time and in the main thread's CPU time per frame
    // (the counter "main_cpu_us" of each), when both ran.
    void printWallAndCpuRatios(const std::string& measured, const std::string& baseline, const char* what) const
    {
        const auto m = mTimes.find(measured), b = mTimes.find(baseline);
        const auto mc = mCounters.find(measured + ":main_cpu_us"), bc = mCounters.find(baseline + ":main_cpu_us");
        if (m == mTimes.end() || b == mTimes.end() || b->second.time <= 0) return;
        if (mc == mCounters.end() || bc == mCounters.end() || bc->second <= 0) return;
        std::printf("  %-36s wall %6.3f  main-thread CPU %6.3f  (%.1f vs %.1f us a frame)\n", what,
                    m->second.time / b->second.time, mc->second / bc->second, mc->second, bc->second);
    }

    // Like printRatio, with a counter of the measured benchmark (in microseconds) against the
    // baseline's time (in microseconds too).
    void printCounterRatio(const std::string& measured, const std::string& counter, const std::string& baseline,
                           const char* what) const
    {
        const auto m = mCounters.find(measured + ":" + counter);
        const auto b = mTimes.find(baseline);
        if (m == mCounters.end() || b == mTimes.end() || b->second.time <= 0) return;
        std::printf("  %-44s %.3f  (%.1f us vs %.1f %s)\n", what, m->second / b->second.time, m->second, b->second.time,
                    b->second.unit);
    }

    // The same counter (in microseconds) of two benchmarks, measured / baseline.
    void printCountersRatio(const std::string& measured, const std::string& baseline, const std::string& counter,
                            const char* what) const
    {
        printCounterKeysRatio(measured + ":" + counter, baseline + ":" + counter, what);
    }

    // Two counters (in microseconds) of one benchmark, measured / baseline.
    void printCounterPairRatio(const std::string& benchmark, const std::string& measured, const std::string& baseline,
                               const char* what) const
    {
        printCounterKeysRatio(benchmark + ":" + measured, benchmark + ":" + baseline, what);
    }

private:
    // Two counters by their keys ("BM_Function/args:counter"), measured / baseline.
    void printCounterKeysRatio(const std::string& measured, const std::string& baseline, const char* what) const
    {
        const auto m = mCounters.find(measured);
        const auto b = mCounters.find(baseline);
        if (m == mCounters.end() || b == mCounters.end() || b->second <= 0) return;
        std::printf("  %-44s %.3f  (%.1f us vs %.1f us)\n", what, m->second / b->second, m->second, b->second);
    }

    struct Time {
        double time;
        const char* unit;
    };
    std::map<std::string, Time> mTimes;
    std::map<std::string, double> mCounters; // "BM_Function/args:counter"
};

// Runs every registered benchmark as five interleaved repetitions and reports their medians, then
// hands the times to `printRatios`. Flags given on the command line come later and win.
inline int runWithRatios(int argc, char** argv, const std::function<void(const TimesReporter&)>& printRatios)
{
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave, repetitions, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
