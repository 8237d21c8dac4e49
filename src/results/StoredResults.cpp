// Checks on the stored results that several screens make (the main menu's banner, the result
// overlay's interstitial and rate offers) and the writes of a finished game. They read the game
// table, so they live here with the stored results rather than among the toolkit's helpers.
#include "results/StoredResults.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "history/SqlMgr.h"
#include "host/NativeController.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Log.h"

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

void writeHistoryRow(SqlMgr& sql, int gameId, const std::string& player, int score, int now, const std::string& date)
{
    engine::log("open = %d", sql.openSql() ? 1 : 0);
    // The row and the trimming are one transaction: one commit reaches the disk, and a result is
    // never stored half.
    const bool inTransaction = sql.beginTransaction();
    engine::log("insert = %d", sql.insertData(now, player, gameId, score, date) ? 1 : 0);

    const std::vector<SqlMgr::Score> rows = sql.selectDataByGameId(gameId);
    for (const SqlMgr::Score& row : rows)
        engine::log("mSqlGameScores score(id=%d), player=%s, scene=%d, score=%d, update=%s", row.id, row.player.c_str(),
                    row.scene, row.score, row.update.c_str());

    // Rows come best first; everything after the kept ones goes in one statement.
    if (rows.size() > kHistoryRowsKept) {
        const bool deleted = sql.deleteBeyondBest(gameId, static_cast<int>(kHistoryRowsKept));
        for (size_t i = rows.size(); i-- > kHistoryRowsKept;)
            engine::log("DEL(%d) = %d", rows[i].id, deleted ? 1 : 0);
    }
    if (inTransaction) sql.commitTransaction();
    sql.closeSql();
}

} // namespace

void saveHistoryRow(int gameId, const std::string& player, int score)
{
    // The time is the moment of the result, not of the write.
    const int now = UtilitiesFunc::getNowSecond();
    const std::string date = UtilitiesFunc::getYYYYMMDDhhmmss(now);
    SqlMgr::instance()->post([=](SqlMgr& sql) { writeHistoryRow(sql, gameId, player, score, now, date); });
}

void saveHistoryRowOnThisThread(int gameId, const std::string& player, int score)
{
    const int now = UtilitiesFunc::getNowSecond();
    writeHistoryRow(*SqlMgr::instance(), gameId, player, score, now, UtilitiesFunc::getYYYYMMDDhhmmss(now));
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
