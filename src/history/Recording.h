// A recorded run of one game: everything needed to play it again frame for frame. The game steps
// at fixed 1/60 s from one seeded random source, so a run is given by the seed its scene started
// from, the visible size it was laid out for (the layout, and so the game, follows the window's
// shape) and its touches, each with the frame it came in and its place in design units.
//
// Stored as a small binary blob beside the run's history row. A blob comes from a file anyone may
// have changed, so reading one checks everything before the game sees it: the mark and version, a
// known game, a sane visible size, touches in frame order that begin, move and end in turn, and
// places inside the screen. Anything else is refused with the reason, and nothing is played.
#pragma once

#include "base/Constants.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Recording {

// No stored recording is larger: a few hundred bytes to a few KB is a real run.
inline constexpr size_t kMaxBytes = 64 * 1024;
// The visible sizes a recording may name, in pixels (the desktop window's limits).
inline constexpr int kMinSide = 64;
inline constexpr int kMaxSide = 8192;
// A run recorded for longer than an hour of frames is not a run of these games.
inline constexpr uint32_t kMaxStep = 60u * 60u * 60u;
// The design width every place is given in (the game's layout units).
inline constexpr float kDesignWidth = 1280.0f;

enum class Phase : uint8_t { Began = 0, Moved = 1, Ended = 2 };

struct Touch {
    uint32_t step = 0; // frames since the game's scene was made
    Phase phase = Phase::Began;
    float x = 0, y = 0; // design units, y up from the lower left
    bool operator==(const Touch&) const = default;
};

struct Run {
    GameId game = kGameStickBridge;
    uint32_t seed = 0;
    int width = 0, height = 0; // the visible size in pixels
    int score = 0;
    uint32_t end = 0; // the frame of the run's result, since the scene was made
    std::vector<Touch> touches;
    bool operator==(const Run&) const = default;
};

// A Play-All run: its order (the five games' digits, as the run drew them), each game's run in that
// order, and its score, the sum of theirs.
struct PlayAll {
    std::string order;
    std::vector<Run> games;
    int score = 0;
    bool operator==(const PlayAll&) const = default;
};

// The design height of a visible size: the design width scaled to its shape.
float designHeight(int width, int height);

// The blob of a run. Checked by read() like any other; a run too long for kMaxBytes still
// encodes, and the caller decides not to store it.
std::vector<uint8_t> write(const Run& run);
// The run a blob holds, or nothing with the reason in `why` (when given).
std::optional<Run> read(const uint8_t* data, size_t size, std::string* why = nullptr);
inline std::optional<Run> read(const std::vector<uint8_t>& blob, std::string* why = nullptr)
{
    return read(blob.data(), blob.size(), why);
}
// "" when the run may be played; else what is wrong with it.
std::string problemOf(const Run& run);

// The same for a Play-All run: its blob holds the order, the score and each game's blob.
std::vector<uint8_t> writePlayAll(const PlayAll& run);
std::optional<PlayAll> readPlayAll(const uint8_t* data, size_t size, std::string* why = nullptr);
inline std::optional<PlayAll> readPlayAll(const std::vector<uint8_t>& blob, std::string* why = nullptr)
{
    return readPlayAll(blob.data(), blob.size(), why);
}
std::string problemOf(const PlayAll& run);

} // namespace Recording
