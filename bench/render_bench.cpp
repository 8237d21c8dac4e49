// What the scene graph costs over drawing the same quads straight with SDL.
//
// One frame of N textured, rotated, tinted quads (N = 200, 2000 and 20 000) is drawn through the
// scene graph (sprites under a scene, Director::drawFrame) and by hand-written programs, in the same
// run, in three kinds of frame:
// - moving: every sprite moves a pixel each frame, against a raw program that builds its six
//   vertices a quad every frame and draws them in one SDL_RenderGeometry call;
// - still: nothing changes between frames, against the best raw program, indexed quads (four
//   vertices, six indices) whose vertices are built once;
// - two textures: still sprites whose pictures alternate between two textures, so that batches
//   break wherever sprites overlap, against a raw program with its vertices built once that draws
//   each run of one texture, in order, with one call.
// Each frame ends by reading back one pixel so the rasteriser's work is inside the measured time.
// Each drawn benchmark also reports the main thread's own CPU time per frame ("main_cpu_us"), since
// the software rasteriser works on other threads, and its draw calls. The summary prints, per N,
// the scene graph's ratio to its raw program in wall time and in main-thread CPU time; a last pair
// measures the CPU side only, with drawing switched off, per node. Each ratio compares medians of
// interleaved repetitions. With GALLIUM_NOOP=1 in the environment Mesa draws nothing, and the
// main-thread figures are then our code and SDL's alone.
#include "BenchSupport.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kQuadSize = 48;

struct Quad {
    Vec2 position;
    float rotation;
    Rgb tint;
};

std::vector<Quad> makeQuads(int count)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), turn(0, 360);
    std::uniform_int_distribution<int> channel(64, 255);
    std::vector<Quad> quads(static_cast<size_t>(count));
    for (Quad& q : quads) {
        q.position = {x(random), y(random)};
        q.rotation = turn(random);
        q.tint = {static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                  static_cast<uint8_t>(channel(random))};
    }
    return quads;
}

Ptr<Texture> makePicture(uint8_t blue)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = blue;
            p[3] = (x + y) % 7 == 0 ? 128 : 255;
        }
    Ptr<Texture> t = Texture::fromSurface(s);
    SDL_FreeSurface(s);
    return t;
}

Ptr<Texture> picture()
{
    static Ptr<Texture> texture = makePicture(200);
    return texture;
}

// The second texture of the two-texture frames.
Ptr<Texture> otherPicture()
{
    static Ptr<Texture> texture = makePicture(40);
    return texture;
}

// The texture of quad `i` in the two-texture frames (one texture alone in the others).
Texture* pictureOf(size_t i, bool twoTextures)
{
    return twoTextures && i % 2 == 1 ? otherPicture().get() : picture().get();
}

// How far every quad of a moving frame is from its place: a pixel one way, then back.
Vec2 offsetOfFrame(int frame)
{
    return {frame % 2 == 0 ? 0.0f : 1.0f, 0};
}

bool ensureView()
{
    Director* director = Director::instance();
    return director->createView({.title = "render bench", .width = kWidth, .height = kHeight, .headless = true});
}

// The sprites of a scene of `count` quads, in drawing order.
std::vector<Sprite*> buildScene(int count, bool twoTextures)
{
    Director* director = Director::instance();
    director->reset();
    Ptr<Scene> scene = Scene::create();
    std::vector<Sprite*> sprites;
    const std::vector<Quad> quads = makeQuads(count);
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        Ptr<Sprite> s = Sprite::createFromTexture(Ptr<Texture>(pictureOf(i, twoTextures)));
        s->setScale(kQuadSize / 32);
        s->setPosition(q.position);
        s->setRotation(q.rotation);
        s->setColor(q.tint);
        sprites.push_back(s.get());
        scene->addChild(s);
    }
    director->runFirstScene(scene);
    return sprites;
}

// The same quads as the scene graph draws, built by hand: corners from position (moved by
// `offset`), rotation and scale, six vertices a quad.
void buildRawVertices(const std::vector<Quad>& quads, std::vector<SDL_Vertex>& out, Vec2 offset = {})
{
    out.resize(quads.size() * 6);
    const float half = kQuadSize / 2;
    const Vec2 local[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    SDL_Vertex* v = out.data();
    for (const Quad& q : quads) {
        const float rad = degreesToRadians(q.rotation);
        const float cs = std::cos(rad), sn = std::sin(rad);
        SDL_Vertex corner[4];
        for (int i = 0; i < 4; ++i) {
            // Clockwise rotation in y-up, then flipped to SDL's y-down.
            const float x = q.position.x + offset.x + cs * local[i].x + sn * local[i].y;
            const float y = q.position.y + offset.y - sn * local[i].x + cs * local[i].y;
            corner[i].position = {x, kHeight - y};
            corner[i].color = {q.tint.r, q.tint.g, q.tint.b, 255};
            corner[i].tex_coord = uv[i];
        }
        for (int k : order)
            *v++ = corner[k];
    }
}

// CPU time of the calling thread, in microseconds.
double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs `frame` for the measured iterations and reports the main thread's CPU time per frame.
template <class Frame> void measureFrames(benchmark::State& state, Frame frame)
{
    for (int i = 0; i < 10; ++i)
        frame(); // the rasteriser compiles its shaders on first use
    const double before = threadCpuMicros();
    for (auto _ : state)
        frame();
    state.counters["main_cpu_us"] =
        benchmark::Counter((threadCpuMicros() - before) / static_cast<double>(state.iterations()));
}

// Scene graph frames; `moving` moves every sprite before each frame is drawn.
void measureSceneGraph(benchmark::State& state, bool moving, bool twoTextures)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite*> sprites = buildScene(count, twoTextures);
    const std::vector<Quad> quads = makeQuads(count);
    Director* director = Director::instance();
    director->renderer()->setDrawingEnabled(true);
    int frame = 0;
    measureFrames(state, [&] {
        if (moving) {
            const Vec2 offset = offsetOfFrame(++frame);
            for (size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->setPosition(quads[i].position + offset);
        }
        director->drawFrame();
        bench::waitForFrame();
    });
    state.counters["draw_calls"] = director->renderer()->drawCallCount();
    state.SetLabel(director->rendererName());
    director->reset();
}

void BM_SceneGraph(benchmark::State& state)
{
    measureSceneGraph(state, true, false);
}

void BM_SceneGraphStill(benchmark::State& state)
{
    measureSceneGraph(state, false, false);
}

void BM_SceneGraphTwoTextures(benchmark::State& state)
{
    measureSceneGraph(state, false, true);
}

// Measures hand-drawn frames of the benchmark's quads: each frame clears the window, lets the
// function that `draw` makes from the quads draw them (with SDL's textures of the pictures), and
// waits for them.
template <class Draw> void measureRawFrames(benchmark::State& state, Draw draw)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    SDL_Renderer* sdl = Director::instance()->renderer()->sdl();
    const std::vector<Quad> quads = makeQuads(static_cast<int>(state.range(0)));
    for (Texture* t : {picture().get(), otherPicture().get()})
        SDL_SetTextureBlendMode(t->sdlTexture(), SDL_BLENDMODE_BLEND);
    auto drawQuads = draw(quads);
    int calls = 0;
    measureFrames(state, [&] {
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        calls = drawQuads(sdl);
        SDL_RenderPresent(sdl);
        bench::waitForFrame();
    });
    state.counters["draw_calls"] = calls;
    state.SetLabel(Director::instance()->rendererName());
}

// Vertices built every frame, the quads moved as the moving scene graph frames move them.
void BM_RawSDL(benchmark::State& state)
{
    measureRawFrames(state, [](const std::vector<Quad>& quads) {
        return [&quads, vertices = std::vector<SDL_Vertex>(), frame = 0](SDL_Renderer* sdl) mutable {
            buildRawVertices(quads, vertices, offsetOfFrame(++frame));
            SDL_RenderGeometry(sdl, picture()->sdlTexture(), vertices.data(), static_cast<int>(vertices.size()),
                               nullptr, 0);
            return 1;
        };
    });
}

// Indexed quads (four vertices, six indices each) built once, drawn in runs of one texture: one
// run of all of them, or with two textures as many runs as the texture changes.
auto indexedRuns(const std::vector<Quad>& quads, bool twoTextures)
{
    std::vector<SDL_Vertex> six;
    buildRawVertices(quads, six);
    struct Run {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Run> runs;
    for (size_t q = 0; q < quads.size(); ++q) {
        SDL_Texture* texture = pictureOf(q, twoTextures)->sdlTexture();
        if (runs.empty() || runs.back().texture != texture) runs.push_back({texture, {}, {}});
        Run& run = runs.back();
        const int base = static_cast<int>(run.vertices.size());
        // Corners 0, 1, 2 and 5 of each six-vertex quad are its four distinct corners.
        for (const size_t k : {0u, 1u, 2u, 5u})
            run.vertices.push_back(six[q * 6 + k]);
        for (const int k : {0, 1, 2, 0, 2, 3})
            run.indices.push_back(base + k);
    }
    return [runs = std::move(runs)](SDL_Renderer* sdl) {
        for (const Run& run : runs)
            SDL_RenderGeometry(sdl, run.texture, run.vertices.data(), static_cast<int>(run.vertices.size()),
                               run.indices.data(), static_cast<int>(run.indices.size()));
        return static_cast<int>(runs.size());
    };
}

// The best a hand-written program does: indexed quads, the vertices built once before the frames.
void BM_RawIndexed(benchmark::State& state)
{
    measureRawFrames(state, [](const std::vector<Quad>& quads) { return indexedRuns(quads, false); });
}

void BM_RawTwoTextures(benchmark::State& state)
{
    measureRawFrames(state, [](const std::vector<Quad>& quads) { return indexedRuns(quads, true); });
}

// The scene graph's own work (traversal, transforms, batching) with no SDL call; time per node.
void measureSceneGraphCpu(benchmark::State& state, bool moving)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::vector<Sprite*> sprites = buildScene(count, false);
    const std::vector<Quad> quads = makeQuads(count);
    Director* director = Director::instance();
    director->renderer()->setDrawingEnabled(false);
    int frame = 0;
    for (auto _ : state) {
        if (moving) {
            const Vec2 offset = offsetOfFrame(++frame);
            for (size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->setPosition(quads[i].position + offset);
        }
        director->drawFrame();
    }
    director->renderer()->setDrawingEnabled(true);
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    director->reset();
}

void BM_SceneGraphCpuOnly(benchmark::State& state)
{
    measureSceneGraphCpu(state, true);
}

void BM_SceneGraphStillCpuOnly(benchmark::State& state)
{
    measureSceneGraphCpu(state, false);
}

// The hand-built vertex array alone, for comparison with the line above.
void BM_RawCpuOnly(benchmark::State& state)
{
    const std::vector<Quad> quads = makeQuads(static_cast<int>(state.range(0)));
    std::vector<SDL_Vertex> vertices;
    for (auto _ : state) {
        buildRawVertices(quads, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SceneGraph)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSDL)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraphStill)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawIndexed)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraphTwoTextures)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawTwoTextures)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraphCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraphStillCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        const auto printFrames = [&times](const char* title, const std::string& measured, const std::string& baseline,
                                          std::initializer_list<const char*> counts) {
            std::printf("\n%s\n", title);
            for (const char* n : counts)
                times.printWallAndCpuRatios(measured + "/" + n, baseline + "/" + n,
                                            (std::string(n) + " quads").c_str());
        };
        printFrames("moving sprites / raw SDL (vertices built every frame):", "BM_SceneGraph", "BM_RawSDL",
                    {"200", "2000", "20000"});
        printFrames("still sprites / best raw program (indexed, vertices built once):", "BM_SceneGraphStill",
                    "BM_RawIndexed", {"200", "2000", "20000"});
        printFrames("two textures alternating / raw program drawing each run of one texture:",
                    "BM_SceneGraphTwoTextures", "BM_RawTwoTextures", {"200", "2000"});
        std::printf("\nCPU only, with drawing switched off:\n");
        times.printRatio("BM_SceneGraphCpuOnly/2000", "BM_RawCpuOnly/2000", "2000 moving nodes / raw vertices");
        times.printRatio("BM_SceneGraphStillCpuOnly/2000", "BM_RawCpuOnly/2000", "2000 still nodes / raw vertices");
    });
}
