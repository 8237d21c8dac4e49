#include "base/RandomSource.h"

#include "engine/ParticleSystem.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

#include <unistd.h>

namespace {

// The one random source. Without a seed it is a Mersenne Twister seeded from the system's entropy
// (getentropy, which every target has) at the first draw; a seed switches to one seeded with it, so
// that a run can be repeated draw for draw.
struct RandomSource {
    std::mutex lock;
    std::optional<std::mt19937> seeded;
    std::optional<std::mt19937> system;
};

// Eight words of the system's entropy; should the call fail, the time and an address still vary
// the start from one run to the next.
std::mt19937 seededFromEntropy()
{
    uint32_t words[8] = {};
    if (getentropy(words, sizeof words) != 0) {
        words[0] = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        words[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&words));
    }
    std::seed_seq seeds(std::begin(words), std::end(words));
    return std::mt19937(seeds);
}

RandomSource& randomSource()
{
    static RandomSource source;
    return source;
}

// x * 10000 truncated to an int; values beyond the int range (or NaN) are pinned to its ends
// instead of overflowing.
int tenThousandths(float x)
{
    const float scaled = x * 10000; // in float: the grid is computed in float
    if (!(scaled > static_cast<float>(INT_MIN))) return INT_MIN;
    if (!(scaled < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(scaled);
}

} // namespace

void UtilitiesFunc::setRandomSeed(uint32_t seed)
{
    {
        RandomSource& source = randomSource();
        std::lock_guard<std::mutex> guard(source.lock);
        source.seeded.emplace(seed);
    }
    drawParticlesFromThisSource();
}

void UtilitiesFunc::drawParticlesFromThisSource()
{
    // The top 24 bits make a float in [0, 1) with every value equally likely and 1 never reached.
    engine::ParticleSystem::setRandomSource(
        [] { return static_cast<float>(random32() >> 8) * (1.0f / static_cast<float>(1u << 24)); });
}

void UtilitiesFunc::useSystemRandom()
{
    RandomSource& source = randomSource();
    std::lock_guard<std::mutex> guard(source.lock);
    source.seeded.reset();
}

uint32_t UtilitiesFunc::random32()
{
    RandomSource& source = randomSource();
    std::lock_guard<std::mutex> guard(source.lock);
    if (source.seeded) return static_cast<uint32_t>((*source.seeded)());
    if (!source.system) source.system = seededFromEntropy();
    return static_cast<uint32_t>((*source.system)());
}

int UtilitiesFunc::iRandom(int a, int b)
{
    return static_cast<int>(lRandom(a, b));
}

long UtilitiesFunc::lRandom(long a, long b)
{
    const long lo = std::min(a, b);
    const long hi = std::max(a, b);
    // The width is taken on unsigned 32-bit values: a range spanning all 2^32 values wraps to 0,
    // and then the draw itself is the offset.
    const uint32_t width = static_cast<uint32_t>(hi - lo) + 1u;
    const uint32_t draw = random32();
    return lo + static_cast<long>(width == 0 ? draw : draw % width);
}

float UtilitiesFunc::fRandom(float a, float b)
{
    const int lo = tenThousandths(a);
    const int hi = tenThousandths(b);
    return static_cast<float>(iRandom(lo, hi)) / 10000.0f;
}

int UtilitiesFunc::getOtherIndex(int exclude, int count)
{
    const bool excludeInRange = exclude >= 0 && exclude < count;
    const int candidates = excludeInRange ? count - 1 : count;
    if (candidates <= 0) return -1;
    const int pick = iRandom(0, candidates - 1);
    return (excludeInRange && pick >= exclude) ? pick + 1 : pick;
}
