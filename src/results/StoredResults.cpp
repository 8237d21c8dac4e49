// Checks on the stored results that several screens make (the main menu's banner, the result
// overlay's interstitial and rate offers) and the writes of a finished game. They read the game
// table, so they live here with the stored results rather than among the toolkit's helpers.
#include "results/StoredResults.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "history/Recording.h"
#include "history/SqlMgr.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Log.h"
#include "engine/UnsavedWork.h"

#include <mutex>

#include <vector>

bool UtilitiesFunc::isAllScoreNotZero()
{
    for (const GameInfo& game : kGames)
        if (SaveData::loadInt(game.bestKey) == 0) return false;
    return true;
}

bool UtilitiesFunc::checkSaveRate()
{
    return SaveData::loadString(UDKEY_RATE_VERSION) == SaveData::loadString(UDKEY_THIS_VERSION);
}

namespace StoredResults {

int bestOf(GameId id)
{
    const GameInfo* game = findGame(id);
    return game ? SaveData::loadInt(game->bestKey) : 0;
}

void saveBest(GameId id, int best)
{
    const GameInfo* game = findGame(id);
    if (!game) return;
    SaveData::saveInt(game->bestKey, best);
    NativeController::sendLearderBoard(game->leaderboard, best);
}

void saveLast(GameId id, int score)
{
    if (const GameInfo* game = findGame(id)) SaveData::saveInt(game->lastKey, score);
}

namespace {

struct HistoryRow {
    int gameId = 0;
    std::string player;
    int score = 0;
    int now = 0;
    std::string date;
    std::vector<uint8_t> recording; // empty: the row has none
};

// Rows whose commit the disk refused (a full disk), oldest first: they go in again, before the row
// that follows them, with the next row stored and when the app waits for what it refused.
std::mutex gRefusedLock;
std::vector<HistoryRow> gRefused;

// Adds `row` and trims its game's rows to the kept ones, in one statement that finds nothing to
// delete while the game has no more (within the caller's transaction).
bool insertAndTrim(SqlMgr& sql, const HistoryRow& row)
{
    int id = row.now;
    const bool inserted = sql.insertData(row.now, row.player, row.gameId, row.score, row.date, &id);
    bool recorded = true;
    if (inserted && !row.recording.empty()) recorded = sql.insertRecording(id, row.recording);
    // The recordings of the trimmed rows go with them.
    sql.deleteBeyondBest(row.gameId, static_cast<int>(kHistoryRowsKept));
    sql.deleteOrphanRecordings();
    return inserted && recorded;
}

// Writes the refused rows and then `row` (when given) in one transaction: one commit reaches the
// disk, and a result is never stored half. What the disk refuses again is kept for the next try.
// One log line a save, whatever the size of the history.
void writeHistoryRows(SqlMgr& sql, const HistoryRow* row)
{
    std::vector<HistoryRow> rows;
    {
        std::lock_guard lock(gRefusedLock);
        rows.swap(gRefused);
    }
    if (row) rows.push_back(*row);
    if (rows.empty()) return;

    const bool open = sql.openSql();
    const bool inTransaction = sql.beginTransaction();
    bool written = open;
    for (const HistoryRow& each : rows)
        written = insertAndTrim(sql, each) && written;
    if (inTransaction) written = sql.commitTransaction() && written;
    sql.closeSql();
    const HistoryRow& last = rows.back();
    engine::log("StoredResults: %s %zu history row%s (the last of game %d, score %d), each game kept to its %zu best",
                written ? "stored" : "could not store", rows.size(), rows.size() == 1 ? "" : "s", last.gameId,
                last.score, kHistoryRowsKept);

    std::lock_guard lock(gRefusedLock);
    if (!written) gRefused.insert(gRefused.begin(), rows.begin(), rows.end());
    engine::UnsavedWork::report(engine::DurableWriter::ScoreHistory, !gRefused.empty());
}

void writeHistoryRow(SqlMgr& sql, HistoryRow row)
{
    writeHistoryRows(sql, &row);
}

// The recording as it is stored with its row: nothing when it is over the cap (logged).
std::vector<uint8_t> storableRecording(std::vector<uint8_t> recording)
{
    if (recording.size() <= Recording::kMaxBytes) return recording;
    engine::log("StoredResults: the run's recording is %zu bytes, more than %zu; the row is stored without it",
                recording.size(), Recording::kMaxBytes);
    return {};
}

} // namespace

void saveHistoryRow(int gameId, const std::string& player, int score, std::vector<uint8_t> recording)
{
    // The time is the moment of the result, not of the write.
    const int now = UtilitiesFunc::getNowSecond();
    HistoryRow row{
        gameId, player, score, now, UtilitiesFunc::getYYYYMMDDhhmmss(now), storableRecording(std::move(recording))};
    SqlMgr::instance()->post([row = std::move(row)](SqlMgr& sql) { writeHistoryRow(sql, row); });
}

void saveHistoryRowOnThisThread(int gameId, const std::string& player, int score, std::vector<uint8_t> recording)
{
    const int now = UtilitiesFunc::getNowSecond();
    writeHistoryRow(*SqlMgr::instance(), {gameId, player, score, now, UtilitiesFunc::getYYYYMMDDhhmmss(now),
                                          storableRecording(std::move(recording))});
}

void saveRefusedHistoryRows()
{
    SqlMgr::instance()->waitForPosted();
    {
        std::lock_guard lock(gRefusedLock);
        if (gRefused.empty()) return;
    }
    SqlMgr::instance()->post([](SqlMgr& sql) { writeHistoryRows(sql, nullptr); });
    SqlMgr::instance()->waitForPosted();
}

bool countResultForInterstitial()
{
    if (!UtilitiesFunc::isAllScoreNotZero()) return false;
    // At the top of the range the count wraps by the period, so every 7th stays every 7th.
    const int count = SaveData::addInt(UDKEY_GAME_RESULT_COUNT, 1, kInterstitialEvery);
    return count % kInterstitialEvery == 0;
}

void saveLastGamesNumber(GameId id)
{
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, id);
}

} // namespace StoredResults
