// The score history as the tests need it: the table the main menu makes at start-up, the rows
// of one game, and SQLite's own verdict on a database file.
#pragma once

#include "history/SqlMgr.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace testsupport {

inline void createScoreTable()
{
    SqlMgr::Session session;
    session.manager().createTable();
}

inline std::vector<SqlMgr::Score> historyRows(int gameId)
{
    SqlMgr::Session session;
    return session.manager().selectDataByGameId(gameId);
}

// What "pragma integrity_check" says of the file, read through a connection of its own: "ok" for
// a whole file, else SQLite's findings or why it could not be asked.
inline std::string integrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        const std::string why = "cannot open: " + std::string(db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return why;
    }
    std::string verdict = "no verdict";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        verdict = "cannot ask: " + std::string(sqlite3_errmsg(db));
    else if (sqlite3_step(stmt) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return verdict;
}

} // namespace testsupport
