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
struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool busy = false;
    bool workerRunning = false; // the worker ends when the queue is empty and starts again with the next job
    std::thread worker;         // joined before the next one starts, and at exit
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
    while (!q.jobs.empty()) {
        Job job = std::move(q.jobs.front());
        q.jobs.pop_front();
        q.busy = true;
        lock.unlock();
        const bool ok = FrameWriter::writeJpeg(*job.frame, job.path);
        if (job.done && job.post) job.post([done = std::move(job.done), ok] { done(ok); });
        lock.lock();
        q.busy = false;
    }
    // SDL keeps a per-thread error text; a thread SDL did not start must free it itself.
    SDL_TLSCleanup();
    q.workerRunning = false;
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
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.jobs.push_back({std::move(frame), path, std::move(done), std::move(post)});
    if (!q.workerRunning) {
        // The last worker has finished its work (it set the flag last, under the lock); joining it
        // only waits for its thread to end.
        if (q.worker.joinable()) q.worker.join();
        q.workerRunning = true;
        q.worker = std::thread(writeFrames);
    }
    // A process that ends while a frame is being written waits for it: the file is finished, and
    // no worker thread is still ending when the process does (a leak checker stopping every thread
    // at exit trips over one).
    static const bool waitAtExit = [] {
        std::atexit([] { FrameWriter::waitUntilIdle(); });
        return true;
    }();
    (void)waitAtExit;
}

void FrameWriter::waitUntilIdle()
{
    Queue& q = queue();
    std::thread finished;
    {
        std::unique_lock lock(q.mutex);
        q.changed.wait(lock, [&] { return !q.workerRunning; });
        finished = std::move(q.worker);
    }
    if (finished.joinable()) finished.join();
}

} // namespace engine
