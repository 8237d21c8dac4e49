// The child the store tests start: `qv_child ACTION DATA_DIR [NUMBER]`. Each action writes what the
// game writes, through the same stores and the same work queue, and reports on its standard output
// (as native ints) what its stores say has reached the disk; the parent kills it or lets it leave.
#include "base/SaveData.h"
#include "base/StoredKeys.h"
#include "history/Recording.h"
#include "history/SqlMgr.h"
#include "host/DesktopHost.h"
#include "host/NativeController.h"
#include "options/ReminderSchedule.h"
#include "results/PlayAllRun.h"
#include "results/StoredResults.h"
#include "toolkit/UtilitiesFunc.h"

#include "engine/Files.h"
#include "engine/SettingsStore.h"
#include "engine/WorkQueue.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using engine::SettingsStore;

// A write of `n` on the standard output; false when the parent has gone.
bool report(int n)
{
    return write(STDOUT_FILENO, &n, sizeof n) == static_cast<ssize_t>(sizeof n);
}

// The desktop host on a disk that takes a while for every reminder it writes.
class SlowDiskHost : public DesktopHost {
public:
    static constexpr auto kWriteDelay = std::chrono::milliseconds(40);
    void setNotification(const std::string& message, const std::string& key, int seconds, int id) override
    {
        std::this_thread::sleep_for(kWriteDelay);
        DesktopHost::setNotification(message, key, seconds, id);
    }
};

int settingsThenKill()
{
    SettingsStore::instance()->setInt("best", 1234);
    SettingsStore::instance()->setFloat("time", 1700000128.0f);
    SettingsStore::instance()->waitUntilWritten();
    raise(SIGKILL);
    return 1; // not reached
}

// Its disk holds every write until the parent puts the file "release" in the data directory.
int settingsThenExit(const std::string& dir)
{
    engine::Files::setWriteCheck([release = dir + "release"](const std::string&) {
        while (!engine::Files::instance()->exists(release))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    SettingsStore::instance()->setInt("best", 1234);
    std::exit(0); // nothing here waits for the disk; the work queue does at exit
}

int settingsFrames()
{
    SettingsStore* store = SettingsStore::instance();
    for (int frame = 1;; ++frame) {
        store->beginBatch();
        store->setInt("first", frame);
        store->setInt("second", frame);
        store->endBatch();
        store->waitUntilWritten();
        if (!report(frame)) return 1;
    }
}

int historyRows(int round)
{
    SqlMgr& db = *SqlMgr::instance();
    {
        SqlMgr::Session session;
        db.createTable();
    }
    // Each round's ids are its own, so a row committed but not reported never collides.
    for (int id = round * 100000 + 1;; ++id) {
        SqlMgr::Session session;
        // Reported only once the commit has returned.
        if (session.isOpen() && db.insertData(id, "", 1 + id % 5, id, "20160305070409") && !report(id)) return 1;
    }
}

int storedResults(int first)
{
    for (int id = first;; ++id) {
        UtilitiesFunc::setNowOverride(id);
        StoredResults::saveHistoryRow(1 + id % 2, "", id - 1457161449);
        SqlMgr::instance()->waitForPosted(); // stored: the score history's lane has committed it
        if (!report(id)) return 1;
    }
}

// Rows with their recordings, as a game's result stores them; each recording's seed is its row's
// id, so the parent can tell that a recording sits under its own row.
int recordedResults(int first)
{
    {
        SqlMgr::Session session;
        session.manager().createTable();
    }
    for (int id = first;; ++id) {
        UtilitiesFunc::setNowOverride(id);
        Recording::Run run;
        run.game = 1 + id % 2;
        run.seed = static_cast<uint32_t>(id);
        run.width = 540;
        run.height = 960;
        run.score = id % 97;
        run.end = 600;
        for (uint32_t step = 10; step < 600; step += 20) {
            run.touches.push_back({step, Recording::Phase::Began, 640, 300});
            run.touches.push_back({step + 5, Recording::Phase::Ended, 640, 300});
        }
        StoredResults::saveHistoryRow(run.game, "", run.score, Recording::write(run));
        SqlMgr::instance()->waitForPosted();
        if (!report(id)) return 1;
    }
}

// Three Play-All runs and a week of reminders on a slow disk, then the program's own way out.
int slowDiskExit()
{
    NativeController::setHost(std::make_unique<SlowDiskHost>());
    {
        SqlMgr::Session session;
        session.manager().createTable();
    }
    // The results before these are slow to commit.
    engine::WorkQueue::instance()->post(engine::Lane::ScoreHistory,
                                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    for (int run = 1; run <= 3; ++run)
        PlayAllRun::storeRunOnWorker(100 * run, "");
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, "1111111");
    ReminderSchedule::startWorker();
    engine::WorkQueue::instance()->shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_child ACTION DATA_DIR [NUMBER]\n");
        return 2;
    }
    const std::string action = argv[1];
    std::string dir = argv[2];
    if (dir.back() != '/') dir += '/';
    engine::Files::instance()->setWritableDir(dir);
    SettingsStore::instance()->useFile(dir + "settings.json");
    const int number = argc > 3 ? std::atoi(argv[3]) : 0;

    if (action == "settings-kill") return settingsThenKill();
    if (action == "settings-exit") return settingsThenExit(dir);
    if (action == "settings-frames") return settingsFrames();
    if (action == "history-rows") return historyRows(number);
    if (action == "stored-results") return storedResults(number);
    if (action == "recorded-results") return recordedResults(number);
    if (action == "slow-disk-exit") return slowDiskExit();
    std::fprintf(stderr, "qv_child: unknown action %s\n", action.c_str());
    return 2;
}
