// What a finished game leaves in the settings store and the score history: its last and best
// score (with the leaderboard submission), a history row trimmed to the game's five best rows,
// the interstitial count and the last game shown. The result overlay decides when; these rules
// decide what, and they need no scene, so tests (and the Play-All worker) call them directly.
//
// Everything here may run on any thread: the settings store and the score database both take
// their own locks, and nothing here keeps state of its own.
#pragma once

#include "base/Constants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace StoredResults {

// The five best rows of each game id stay in the score history.
inline constexpr size_t kHistoryRowsKept = 5;
// Every seventh counted result shows an interstitial.
inline constexpr int kInterstitialEvery = 7;

// The stored best of a game id 1..5; 0 for any other id.
int bestOf(GameId id);
// Stores the best of a game id 1..5 and submits it to the game's leaderboard; nothing for other ids.
void saveBest(GameId id, int best);
// Stores the last score of a game id 1..5; nothing for other ids.
void saveLast(GameId id, int score);

// Adds a history row (id: the second of the call; under game id 0 for a Play-All run) with the
// run's recording when given, and trims the game's rows (and their recordings) to the five best, in
// one transaction on the history's writer thread: the call returns at once, and the next open of
// the history on any thread sees the row. A recording over Recording::kMaxBytes is left out
// (logged). Each step only logs its outcome.
void saveHistoryRow(int gameId, const std::string& player, int score, std::vector<uint8_t> recording = {});
// The same, written on the calling thread before it returns (a worker thread that may wait for the
// disk itself); it still comes after every row posted before it.
void saveHistoryRowOnThisThread(int gameId, const std::string& player, int score, std::vector<uint8_t> recording = {});
// Rows whose commit the disk refused are kept and go in with the next row; this waits for the rows
// posted so far and tries the refused ones again now (going to the background, leaving).
void saveRefusedHistoryRows();

// Counts a shown result once every game has a best; true when this result is one that shows an
// interstitial. Results before that are not counted.
bool countResultForInterstitial();

// The game whose result was shown last (0 after a finished Play-All run), for the ranking screen.
void saveLastGamesNumber(GameId id);

} // namespace StoredResults

namespace UtilitiesFunc {

// True when every one of the five games has a stored best above 0.
bool isAllScoreNotZero();
// True when the player has already rated this version of the app (the stored rated version
// equals the stored installed version).
bool checkSaveRate();

} // namespace UtilitiesFunc
