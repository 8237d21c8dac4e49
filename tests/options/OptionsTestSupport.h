// What the settings, reminder-screen and reminder-scheduling tests share: the game fixture with a
// host that worker threads may call, the schedule as the host holds it, a gate that
// holds a worker inside its first host call, and a wait for the workers to finish.
#pragma once

#include "support/GameTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <stdlib.h>
#include <time.h>

namespace optionstest {

// The reminders a host holds: scheduling again under a key replaces, cancelling removes.
struct Reminder {
    int id = 0;
    int seconds = 0;
    std::string message;
    bool operator==(const Reminder&) const = default;
};

// Records the notification calls from any thread, keeps the schedule, and can hold the first
// call a worker thread makes until the test lets it go.
class ScheduleHost : public gametest::RecordingHost {
public:
    explicit ScheduleHost(std::thread::id mainThread) : mMainThread(mainThread) {}

    void setNotification(const std::string& message, const std::string& key, int seconds, int id) override
    {
        holdWorkerOnce();
        std::lock_guard lock(mMutex);
        mLog.push_back("set " + key + " " + std::to_string(id) + " " + std::to_string(seconds));
        mSchedule[key] = {id, seconds, message};
    }
    void cancelNotification(const std::string& key, int id) override
    {
        holdWorkerOnce();
        std::lock_guard lock(mMutex);
        mLog.push_back("cancel " + key + " " + std::to_string(id));
        mSchedule.erase(key);
    }

    std::map<std::string, Reminder> schedule() const
    {
        std::lock_guard lock(mMutex);
        return mSchedule;
    }
    std::vector<std::string> notificationCalls() const
    {
        std::lock_guard lock(mMutex);
        return mLog;
    }
    int notificationCount(const std::string& call) const
    {
        const std::vector<std::string> calls = notificationCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // The next host call from a thread other than the main one waits inside the call until release().
    void holdNextWorkerCall()
    {
        std::lock_guard lock(mMutex);
        mHoldArmed = true;
    }
    // Waits (a few seconds at most) until a worker is being held.
    bool waitUntilHeld()
    {
        std::unique_lock lock(mMutex);
        return mGate.wait_for(lock, std::chrono::seconds(5), [this] { return mHolding; });
    }
    void release()
    {
        std::lock_guard lock(mMutex);
        mHoldArmed = false;
        mHolding = false;
        mGate.notify_all();
    }

private:
    void holdWorkerOnce()
    {
        std::unique_lock lock(mMutex);
        if (!mHoldArmed || std::this_thread::get_id() == mMainThread) return;
        mHoldArmed = false;
        mHolding = true;
        mGate.notify_all();
        mGate.wait(lock, [this] { return !mHolding; });
    }

    const std::thread::id mMainThread;
    mutable std::mutex mMutex;
    std::condition_variable mGate;
    bool mHoldArmed = false;
    bool mHolding = false;
    std::vector<std::string> mLog;
    std::map<std::string, Reminder> mSchedule;
};

class OptionsTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (const char* tz = getenv("TZ")) mSavedTz = tz;
        useTimeZone("UTC0");
        auto scheduleHost = std::make_unique<ScheduleHost>(std::this_thread::get_id());
        schedule = scheduleHost.get();
        host = scheduleHost.get();
        NativeController::setHost(std::move(scheduleHost));
    }

    void TearDown() override
    {
        // No worker may outlive the test's host.
        waitForWorkers(mWorkersStarted);
        GameTest::TearDown();
        schedule = nullptr;
        if (mSavedTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", mSavedTz.c_str(), 1);
        tzset();
    }

    static void useTimeZone(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }

    // A worker the test started (directly or through the close button) that TearDown must wait for.
    void expectWorker() { ++mWorkersStarted; }

    // Runs what the workers post to the main thread until `count` of them have finished.
    bool waitForWorkers(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (finishedWorkers() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // How many workers have finished so far, after running what they posted to the main thread.
    int finishedWorkers()
    {
        director()->scheduler()->runQueued();
        return mLog.count(kWorkerDone);
    }

    static constexpr const char* kWorkerDone = "別スレッド終了";

    ScheduleHost* schedule = nullptr;

private:
    int mWorkersStarted = 0;
    std::string mSavedTz;
};

} // namespace optionstest
