#include "support/DataTestSupport.h"

#include "history/SqlMgr.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class SqlMgrTest : public DataTest {
protected:
    void TearDown() override
    {
        SqlMgr::destroyInstance();
        DataTest::TearDown();
    }
    static SqlMgr& db() { return *SqlMgr::instance(); }

    static std::vector<int> scoresOf(const std::vector<SqlMgr::Score>& rows)
    {
        std::vector<int> scores;
        for (const SqlMgr::Score& row : rows)
            scores.push_back(row.score);
        return scores;
    }
};

TEST_F(SqlMgrTest, FreshInstallCreatesTheFileAndTheTableOnce)
{
    const auto file = mDir / "score.db";
    ASSERT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(db().openSql());
    EXPECT_TRUE(db().createTable());
    EXPECT_TRUE(db().insertData(1457161449, "", 3, 42, "20160305070409"));
    EXPECT_TRUE(db().closeSql());
    EXPECT_TRUE(std::filesystem::exists(file));

    // Every later start: the table is there, creating it fails, the rows stay.
    ASSERT_TRUE(db().openSql());
    EXPECT_FALSE(db().createTable());
    const auto rows = db().selectDataByGameId(3);
    EXPECT_TRUE(db().closeSql());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 1457161449);
    EXPECT_EQ(rows[0].player, "");
    EXPECT_EQ(rows[0].scene, 3);
    EXPECT_EQ(rows[0].score, 42);
    EXPECT_EQ(rows[0].update, "20160305070409");
}

TEST_F(SqlMgrTest, RowsOfAGameComeBestFirst)
{
    SqlMgr::Session session;
    ASSERT_TRUE(session.isOpen());
    ASSERT_TRUE(db().createTable());
    EXPECT_TRUE(db().selectDataByGameId(1).empty());

    EXPECT_TRUE(db().insertData(100, "", 1, 7, "20160305070001"));
    EXPECT_TRUE(db().insertData(101, "", 1, 12, "20160305070002"));
    EXPECT_TRUE(db().insertData(102, "", 2, 50, "20160305070003"));
    EXPECT_TRUE(db().insertData(103, "", 1, 3, "20160305070004"));
    EXPECT_TRUE(db().insertData(104, "", 0, 60, "20160305070005"));

    EXPECT_EQ(scoresOf(db().selectDataByGameId(1)), (std::vector<int>{12, 7, 3}));
    EXPECT_EQ(scoresOf(db().selectDataByGameId(0)), (std::vector<int>{60}));
    EXPECT_EQ(db().selectAllData().size(), 5u);
}

TEST_F(SqlMgrTest, DeletingRemovesOnlyTheNamedRow)
{
    SqlMgr::Session session;
    ASSERT_TRUE(db().createTable());
    ASSERT_TRUE(db().insertData(100, "", 1, 7, "a"));
    ASSERT_TRUE(db().insertData(101, "", 1, 9, "b"));

    EXPECT_TRUE(db().deleteData(555)); // no such row: succeeds, changes nothing
    EXPECT_EQ(db().selectAllData().size(), 2u);
    EXPECT_TRUE(db().deleteData(100));
    EXPECT_EQ(scoresOf(db().selectAllData()), (std::vector<int>{9}));
    EXPECT_TRUE(db().deleteAllData());
    EXPECT_TRUE(db().selectAllData().empty());
}

TEST_F(SqlMgrTest, TwoRowsSavedInOneSecondAreBothKept)
{
    SqlMgr::Session session;
    ASSERT_TRUE(db().createTable());
    ASSERT_TRUE(db().insertData(500, "", 2, 10, "20160305070409"));
    ASSERT_TRUE(db().insertData(501, "", 4, 30, "20160305070410"));

    EXPECT_TRUE(db().insertData(500, "", 0, 77, "20160305070409"));
    EXPECT_TRUE(db().insertData(500, "", 0, 88, "20160305070409"));

    const auto playAll = db().selectDataByGameId(0);
    ASSERT_EQ(playAll.size(), 2u);
    EXPECT_EQ(playAll[0].score, 88);
    EXPECT_EQ(playAll[0].id, 503);
    EXPECT_EQ(playAll[1].score, 77);
    EXPECT_EQ(playAll[1].id, 502);
    EXPECT_EQ(playAll[1].update, "20160305070409");
    EXPECT_EQ(db().selectAllData().size(), 4u);
}

TEST_F(SqlMgrTest, TextValuesAreStoredAsGivenQuotesIncluded)
{
    SqlMgr::Session session;
    ASSERT_TRUE(db().createTable());
    const std::string hostile = "o'brien'); drop table tab_score; --";
    ASSERT_TRUE(db().insertData(1, hostile, 1, 5, "it's"));
    const auto rows = db().selectAllData();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].player, hostile);
    EXPECT_EQ(rows[0].update, "it's");
}

TEST_F(SqlMgrTest, ClosingTwiceOrWorkingAfterCloseFailsCleanly)
{
    ASSERT_TRUE(db().openSql());
    ASSERT_TRUE(db().createTable());
    ASSERT_TRUE(db().closeSql());

    EXPECT_FALSE(db().closeSql());
    EXPECT_FALSE(db().insertData(1, "", 1, 1, "x"));
    EXPECT_TRUE(db().selectAllData().empty());
    EXPECT_FALSE(db().deleteData(1));
    EXPECT_FALSE(db().createTable());

    // And the database still works for the next caller.
    ASSERT_TRUE(db().openSql());
    EXPECT_TRUE(db().insertData(1, "", 1, 1, "x"));
    EXPECT_TRUE(db().closeSql());
}

TEST_F(SqlMgrTest, NestedOpenOnOneThreadSharesTheConnection)
{
    ASSERT_TRUE(db().openSql());
    ASSERT_TRUE(db().createTable());
    {
        SqlMgr::Session inner;
        EXPECT_TRUE(inner.isOpen());
        EXPECT_TRUE(db().insertData(9, "", 5, 4, "x"));
    }
    EXPECT_EQ(db().selectDataByGameId(5).size(), 1u) << "the inner close must not close the outer open";
    EXPECT_TRUE(db().closeSql());
}

TEST_F(SqlMgrTest, AFileThatIsNotADatabaseFailsCleanlyAndIsKept)
{
    const std::string junk = "this is a text file, not a database\n";
    std::ofstream(mDir / "score.db") << junk;

    db().openSql(); // SQLite only looks at the file on the first statement
    EXPECT_FALSE(db().createTable());
    EXPECT_FALSE(db().insertData(1, "", 1, 1, "x"));
    EXPECT_TRUE(db().selectDataByGameId(1).empty());
    EXPECT_TRUE(db().selectAllData().empty());
    EXPECT_FALSE(db().deleteData(1));
    EXPECT_TRUE(db().closeSql());

    std::ifstream in(mDir / "score.db");
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, junk);
}

TEST_F(SqlMgrTest, AnUnwritableDirectoryFailsToOpen)
{
    std::filesystem::create_directories(mDir / "score.db"); // a directory where the file should be
    EXPECT_FALSE(db().openSql() && db().createTable());
    EXPECT_TRUE(db().closeSql());
}

} // namespace
