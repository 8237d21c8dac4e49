#include "engine/ParticleSystem.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {

namespace {

using nlohmann::json;

// The ranges a description is held to, whatever a file or a caller asks for. A life shorter than
// a millisecond is never seen and would ask for millions of births a second; beyond an hour or a
// magnitude of a million scene units the numbers only serve to overflow the arithmetic.
constexpr float kShortestLife = 0.001f;
constexpr float kLongestLife = 3600;
constexpr float kLongestDuration = 1e6f;
constexpr float kLargestMagnitude = 1e6f;

struct RandomState {
    std::function<float()> source;
    std::mt19937 generator{std::random_device{}()};
};

RandomState& randomState()
{
    static RandomState state;
    return state;
}

float random01()
{
    RandomState& s = randomState();
    if (s.source) return s.source();
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(s.generator);
}

// A number in [-1, 1), the shape of every variance.
float randomMinus1To1()
{
    return random01() * 2 - 1;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Reads a number, keeping the default when the key is missing or not a finite number.
void readNumber(const json& doc, const char* key, float& out, const std::string& name)
{
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        log("ParticleSystem: %s: \"%s\" is not a number; using %g", name.c_str(), key, out);
        return;
    }
    // Clamped as a double first: a double beyond the float range has no float to become.
    out = static_cast<float>(std::clamp(it->get<double>(), double(-kLargestMagnitude), double(kLargestMagnitude)));
}

// Reads an array of `n` numbers into `out`; anything else keeps the default.
bool readNumbers(const json& doc, const char* key, float* out, size_t n, const std::string& name)
{
    auto it = doc.find(key);
    if (it == doc.end()) return false;
    const bool ok = it->is_array() && it->size() == n && std::all_of(it->begin(), it->end(), [](const json& v) {
                        return v.is_number() && std::isfinite(v.get<double>());
                    });
    if (!ok) {
        log("ParticleSystem: %s: \"%s\" should be %zu numbers; using the default", name.c_str(), key, n);
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(
            std::clamp((*it)[i].get<double>(), double(-kLargestMagnitude), double(kLargestMagnitude)));
    return true;
}

void readVec2(const json& doc, const char* key, Vec2& out, const std::string& name)
{
    float v[2] = {out.x, out.y};
    if (readNumbers(doc, key, v, 2, name)) out = {v[0], v[1]};
}

void readColor(const json& doc, const char* key, RgbaF& out, const std::string& name)
{
    float v[4] = {out.r, out.g, out.b, out.a};
    if (readNumbers(doc, key, v, 4, name)) out = {v[0], v[1], v[2], v[3]};
}

RgbaF varied(const RgbaF& base, const RgbaF& variance)
{
    return {clamp01(base.r + variance.r * randomMinus1To1()), clamp01(base.g + variance.g * randomMinus1To1()),
            clamp01(base.b + variance.b * randomMinus1To1()), clamp01(base.a + variance.a * randomMinus1To1())};
}

float magnitudeClamped(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, -kLargestMagnitude, kLargestMagnitude);
}

Vec2 magnitudeClamped(Vec2 v)
{
    return {magnitudeClamped(v.x), magnitudeClamped(v.y)};
}

RgbaF colorClamped(RgbaF c)
{
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

float lifeClamped(float life)
{
    return std::isnan(life) ? kShortestLife : std::clamp(life, kShortestLife, kLongestLife);
}

// `c` held to the sane ranges: lives within [kShortestLife, kLongestLife], a duration that is
// "forever" or within [0, kLongestDuration], colours within 0..1, every other number within
// kLargestMagnitude.
ParticleConfig withinSaneRanges(ParticleConfig c)
{
    c.maxParticles = std::clamp(c.maxParticles, 0, ParticleSystem::kParticleCap);
    if (c.duration != kEmitForever)
        c.duration = std::isnan(c.duration) ? 0.0f : std::clamp(c.duration, 0.0f, kLongestDuration);
    // A life of zero or less emits nothing; any other is held to the range.
    c.life = c.life > 0 ? lifeClamped(c.life) : 0.0f;
    c.lifeVariance = std::isnan(c.lifeVariance) ? 0.0f : std::clamp(c.lifeVariance, -kLongestLife, kLongestLife);
    for (float* v : {&c.startSize, &c.startSizeVariance, &c.endSizeVariance, &c.angle, &c.angleVariance, &c.speed,
                     &c.speedVariance, &c.startSpin, &c.startSpinVariance, &c.endSpin, &c.endSpinVariance})
        *v = magnitudeClamped(*v);
    if (c.endSize != kKeepStartSize) c.endSize = magnitudeClamped(c.endSize);
    c.gravity = magnitudeClamped(c.gravity);
    c.positionVariance = magnitudeClamped(c.positionVariance);
    c.startColor = colorClamped(c.startColor);
    c.startColorVariance = colorClamped(c.startColorVariance);
    c.endColor = colorClamped(c.endColor);
    c.endColorVariance = colorClamped(c.endColorVariance);
    return c;
}

// The folder of a file name, with its trailing '/', or "".
std::string folderOf(const std::string& file)
{
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

} // namespace

// --- creation ---

bool ParticleSystem::parseConfig(const std::string& text, const std::string& name, ParticleConfig& out)
{
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("ParticleSystem: %s is not a particle description (JSON object expected)", name.c_str());
        return false;
    }
    ParticleConfig c;
    if (auto it = doc.find("texture"); it != doc.end()) {
        if (it->is_string())
            c.texture = it->get<std::string>();
        else
            log("ParticleSystem: %s: \"texture\" is not a string; drawing plain squares", name.c_str());
    }
    float total = static_cast<float>(c.maxParticles);
    readNumber(doc, "maxParticles", total, name);
    c.maxParticles = static_cast<int>(std::clamp(total, 0.0f, static_cast<float>(kParticleCap)));
    readNumber(doc, "duration", c.duration, name);
    readNumber(doc, "life", c.life, name);
    readNumber(doc, "lifeVariance", c.lifeVariance, name);
    readNumber(doc, "startSize", c.startSize, name);
    readNumber(doc, "startSizeVariance", c.startSizeVariance, name);
    readNumber(doc, "endSize", c.endSize, name);
    readNumber(doc, "endSizeVariance", c.endSizeVariance, name);
    readNumber(doc, "angle", c.angle, name);
    readNumber(doc, "angleVariance", c.angleVariance, name);
    readNumber(doc, "speed", c.speed, name);
    readNumber(doc, "speedVariance", c.speedVariance, name);
    readVec2(doc, "gravity", c.gravity, name);
    readVec2(doc, "positionVariance", c.positionVariance, name);
    readColor(doc, "startColor", c.startColor, name);
    readColor(doc, "startColorVariance", c.startColorVariance, name);
    readColor(doc, "endColor", c.endColor, name);
    readColor(doc, "endColorVariance", c.endColorVariance, name);
    readNumber(doc, "startSpin", c.startSpin, name);
    readNumber(doc, "startSpinVariance", c.startSpinVariance, name);
    readNumber(doc, "endSpin", c.endSpin, name);
    readNumber(doc, "endSpinVariance", c.endSpinVariance, name);
    if (auto it = doc.find("additive"); it != doc.end() && it->is_boolean()) c.additive = it->get<bool>();
    out = withinSaneRanges(c);
    return true;
}

Ptr<ParticleSystem> ParticleSystem::create(const std::string& file)
{
    Files* files = Files::instance();
    const std::string path = files->resolve(file);
    if (path.empty()) {
        log("ParticleSystem: particle file not found: %s", file.c_str());
        return nullptr;
    }
    ParticleConfig config;
    if (!parseConfig(files->readText(path), file, config)) return nullptr;
    Ptr<ParticleSystem> system = createFromConfig(config);
    if (system && !config.texture.empty()) {
        // The texture beside the file first, then through the search paths.
        const std::string beside = folderOf(path) + config.texture;
        const std::string texture = files->exists(beside) ? beside : config.texture;
        system->setTexture(TextureCache::instance()->add(texture));
    }
    return system;
}

Ptr<ParticleSystem> ParticleSystem::createFromConfig(const ParticleConfig& config)
{
    Ptr<ParticleSystem> system = make<ParticleSystem>();
    if (!system->init() || !system->initConfig(config)) return nullptr;
    return system;
}

bool ParticleSystem::initConfig(const ParticleConfig& config)
{
    mConfig = withinSaneRanges(config);
    setMaxParticles(config.maxParticles);
    return true;
}

void ParticleSystem::setRandomSource(std::function<float()> source)
{
    randomState().source = std::move(source);
}

void ParticleSystem::setRandomSeed(uint32_t seed)
{
    randomState().source = nullptr;
    randomState().generator.seed(seed);
}

void ParticleSystem::setMaxParticles(int total)
{
    mConfig.maxParticles = std::clamp(total, 0, kParticleCap);
    if (static_cast<int>(mParticles.size()) > mConfig.maxParticles) mParticles.resize(mConfig.maxParticles);
    mParticles.reserve(mConfig.maxParticles);
}

float ParticleSystem::emissionRate() const
{
    // Through the clamp: a life set by a caller is not held to the ranges otherwise.
    return mConfig.life > 0 ? mConfig.maxParticles / lifeClamped(mConfig.life) : 0.0f;
}

// --- running ---

void ParticleSystem::restart()
{
    mActive = true;
    mElapsed = 0;
    mEmitCounter = 0;
    mEmitted = 0;
}

void ParticleSystem::stopEmitting()
{
    mActive = false;
    mEmitCounter = 0;
}

void ParticleSystem::onEntered()
{
    Node::onEntered();
    startUpdates();
}

void ParticleSystem::emitParticle()
{
    const ParticleConfig& c = mConfig;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * randomMinus1To1());
    if (p.timeToLive <= 0) return;
    p.position = {c.positionVariance.x * randomMinus1To1(), c.positionVariance.y * randomMinus1To1()};
    const float angle = degreesToRadians(c.angle + c.angleVariance * randomMinus1To1());
    const float speed = c.speed + c.speedVariance * randomMinus1To1();
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;

    const float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    p.size = startSize;
    if (c.endSize != kKeepStartSize) {
        const float endSize = std::max(0.0f, c.endSize + c.endSizeVariance * randomMinus1To1());
        p.sizePerSecond = (endSize - startSize) / p.timeToLive;
    }
    p.color = varied(c.startColor, c.startColorVariance);
    const RgbaF end = varied(c.endColor, c.endColorVariance);
    p.colorPerSecond = {(end.r - p.color.r) / p.timeToLive, (end.g - p.color.g) / p.timeToLive,
                        (end.b - p.color.b) / p.timeToLive, (end.a - p.color.a) / p.timeToLive};
    p.rotation = c.startSpin + c.startSpinVariance * randomMinus1To1();
    const float endSpin = c.endSpin + c.endSpinVariance * randomMinus1To1();
    p.rotationPerSecond = (endSpin - p.rotation) / p.timeToLive;
    mParticles.push_back(p);
}

void ParticleSystem::update(float dt)
{
    // Age first, so that the room a dying particle leaves can be used by this frame's births:
    // with total / life births a second the system runs right at its total.
    constexpr float kDeadBelow = 1e-5f; // life left that counts as none (rounding of many dt)
    for (size_t i = 0; i < mParticles.size();) {
        Particle& p = mParticles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= kDeadBelow) {
            p = mParticles.back();
            mParticles.pop_back();
            continue;
        }
        p.velocity += mConfig.gravity * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.color = {clamp01(p.color.r + p.colorPerSecond.r * dt), clamp01(p.color.g + p.colorPerSecond.g * dt),
                   clamp01(p.color.b + p.colorPerSecond.b * dt), clamp01(p.color.a + p.colorPerSecond.a * dt)};
        p.rotation += p.rotationPerSecond * dt;
        ++i;
    }

    if (mActive) {
        mElapsed += dt;
        const bool forever = mConfig.duration == kEmitForever;
        // Particles due in this frame, but none past the end of the emission time.
        const float emitting = forever ? dt : std::clamp(mConfig.duration - (mElapsed - dt), 0.0f, dt);
        // More births than the system holds cannot happen in one frame, so the counter is capped
        // there: the loop below stays short, and the counter stays small enough for a float to
        // count down by one.
        mEmitCounter = std::min(mEmitCounter + emissionRate() * emitting, static_cast<float>(mConfig.maxParticles));
        while (mEmitCounter >= 1) {
            mEmitCounter -= 1;
            if (static_cast<int>(mParticles.size()) >= mConfig.maxParticles) continue;
            emitParticle();
            ++mEmitted;
        }
        if (!forever && mElapsed >= mConfig.duration) stopEmitting();
    }

    if (!mActive && mParticles.empty() && mAutoRemove && parent()) {
        Ptr<ParticleSystem> keep(this); // the parent may hold the last reference
        detach();
    }
}

void ParticleSystem::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    if (mParticles.empty()) return;
    std::vector<Vertex> vertices;
    vertices.reserve(mParticles.size() * 6);
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : mParticles) {
        const float half = p.size / 2;
        // Clockwise spin in a y-up space.
        const float rad = degreesToRadians(p.rotation);
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        const Vec2 right(cs, -sn), up(sn, cs);
        const Vec2 corners[4] = {p.position - right - up, p.position + right - up, p.position + right + up,
                                 p.position - right + up};
        const Rgba tint(static_cast<uint8_t>(p.color.r * color.r), static_cast<uint8_t>(p.color.g * color.g),
                        static_cast<uint8_t>(p.color.b * color.b),
                        static_cast<uint8_t>(p.color.a * static_cast<float>(opacity)));
        for (int k : {0, 1, 2, 0, 2, 3})
            vertices.push_back({transform.apply(corners[k]), tint, uvs[k]});
    }
    renderer.drawTriangles(mTexture.get(), vertices.data(), static_cast<int>(vertices.size()),
                           mConfig.additive ? BlendMode::Additive : BlendMode::Alpha);
}

} // namespace engine
