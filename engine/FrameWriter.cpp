#include "engine/FrameWriter.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <condition_variable>
#include <cstdio>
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
};

Queue& queue()
{
    static auto* q = new Queue();
    return *q;
}

void worker()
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
    q.workerRunning = false;
    q.changed.notify_all(); // SDL keeps a per-thread error text; a thread SDL did not start must free it itself.
    SDL_TLSCleanup();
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
        q.workerRunning = true;
        std::thread(worker).detach();
    }
}

void FrameWriter::waitUntilIdle()
{
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return !q.workerRunning; });
}

} // namespace engine
