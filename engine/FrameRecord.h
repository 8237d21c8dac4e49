// What one frame drew, written down as the renderer sends it out, so that the frame can be drawn a
// second time without the renderer, on another thread.
//
// Captures use it. Drawing a frame into a texture as well as into the window costs the main
// thread a second pass through the graphics driver (on a software rasteriser, a round of waking
// its threads), which the frame in which a game is lost cannot spare. Writing down the frame's
// triangles costs a copy of a few thousand vertices; a worker then fills the picture from the
// record on the processor (drawRecord) and hands it to the JPEG writer.
//
// A record holds everything the worker touches: the triangles in target pixels (y down, as sent
// to SDL), and for every texture they sample either its pixels, kept in memory and never written
// where a record can see them (PixelBuffer), or, for a texture the renderer drew into, the record
// of that drawing. Nothing in a record points at a node, a texture object or the renderer, so a
// record may outlive all of them and is safe to read on any thread once it is complete.
#pragma once

#include "engine/Math.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class BlendMode;
struct FrameRecord;

// Pixels a recorded triangle samples: RGBA bytes in memory order, top row first, `pitch` bytes a
// row. `keepAlive` owns the memory `rgba` points into. Colours are as uploaded (straight alpha)
// for pictures and texts.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int pitch = 0;
    const uint8_t* rgba = nullptr;
    std::shared_ptr<const void> keepAlive;

    // The pixels of `bytes`, `width` x `height` at four bytes a pixel with no padding, kept
    // alive by the buffer.
    static std::shared_ptr<const PixelBuffer> over(std::shared_ptr<const std::vector<uint8_t>> bytes, int width,
                                                   int height)
    {
        auto buffer = std::make_shared<PixelBuffer>();
        buffer->width = width;
        buffer->height = height;
        buffer->pitch = width * 4;
        buffer->rgba = bytes ? bytes->data() : nullptr;
        buffer->keepAlive = std::move(bytes);
        return buffer;
    }
};

// One texture sampled by the record. Exactly one of `pixels` and `drawing` is set, or neither
// when the texture's contents were not kept (drawn as fully transparent).
struct RecordedTexture {
    int width = 0;
    int height = 0;
    std::shared_ptr<const PixelBuffer> pixels;
    // A texture the renderer drew into (render textures, shaped clipping): what was drawn into
    // it, from its last clear, at `width` x `height` pixels.
    std::shared_ptr<const FrameRecord> drawing;
};

struct RecordedDraw {
    enum class Kind : uint8_t {
        Triangles, // `indexCount` indices from `firstIndex`, three a triangle, into the record's vertices
        Clear,     // the whole target becomes `color`, whatever the clip
    };
    Kind kind = Kind::Triangles;
    BlendMode blend{};
    // Triangles: index into FrameRecord::textures, or -1 for plain colour (texture colour white).
    int texture = -1;
    // Triangles: drawn only inside `clip` (target pixels) when `clipped`.
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Rgba color; // Clear
};

struct FrameRecord {
    // The target's size in pixels.
    int width = 0;
    int height = 0;
    std::vector<RecordedDraw> draws;
    // Positions in target pixels (y down), colours and texture coordinates (0..1 over the whole
    // texture), as SDL_RenderGeometry takes them.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices; // into `vertices`
    std::vector<RecordedTexture> textures;
};

// Draws the record as the renderer would have: a target that starts fully transparent black
// (the record's own Clear draws set it), triangles sampled with linear filtering and clamped
// texture coordinates, their colour the texture's times the vertex colour (interpolated), blended
// by their blend mode, inside their clip. Returns RGBA bytes, `width * 4` a row, top row first.
// A texture whose contents are a drawing is drawn from its record first (and once per call).
std::vector<uint8_t> drawRecord(const FrameRecord& record);

} // namespace engine
