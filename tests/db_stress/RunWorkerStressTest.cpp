// The score history's lane stores finished runs (a settings write, then the score database)
// while the main thread keeps writing settings and reading the history, as the main menu and the
// next screens do. Built alone under ThreadSanitizer to prove that both stores are safely shared,
// and that neither thread's writes are lost.
#include "base/SaveData.h"
#include "history/SqlMgr.h"
#include "results/PlayAllRun.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/WorkQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSameSecond = 1798027200;
constexpr int kRuns = 4; // fewer than the five rows the history keeps

class RunWorkerStressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_run_worker_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        engine::Files::instance()->setWritableDir(mDir.string());
        engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());
        UtilitiesFunc::setNowOverride(kSameSecond);
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(mLogLock);
            if (line.find("別スレッド終了") != std::string::npos) ++mFinished;
        });
        SqlMgr::Session session;
        ASSERT_TRUE(session.isOpen());
        ASSERT_TRUE(SqlMgr::instance()->createTable());
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        UtilitiesFunc::setClockOverride(nullptr);
        SqlMgr::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }
    int finished()
    {
        std::lock_guard lock(mLogLock);
        return mFinished;
    }

    std::filesystem::path mDir;
    std::mutex mLogLock;
    int mFinished = 0;
};

TEST_F(RunWorkerStressTest, TheMainThreadKeepsWritingSettingsAndReadingTheHistoryWhileWorkersStoreRuns)
{
    std::set<int> totals;
    for (int i = 0; i < kRuns; ++i) {
        totals.insert(100 + i);
        // The lane's tasks save settings too (a reminder pass does), then the run's row.
        engine::WorkQueue::instance()->post(engine::Lane::ScoreHistory,
                                            [i] { SaveData::saveInt(UDKEY_LAST_PLAYALL, 100 + i); });
        PlayAllRun::storeRunOnWorker(100 + i, "");
    }

    // The main thread's own traffic until every worker has posted its end, and a little beyond.
    engine::Scheduler* mainQueue = engine::Director::instance()->scheduler();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int written = 0;
    int extraRounds = 50;
    while ((finished() < kRuns || extraRounds-- > 0) && std::chrono::steady_clock::now() < deadline) {
        // One "frame": its writes are batched as the director batches them, while the workers'
        // writes go to disk at once.
        engine::SettingsStore::instance()->beginBatch();
        ++written;
        SaveData::saveInt(UDKEY_GAME_STARS, written);
        SaveData::saveString(UDKEY_PLAYALL_ORDER, written % 2 ? "31524" : "12345");
        EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), written);
        {
            SqlMgr::Session session;
            SqlMgr::instance()->selectDataByGameId(kGamePlayAll);
        }
        mainQueue->runQueued();
        engine::SettingsStore::instance()->endBatch();
    }
    ASSERT_EQ(finished(), kRuns) << "every worker ended and posted its end to the main thread";

    EXPECT_EQ(totals.count(SaveData::loadInt(UDKEY_LAST_PLAYALL)), 1u);
    // Every run saved in the same second: each went under the next free id, none was refused.
    SqlMgr::Session session;
    const std::vector<SqlMgr::Score> runs = SqlMgr::instance()->selectDataByGameId(kGamePlayAll);
    std::set<int> ids, stored;
    for (const SqlMgr::Score& row : runs) {
        ids.insert(row.id);
        stored.insert(row.score);
    }
    EXPECT_EQ(stored, totals);
    EXPECT_EQ(ids.size(), size_t(kRuns));

    // The file on disk holds both threads' last writes: no whole-store rewrite lost the other's key.
    engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), written);
    EXPECT_EQ(totals.count(SaveData::loadInt(UDKEY_LAST_PLAYALL)), 1u);
}

} // namespace
