// Particle effects read from a particle description file: JSON in a file named like "x.plist".
//
//   {"texture": "particle_star.png", "maxParticles": 40, "duration": 0.1, "life": 0.8,
//    "lifeVariance": 0.3, "startSize": 40, "startSizeVariance": 10, "endSize": -1,
//    "endSizeVariance": 0, "angle": 90, "angleVariance": 180, "speed": 400, "speedVariance": 150,
//    "gravity": [0, -600], "positionVariance": [0, 0], "startColor": [1,1,1,1],
//    "startColorVariance": [0,0,0,0], "endColor": [1,1,1,0], "endColorVariance": [0,0,0,0],
//    "startSpin": 0, "startSpinVariance": 0, "endSpin": 0, "endSpinVariance": 0, "additive": false}
//
// Units are scene units and seconds; angles are degrees with 90 pointing up (counter-clockwise
// from the right, as a direction of travel); spin is the particle's own turn, clockwise; colours
// are 0..1. An end size of -1 keeps the start size; a duration of -1 emits forever. A key that is
// missing or of the wrong type takes the default of ParticleConfig; a file that is not JSON logs
// a line and gives no system. Every number is held to a sane range (a life of at least a
// millisecond, magnitudes of at most a million), and no frame emits more than the system holds,
// so no description can stall a frame or overflow the arithmetic.
//
// The system emits total / life particles a second, so at most `total` are alive at once, for
// `duration` seconds; once emission has stopped and the last particle has died it removes itself
// from its parent if auto-remove is on. Particles live in the system's own node space: they move
// with the emitter. All of them are drawn with one drawTriangles call.
//
// Every random draw goes through one process-wide source (setRandomSource); without one, a
// generator that setRandomSeed makes repeatable.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The end-size value meaning "the same as the start size".
inline constexpr float kKeepStartSize = -1;
// The duration value meaning "emit until stopped".
inline constexpr float kEmitForever = -1;

struct ParticleConfig {
    std::string texture;
    int maxParticles = 50;
    float duration = kEmitForever;
    float life = 1;
    float lifeVariance = 0;
    float startSize = 32;
    float startSizeVariance = 0;
    float endSize = kKeepStartSize;
    float endSizeVariance = 0;
    float angle = 90;
    float angleVariance = 0;
    float speed = 100;
    float speedVariance = 0;
    Vec2 gravity;
    Vec2 positionVariance;
    RgbaF startColor{1, 1, 1, 1};
    RgbaF startColorVariance{0, 0, 0, 0};
    RgbaF endColor{1, 1, 1, 0};
    RgbaF endColorVariance{0, 0, 0, 0};
    float startSpin = 0;
    float startSpinVariance = 0;
    float endSpin = 0;
    float endSpinVariance = 0;
    bool additive = false;
};

class ParticleSystem : public Node {
public:
    // The most particles one system may hold, whatever a file asks for.
    static constexpr int kParticleCap = 10000;

    // Reads a particle description file through the search paths; null (with a log line) when it
    // cannot be read or is not JSON.
    static Ptr<ParticleSystem> create(const std::string& file);
    static Ptr<ParticleSystem> createFromConfig(const ParticleConfig& config);
    // Parses a description; `name` is for log lines and for finding the texture beside the file.
    static bool parseConfig(const std::string& json, const std::string& name, ParticleConfig& out);

    bool initConfig(const ParticleConfig& config);

    // --- the random source (process-wide) ---
    // Returns a number in [0, 1). Null goes back to the built-in generator.
    static void setRandomSource(std::function<float()> source);
    // Seeds the built-in generator (and switches to it).
    static void setRandomSeed(uint32_t seed);

    // --- settings ---
    const ParticleConfig& config() const { return mConfig; }
    void setStartSize(float size) { mConfig.startSize = size; }
    void setStartSizeVariance(float variance) { mConfig.startSizeVariance = variance; }
    // kKeepStartSize keeps each particle at its start size.
    void setEndSize(float size) { mConfig.endSize = size; }
    void setEndSizeVariance(float variance) { mConfig.endSizeVariance = variance; }
    void setPositionVariance(Vec2 variance) { mConfig.positionVariance = variance; }
    void setMaxParticles(int total);
    int maxParticles() const { return mConfig.maxParticles; }
    void setSpeed(float speed) { mConfig.speed = speed; }
    void setSpeedVariance(float variance) { mConfig.speedVariance = variance; }
    void setAngle(float degrees) { mConfig.angle = degrees; }
    void setAngleVariance(float degrees) { mConfig.angleVariance = degrees; }
    void setGravity(Vec2 gravity) { mConfig.gravity = gravity; }
    void setDuration(float seconds) { mConfig.duration = seconds; }
    float duration() const { return mConfig.duration; }
    void setLife(float seconds) { mConfig.life = seconds; }
    void setLifeVariance(float seconds) { mConfig.lifeVariance = seconds; }
    void setStartColor(RgbaF color) { mConfig.startColor = color; }
    void setStartColorVariance(RgbaF variance) { mConfig.startColorVariance = variance; }
    void setEndColor(RgbaF color) { mConfig.endColor = color; }
    void setEndColorVariance(RgbaF variance) { mConfig.endColorVariance = variance; }
    void setStartSpin(float degrees) { mConfig.startSpin = degrees; }
    void setStartSpinVariance(float degrees) { mConfig.startSpinVariance = degrees; }
    void setEndSpin(float degrees) { mConfig.endSpin = degrees; }
    void setEndSpinVariance(float degrees) { mConfig.endSpinVariance = degrees; }
    void setAdditive(bool additive) { mConfig.additive = additive; }
    void setRemoveWhenDone(bool on) { mAutoRemove = on; }
    bool removesWhenDone() const { return mAutoRemove; }
    // Null draws plain squares.
    void setTexture(Ptr<Texture> texture) { mTexture = std::move(texture); }
    Texture* texture() const { return mTexture.get(); }
    // Particles a second: total over life.
    float emissionRate() const;

    // --- running ---
    // Starts emitting again from the beginning of the duration (live particles stay).
    void restart();
    // Stops emitting; live particles finish their lives.
    void stopEmitting();
    bool isEmitting() const { return mActive; }
    int liveCount() const { return static_cast<int>(mParticles.size()); }
    // Particles emitted since the start (or the last reset).
    int emittedCount() const { return mEmitted; }

    void onEntered() override;
    void update(float dt) override;
    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;

    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        RgbaF color;
        RgbaF colorPerSecond;
        float size = 0;
        float sizePerSecond = 0;
        float rotation = 0;
        float rotationPerSecond = 0;
        float timeToLive = 0;
    };
    void emitParticle();

    ParticleConfig mConfig;
    Ptr<Texture> mTexture;
    std::vector<Particle> mParticles;
    float mElapsed = 0;
    float mEmitCounter = 0;
    int mEmitted = 0;
    bool mActive = true;
    bool mAutoRemove = false;
};

} // namespace engine
