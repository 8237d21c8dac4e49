// The score history as the tests need it: the table the main menu makes at start-up, and the rows
// of one game.
#pragma once

#include "history/SqlMgr.h"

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

} // namespace testsupport
