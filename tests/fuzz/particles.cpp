// Particle files: any description parses or is refused, and a system made from it runs a few
// frames in bounded time and never holds more particles than its cap.
#include "engine/Log.h"
#include "engine/ParticleSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (engine::setLogToStderr(false), engine::ParticleSystem::setRandomSeed(7), true);
    (void)quiet;
    engine::ParticleConfig config;
    if (!engine::ParticleSystem::parseConfig(std::string(reinterpret_cast<const char*>(data), size), "fuzz input",
                                             config))
        return 0;
    engine::Ptr<engine::ParticleSystem> system = engine::ParticleSystem::createFromConfig(config);
    if (!system) return 0;
    for (int frame = 0; frame < 3; ++frame) {
        system->update(1.0f / 60);
        if (system->liveCount() > engine::ParticleSystem::kParticleCap) std::abort();
    }
    return 0;
}
