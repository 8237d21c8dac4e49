#include "engine/FrameWriter.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

constexpr int kJpegQuality = 90;

struct Job {
    std::shared_ptr<const CapturedFrame> frame;
    std::string path;
    FrameWriter::Done done;
    std::function<void(std::function<void()>)> post;
};

// Shared by the callers and the one worker; never destroyed, so a worker still busy at exit is safe.
// The worker, once started, waits for work until the process ends: starting a thread costs the
// caller about as much as a play frame's work, too much for the frame a game is lost in.
struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};

Queue& queue()
{
    static auto* q = new Queue();
    return *q;
}

void writeFrames()
{
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.changed.wait(lock, [&] { return !q.jobs.empty() || q.stopping; });
        if (q.jobs.empty()) break;
        Job job = std::move(q.jobs.front());
        q.jobs.pop_front();
        q.busy = true;
        lock.unlock();
        const bool ok = job.frame && FrameWriter::writeJpeg(*job.frame, job.path);
        if (job.done && job.post) job.post([done = std::move(job.done), ok] { done(ok); });
        job = {}; // what the frame holds is let go here, not under the lock
        lock.lock();
        q.busy = false;
        q.changed.notify_all();
    }
    // SDL keeps a per-thread error text; a thread SDL did not start must free it itself.
    SDL_TLSCleanup();
}

void queueJob(Job job)
{
    FrameWriter::startWorker();
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.jobs.push_back(std::move(job));
    q.changed.notify_all();
}

} // namespace

bool FrameWriter::writeJpeg(const CapturedFrame& frame, const std::string& path)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() < size_t(frame.width) * frame.height * 4)
        return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.rgba.data()), frame.width, frame.height, 32,
                                           frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const std::string partial = path + ".part";
    const bool encoded = IMG_SaveJPG(surface, partial.c_str(), kJpegQuality) == 0;
    SDL_FreeSurface(surface);
    if (!encoded) {
        log("Capture: could not write %s (%s)", path.c_str(), IMG_GetError());
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        log("Capture: could not put %s in place", path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void FrameWriter::write(std::shared_ptr<const CapturedFrame> frame, const std::string& path, Done done,
                        std::function<void(std::function<void()>)> post)
{
    queueJob({std::move(frame), path, std::move(done), std::move(post)});
}

void FrameWriter::startWorker()
{
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    if (q.worker.joinable() || q.stopping) return;
    q.worker = std::thread(writeFrames);
    // A process that ends while a frame is being written waits for it: the file is finished, and
    // no worker thread is still running when the process ends (a leak checker stopping every
    // thread at exit trips over one).
    std::atexit([] {
        Queue& queue = engine::queue();
        {
            std::lock_guard stop(queue.mutex);
            queue.stopping = true;
            queue.changed.notify_all();
        }
        if (queue.worker.joinable()) queue.worker.join();
    });
}

void FrameWriter::waitUntilIdle()
{
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return q.jobs.empty() && !q.busy; });
}

} // namespace engine
