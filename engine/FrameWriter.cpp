#include "engine/FrameWriter.h"

#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

namespace engine {

namespace {

constexpr int kJpegQuality = 90;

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
    // The frame writer's lane writes the captures one after another, in the order they were taken.
    WorkQueue::instance()->post(
        Lane::FrameWriter, [frame = std::move(frame), path, done = std::move(done), post = std::move(post)]() mutable {
            const bool ok = frame && writeJpeg(*frame, path);
            frame.reset(); // the pixels are let go on the lane, not in the main thread's answer
            if (done && post) post([done = std::move(done), ok] { done(ok); });
        });
}

void FrameWriter::startWorker()
{
    WorkQueue::instance()->startLane(Lane::FrameWriter);
}

void FrameWriter::waitUntilIdle()
{
    WorkQueue::instance()->drain(Lane::FrameWriter);
}

} // namespace engine
