// The local score history: one SQLite file, "score.db" in the writable directory, with the table
// "tab_score" of (id, player, game, score, local time stamp) and beside it "tab_replay" of (id,
// recording): a run's recording under its row's id, written in the row's transaction and trimmed
// with it. The id is the second the row was saved, so it also orders rows by time.
//
// One connection serves the whole process. The main thread and short worker threads both use it,
// each as open, a few statements, close. A caller's openSql() takes the connection for its thread
// until its closeSql(), so another thread's open waits instead of sharing or closing the handle
// under it. Statements always bind their values; nothing a caller passes is formatted into SQL.
//
// A close keeps the SQLite connection for the next open while the file stays as that close left
// it (same file and write-ahead log, sizes and change times): opening anew and reading the schema
// was half the work of building the main menu, which asks on every visit. A file deleted, replaced
// or written by anyone else in between gets a fresh connection, so nothing is ever written into a
// file that has gone.
//
// Results are written on the work queue's score history lane (post): a commit waits for the disk
// (milliseconds on a phone's flash), and the frame of a game over should not.
// Posted jobs run one at a time in the order they were posted; any other openSql() waits until
// everything posted so far has run, so whoever reads next sees every result posted before. The
// lane is drained before a manager goes; going to the background (where the system may end the
// app unasked) and leaving drain it through the work queue.
//
// Every commit is durable when it returns, also through a power cut: the file is in write-ahead-log
// mode with synchronous=FULL, so a commit appends to "score.db-wal" and syncs it, one wait for the
// disk. The log is copied back into the file by SQLite's checkpoints (every thousand pages, and at
// the last close). A damaged file (not a database, a malformed one, or a "tab_score" of another
// shape) never wedges the history: the first open of the process checks the file before anything
// writes to it, any statement that finds damage says so, and either way the file is moved aside as
// "score.db.corrupt" (numbered when one is there already, its log, index and journal beside it),
// logged, and a fresh database with the table takes its place; the statement then runs again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqlMgr {
public:
    struct Score {
        int id = 0;
        std::string player;
        int scene = 0;
        int score = 0;
        std::string update;
    };

    // Holds the connection for the current thread from construction to destruction.
    class Session {
    public:
        explicit Session(SqlMgr& manager);
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        bool isOpen() const { return mOpen; }
        SqlMgr& manager() { return mManager; }

    private:
        SqlMgr& mManager;
        bool mOpen;
    };

    static SqlMgr* instance();
    // Closes and deletes the process-wide instance; call it only while no thread has it open.
    static void destroyInstance();

    // The process uses instance(); a separate instance is for tests only.
    SqlMgr() = default;
    ~SqlMgr();
    SqlMgr(const SqlMgr&) = delete;
    SqlMgr& operator=(const SqlMgr&) = delete;

    // Opens "score.db" (creating it when missing) and keeps the connection for this thread,
    // waiting while another thread has it. Always pair with closeSql(), whatever this returns.
    // A nested open on the same thread reuses the connection.
    bool openSql();
    // Releases what this thread's openSql() took. False, and nothing happens, when this thread
    // has nothing open.
    bool closeSql();

    // Creates the table; false when it exists already (its rows stay).
    bool createTable();
    // Stores a row. When another row already has the id (two saves in one second) the row goes
    // under the next free id above it; its time stamp still tells when it was saved.
    // `storedId` (when given) receives the id the row went under.
    bool insertData(int id, const std::string& player, int gameId, int score, const std::string& update,
                    int* storedId = nullptr);
    std::vector<Score> selectAllData();
    // The game's rows, highest score first.
    std::vector<Score> selectDataByGameId(int gameId);
    bool deleteAllData();
    bool deleteData(int id);
    // Deletes every row of the game after its `keep` best (in the order the game's rows are
    // listed), in one statement.
    bool deleteBeyondBest(int gameId, int keep);
    // One transaction around several statements (a result's row and its trimming), so they reach
    // the disk together with one commit.
    bool beginTransaction();
    bool commitTransaction();

    // A run's recording under its row's id (replacing one there). createTable() makes its table.
    bool insertRecording(int id, const std::vector<uint8_t>& recording);
    // The recording stored under a row's id; nothing when there is none, or when it is larger
    // than `maxBytes` (logged).
    std::optional<std::vector<uint8_t>> selectRecording(int id, size_t maxBytes);
    // The ids that have a recording.
    std::vector<int> selectRecordedIds();
    // Deletes the recordings whose row is gone (after trimming).
    bool deleteOrphanRecordings();

    // Runs `job` on the work queue's score history lane after every job posted before it; the job
    // opens and closes the connection itself.
    void post(std::function<void(SqlMgr&)> job);
    // Returns once every job posted to the lane before the call has run (at once from the lane's
    // own task), or when the queue's drain bound has passed.
    void waitForPosted();

private:
    bool execute(const char* what, const char* sql);
    // Whether the open file has the recordings' table (a file made before recordings has not).
    bool hasReplayTable();
    // The column names `sql` lists (a pragma_table_info select); false when it fails.
    bool columnNames(const char* sql, std::vector<std::string>& names);
    std::vector<Score> selectRows(const char* what, const char* sql, const int* gameId);
    bool insertRow(int id, const std::string& player, int gameId, int score, const std::string& update, int* rc);
    long long nextFreeIdAbove(int id);
    // Opens the file and sets the connection up; false (logged) when SQLite cannot open it.
    bool connect();
    // Puts the checked connection's file in write-ahead-log mode (the browser: rollback journal).
    void useJournalMode();
    // "" when the open file is a sound database whose table, if any, is ours; else what is wrong.
    std::string damage();
    // Moves the damaged file aside and starts a fresh database with the table; false when even
    // that cannot be opened.
    bool startAfresh(const std::string& why);
    // After a statement's result code: when it tells of a damaged file, starts afresh and says so.
    bool recoveredFrom(int rc, const char* what);

    // Keeps the connection of a close for the next open (under mLock), or closes it when it cannot
    // be trusted to name the file any more; false when that close fails.
    bool keepConnection();
    // The kept connection, when the file is still the one it was kept for; else it is closed.
    bool reuseKeptConnection();
    // The selects are prepared once per connection and kept with it (under mLock): preparing the
    // history's select again on every visit to the main menu was a third of the work of the tap
    // that goes home. A kept statement is reset after each use, so it holds no read lock between
    // uses, and is finalised before its connection is closed (close_v2 would otherwise leave the
    // connection open until then). Null, with SQLite's code in `rc`, when it cannot be prepared.
    sqlite3_stmt* prepared(const char* sql, int& rc);
    // Finalises the connection's kept statements and closes it.
    int closeConnection(sqlite3* db);

    sqlite3* mDatabase = nullptr;
    // Between a close and the next open: the connection, its path and how the file looked then.
    struct FileLook {
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0, changedNs = 0;
        unsigned long long logInode = 0; // the write-ahead log beside it
        long long logSize = 0, logModifiedNs = 0;
        bool operator==(const FileLook&) const = default;
    };
    // False when the file cannot be looked at (gone, or the directory is).
    static bool lookOf(const std::string& path, FileLook& look);
    sqlite3* mKept = nullptr;
    struct Prepared {
        sqlite3* db;
        const char* sql; // one of the statement texts of SqlMgr.cpp, compared by address
        sqlite3_stmt* stmt;
    };
    std::vector<Prepared> mPrepared;
    std::string mKeptPath;
    FileLook mKeptLook;
    std::recursive_mutex mLock;
    std::atomic<std::thread::id> mOwner{};
    int mOpenDepth = 0;    // only touched by the owning thread, under mLock
    bool mChecked = false; // whether this instance has checked the file once (under mLock)
    // Whether this connection has made or found the table and its index (under mLock).
    bool mTableKnown = false;
};
