// The one place that runs work off the main thread. Nothing else in the engine or the game starts a
// thread: a task is handed to the queue, which owns it until it has run or been dropped.
//
// Two kinds of line:
// - serial lanes, one thread each, for work whose order matters: every task of a lane runs after
//   the tasks posted to that lane before it. The settings store, the score history and the
//   reminders write to disk (or to the host) in the order their writes were made; the frame writer
//   writes captures one after another;
// - a few shared workers for work that may run side by side (decoding pictures and sounds, HTTP).
// A task hands its result back to the main thread itself, through the director's scheduler.
//
// Durable lanes (settings, score history, reminders) hold writes the player would miss. Going to
// the background and leaving the program drain them: the call returns once everything posted to
// them has run, or when its bound has passed (logged, naming the lane and what still waits), so a
// stuck disk never keeps the process from ending.
//
// Shutdown has one order: (1) shared tasks not yet started are dropped and later ones are refused
// (a decode or a download nobody will see); (2) the durable lanes are drained in the order reminders,
// score history, settings, because a reminder pass or a stored result may save settings, then the
// frame writer's lane; what is still queued when the bound has passed is dropped and logged; (3)
// every thread is joined, the running tasks with them. After that a task posted to a lane runs on
// the caller's thread at once, in order with what the lane ran, so a write made while the process
// ends is still made.
//
// Without threads (built with QV_NO_THREADS, as the web build is, or a queue made so) nothing runs
// in the background: the director calls runBetweenFrames() once a frame, which runs waiting tasks,
// a lane's in order, taking turns between the lines, until the frame's budget is spent (always at
// least one, so a long task still moves on). A drain runs the lane's tasks right there.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace engine {

enum class Lane { Settings, ScoreHistory, FrameWriter, Reminders };

#if defined(QV_NO_THREADS)
inline constexpr bool kWorkQueueThreads = false;
#else
inline constexpr bool kWorkQueueThreads = true;
#endif

class WorkQueue {
public:
    using Task = std::function<void()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How long going to the background or leaving waits for the durable lanes, and what a lane's
    // own wait (a read after posted writes) allows.
    static constexpr std::chrono::milliseconds kDrainBound{5000};

    struct Options {
        bool threads = kWorkQueueThreads; // forced off in a build without threads
        int sharedWorkers = 3;
        // Without threads: how much of a frame the tasks may take, measured on `clock`.
        std::chrono::microseconds frameBudget{4000};
        Clock clock = [] { return std::chrono::steady_clock::now(); };
    };

    // The process's queue; it is shut down at exit unless the program did so first.
    static WorkQueue* instance();

    explicit WorkQueue(Options options);
    WorkQueue() : WorkQueue(Options()) {}
    ~WorkQueue(); // shuts down with kDrainBound
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs `task` after every task posted to `lane` before it.
    void post(Lane lane, Task task);
    // Runs `task` on one of the shared workers; dropped once shutdown has begun.
    void postShared(Task task);
    // Starts the lane's thread now, so that its first task does not pay for starting one (the
    // frame writer's first capture falls in the frame a game is lost in). Nothing without threads.
    void startLane(Lane lane);

    // Returns true once every task posted to `lane` before the call has run (at once when called
    // from that lane's own task); false, logged, when `bound` passes first.
    bool drain(Lane lane, std::chrono::milliseconds bound = kDrainBound);
    // Drains reminders, score history and settings, in that order, within one bound.
    bool drainDurable(std::chrono::milliseconds bound = kDrainBound);

    // Whether the calling code is a task of `lane` (on its thread, or run by a drain or a frame).
    bool onLane(Lane lane) const;
    // Whether shutdown has begun: a long shared task (a download) may give up.
    bool stopping() const;

    // Without threads: runs waiting tasks within the frame's budget. With threads it does nothing.
    void runBetweenFrames();

    // The written order above; a second call does nothing.
    void shutdown(std::chrono::milliseconds bound = kDrainBound);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace engine
