// What storing a result's history row costs on the score history's writer: the row, the trimming
// to the game's five best and the commit, as one transaction, timed on the writer itself (the
// post from the main thread costs next to nothing and is not what the disk waits for). Onto a
// history of its five rows, of a thousand and of a hundred thousand extra rows to trim. The
// trimming is one statement and the save writes one log line, so the thousand stay close to the
// five; absolute times are printed beside the ratios.
#include "BenchSupport.h"

#include "history/SqlMgr.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

fs::path scratch()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "qv-history-bench-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()) ? pattern : "/tmp");
    }();
    return dir;
}

// A database holding `rows` rows of game 3, made once for each size; each save works on a copy.
fs::path templateOf(int rows)
{
    static std::map<int, fs::path> made;
    if (const auto it = made.find(rows); it != made.end()) return it->second;
    const fs::path dir = scratch() / ("rows-" + std::to_string(rows));
    fs::create_directories(dir);
    engine::Files::instance()->setWritableDir(dir.string());
    {
        SqlMgr maker; // its going copies the write-ahead log into the file
        SqlMgr::Session session(maker);
        maker.createTable();
        maker.beginTransaction();
        for (int i = 0; i < rows; ++i)
            maker.insertData(1000 + i, "", 3, i, "20261224120000");
        maker.commitTransaction();
    }
    return made[rows] = dir / "score.db";
}

// A fresh copy of the history of `rows` rows, opened and checked once as the game's first visit to
// the main menu does, so that the save finds the connection kept.
void useCopyOf(int rows)
{
    const fs::path from = templateOf(rows);
    SqlMgr::destroyInstance();
    const fs::path live = scratch() / "live";
    fs::remove_all(live);
    fs::create_directories(live);
    fs::copy_file(from, live / "score.db");
    engine::Files::instance()->setWritableDir(live.string());
    SqlMgr::Session session;
    session.manager().createTable();
}

void BM_SaveResultOnTheWriter(benchmark::State& state)
{
    engine::setLogToStderr(false);
    int now = 1798027200;
    for (auto _ : state) {
        useCopyOf(static_cast<int>(state.range(0)));
        UtilitiesFunc::setNowOverride(++now);
        std::chrono::steady_clock::duration took{};
        SqlMgr::instance()->post([&took](SqlMgr&) {
            const auto start = std::chrono::steady_clock::now();
            StoredResults::saveHistoryRowOnThisThread(3, "", 5000);
            took = std::chrono::steady_clock::now() - start;
        });
        SqlMgr::instance()->waitForPosted();
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}

BENCHMARK(BM_SaveResultOnTheWriter)->Arg(5)->Arg(1005)->Arg(100005)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int status = bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nstoring a result on the writer, onto extra rows to trim against onto five:\n");
        times.printRatio("BM_SaveResultOnTheWriter/1005", "BM_SaveResultOnTheWriter/5", "trim 1 000 rows");
        times.printRatio("BM_SaveResultOnTheWriter/100005", "BM_SaveResultOnTheWriter/5", "trim 100 000 rows");
    });
    SqlMgr::destroyInstance();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return status;
}
