// Saves score rows from two threads at once through the one shared connection, each thread doing
// what the result overlay does (open, insert, read the game's rows, trim them, close), all within
// the same few "seconds" so that ids collide. Built alone under ThreadSanitizer to prove that the
// connection is never used by two threads at once and that no row is lost.
#include "engine/Files.h"
#include "history/SqlMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRowsPerThread = 150;
constexpr int kSameSecond = 1457161449;

class DbStressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_db_stress_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        engine::Files::instance()->setWritableDir(mDir.string());
        SqlMgr::Session session;
        ASSERT_TRUE(session.isOpen());
        ASSERT_TRUE(SqlMgr::instance()->createTable());
    }
    void TearDown() override
    {
        SqlMgr::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }
    std::filesystem::path mDir;
};

// One saver: every row goes in with an id of the same second, like results saved in a burst.
void saveRows(int gameId, int* failures)
{
    SqlMgr* db = SqlMgr::instance();
    for (int i = 0; i < kRowsPerThread; ++i) {
        const bool opened = db->openSql();
        const bool inserted = db->insertData(kSameSecond + i % 3, "", gameId, i, "20160305070409");
        const auto rows = db->selectDataByGameId(gameId);
        const bool closed = db->closeSql();
        if (!opened || !inserted || !closed || rows.empty()) ++*failures;
    }
}

TEST_F(DbStressTest, TwoThreadsSavingAtOnceLoseNoRow)
{
    int failuresA = 0, failuresB = 0;
    std::thread a(saveRows, 1, &failuresA);
    std::thread b(saveRows, 2, &failuresB);
    // The main thread reads meanwhile, as the ranking screen would.
    for (int i = 0; i < 50; ++i) {
        SqlMgr::Session session;
        SqlMgr::instance()->selectDataByGameId(1);
    }
    a.join();
    b.join();

    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);

    SqlMgr::Session session;
    const auto all = SqlMgr::instance()->selectAllData();
    EXPECT_EQ(all.size(), size_t(2 * kRowsPerThread));
    std::set<int> ids;
    for (const auto& row : all)
        ids.insert(row.id);
    EXPECT_EQ(ids.size(), all.size());

    for (int game : {1, 2}) {
        std::set<int> scores;
        for (const auto& row : SqlMgr::instance()->selectDataByGameId(game))
            scores.insert(row.score);
        EXPECT_EQ(scores.size(), size_t(kRowsPerThread)) << "game " << game;
    }
}

TEST_F(DbStressTest, ACloseFromAnotherThreadLeavesTheOwnersConnectionAlone)
{
    SqlMgr* db = SqlMgr::instance();
    ASSERT_TRUE(db->openSql());
    bool strangerClosed = true;
    std::thread stranger([&] { strangerClosed = db->closeSql(); });
    stranger.join();
    EXPECT_FALSE(strangerClosed);
    EXPECT_TRUE(db->insertData(1, "", 3, 3, "x"));
    EXPECT_TRUE(db->closeSql());
}

} // namespace
