// The colour wheel picture against the wheel the game judges, and the sounds: every one decodes,
// the music is long enough and loops without a click, the effects are short.
#include "AssetTree.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;
using namespace assettree;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(SDL_Surface* s, int x, int y)
{
    Uint8 r = 0, g = 0, b = 0, a = 0;
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r, g, b};
}

bool near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

struct AudioSession {
    AudioSession()
    {
        Mix_Init(MIX_INIT_MP3);
        ok = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) == 0;
    }
    ~AudioSession()
    {
        if (ok) Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool ok = false;
};

double chunkSeconds(const Mix_Chunk* c)
{
    return c->alen / 2.0 / 44100.0;
}

} // namespace

// The game judges a tap by the segment under the hand: red centred at the top, then clockwise
// green, blue, yellow and purple, 72 degrees each. The outer band, where the star bursts are
// placed, must carry each segment's own colour across the segment.
TEST(ColorWheel, EachSegmentShowsItsColourAroundItsCentreAngle)
{
    SDL_Surface* loaded = IMG_Load((assetDir() / "images" / "game_color_wheel.png").string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, s->h);
    const double size = s->w;
    // In the game the wheel is 1088 units wide and the band's middle lies 24 units inside its edge.
    const double band = size / 2 - 24.0 * size / 1088.0;
    const std::vector<Rgb> colours = {{255, 87, 87}, {79, 220, 116}, {102, 189, 242}, {251, 204, 96}, {192, 89, 242}};
    for (int k = 0; k < 5; ++k) {
        for (int offset : {0, -30, 30}) {
            const double a = (72.0 * k + offset) * M_PI / 180.0;
            const int x = static_cast<int>(std::lround(size / 2 + band * std::sin(a)));
            const int y = static_cast<int>(std::lround(size / 2 - band * std::cos(a)));
            const Rgb got = pixelAt(s, x, y);
            EXPECT_TRUE(near(got, colours[k])) << "segment " << k << " at " << 72 * k + offset << " degrees: got "
                                               << got.r << "," << got.g << "," << got.b;
        }
    }
    SDL_FreeSurface(s);
}

TEST(Sounds, EverySoundDecodes)
{
    AudioSession audio;
    ASSERT_TRUE(audio.ok) << Mix_GetError();
    for (const auto& entry : fs::directory_iterator(assetDir() / "sounds")) {
        Mix_Chunk* c = Mix_LoadWAV(entry.path().string().c_str());
        EXPECT_NE(c, nullptr) << entry.path().filename().string() << ": " << Mix_GetError();
        if (c) {
            EXPECT_GT(c->alen, 0u);
            Mix_FreeChunk(c);
        }
    }
}

TEST(Sounds, MusicIsLongAndLoopsWithoutAClick)
{
    AudioSession audio;
    ASSERT_TRUE(audio.ok) << Mix_GetError();
    Mix_Chunk* c = Mix_LoadWAV((assetDir() / "sounds" / "mission.mp3").string().c_str());
    ASSERT_NE(c, nullptr) << Mix_GetError();
    EXPECT_GE(chunkSeconds(c), 30.0);
    // The loop restarts from the first sample after the last: both ends must be near silence or
    // equal, or the jump between them clicks.
    const auto* samples = reinterpret_cast<const Sint16*>(c->abuf);
    const size_t n = c->alen / 2;
    ASSERT_GT(n, 1000u);
    EXPECT_LT(std::abs(samples[n - 1] - samples[0]), 600);
    EXPECT_LT(std::abs(static_cast<int>(samples[0])), 600);
    Mix_FreeChunk(c);
}

TEST(Sounds, EffectsAreShort)
{
    AudioSession audio;
    ASSERT_TRUE(audio.ok) << Mix_GetError();
    for (const char* name : {"se_card.mp3", "se_star.mp3", "se_boom.mp3", "se_over.mp3", "se_shutter.mp3"}) {
        Mix_Chunk* c = Mix_LoadWAV((assetDir() / "sounds" / name).string().c_str());
        ASSERT_NE(c, nullptr) << name << ": " << Mix_GetError();
        EXPECT_LT(chunkSeconds(c), 2.0) << name;
        EXPECT_GT(chunkSeconds(c), 0.05) << name;
        Mix_FreeChunk(c);
    }
}
