// Writes captured frames as JPEG files off the main thread. Encoding a phone-sized frame takes
// several milliseconds, too long for the frame in which a game is lost, so the main thread only
// reads the pixels back and hands them over; the work queue's frame-writer lane encodes the frames
// in the order they were captured and writes each into a temporary file beside the target, renamed
// into place (not synced: the picture matters only while the program runs), so the path is handed
// out only once the picture is whole, a reader never sees half a file and, of two captures to one
// path, the later one is what stays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct CapturedFrame {
    std::vector<uint8_t> rgba; // top row first
    int width = 0;
    int height = 0;
};

class FrameWriter {
public:
    using Done = std::function<void(bool ok)>;
    // Queues the frame for `path`; `done` is handed to `post` once the file is complete (or could
    // not be written), from the frame writer's lane: post runs it on the main thread.
    static void write(std::shared_ptr<const CapturedFrame> frame, const std::string& path, Done done,
                      std::function<void(std::function<void()>)> post);
    // Writes a JPEG now, on the calling thread (whole, through Files::writeText).
    static bool writeJpeg(const CapturedFrame& frame, const std::string& path);
    // Starts the lane's thread ahead of the first capture, which then does not pay for starting one.
    static void startWorker();
    // Blocks until every queued frame has been written (tests).
    static void waitUntilIdle();
};

} // namespace engine
