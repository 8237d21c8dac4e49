#include "history/SqlMgr.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"
#include "toolkit/UtilitiesFunc.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr const char* kDatabaseFile = "score.db";
constexpr const char* kLogSuffix = "-wal";
constexpr const char* kIndexSuffix = "-shm"; // the log's index, shared by the file's connections
// A commit appends its pages to the write-ahead log and syncs the log once; a power cut right after
// a commit keeps it. (A rollback journal syncs four or five times a commit: the journal, its
// directory, the file, the journal's removal.) The browser keeps the rollback journal: its files
// live in memory and are copied to IndexedDB whole, where a log and its shared-memory index beside
// the file would be two more files that must travel together.
constexpr const char* kDurability = "pragma synchronous=FULL";
#if defined(__EMSCRIPTEN__)
constexpr const char* kJournalMode = "pragma journal_mode=delete";
#else
constexpr const char* kJournalMode = "pragma journal_mode=wal";
#endif
constexpr const char* kQuickCheck = "pragma quick_check";
// What the schema may hold: our table, its index, and the table SQLite keeps for autoincrement. A
// trigger or a view of a planted file would run inside our own statements.
constexpr const char* kSchemaEntries = "select type, name, tbl_name from sqlite_schema order by name";
constexpr const char* kSchemaAllowed[][3] = {{"table", "sqlite_sequence", "sqlite_sequence"},
                                             {"table", "tab_replay", "tab_replay"},
                                             {"table", "tab_score", "tab_score"},
                                             {"index", "tab_score_game", "tab_score"}};
// A statement that runs past this many steps of SQLite's machine is stopped: every statement of the
// history takes a few thousand at most, and nothing a file holds may keep one running for ever.
constexpr int kProgressInterval = 10000;
constexpr int kMaxStatementSteps = 50000000;
constexpr const char* kTableColumns = "select name from pragma_table_info('tab_score') order by cid";
constexpr const char* kColumnNames[] = {"columu_score_id", "columu_player", "columu_game_id", "columu_game_score",
                                        "columu_update"};
constexpr const char* kReplayTableColumns = "select name from pragma_table_info('tab_replay') order by cid";
constexpr const char* kReplayColumnNames[] = {"columu_score_id", "columu_recording"};
// Files SQLite keeps beside the database; they belong to the damaged file and go aside with it.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

constexpr const char* kCreateTable = "create table tab_score(columu_score_id integer primary key autoincrement, "
                                     "columu_player text, columu_game_id integer, columu_game_score integer, "
                                     "columu_update text)";
constexpr const char* kInsert = "insert into tab_score values(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelectAll =
    "select columu_score_id, columu_player, columu_game_id, columu_game_score, columu_update from tab_score";
constexpr const char* kSelectByGame =
    "select columu_score_id, columu_player, columu_game_id, columu_game_score, columu_update from tab_score "
    "where columu_game_id = ?1 order by columu_game_score desc";
constexpr const char* kDeleteAll = "delete from tab_score";
constexpr const char* kDeleteAllRecordings = "delete from tab_replay";
constexpr const char* kReplayTableExists = "select 1 from sqlite_master where type = 'table' and name = 'tab_replay'";
constexpr const char* kDeleteOne = "delete from tab_score where columu_score_id = ?1";
// A run's recording, beside its row in tab_score under the same id. A file made before recordings
// has no such table: it is made on the first open that asks for the tables.
constexpr const char* kCreateReplayTable = "create table if not exists tab_replay(columu_score_id integer primary key, "
                                           "columu_recording blob not null)";
constexpr const char* kInsertRecording = "insert or replace into tab_replay values(?1, ?2)";
constexpr const char* kSelectRecording = "select columu_recording from tab_replay where columu_score_id = ?1";
constexpr const char* kSelectRecordedIds = "select columu_score_id from tab_replay";
constexpr const char* kDeleteRecording = "delete from tab_replay where columu_score_id = ?1";
// Recordings whose row has gone (trimmed or deleted) go with it.
constexpr const char* kDeleteOrphanRecordings =
    "delete from tab_replay where columu_score_id not in (select columu_score_id from tab_score)";
// Every row of a game after its `keep` best, in the order the rows are listed: one statement.
constexpr const char* kDeleteBeyondBest =
    "delete from tab_score where columu_score_id in (select columu_score_id from tab_score "
    "where columu_game_id = ?1 order by columu_game_score desc limit -1 offset ?2)";
// Rows are looked up by game; the index keeps that from scanning the whole table.
constexpr const char* kCreateGameIndex = "create index if not exists tab_score_game on tab_score(columu_game_id)";
// The smallest id above `?1` that no row holds: the first row at or above it whose successor is free.
constexpr const char* kNextFreeId = "select t.columu_score_id + 1 from tab_score t where t.columu_score_id >= ?1 "
                                    "and not exists (select 1 from tab_score u "
                                    "where u.columu_score_id = t.columu_score_id + 1) "
                                    "order by t.columu_score_id limit 1";

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db != nullptr) mRc = sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(mStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return mRc == SQLITE_OK && mStmt != nullptr; }
    int prepareResult() const { return mRc; }
    sqlite3_stmt* get() const { return mStmt; }

private:
    sqlite3_stmt* mStmt = nullptr;
    int mRc = SQLITE_MISUSE;
};

std::string columnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

bool tellsOfDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's progress handler: stops the running statement once it has taken too many steps.
int stopEndlessStatement(void* database)
{
    auto* db = static_cast<sqlite3*>(database);
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt) && sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0) > kMaxStatementSteps) {
            engine::log("SqlMgr: stopping a statement past %d steps: %s", kMaxStatementSteps, sqlite3_sql(stmt));
            return 1;
        }
    }
    return 0;
}

std::string databasePath()
{
    return engine::Files::instance()->writableDir() + kDatabaseFile;
}

// Moves the database and its side files aside without overwriting an earlier damaged copy.
void keepAside(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside = path + ".corrupt";
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".corrupt." + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        engine::log("SqlMgr: cannot move the damaged %s aside to %s: %s; removing it", path.c_str(), aside.c_str(),
                    ec.message().c_str());
        fs::remove(path, ec);
    } else {
        engine::log("SqlMgr: kept the damaged score history as %s", aside.c_str());
    }
    for (const char* side : kSideFiles)
        if (fs::exists(path + side, ec)) fs::rename(path + side, aside + side, ec);
}

std::optional<SqlMgr>& instanceSlot()
{
    static std::optional<SqlMgr> slot;
    return slot;
}

std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

SqlMgr::Session::Session(SqlMgr& manager) : mManager(manager), mOpen(manager.openSql()) {}
SqlMgr::Session::Session() : Session(*SqlMgr::instance()) {}
SqlMgr::Session::~Session()
{
    mManager.closeSql();
}

SqlMgr* SqlMgr::instance()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    std::optional<SqlMgr>& slot = instanceSlot();
    if (!slot) slot.emplace();
    return &*slot;
}

void SqlMgr::destroyInstance()
{
    std::lock_guard<std::mutex> guard(instanceLock());
    instanceSlot().reset();
}

SqlMgr::~SqlMgr()
{
    waitForPosted(); // the jobs hold this manager
    if (mDatabase != nullptr) closeConnection(mDatabase);
    if (mKept != nullptr) closeConnection(mKept);
}

// --- the writer: the score history's lane of the work queue ---

void SqlMgr::post(std::function<void(SqlMgr&)> job)
{
    engine::WorkQueue::instance()->post(engine::Lane::ScoreHistory, [this, job = std::move(job)] { job(*this); });
}

void SqlMgr::waitForPosted()
{
    engine::WorkQueue::instance()->drain(engine::Lane::ScoreHistory);
}

bool SqlMgr::openSql()
{
    // Whoever opens next sees every result posted so far (not the writer itself, nor a nested open).
    if (mOwner.load() != std::this_thread::get_id()) waitForPosted();
    mLock.lock();
    mOwner.store(std::this_thread::get_id());
    if (++mOpenDepth > 1) return mDatabase != nullptr;

    const bool reused = reuseKeptConnection();
    if (!reused && !connect()) return false;
    if (!mChecked) {
        mChecked = true;
        const std::string why = damage();
        if (!why.empty()) return startAfresh(why);
    }
    // Only once the file has passed its check: a damaged file goes aside exactly as it was found.
    if (!reused) useJournalMode();
    return true;
}

bool SqlMgr::connect()
{
    mDatabase = nullptr;
    mTableKnown = false;
    const std::string path = databasePath();
    const int rc = sqlite3_open(path.c_str(), &mDatabase);
    if (rc != SQLITE_OK) {
        engine::log("SqlMgr: cannot open %s: %s", path.c_str(),
                    mDatabase != nullptr ? sqlite3_errmsg(mDatabase) : sqlite3_errstr(rc));
        return false;
    }
    sqlite3_extended_result_codes(mDatabase, 1);
    // Functions and virtual tables named by the file's schema are not run with our trust.
    sqlite3_db_config(mDatabase, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_progress_handler(mDatabase, kProgressInterval, stopEndlessStatement, mDatabase);
    // Setting it reads the file; damage is found and mended by the statement that follows.
    const int durable = sqlite3_exec(mDatabase, kDurability, nullptr, nullptr, nullptr);
    if (durable != SQLITE_OK && !tellsOfDamage(durable))
        engine::log("SqlMgr: cannot make commits durable in %s: %s", path.c_str(), sqlite3_errmsg(mDatabase));
    return true;
}

void SqlMgr::useJournalMode()
{
    // The mode is stored in the file, so this finds it set on every open but the first. A file
    // that turns out damaged here is mended by the statement that follows.
    const int rc = sqlite3_exec(mDatabase, kJournalMode, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !tellsOfDamage(rc))
        engine::log("SqlMgr: cannot set the journal mode of %s: %s", databasePath().c_str(), sqlite3_errmsg(mDatabase));
}

std::string SqlMgr::damage()
{
    {
        Statement check(mDatabase, kQuickCheck);
        if (!check.ok()) return sqlite3_errmsg(mDatabase);
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return sqlite3_errmsg(mDatabase);
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") return "integrity check: " + verdict;
    }
    {
        Statement schema(mDatabase, kSchemaEntries);
        if (!schema.ok()) return sqlite3_errmsg(mDatabase);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            const std::string type = columnText(schema.get(), 0), name = columnText(schema.get(), 1),
                              table = columnText(schema.get(), 2);
            const bool allowed = std::any_of(std::begin(kSchemaAllowed), std::end(kSchemaAllowed), [&](const auto& e) {
                return type == e[0] && name == e[1] && table == e[2];
            });
            if (!allowed) return "its schema holds " + type + " " + name + ", which is not ours";
        }
        if (rc != SQLITE_DONE) return sqlite3_errmsg(mDatabase);
    }
    std::vector<std::string> names;
    if (!columnNames(kReplayTableColumns, names)) return sqlite3_errmsg(mDatabase);
    if (!names.empty() &&
        names != std::vector<std::string>(std::begin(kReplayColumnNames), std::end(kReplayColumnNames)))
        return "its table tab_replay has other columns";
    if (!columnNames(kTableColumns, names)) return sqlite3_errmsg(mDatabase);
    if (names.empty()) return ""; // a fresh file: the table is made later
    if (names != std::vector<std::string>(std::begin(kColumnNames), std::end(kColumnNames)))
        return "its table tab_score has other columns";
    return "";
}

bool SqlMgr::columnNames(const char* sql, std::vector<std::string>& names)
{
    names.clear();
    Statement columns(mDatabase, sql);
    if (!columns.ok()) return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW)
        names.push_back(columnText(columns.get(), 0));
    return rc == SQLITE_DONE;
}

bool SqlMgr::startAfresh(const std::string& why)
{
    const std::string path = databasePath();
    engine::log("SqlMgr: %s is damaged (%s); starting a fresh score history", path.c_str(), why.c_str());
    // The last close would copy the log into the file and delete it: both go aside as they were.
    sqlite3_db_config(mDatabase, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeConnection(mDatabase);
    mDatabase = nullptr;
    keepAside(path);
    if (!connect()) return false;
    useJournalMode();
    if (sqlite3_exec(mDatabase, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(mDatabase, kCreateReplayTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        engine::log("SqlMgr: cannot start a fresh %s: %s", path.c_str(), sqlite3_errmsg(mDatabase));
        return false;
    }
    return true;
}

bool SqlMgr::recoveredFrom(int rc, const char* what)
{
    if (!tellsOfDamage(rc)) return false;
    return startAfresh(std::string(what) + ": " + sqlite3_errstr(rc));
}

bool SqlMgr::closeSql()
{
    if (mOwner.load() != std::this_thread::get_id()) {
        engine::log("SqlMgr: close without an open on this thread");
        return false;
    }
    bool ok = true;
    if (--mOpenDepth == 0) {
        ok = keepConnection();
        mDatabase = nullptr;
        mOwner.store(std::thread::id());
    }
    mLock.unlock();
    return ok;
}

bool SqlMgr::lookOf(const std::string& path, FileLook& look)
{
    // Another connection's commit reaches only the log; a log that is not there looks as zeros.
    struct stat log {};
    if (stat((path + kLogSuffix).c_str(), &log) == 0) {
        look.logInode = static_cast<unsigned long long>(log.st_ino);
        look.logSize = static_cast<long long>(log.st_size);
        look.logModifiedNs = static_cast<long long>(log.st_mtim.tv_sec) * 1000000000LL + log.st_mtim.tv_nsec;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    look.device = static_cast<unsigned long long>(st.st_dev);
    look.inode = static_cast<unsigned long long>(st.st_ino);
    look.size = static_cast<long long>(st.st_size);
    look.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    look.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return true;
}

bool SqlMgr::keepConnection()
{
    if (mKept != nullptr) closeConnection(mKept); // (not expected: an open takes it)
    mKept = nullptr;
    if (mDatabase == nullptr) return true; // closing no handle is a harmless no-op, as it always was
    // Only an idle connection is kept (no transaction left open), and only one whose file can
    // be recognised at the next open.
    mKeptPath = databasePath();
    if (sqlite3_get_autocommit(mDatabase) != 0 && lookOf(mKeptPath, mKeptLook)) {
        mKept = mDatabase;
        return true;
    }
    // close_v2 never leaves the handle half-open: it closes now, or as soon as the last
    // statement is finalised, so forgetting the handle here is always right.
    return closeConnection(mDatabase) == SQLITE_OK;
}

bool SqlMgr::reuseKeptConnection()
{
    if (mKept == nullptr) return false;
    sqlite3* kept = mKept;
    mKept = nullptr;
    FileLook now;
    const bool samePath = databasePath() == mKeptPath;
    const bool there = lookOf(mKeptPath, now);
    if (samePath && there && now == mKeptLook) {
        mDatabase = kept;
        return true;
    }
    // A log left beside a file that has gone (deleted, or another file moved into its place) still
    // holds pages of the file that went: the next connection would read them as the new file's.
    const bool fileGone = !there || now.device != mKeptLook.device || now.inode != mKeptLook.inode;
    const bool logAsLeft = mKeptLook.logInode != 0 && now.logInode == mKeptLook.logInode &&
                           now.logSize == mKeptLook.logSize && now.logModifiedNs == mKeptLook.logModifiedNs;
    closeConnection(kept);
    if (samePath && fileGone && logAsLeft) {
        std::error_code ec;
        std::filesystem::remove(mKeptPath + kLogSuffix, ec);
        std::filesystem::remove(mKeptPath + kIndexSuffix, ec);
    }
    return false;
}

sqlite3_stmt* SqlMgr::prepared(const char* sql, int& rc)
{
    for (const Prepared& p : mPrepared)
        if (p.db == mDatabase && p.sql == sql) {
            rc = SQLITE_OK;
            return p.stmt;
        }
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(mDatabase, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    mPrepared.push_back({mDatabase, sql, stmt});
    return stmt;
}

int SqlMgr::closeConnection(sqlite3* db)
{
    std::erase_if(mPrepared, [db](const Prepared& p) {
        if (p.db != db) return false;
        sqlite3_finalize(p.stmt);
        return true;
    });
    return sqlite3_close_v2(db);
}

bool SqlMgr::execute(const char* what, const char* sql)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: %s without an open database", what);
        return false;
    }
    int rc = sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && recoveredFrom(rc, what)) rc = sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) engine::log("SqlMgr: %s failed: %s", what, sqlite3_errmsg(mDatabase));
    return rc == SQLITE_OK;
}

bool SqlMgr::createTable()
{
    // Every visit to the main menu asks for the table; finding it there already is the usual
    // answer (false), not a failure worth a warning.
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        if (mDatabase && mTableKnown) {
            // This connection made or found the table and its index before, and a kept connection
            // is only handed out while nobody else has changed the file.
            engine::log("SqlMgr: the score table is there already");
            return false;
        }
        if (mDatabase) {
            Statement exists(mDatabase, "select 1 from sqlite_master where type = 'table' and name = 'tab_score'");
            if (exists.ok() && sqlite3_step(exists.get()) == SQLITE_ROW) {
                engine::log("SqlMgr: the score table is there already");
                mTableKnown = execute("index the rows by game", kCreateGameIndex) &&
                              execute("create the recordings' table", kCreateReplayTable);
                return false;
            }
        }
    }
    const bool created = execute("create table", kCreateTable);
    if (created)
        mTableKnown = execute("index the rows by game", kCreateGameIndex) &&
                      execute("create the recordings' table", kCreateReplayTable);
    return created;
}

bool SqlMgr::beginTransaction()
{
    return execute("begin a transaction", "begin immediate");
}

bool SqlMgr::commitTransaction()
{
    if (execute("commit", "commit")) return true;
    // A commit the disk refused leaves the transaction open: it is rolled back, so the next one starts clean.
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase != nullptr && sqlite3_get_autocommit(mDatabase) == 0) execute("roll back", "rollback");
    return false;
}

bool SqlMgr::deleteBeyondBest(int gameId, int keep)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: trimming without an open database");
        return false;
    }
    Statement trim(mDatabase, kDeleteBeyondBest);
    if (!trim.ok()) {
        engine::log("SqlMgr: trimming failed: %s", sqlite3_errmsg(mDatabase));
        return false;
    }
    sqlite3_bind_int(trim.get(), 1, gameId);
    sqlite3_bind_int(trim.get(), 2, keep);
    const int rc = sqlite3_step(trim.get());
    if (rc != SQLITE_DONE) engine::log("SqlMgr: trimming failed: %s", sqlite3_errmsg(mDatabase));
    return rc == SQLITE_DONE;
}

bool SqlMgr::deleteAllData()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (!execute("delete all rows", kDeleteAll)) return false;
    return !hasReplayTable() || execute("delete all recordings", kDeleteAllRecordings);
}

bool SqlMgr::hasReplayTable()
{
    Statement exists(mDatabase, kReplayTableExists);
    return exists.ok() && sqlite3_step(exists.get()) == SQLITE_ROW;
}

bool SqlMgr::insertRow(int id, const std::string& player, int gameId, int score, const std::string& update, int* rc)
{
    Statement insert(mDatabase, kInsert);
    if (!insert.ok()) {
        *rc = insert.prepareResult();
        return false;
    }
    sqlite3_bind_int(insert.get(), 1, id);
    sqlite3_bind_text(insert.get(), 2, player.c_str(), static_cast<int>(player.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert.get(), 3, gameId);
    sqlite3_bind_int(insert.get(), 4, score);
    sqlite3_bind_text(insert.get(), 5, update.c_str(), static_cast<int>(update.size()), SQLITE_TRANSIENT);
    *rc = sqlite3_step(insert.get());
    return *rc == SQLITE_DONE;
}

long long SqlMgr::nextFreeIdAbove(int id)
{
    Statement query(mDatabase, kNextFreeId);
    if (!query.ok()) return -1;
    sqlite3_bind_int(query.get(), 1, id);
    if (sqlite3_step(query.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(query.get(), 0);
}

bool SqlMgr::insertData(int id, const std::string& player, int gameId, int score, const std::string& update,
                        int* storedId)
{
    if (storedId) *storedId = id;
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: insert without an open database");
        return false;
    }
    int rc = SQLITE_OK;
    if (insertRow(id, player, gameId, score, update, &rc)) return true;
    if (recoveredFrom(rc, "insert") && insertRow(id, player, gameId, score, update, &rc)) return true;

    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        // Two rows saved within one second: keep the second under the next id nobody holds.
        const long long freeId = nextFreeIdAbove(id);
        if (freeId > id && freeId <= INT_MAX) {
            engine::log("SqlMgr: id %d is taken; storing the row under %lld", id, freeId);
            if (insertRow(static_cast<int>(freeId), player, gameId, score, update, &rc)) {
                if (storedId) *storedId = static_cast<int>(freeId);
                return true;
            }
        }
    }
    engine::log("SqlMgr: insert of id %d failed: %s", id, sqlite3_errmsg(mDatabase));
    return false;
}

std::vector<SqlMgr::Score> SqlMgr::selectRows(const char* what, const char* sql, const int* gameId)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    std::vector<Score> rows;
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: %s without an open database", what);
        return rows;
    }
    int rc = SQLITE_ROW;
    sqlite3_stmt* select = prepared(sql, rc);
    if (select == nullptr) {
        engine::log("SqlMgr: %s failed: %s", what, sqlite3_errmsg(mDatabase));
    } else {
        if (gameId != nullptr) sqlite3_bind_int(select, 1, *gameId);
        // Cells are read as text and turned into numbers the lenient way: a cell that holds no
        // number reads as 0 instead of failing the whole list.
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            Score row;
            row.id = UtilitiesFunc::stoi(columnText(select, 0), nullptr, 10);
            row.player = columnText(select, 1);
            row.scene = UtilitiesFunc::stoi(columnText(select, 2), nullptr, 10);
            row.score = UtilitiesFunc::stoi(columnText(select, 3), nullptr, 10);
            row.update = columnText(select, 4);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            engine::log("SqlMgr: %s failed: %s", what, sqlite3_errmsg(mDatabase));
            rows.clear();
        }
        // Ready for the next use, and no longer reading: a statement left stepping would hold a
        // read lock on the file between uses.
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
    }
    // Once the statement is done; a fresh history has no rows to give.
    if (rc != SQLITE_DONE) recoveredFrom(rc, what);
    return rows;
}

std::vector<SqlMgr::Score> SqlMgr::selectAllData()
{
    return selectRows("select all rows", kSelectAll, nullptr);
}

std::vector<SqlMgr::Score> SqlMgr::selectDataByGameId(int gameId)
{
    return selectRows("select rows of a game", kSelectByGame, &gameId);
}

bool SqlMgr::deleteData(int id)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: delete without an open database");
        return false;
    }
    int rc = SQLITE_DONE;
    {
        Statement remove(mDatabase, kDeleteOne);
        if (!remove.ok()) {
            rc = remove.prepareResult();
        } else {
            sqlite3_bind_int(remove.get(), 1, id);
            rc = sqlite3_step(remove.get());
        }
        if (rc == SQLITE_DONE && hasReplayTable()) {
            Statement recording(mDatabase, kDeleteRecording);
            if (recording.ok()) {
                sqlite3_bind_int(recording.get(), 1, id);
                rc = sqlite3_step(recording.get());
            } else {
                rc = recording.prepareResult();
            }
        }
        if (rc != SQLITE_DONE) engine::log("SqlMgr: delete of id %d failed: %s", id, sqlite3_errmsg(mDatabase));
    }
    // A fresh history no longer holds the row either.
    if (rc != SQLITE_DONE) recoveredFrom(rc, "delete");
    return rc == SQLITE_DONE;
}

bool SqlMgr::insertRecording(int id, const std::vector<uint8_t>& recording)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: storing a recording without an open database");
        return false;
    }
    if (!execute("create the recordings' table", kCreateReplayTable)) return false;
    Statement insert(mDatabase, kInsertRecording);
    int rc = insert.prepareResult();
    if (insert.ok()) {
        sqlite3_bind_int(insert.get(), 1, id);
        sqlite3_bind_blob(insert.get(), 2, recording.data(), static_cast<int>(recording.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(insert.get());
    }
    if (rc != SQLITE_DONE)
        engine::log("SqlMgr: storing the recording of id %d failed: %s", id, sqlite3_errmsg(mDatabase));
    return rc == SQLITE_DONE;
}

std::optional<std::vector<uint8_t>> SqlMgr::selectRecording(int id, size_t maxBytes)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr) {
        engine::log("SqlMgr: reading a recording without an open database");
        return std::nullopt;
    }
    if (!hasReplayTable()) return std::nullopt;
    Statement select(mDatabase, kSelectRecording);
    if (!select.ok()) {
        engine::log("SqlMgr: reading the recording of id %d failed: %s", id, sqlite3_errmsg(mDatabase));
        return std::nullopt;
    }
    sqlite3_bind_int(select.get(), 1, id);
    const int rc = sqlite3_step(select.get());
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            engine::log("SqlMgr: reading the recording of id %d failed: %s", id, sqlite3_errmsg(mDatabase));
        return std::nullopt;
    }
    const int bytes = sqlite3_column_bytes(select.get(), 0);
    if (bytes < 0 || static_cast<size_t>(bytes) > maxBytes) {
        engine::log("SqlMgr: the recording of id %d is %d bytes, more than %zu; not read", id, bytes, maxBytes);
        return std::nullopt;
    }
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(select.get(), 0));
    if (data == nullptr) return std::vector<uint8_t>();
    return std::vector<uint8_t>(data, data + bytes);
}

std::vector<int> SqlMgr::selectRecordedIds()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    std::vector<int> ids;
    if (mDatabase == nullptr || !hasReplayTable()) return ids;
    Statement select(mDatabase, kSelectRecordedIds);
    if (!select.ok()) {
        engine::log("SqlMgr: listing the recordings failed: %s", sqlite3_errmsg(mDatabase));
        return ids;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int(select.get(), 0));
    if (rc != SQLITE_DONE) {
        engine::log("SqlMgr: listing the recordings failed: %s", sqlite3_errmsg(mDatabase));
        ids.clear();
    }
    return ids;
}

bool SqlMgr::deleteOrphanRecordings()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mDatabase == nullptr || !hasReplayTable()) return true;
    return execute("delete the recordings of gone rows", kDeleteOrphanRecordings);
}
