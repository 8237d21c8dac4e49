// The score history as a result stores it: one transaction for the row and its trimming, which
// keeps the five best rows of the game however many there were, and never loses a row it reported
// stored when the process is killed at any moment.
#include "support/ChildProgram.h"
#include "support/DataTestSupport.h"
#include "support/History.h"
#include "support/LogCapture.h"

#include "history/SqlMgr.h"
#include "host/DesktopHost.h"
#include "options/ReminderSchedule.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

class StoredHistoryTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        SqlMgr::Session session;
        session.manager().createTable();
    }
    void TearDown() override
    {
        SqlMgr::destroyInstance();
        DataTest::TearDown();
    }
    std::vector<SqlMgr::Score> rowsOf(int gameId)
    {
        SqlMgr::Session session;
        return session.manager().selectDataByGameId(gameId);
    }
};

TEST_F(StoredHistoryTest, AResultTrimsAThousandExtraRowsToTheFiveBestInOneGo)
{
    {
        SqlMgr::Session session;
        session.manager().beginTransaction();
        for (int i = 0; i < 1000; ++i)
            session.manager().insertData(1000 + i, "", 3, i, "20160305070409");
        session.manager().commitTransaction();
        session.manager().insertData(5000, "", 4, 7, "20160305070409"); // another game's row stays
    }
    testsupport::LogCapture log;
    StoredResults::saveHistoryRow(3, "", 2000);

    const std::vector<SqlMgr::Score> rows = rowsOf(3);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].score, 2000);
    EXPECT_EQ(rows[1].score, 999);
    EXPECT_EQ(rows[4].score, 996);
    EXPECT_EQ(rowsOf(4).size(), 1u);
    EXPECT_EQ(log.count("StoredResults: stored 1 history row"), 1) << "one line for the save, none for each row";
    EXPECT_EQ(log.count("StoredResults:"), 1);
}

TEST_F(StoredHistoryTest, EveryResultReportedStoredSurvivesAKillAtAnyMoment)
{
    // A child stores results of two games in a loop, each better than the last, and reports each
    // once the score history's lane has committed it; it is killed at random moments. The file is whole, no game has
    // more than five rows, and no reported row is missing unless the trimming dropped it for five better ones (a row
    // being stored as a child died may be there without having been reported).
    std::mt19937 random(20261224);
    std::map<int, std::vector<int>> reported; // game -> ids in the order they were stored
    int next = 1457161449;
    for (int round = 0; round < 25; ++round) {
        const int first = next;
        // The child stores results from `first` on and reports each once the lane has committed it.
        const testsupport::Child child =
            testsupport::startChild({"stored-results", mDir.string(), std::to_string(first)});
        ASSERT_GE(child.pid, 0);
        int id = 0;
        ASSERT_EQ(read(child.out, &id, sizeof id), static_cast<ssize_t>(sizeof id));
        reported[1 + id % 2].push_back(id);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random)));
        kill(child.pid, SIGKILL);
        ASSERT_NE(testsupport::waitForChild(child), -1);
        for (int late : testsupport::reportsOf(child.out)) {
            id = late;
            reported[1 + id % 2].push_back(id);
        }
        close(child.out);
        next = id + 100; // past anything the killed child may have stored unreported
    }

    ASSERT_EQ(testsupport::integrityCheck((mDir / "score.db").string()), "ok");

    for (const auto& [game, ids] : reported) {
        const std::vector<SqlMgr::Score> rows = rowsOf(game);
        EXPECT_LE(rows.size(), 5u) << "game " << game;
        std::vector<int> stored;
        for (const SqlMgr::Score& row : rows)
            stored.push_back(row.id);
        // A row's score is its id less the first id, so a better row has a larger id.
        const int weakestKept = rows.size() < 5 ? 0 : rows.back().id;
        for (const int reportedId : ids) {
            if (reportedId <= weakestKept) continue;
            EXPECT_NE(std::find(stored.begin(), stored.end(), reportedId), stored.end())
                << "game " << game << " lost row " << reportedId;
        }
    }
}

TEST_F(StoredHistoryTest, LeavingOnASlowDiskKeepsEveryPlayAllRowAndEveryReminder)
{
    // The child stores three Play-All runs behind a slow commit, starts a reminder pass for every
    // weekday on a host that takes 40 ms a reminder, and leaves at once the way the program does.
    const testsupport::Child child = testsupport::startChild({"slow-disk-exit", mDir.string()});
    ASSERT_GE(child.pid, 0);
    close(child.out);
    const int status = testsupport::waitForChild(child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<int> totals;
    for (const SqlMgr::Score& row : rowsOf(kGamePlayAll))
        totals.push_back(row.score);
    EXPECT_EQ(totals, (std::vector<int>{300, 200, 100}));

    std::ifstream in(mDir / DesktopHost::kScheduleFile);
    const nlohmann::json schedule = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(schedule.is_array());
    std::set<std::string> keys;
    for (const nlohmann::json& reminder : schedule)
        keys.insert(reminder.value("key", ""));
    EXPECT_EQ(keys.size(), 7u);
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(keys.count(ReminderSchedule::kWeekKeyPrefix + std::to_string(day))) << day;
}

} // namespace
