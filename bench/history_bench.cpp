// What storing a result's history row costs: the row, the trimming to the game's five best and
// the commit, as one transaction, against a history that has only its five rows and one that has a
// thousand extra rows to trim. The trimming is one statement, so the second stays close to the first
// (and well under 20 ms); absolute times are printed beside the ratio.
#include "BenchSupport.h"

#include "history/SqlMgr.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Files.h"
#include "engine/Log.h"

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

std::string scratch()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-history-bench-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern : "/tmp");
    }();
    return dir;
}

// A fresh database holding `rows` rows of game 3.
void prepare(int rows)
{
    SqlMgr::destroyInstance();
    std::filesystem::remove(scratch() + "/score.db");
    engine::Files::instance()->setWritableDir(scratch());
    SqlMgr::Session session;
    session.manager().createTable();
    session.manager().beginTransaction();
    for (int i = 0; i < rows; ++i)
        session.manager().insertData(1000 + i, "", 3, i, "20261224120000");
    session.manager().commitTransaction();
}

void saveOnto(benchmark::State& state)
{
    engine::setLogToStderr(false);
    int now = 1798027200;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(static_cast<int>(state.range(0)));
        UtilitiesFunc::setNowOverride(++now);
        state.ResumeTiming();
        StoredResults::saveHistoryRow(3, "", 5000);
    }
}

void BM_SaveResult(benchmark::State& state)
{
    saveOnto(state);
}

BENCHMARK(BM_SaveResult)->Arg(5)->Arg(1005)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nstoring a result onto a thousand extra rows against onto five:\n");
        times.printRatio("BM_SaveResult/1005", "BM_SaveResult/5", "trim 1000 rows");
    });
}
