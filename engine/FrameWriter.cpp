#include "engine/FrameWriter.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/WorkQueue.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

namespace engine {

namespace {

constexpr int kJpegQuality = 90;

// An SDL stream that appends what is written to it to `bytes`; closing it frees only the stream.
SDL_RWops* bytesWriter(std::string& bytes)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
        // Only asked where it stands: the encoder writes straight through.
        if (whence != RW_SEEK_CUR) return SDL_SetError("a capture's bytes cannot be sought");
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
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
    std::string jpeg;
    SDL_RWops* out = bytesWriter(jpeg);
    const bool encoded = out && IMG_SaveJPG_RW(surface, out, 1, kJpegQuality) == 0;
    SDL_FreeSurface(surface);
    if (!encoded) {
        log("Capture: could not encode %s (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    // Whole and in place before the path is handed out. Not synced: the picture is read only while
    // its result card is up, and a new game over writes it again.
    return Files::instance()->writeText(jpeg, path, Files::Lasting::WhileRunning);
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
