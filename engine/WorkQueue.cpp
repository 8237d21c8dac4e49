// The work queue: five lines of tasks (the four serial lanes and the shared line) under one mutex.
// Tasks are few and short next to what they wait for (a disk sync, a decode, a download), so one
// lock over all lines costs nothing that shows and keeps the shutdown's steps simple to follow.
// Threads start with a line's first task, not with the queue: a program that never saves starts
// no settings thread.
#include "engine/WorkQueue.h"

#include "engine/Log.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#if !defined(QV_NO_THREADS)
#include <thread>
#endif

namespace engine {

namespace {

constexpr int kLaneCount = 4;
constexpr int kSharedLine = kLaneCount;
constexpr int kLineCount = kLaneCount + 1;
constexpr const char* kLineNames[kLineCount] = {"settings", "score history", "frame writer", "reminders", "shared"};
// Drained first to last: a reminder pass or a stored result may save settings.
constexpr Lane kDurableOrder[] = {Lane::Reminders, Lane::ScoreHistory, Lane::Settings};

enum class Phase {
    Running,
    Stopping, // shared tasks refused, lanes draining
    Joining,  // lane threads end once their line is empty
    Stopped,  // posts to a lane run on the caller's thread
};

int lineOf(Lane lane)
{
    return static_cast<int>(lane);
}

const char* laneName(Lane lane)
{
    return kLineNames[lineOf(lane)];
}

} // namespace

struct WorkQueue::State {
    struct Line {
        std::deque<Task> tasks;
        uint64_t posted = 0;
        uint64_t done = 0; // of those posted, the ones that have run or were dropped
        std::condition_variable work;
        std::mutex inlineRun; // after shutdown, one caller at a time runs the lane's task
#if !defined(QV_NO_THREADS)
        std::vector<std::thread> threads;
#endif
    };

    Options options;
    mutable std::mutex mutex;
    std::condition_variable progress; // a task ended: drains look again
    std::array<Line, kLineCount> lines;
    Phase phase = Phase::Running;
    int nextTurn = 0; // without threads: the line whose task runs next

    void runMarked(int line, Task& task);
    void finishOne(int line);
#if !defined(QV_NO_THREADS)
    void startThreads(int line);
    void serve(int line);
#endif
    std::deque<Task> takeWaiting(int line);
};

namespace {

// Which queue's line the calling code is a task of (the queue's state); -1 when none.
thread_local const void* tQueue = nullptr;
thread_local int tLine = -1;

} // namespace

void WorkQueue::State::runMarked(int line, Task& task)
{
    const void* outerQueue = tQueue;
    const int outerLine = tLine;
    tQueue = this;
    tLine = line;
    task();
    task = nullptr; // what it captured goes while it still counts as running
    tQueue = outerQueue;
    tLine = outerLine;
}

void WorkQueue::State::finishOne(int line)
{
    std::lock_guard lock(mutex);
    ++lines[line].done;
    progress.notify_all();
}

std::deque<WorkQueue::Task> WorkQueue::State::takeWaiting(int line)
{
    Line& l = lines[line];
    std::deque<Task> taken = std::move(l.tasks);
    l.tasks.clear();
    l.done += taken.size();
    progress.notify_all();
    return taken;
}

#if !defined(QV_NO_THREADS)
void WorkQueue::State::startThreads(int line)
{
    Line& l = lines[line];
    if (!l.threads.empty()) return;
    const int count = line == kSharedLine ? std::max(1, options.sharedWorkers) : 1;
    for (int i = 0; i < count; ++i)
        l.threads.emplace_back([this, line] { serve(line); });
}

void WorkQueue::State::serve(int line)
{
    Line& l = lines[line];
    std::unique_lock lock(mutex);
    for (;;) {
        l.work.wait(lock, [&] { return !l.tasks.empty() || phase >= Phase::Joining; });
        if (l.tasks.empty()) break;
        Task task = std::move(l.tasks.front());
        l.tasks.pop_front();
        lock.unlock();
        runMarked(line, task);
        lock.lock();
        ++l.done;
        progress.notify_all();
    }
    lock.unlock();
    // SDL keeps a per-thread error text; a thread SDL did not start must free it itself.
    SDL_TLSCleanup();
}
#endif

WorkQueue* WorkQueue::instance()
{
    // Never destroyed, so that a write made while the process ends still finds it; the exit
    // handler joins its threads before the process's static objects go.
    static WorkQueue* queue = [] {
        auto* made = new WorkQueue();
        std::atexit([] { WorkQueue::instance()->shutdown(); });
        return made;
    }();
    return queue;
}

WorkQueue::WorkQueue(Options options) : mState(std::make_unique<State>())
{
#if defined(QV_NO_THREADS)
    options.threads = false;
#endif
    mState->options = std::move(options);
}

WorkQueue::~WorkQueue()
{
    shutdown();
}

void WorkQueue::post(Lane lane, Task task)
{
    State& s = *mState;
    const int line = lineOf(lane);
    std::unique_lock lock(s.mutex);
    if (s.phase == Phase::Stopped) {
        lock.unlock();
        std::lock_guard one(s.lines[line].inlineRun);
        s.runMarked(line, task);
        return;
    }
    State::Line& l = s.lines[line];
    l.tasks.push_back(std::move(task));
    ++l.posted;
#if !defined(QV_NO_THREADS)
    // While the threads are being joined none starts: the shutdown runs a late task itself.
    if (s.options.threads && s.phase < Phase::Joining) {
        s.startThreads(line);
        l.work.notify_one();
    }
#endif
}

void WorkQueue::startLane(Lane lane)
{
#if !defined(QV_NO_THREADS)
    State& s = *mState;
    std::lock_guard lock(s.mutex);
    if (s.options.threads && s.phase == Phase::Running) s.startThreads(lineOf(lane));
#else
    (void)lane;
#endif
}

void WorkQueue::postShared(Task task)
{
    State& s = *mState;
    std::unique_lock lock(s.mutex);
    if (s.phase != Phase::Running) {
        lock.unlock();
        logDetail("Work queue: a shared task posted while the program ends is dropped");
        return; // `task` and what it holds go here, outside the lock
    }
    State::Line& l = s.lines[kSharedLine];
    l.tasks.push_back(std::move(task));
    ++l.posted;
#if !defined(QV_NO_THREADS)
    if (s.options.threads) {
        s.startThreads(kSharedLine);
        l.work.notify_one();
    }
#endif
}

bool WorkQueue::drain(Lane lane, std::chrono::milliseconds bound)
{
    if (onLane(lane)) return true; // its own task: what came before it has run
    State& s = *mState;
    const int line = lineOf(lane);
    State::Line& l = s.lines[line];
    std::unique_lock lock(s.mutex);
    const uint64_t target = l.posted;
    bool finished = true;
    if (s.options.threads) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        finished = s.progress.wait_until(lock, deadline, [&] { return l.done >= target; });
    } else {
        const auto deadline = s.options.clock() + bound;
        while (l.done < target && !l.tasks.empty()) {
            if (s.options.clock() >= deadline) {
                finished = false;
                break;
            }
            Task task = std::move(l.tasks.front());
            l.tasks.pop_front();
            lock.unlock();
            s.runMarked(line, task);
            lock.lock();
            ++l.done;
            s.progress.notify_all();
        }
    }
    if (!finished)
        log("Work queue: the %s lane did not finish within %lld ms; %zu tasks still wait", laneName(lane),
            static_cast<long long>(bound.count()), l.tasks.size());
    return finished;
}

bool WorkQueue::drainDurable(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool finished = true;
    for (Lane lane : kDurableOrder) {
        const auto left =
            std::max(std::chrono::steady_clock::duration::zero(), deadline - std::chrono::steady_clock::now());
        finished = drain(lane, std::chrono::duration_cast<std::chrono::milliseconds>(left)) && finished;
    }
    return finished;
}

bool WorkQueue::onLane(Lane lane) const
{
    return tQueue == mState.get() && tLine == lineOf(lane);
}

bool WorkQueue::stopping() const
{
    std::lock_guard lock(mState->mutex);
    return mState->phase != Phase::Running;
}

void WorkQueue::runBetweenFrames()
{
    State& s = *mState;
    if (s.options.threads) return;
    const auto start = s.options.clock();
    for (;;) {
        int line = -1;
        Task task;
        {
            std::lock_guard lock(s.mutex);
            for (int i = 0; i < kLineCount && line < 0; ++i) {
                const int candidate = (s.nextTurn + i) % kLineCount;
                if (!s.lines[candidate].tasks.empty()) line = candidate;
            }
            if (line < 0) return;
            s.nextTurn = (line + 1) % kLineCount;
            task = std::move(s.lines[line].tasks.front());
            s.lines[line].tasks.pop_front();
        }
        s.runMarked(line, task);
        s.finishOne(line);
        if (s.options.clock() - start >= s.options.frameBudget) return;
    }
}

void WorkQueue::shutdown(std::chrono::milliseconds bound)
{
    State& s = *mState;
    if (tQueue == &s) {
        log("Work queue: shutdown asked from one of its own tasks; ignored");
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(std::chrono::steady_clock::duration::zero(), deadline - std::chrono::steady_clock::now()));
    };

    // 1. Shared work nobody will see: what has not started is dropped, later posts refused.
    std::deque<Task> dropped;
    {
        std::lock_guard lock(s.mutex);
        if (s.phase != Phase::Running) return;
        s.phase = Phase::Stopping;
        dropped = s.takeWaiting(kSharedLine);
    }
    dropped.clear();

    // 2. The durable lanes, then the frame writer's, within the bound; the rest is dropped.
    drainDurable(left());
    drain(Lane::FrameWriter, left());
    {
        std::lock_guard lock(s.mutex);
        for (int line = 0; line < kLaneCount; ++line) {
            if (s.lines[line].tasks.empty()) continue;
            log("Work queue: leaving without %zu tasks of the %s lane", s.lines[line].tasks.size(), kLineNames[line]);
            for (Task& task : s.takeWaiting(line))
                dropped.push_back(std::move(task));
        }
        s.phase = Phase::Joining;
    }
    dropped.clear();

    // 3. Every thread ends with the task it runs; a lane whose thread ended before another's last
    // task posted to it runs that task here, in order.
#if !defined(QV_NO_THREADS)
    for (State::Line& l : s.lines) {
        l.work.notify_all();
        for (std::thread& thread : l.threads)
            thread.join();
        l.threads.clear();
    }
#endif
    std::array<std::deque<Task>, kLaneCount> late;
    {
        std::lock_guard lock(s.mutex);
        s.phase = Phase::Stopped;
        for (int line = 0; line < kLaneCount; ++line)
            late[line] = s.takeWaiting(line);
        dropped = s.takeWaiting(kSharedLine);
    }
    for (int line = 0; line < kLaneCount; ++line)
        for (Task& task : late[line]) {
            std::lock_guard one(s.lines[line].inlineRun);
            s.runMarked(line, task);
        }
}

} // namespace engine
