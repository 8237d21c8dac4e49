/*
 * Exercises the score history through its manager: rows, recordings, damaged files, posted writes
 * and processes killed while writing. Work on the database happens between an open and a close,
 * made by hand or by a Session, while the connection itself outlives the close and is checked
 * against the path at the next open. Many tests therefore close, change the file from outside
 * through plain SQLite or file calls, and open again to see what the manager makes of it.
 * Destroying the manager stands in for a program restart, because the next use builds a new one.
 * The kill tests run a child program on the same directory and compare what it reported with what
 * the file holds.
 */
#include "support/ChildProgram.h"
#include "support/DataTestSupport.h"
#include "support/History.h"

#include "history/Recording.h"
#include "history/SqlMgr.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Log.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the tests on a score.db inside the base fixture's directory.
class SqlMgrTest : public DataTest {
protected:
    void TearDown() override
    {
        // The manager goes first, with its posted writes and its kept connection, before the base
        // fixture takes down what they depend on.
        SqlMgr::destroyInstance();
        DataTest::TearDown();
    }
    // Looks the manager up on each call instead of keeping a reference, so a test can destroy it
    // and go on with a new one.
    static SqlMgr& db() { return *SqlMgr::instance(); }

    // Keeps the order of the rows, so comparing the result with a list also checks the sorting.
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
    // Guards the test's premise: a file already there would make the first createTable fail.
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
    // The Session opens the database here and closes it at the end of its scope, so the calls
    // between them need no open of their own.
    SqlMgr::Session session;
    ASSERT_TRUE(session.isOpen());
    ASSERT_TRUE(db().createTable());
    EXPECT_TRUE(db().selectDataByGameId(1).empty());

    // The scores go in as 7, 12, 3 so that neither insertion order nor id order can pass for best
    // first. Rows of games 2 and 0 are mixed in to show that the select filters.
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
    // Ids 500 and 501 are both taken before the clash, so adding one to the wanted id is not
    // enough. The next row asking for 500 ends up as 502 and the one after it as 503.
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
    // Only the id moves; the time text stays as the caller gave it.
    EXPECT_EQ(playAll[1].update, "20160305070409");
    EXPECT_EQ(db().selectAllData().size(), 4u);
}

TEST_F(SqlMgrTest, TextValuesAreStoredAsGivenQuotesIncluded)
{
    SqlMgr::Session session;
    ASSERT_TRUE(db().createTable());
    // Pasted into a statement, this text would end the string literal and drop the table. It has
    // to come back unchanged, which works when values are bound and not spliced into the SQL.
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

    // With no open in force the writing calls report false and the select returns no rows; none of
    // them opens the database by itself.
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

// The selects stay prepared with their connection between visits; a connection that is let go
// (the file replaced, or the manager going) must really close, statements and all, or it would
// keep the old file open for the rest of the process.
TEST_F(SqlMgrTest, AConnectionLetGoClosesWithItsPreparedSelects)
{
    const std::filesystem::path file = mDir / "score.db";
    // Descriptors of this process open on the history's file (a replaced file shows as deleted).
    auto descriptorsOnTheFile = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            // A link that cannot be read is skipped, since a descriptor may close between being
            // listed and being read.
            if (!ec && (target == file.string() || target == file.string() + " (deleted)")) ++count;
        }
        return count;
    };
    // Runs against a file that does not exist yet, both times. Reusing id 1 and expecting exactly
    // one row with score 30 would fail if the second visit still worked on the old file.
    auto selectTwice = [&] {
        ASSERT_TRUE(db().openSql());
        db().createTable();
        EXPECT_TRUE(db().insertData(1, "", 2, 30, "20160305070409"));
        EXPECT_EQ(scoresOf(db().selectDataByGameId(2)), std::vector<int>{30});
        EXPECT_EQ(scoresOf(db().selectDataByGameId(2)), std::vector<int>{30}) << "the kept select, again";
        EXPECT_EQ(db().selectAllData().size(), 1u);
        EXPECT_TRUE(db().closeSql());
    };
    selectTwice();
    // The open and close are balanced by now, so a descriptor found here belongs to the kept
    // connection.
    EXPECT_GT(descriptorsOnTheFile(), 0) << "the connection is kept for the next visit";

    // The file is replaced: the next open lets the kept connection go and opens the new file.
    std::filesystem::remove(file);
    selectTwice();
    // If an unfinalized select held the old connection open, its deleted file would be counted too
    // and the result would be above one.
    EXPECT_EQ(descriptorsOnTheFile(), 1) << "only the new file's connection is open";

    // No open follows, so the destruction alone has to release the last descriptor.
    SqlMgr::destroyInstance();
    EXPECT_EQ(descriptorsOnTheFile(), 0);
}

TEST_F(SqlMgrTest, NestedOpenOnOneThreadSharesTheConnection)
{
    ASSERT_TRUE(db().openSql());
    ASSERT_TRUE(db().createTable());
    {
        // This opens a second time on the same thread while the outer open is in force. Its
        // destructor must undo only its own open, or the select after the block would find the
        // database closed.
        SqlMgr::Session inner;
        EXPECT_TRUE(inner.isOpen());
        EXPECT_TRUE(db().insertData(9, "", 5, 4, "x"));
    }
    EXPECT_EQ(db().selectDataByGameId(5).size(), 1u) << "the inner close must not close the outer open";
    EXPECT_TRUE(db().closeSql());
}

// A sound score history of three rows, as bytes, to damage.
std::string soundDatabaseBytes(const std::filesystem::path& dir)
{
    // The manager takes its path from the writable directory, so this must be set before it opens.
    // The maker is a separate object from the shared instance, which stays untouched.
    engine::Files::instance()->setWritableDir(dir.string());
    {
        SqlMgr maker; // its going copies the write-ahead log into the file
        maker.openSql();
        maker.createTable();
        for (int i = 0; i < 3; ++i)
            maker.insertData(1000 + i, "", 1, 10 + i, "20160305070409");
        maker.closeSql();
    }
    // Read only after the maker's scope has ended; earlier, some of the rows might be in the log
    // and missing from these bytes.
    std::ifstream in(dir / "score.db", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A healthy SQLite file whose table has the expected name but other columns, so a check of the
// table name alone would accept it.
std::string foreignDatabaseBytes(const std::filesystem::path& dir)
{
    const auto path = dir / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "create table tab_score(name text, points real); insert into tab_score values('x', 1.5)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

// A sound score history with more in its schema.
std::string soundDatabaseWith(const std::filesystem::path& dir, const char* sql)
{
    // The change is made on a copy through SQLite itself, so the result is a well-formed database
    // and only its schema can give it away.
    const std::string sound = soundDatabaseBytes(dir);
    const auto path = dir / "planted.db";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // SQLite opens the file.
    std::ofstream(path, std::ios::binary) << sound;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // A statement that failed would leave a sound file and make the case test nothing, so the
    // result is checked here.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

// A plain function pointer is enough because the makers capture nothing; what they need is the
// directory for building their files.
struct DamagedFile {
    const char* what;
    std::string (*make)(const std::filesystem::path& dir);
};

class DamagedScoreHistory : public SqlMgrTest, public ::testing::WithParamInterface<DamagedFile> {};

// Each damaged file is moved aside unchanged, logged with where it went, and results are stored
// again at once and in every later session.
TEST_P(DamagedScoreHistory, IsKeptAsideAndAFreshOneStoresTheNextResults)
{
    const std::string damaged = GetParam().make(mDir);
    // Several makers build a real score.db in this directory to take their bytes from, so it is
    // cleared before the damaged one is put in its place.
    std::filesystem::remove(mDir / "score.db");
    std::ofstream(mDir / "score.db", std::ios::binary) << damaged;
    // A log beside it belongs to the damaged file and goes aside with it, untouched.
    const std::string log = "the damaged file's write-ahead log";
    std::ofstream(mDir / "score.db-wal", std::ios::binary) << log;
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it has to be taken off before the test returns.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });

    // The main menu's sequence, then a result's.
    ASSERT_TRUE(db().openSql());
    db().createTable();
    // Empty means the rows come from a fresh file, with nothing salvaged from the damaged one.
    EXPECT_TRUE(db().selectDataByGameId(0).empty());
    EXPECT_TRUE(db().closeSql());
    ASSERT_TRUE(db().openSql());
    EXPECT_TRUE(db().insertData(1457161449, "", 3, 42, "20160305070409"));
    EXPECT_EQ(scoresOf(db().selectDataByGameId(3)), std::vector<int>{42});
    EXPECT_TRUE(db().closeSql());
    engine::setLogSink(nullptr);

    // Compared byte for byte: opening the file to examine it must not have changed it.
    std::ifstream in(mDir / "score.db.corrupt", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, damaged) << "the damaged file is kept as it was";
    // The suffix comes after the new name, which keeps the pair together in the way SQLite names a
    // log: the database's file name plus "-wal".
    std::ifstream keptLog(mDir / "score.db.corrupt-wal", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptLog), std::istreambuf_iterator<char>()), log);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find((mDir / "score.db.corrupt").string()) != std::string::npos;
    })) << "the log says where the damaged file went";

    SqlMgr::destroyInstance(); // the next start
    // The fresh file must pass the check of a new start. Finding 42 beside the new 7 shows that it
    // was neither moved aside nor begun again.
    ASSERT_TRUE(db().openSql());
    EXPECT_TRUE(db().insertData(1457161450, "", 3, 7, "20160305070410"));
    EXPECT_EQ(scoresOf(db().selectDataByGameId(3)), (std::vector<int>{42, 7}));
    EXPECT_TRUE(db().closeSql());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedScoreHistory,
    ::testing::Values(
        DamagedFile{"text", [](const std::filesystem::path&) { return std::string("this is a text file\n"); }},
        DamagedFile{"random_bytes",
                    [](const std::filesystem::path&) {
                        // A fixed seed gives the same bytes in each run, so a failure can be
                        // repeated.
                        std::mt19937 random(7);
                        std::string bytes(8192, '\0');
                        for (char& c : bytes)
                            c = static_cast<char>(random());
                        return bytes;
                    }},
        DamagedFile{"truncated",
                    [](const std::filesystem::path& dir) {
                        const std::string sound = soundDatabaseBytes(dir);
                        // The header survives and the extra 100 bytes put the cut inside a page,
                        // so the file looks like a database until its size or its later pages are
                        // examined.
                        return sound.substr(0, sound.size() / 2 + 100);
                    }},
        DamagedFile{"header_only",
                    [](const std::filesystem::path& dir) { return soundDatabaseBytes(dir).substr(0, 100); }},
        DamagedFile{"foreign_schema", foreignDatabaseBytes},
        // Each insert would run a query that never ends.
        DamagedFile{"endless_trigger",
                    [](const std::filesystem::path& dir) {
                        // The recursion has no limit, so the count never finishes. The file is
                        // otherwise sound and can only be refused by its schema, before the first
                        // insert sets the trigger off.
                        return soundDatabaseWith(
                            dir, "create trigger endless after insert on tab_score begin select count(*) from "
                                 "(with recursive r(n) as (select 1 union all select n + 1 from r) select n from r); "
                                 "end");
                    }},
        DamagedFile{"extra_view",
                    [](const std::filesystem::path& dir) {
                        // A view changes no stored row, yet it is still something the history's
                        // own schema does not have.
                        return soundDatabaseWith(dir, "create view tab_view as select * from tab_score");
                    }},
        DamagedFile{"recordings_of_another_shape",
                    [](const std::filesystem::path& dir) {
                        // The table of recordings keeps its name but not its columns, so it has to
                        // be checked by shape just as the score table is.
                        return soundDatabaseWith(
                            dir, "drop table tab_replay; create table tab_replay(columu_score_id integer, x text)");
                    }},
        DamagedFile{"extra_index",
                    [](const std::filesystem::path& dir) {
                        return soundDatabaseWith(dir, "create index tab_score_player on tab_score(columu_player)");
                    }}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.what); });

TEST_F(SqlMgrTest, DamageFoundByAStatementLaterStartsAfreshAndKeepsTheRow)
{
    ASSERT_TRUE(db().openSql());
    db().createTable();
    EXPECT_TRUE(db().closeSql()); // the file is checked on this first open only
    // Damage to the file once its write-ahead log has been copied into it (the log would otherwise
    // still hold every page written so far, and the file would read as sound).
    auto damage = [&](char with) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((mDir / "score.db").c_str(), &other), SQLITE_OK);
        // Truncating the log as well as copying it leaves no page there from which SQLite could
        // still answer.
        EXPECT_EQ(sqlite3_exec(other, "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        std::ofstream(mDir / "score.db", std::ios::binary | std::ios::trunc) << std::string(4096, with);
    };
    damage('x');

    ASSERT_TRUE(db().openSql());
    // The insert meets the damage, and it must still return true: the file goes aside, a fresh one
    // is made and the same row is stored in it. The select then finds that row alone.
    EXPECT_TRUE(db().insertData(1457161449, "", 2, 9, "20160305070409"));
    EXPECT_EQ(scoresOf(db().selectDataByGameId(2)), std::vector<int>{9});
    EXPECT_TRUE(db().closeSql());
    EXPECT_TRUE(std::filesystem::exists(mDir / "score.db.corrupt"));

    // A second damage does not replace the first copy.
    damage('y');
    ASSERT_TRUE(db().openSql());
    EXPECT_TRUE(db().insertData(1457161450, "", 2, 8, "20160305070410"));
    EXPECT_TRUE(db().closeSql());
    // The name score.db.corrupt is taken by the first copy, so the second gets a number after it.
    EXPECT_TRUE(std::filesystem::exists(mDir / "score.db.corrupt.1"));
}

// Between two uses the connection is kept; whatever happens to the file meanwhile, the next use
// works on the file that is at the path now, and a row saved then is in that file.
TEST_F(SqlMgrTest, TheNextUseWorksOnTheFileThatIsThereNow)
{
    const std::filesystem::path file = mDir / "score.db";
    // Another database with one row of game 4 (score 77), made beside the history.
    auto otherDatabase = [&](const std::filesystem::path& path) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "create table tab_score(columu_score_id integer primary key autoincrement, "
                               "columu_player text, columu_game_id integer, columu_game_score integer, "
                               "columu_update text);"
                               "insert into tab_score values (5, '', 4, 77, '20160305070409');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    };
    // The changes capture the paths by reference and run between a close and the next open, when
    // the manager holds only its kept connection.
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::vector<int> game4; // the rows of game 4 the next use reads, before saving its own
    } cases[] = {
        {"nothing", [] {}, {}},
        {"the file is deleted", [&] { std::filesystem::remove(file); }, {}},
        {"the directory is deleted and made again",
         [&] {
             // Removes the log files along with the database, so nothing of the old history is
             // left for the new file to pick up.
             std::filesystem::remove_all(mDir);
             std::filesystem::create_directories(mDir);
         },
         {}},
        {"another database is moved into its place",
         [&] {
             otherDatabase(mDir / "other.db");
             // The rename puts a different file under the same name. A manager that trusted its
             // kept connection would go on reading the old one and miss the 77.
             std::filesystem::rename(mDir / "other.db", file);
         },
         {77}},
        {"another connection adds a row",
         [&] {
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
             // Here the file stays the same and only its content changes. The insert also needs
             // the write lock, so it would fail if the kept connection still held a transaction
             // open.
             ASSERT_EQ(sqlite3_exec(other, "insert into tab_score values (6, '', 4, 55, '20160305070410')", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
         },
         {55}},
    };
    // The scores of game 4 in the file at the path, best first, read by a connection of its own.
    auto scoresInFile = [&] {
        std::vector<int> scores;
        sqlite3* reader = nullptr;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(reader,
                               "select columu_game_score from tab_score where columu_game_id = 4 "
                               "order by columu_game_score desc",
                               -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                scores.push_back(sqlite3_column_int(select, 0));
        sqlite3_finalize(select);
        sqlite3_close(reader);
        return scores;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db().openSql());
        db().createTable();
        // The cases share one manager and one path, so the rows of the case before have to go
        // first. This also leaves the kept connection on a file that holds no rows when the change
        // comes.
        EXPECT_TRUE(db().deleteAllData());
        EXPECT_TRUE(db().closeSql());
        c.meanwhile();

        ASSERT_TRUE(db().openSql());
        db().createTable();
        EXPECT_EQ(scoresOf(db().selectDataByGameId(4)), c.game4);
        EXPECT_TRUE(db().insertData(1457161449, "", 4, 9, "20160305070409"));
        EXPECT_TRUE(db().closeSql());
        std::vector<int> want = c.game4;
        want.push_back(9);
        // Sorting through reverse iterators gives descending order, matching the select: {77, 9}
        // after the move and {55, 9} after the added row.
        std::sort(want.rbegin(), want.rend());
        EXPECT_EQ(scoresInFile(), want);
    }
}

// Posted writes run on the writer thread, slowly here on purpose; whoever opens next, on any
// thread, sees them all, in the order they were posted, and a manager that goes writes them first.
TEST_F(SqlMgrTest, PostedWritesAreSeenByTheNextOpenOnAnyThreadAndWrittenBeforeTheManagerGoes)
{
    {
        // The table is made and the open given back before anything is posted; the jobs only
        // insert.
        SqlMgr::Session session;
        db().createTable();
    }
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        // Each job keeps its own copy of i, since the loop variable has moved on by the time it
        // runs. The order list is captured by reference and must outlive the jobs, which the open
        // below ensures by waiting for them.
        db().post([i, &order](SqlMgr& sql) {
            // Three jobs of 20 ms each are most likely still pending when the other thread opens,
            // so an open that did not wait would read too few rows.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sql.openSql();
            sql.insertData(1457161449 + i, "", 2, 10 + i, "20160305070409");
            sql.closeSql();
            order.push_back(i);
        });
    }
    std::vector<int> seenElsewhere;
    // The temporary Session lives until the end of the full expression, so the database stays open
    // while the select runs. The join then makes the result readable here.
    std::thread([&] { seenElsewhere = scoresOf(SqlMgr::Session().manager().selectDataByGameId(2)); }).join();
    EXPECT_EQ(seenElsewhere, (std::vector<int>{12, 11, 10}));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    db().post([](SqlMgr& sql) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sql.openSql();
        sql.insertData(1457161460, "", 2, 20, "20160305070420");
        sql.closeSql();
    });
    // Nothing opens the database between the post and this call, so the destruction itself has to
    // wait for the job. The next open belongs to a new manager and can only find the 20 in the
    // file.
    SqlMgr::destroyInstance(); // as at exit
    ASSERT_TRUE(db().openSql());
    EXPECT_EQ(scoresOf(db().selectDataByGameId(2)), (std::vector<int>{20, 12, 11, 10}));
    EXPECT_TRUE(db().closeSql());
}

TEST_F(SqlMgrTest, AnUnwritableDirectoryFailsToOpen)
{
    std::filesystem::create_directories(mDir / "score.db"); // a directory where the file should be
    // The failure may come from either call, as SQLite can put off touching the file until the
    // first statement. The close must then still succeed.
    EXPECT_FALSE(db().openSql() && db().createTable());
    EXPECT_TRUE(db().closeSql());
}

} // namespace

namespace {

TEST_F(SqlMgrTest, RowsReportedCommittedSurviveAKillAtAnyMoment)
{
    // All rounds work on the same file, so each child also starts from whatever the previous kill
    // left behind.
    constexpr int kKills = 40;
    std::mt19937 random(20160305);
    // Collects over all rounds, because a later child must not lose the rows of an earlier one
    // either.
    std::vector<int> committed;
    for (int round = 0; round < kKills; ++round) {
        // The child inserts rows one transaction each and reports each id once its commit returned.
        const testsupport::Child child =
            testsupport::startChild({"history-rows", mDir.string(), std::to_string(round)});
        ASSERT_GE(child.pid, 0);
        // The kill comes at a random moment after the child's first commit.
        int first = 0;
        // Blocks until the child has committed once. A child that ends without reporting closes
        // the pipe, the read comes back short and the test stops here.
        ASSERT_EQ(read(child.out, &first, sizeof first), static_cast<ssize_t>(sizeof first));
        committed.push_back(first);
        // A delay of 0 to 30 ms spreads the kills over different points of a transaction. The seed
        // fixes the delays but not where the child happens to be.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 30000)(random)));
        kill(child.pid, SIGKILL);
        ASSERT_NE(testsupport::waitForChild(child), -1);
        // Reports already in the pipe stay readable after the writer's death, so the ids sent
        // before the kill are collected only once it is gone.
        const std::vector<int> reported = testsupport::reportsOf(child.out);
        close(child.out);
        committed.insert(committed.end(), reported.begin(), reported.end());
    }

    ASSERT_EQ(testsupport::integrityCheck((mDir / "score.db").string()), "ok");
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open((mDir / "score.db").c_str(), &check), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    std::vector<int> stored;
    ASSERT_EQ(sqlite3_prepare_v2(check, "select columu_score_id from tab_score", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        stored.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(check);
    // Sorted for the binary search. The check goes one way only: the file may hold a row that was
    // committed just before the kill and never reported, but a reported row must not be absent.
    std::sort(stored.begin(), stored.end());
    for (int id : committed)
        EXPECT_TRUE(std::binary_search(stored.begin(), stored.end(), id)) << "row " << id << " was reported committed";
    EXPECT_FALSE(std::filesystem::exists(mDir / "score.db.corrupt")) << "a kill never damages the file";
}

// --- recordings beside their rows ---

std::vector<uint8_t> recordingWithSeed(uint32_t seed)
{
    // A small valid run in which the seed serves as a tag, so a blob read back tells which result
    // it was saved with. It must stay valid because a caller reads the seed without testing the
    // result first.
    Recording::Run run;
    run.seed = seed;
    run.width = 540;
    run.height = 960;
    run.end = 60;
    run.touches = {{10, Recording::Phase::Began, 640, 300}, {40, Recording::Phase::Ended, 640, 300}};
    return Recording::write(run);
}

TEST_F(SqlMgrTest, AFileFromBeforeRecordingsGetsTheirTableAndKeepsItsRows)
{
    // A score.db of the shape the game wrote before recordings: tab_score and its index only.
    {
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open((mDir / "score.db").c_str(), &old), SQLITE_OK);
        // The row with id 1000 gives the later recording something to belong to, and its score of
        // 33 shows that the old rows survive the upgrade.
        ASSERT_EQ(sqlite3_exec(old,
                               "create table tab_score(columu_score_id integer primary key autoincrement, "
                               "columu_player text, columu_game_id integer, columu_game_score integer, "
                               "columu_update text); create index tab_score_game on tab_score(columu_game_id); "
                               "insert into tab_score values(1000, '', 1, 33, '20160305070409')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(old);
    }
    ASSERT_TRUE(db().openSql());
    // The false return speaks only of the score table; the empty list of recorded ids and the
    // insert that follows show that the other table was added.
    EXPECT_FALSE(db().createTable()) << "tab_score is there";
    EXPECT_EQ(scoresOf(db().selectDataByGameId(1)), std::vector<int>{33});
    EXPECT_TRUE(db().selectRecordedIds().empty());
    EXPECT_TRUE(db().insertRecording(1000, recordingWithSeed(5)));
    EXPECT_EQ(db().selectRecordedIds(), std::vector<int>{1000});
    EXPECT_TRUE(db().closeSql());
    EXPECT_FALSE(std::filesystem::exists(mDir / "score.db.corrupt")) << "an older file is not damaged";

    SqlMgr::destroyInstance(); // the next start checks the schema with the new table in it
    ASSERT_TRUE(db().openSql());
    // The second argument is the most bytes the caller will accept for a recording.
    const std::optional<std::vector<uint8_t>> blob = db().selectRecording(1000, Recording::kMaxBytes);
    ASSERT_TRUE(blob);
    EXPECT_EQ(*blob, recordingWithSeed(5));
    EXPECT_TRUE(db().closeSql());
    EXPECT_FALSE(std::filesystem::exists(mDir / "score.db.corrupt"));
}

TEST_F(SqlMgrTest, ARecordingGoesWithItsRowWhenTrimmedOrDeleted)
{
    {
        SqlMgr::Session session;
        db().createTable();
    }
    // Seven results are saved and five rows are kept, so the scores 10 and 20 are trimmed away and
    // the seeds 3 to 7 should remain.
    for (int score = 1; score <= 7; ++score)
        StoredResults::saveHistoryRow(kGameStickBridge, "", score * 10,
                                      recordingWithSeed(static_cast<uint32_t>(score)));
    // Opened after the saves, so writes posted on the way are in the file before the selects run.
    SqlMgr::Session session;
    ASSERT_TRUE(session.isOpen());
    const std::vector<SqlMgr::Score> rows = db().selectDataByGameId(kGameStickBridge);
    ASSERT_EQ(scoresOf(rows), (std::vector<int>{70, 60, 50, 40, 30}));
    std::vector<int> ids = db().selectRecordedIds();
    std::sort(ids.begin(), ids.end());
    std::vector<int> rowIds;
    for (const SqlMgr::Score& row : rows) {
        rowIds.push_back(row.id);
        // Each row's recording is its own: the seed tells which result it was recorded with.
        const auto blob = db().selectRecording(row.id, Recording::kMaxBytes);
        ASSERT_TRUE(blob) << row.id;
        // Score 70 was saved with seed 7, so dividing by ten gives the seed back. Matching ids
        // alone would not notice recordings attached to the wrong rows.
        EXPECT_EQ(Recording::read(*blob)->seed, static_cast<uint32_t>(row.score / 10));
    }
    std::sort(rowIds.begin(), rowIds.end());
    // Equal lists rule out both a recording without a row and a row without a recording.
    EXPECT_EQ(ids, rowIds) << "the trimmed rows' recordings went with them";

    ASSERT_TRUE(db().deleteData(rows[0].id));
    // The id comes from the rows read earlier, so it can still be asked for after its row is gone.
    EXPECT_FALSE(db().selectRecording(rows[0].id, Recording::kMaxBytes));
    ASSERT_TRUE(db().deleteAllData());
    EXPECT_TRUE(db().selectRecordedIds().empty());
}

TEST_F(SqlMgrTest, ARecordingOverTheCapIsNotStoredButItsRowIs)
{
    {
        SqlMgr::Session session;
        db().createTable();
    }
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // One byte over the cap is the smallest size that has to be refused. The row and its recording
    // are saved by one call, and only the recording may be dropped.
    StoredResults::saveHistoryRow(kGameStickBridge, "", 5, std::vector<uint8_t>(Recording::kMaxBytes + 1, 'Q'));
    SqlMgr::Session session;
    // Taken off only after the open, which waits for posted writes, so a line logged from the
    // writer thread still reaches the list.
    engine::setLogSink(nullptr);
    EXPECT_EQ(scoresOf(db().selectDataByGameId(kGameStickBridge)), std::vector<int>{5});
    EXPECT_TRUE(db().selectRecordedIds().empty());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("more than 65536") != std::string::npos; }));
}

TEST_F(SqlMgrTest, ARowAndItsRecordingSurviveAKillTogetherOrNotAtAll)
{
    constexpr int kKills = 20;
    std::mt19937 random(20270102);
    for (int round = 0; round < kKills; ++round) {
        const testsupport::Child child =
            testsupport::startChild({"recorded-results", mDir.string(), std::to_string(1457161449 + round * 1000)});
        ASSERT_GE(child.pid, 0);
        // Only waited for, not kept: older rows are trimmed as new ones arrive, so a reported id
        // may rightly be gone by the end.
        int first = 0;
        ASSERT_EQ(read(child.out, &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 30000)(random)));
        kill(child.pid, SIGKILL);
        ASSERT_NE(testsupport::waitForChild(child), -1);
        close(child.out);
    }
    ASSERT_EQ(testsupport::integrityCheck((mDir / "score.db").string()), "ok");
    ASSERT_TRUE(db().openSql());
    std::vector<int> rowIds;
    for (int game : {1, 2}) {
        const std::vector<SqlMgr::Score> rows = db().selectDataByGameId(game);
        // A kill between adding a row and trimming the oldest must not leave one too many, so this
        // holds only if both belong to the same transaction.
        EXPECT_LE(rows.size(), StoredResults::kHistoryRowsKept);
        for (const SqlMgr::Score& row : rows) {
            rowIds.push_back(row.id);
            const auto blob = db().selectRecording(row.id, Recording::kMaxBytes);
            ASSERT_TRUE(blob) << "row " << row.id << " lost its recording";
            const std::optional<Recording::Run> run = Recording::read(*blob);
            ASSERT_TRUE(run);
            // The child records each result with the row's id as its seed, so a recording stored
            // under another row's id shows up here.
            EXPECT_EQ(run->seed, static_cast<uint32_t>(row.id)) << "a recording sits under its own row";
        }
    }
    // The loop above finds rows without a recording; comparing the complete id lists finds the
    // opposite, a recording left behind by a trimmed row or a half-finished save.
    std::vector<int> ids = db().selectRecordedIds();
    std::sort(ids.begin(), ids.end());
    std::sort(rowIds.begin(), rowIds.end());
    EXPECT_EQ(ids, rowIds) << "no recording outlives its row";
    EXPECT_TRUE(db().closeSql());
}

} // namespace
