// What the scene graph costs over drawing the same quads straight with SDL.
//
// One frame of N textured, rotated, tinted quads (N = 200, 2000 and 20 000) is drawn three ways in
// the same run: through the scene graph (sprites under a scene, Director::drawFrame); as one
// hand-built SDL_RenderGeometry call whose six vertices a quad are computed every frame; and as the
// best raw program, indexed quads (four vertices, six indices) whose vertices are built once. Each
// frame ends by reading back one pixel so the rasteriser's work is inside the measured time. Each
// drawn benchmark also reports the main thread's own CPU time per frame ("main_cpu_us"), since the
// software rasteriser works on other threads. The summary prints the ratio of the scene graph to each
// raw program per N; a last pair measures the CPU side only, with drawing switched off, per node.
// Each ratio compares medians of interleaved repetitions.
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

Ptr<Texture> picture()
{
    static Ptr<Texture> texture = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = static_cast<uint8_t>(x * 8);
                p[1] = static_cast<uint8_t>(y * 8);
                p[2] = 200;
                p[3] = (x + y) % 7 == 0 ? 128 : 255;
            }
        Ptr<Texture> t = Texture::fromSurface(s);
        SDL_FreeSurface(s);
        return t;
    }();
    return texture;
}

bool ensureView()
{
    Director* director = Director::instance();
    return director->createView({.title = "render bench", .width = kWidth, .height = kHeight, .headless = true});
}

void buildScene(int count)
{
    Director* director = Director::instance();
    director->reset();
    Ptr<Scene> scene = Scene::create();
    for (const Quad& q : makeQuads(count)) {
        Ptr<Sprite> s = Sprite::createFromTexture(picture());
        s->setScale(kQuadSize / 32);
        s->setPosition(q.position);
        s->setRotation(q.rotation);
        s->setColor(q.tint);
        scene->addChild(s);
    }
    director->runFirstScene(scene);
}

// The same quads as the scene graph draws, built by hand: corners from position, rotation and
// scale every frame, one vertex array, one call.
void buildRawVertices(const std::vector<Quad>& quads, std::vector<SDL_Vertex>& out)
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
            const float x = q.position.x + cs * local[i].x + sn * local[i].y;
            const float y = q.position.y - sn * local[i].x + cs * local[i].y;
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

void BM_SceneGraph(benchmark::State& state)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    buildScene(static_cast<int>(state.range(0)));
    Director* director = Director::instance();
    director->renderer()->setDrawingEnabled(true);
    measureFrames(state, [director] {
        director->drawFrame();
        bench::waitForFrame();
    });
    state.counters["draw_calls"] = director->renderer()->drawCallCount();
    state.SetLabel(director->rendererName());
    director->reset();
}

// Measures hand-drawn frames of the benchmark's quads: each frame clears the window, lets `draw`
// put the quads (from `quads`, with the picture's texture) into one geometry call, and waits for it.
template <class Draw> void measureRawFrames(benchmark::State& state, Draw draw)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    SDL_Renderer* sdl = Director::instance()->renderer()->sdl();
    const std::vector<Quad> quads = makeQuads(static_cast<int>(state.range(0)));
    SDL_Texture* texture = picture()->sdlTexture();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto drawQuads = draw(quads);
    measureFrames(state, [&] {
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        drawQuads(sdl, texture);
        SDL_RenderPresent(sdl);
        bench::waitForFrame();
    });
    state.SetLabel(Director::instance()->rendererName());
}

void BM_RawSDL(benchmark::State& state)
{
    measureRawFrames(state, [](const std::vector<Quad>& quads) {
        return [&quads, vertices = std::vector<SDL_Vertex>()](SDL_Renderer* sdl, SDL_Texture* texture) mutable {
            buildRawVertices(quads, vertices);
            SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        };
    });
}

// The best a hand-written program does: indexed quads, the vertices built once before the frames.
void BM_RawIndexed(benchmark::State& state)
{
    measureRawFrames(state, [](const std::vector<Quad>& quads) {
        std::vector<SDL_Vertex> six;
        buildRawVertices(quads, six);
        // Corners 0, 1, 2 and 5 of each six-vertex quad are its four distinct corners.
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        for (size_t q = 0; q < quads.size(); ++q) {
            const int base = static_cast<int>(vertices.size());
            for (const size_t k : {0u, 1u, 2u, 5u})
                vertices.push_back(six[q * 6 + k]);
            for (const int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(base + k);
        }
        return [vertices = std::move(vertices), indices = std::move(indices)](SDL_Renderer* sdl, SDL_Texture* texture) {
            SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                               static_cast<int>(indices.size()));
        };
    });
}

// The scene graph's own work (traversal, transforms, batching) with no SDL call; time per node.
void BM_SceneGraphCpuOnly(benchmark::State& state)
{
    if (!ensureView()) {
        state.SkipWithError("no headless view");
        return;
    }
    buildScene(static_cast<int>(state.range(0)));
    Director* director = Director::instance();
    director->renderer()->setDrawingEnabled(false);
    for (auto _ : state)
        director->drawFrame();
    director->renderer()->setDrawingEnabled(true);
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    director->reset();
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
BENCHMARK(BM_RawIndexed)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneGraphCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\nscene graph / raw SDL (vertices built every frame), same frame:\n");
        for (const char* n : {"200", "2000", "20000"})
            times.printRatio(std::string("BM_SceneGraph/") + n, std::string("BM_RawSDL/") + n,
                             (std::string(n) + " quads, drawn").c_str());
        std::printf("\nscene graph / best raw program (indexed, vertices built once):\n");
        for (const char* n : {"200", "2000", "20000"})
            times.printRatio(std::string("BM_SceneGraph/") + n, std::string("BM_RawIndexed/") + n,
                             (std::string(n) + " quads, drawn").c_str());
        std::printf("\nthe same, main thread's CPU time per frame (steadier on a loaded machine):\n");
        for (const char* n : {"200", "2000", "20000"})
            times.printCountersRatio(std::string("BM_SceneGraph/") + n, std::string("BM_RawIndexed/") + n,
                                     "main_cpu_us", (std::string(n) + " quads, drawn").c_str());
        times.printRatio("BM_SceneGraphCpuOnly/2000", "BM_RawCpuOnly/2000", "2000 nodes, CPU only");
    });
}
