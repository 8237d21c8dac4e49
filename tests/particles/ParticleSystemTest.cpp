// Particle systems stepped at fixed 1/60 s frames: how many they emit, that they stay bounded and
// remove themselves when done, that random draws go through the injected source, that the game's
// particle files and hostile ones load as they should, and that one system is one draw call.
#include "engine/ParticleSystem.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director()->reset();
        director()->setWindowSizeForTests({720, 1280});
        Files::instance()->setSearchDirs(
            {QV_TEST_DATA_DIR, std::string(QV_ASSET_DIR) + "/particles", std::string(QV_ASSET_DIR) + "/images"});
        ParticleSystem::setRandomSeed(1234);
        scene = Scene::create();
        director()->runFirstScene(scene);
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        setLogSink(nullptr);
        scene = nullptr;
        director()->reset();
        ParticleSystem::setRandomSource(nullptr);
    }
    static Director* director() { return Director::instance(); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            director()->advance(kFrame);
    }
    static ParticleConfig config(int total, float life, float lifeVariance, float duration)
    {
        ParticleConfig c;
        c.maxParticles = total;
        c.life = life;
        c.lifeVariance = lifeVariance;
        c.duration = duration;
        return c;
    }

    Ptr<Scene> scene;
    std::vector<std::string> logLines;
};

TEST_F(ParticleTest, EmitsTotalOverLifeParticlesPerSecondForItsDuration)
{
    struct Case {
        int total;
        float life, duration;
        int expected; // min(total, total / life * duration)
    };
    const Case cases[] = {
        {40, 1.0f, 1.0f, 40},   // the whole budget over one life
        {40, 1.0f, 0.5f, 20},   // half the time, half the particles
        {40, 0.5f, 1.0f, 80},   // short lives free room for more
        {512, 1.0f, 0.1f, 51},  // a burst: the best-score fireworks
        {25, 0.25f, 0.382f, 38} // the hero-over burst
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " particles, life " << c.life << ", for " << c.duration);
        Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(config(c.total, c.life, 0, c.duration));
        scene->addChild(system);
        frames(static_cast<int>((c.duration + c.life) * 60) + 10);
        EXPECT_NEAR(system->emittedCount(), c.expected, 1);
        EXPECT_FALSE(system->isEmitting());
        EXPECT_EQ(system->liveCount(), 0);
        system->detach();
    }
}

TEST_F(ParticleTest, NeverHoldsMoreThanItsTotal)
{
    Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(config(30, 2.0f, 1.5f, kEmitForever));
    system->setSpeed(300);
    system->setSpeedVariance(200);
    scene->addChild(system);
    int most = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        ASSERT_LE(system->liveCount(), 30) << "frame " << i;
        most = std::max(most, system->liveCount());
    }
    EXPECT_GE(most, 25);
    EXPECT_TRUE(system->isEmitting()) << "a duration of -1 emits forever";

    system->setMaxParticles(10);
    frames(1);
    EXPECT_LE(system->liveCount(), 10) << "lowering the total drops the extra particles";
}

TEST_F(ParticleTest, RemovesItselfAfterItsLastParticleDiesWhenAskedTo)
{
    for (const bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(config(20, 0.5f, 0.25f, 0.2f));
        system->setRemoveWhenDone(autoRemove);
        scene->addChild(system);
        int lastFrameWithParticles = -1;
        int removedAt = -1;
        for (int i = 0; i < 120 && removedAt < 0; ++i) {
            frames(1);
            if (system->liveCount() > 0) lastFrameWithParticles = i;
            if (!system->parent()) removedAt = i;
        }
        if (autoRemove) {
            EXPECT_EQ(removedAt, lastFrameWithParticles + 1) << "gone the frame its last particle died";
            EXPECT_GT(removedAt, 0.2f * 60) << "not before its emission ended";
        } else {
            EXPECT_EQ(removedAt, -1);
            EXPECT_EQ(system->liveCount(), 0);
            system->detach();
        }
    }
}

TEST_F(ParticleTest, RandomDrawsGoThroughTheInjectedSource)
{
    // A source always in the middle of the range leaves every variance at zero: all particles of a
    // burst then die together, exactly one life after they were born.
    int draws = 0;
    ParticleSystem::setRandomSource([&draws] {
        ++draws;
        return 0.5f;
    });
    Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(config(66, 0.51f, 0.4f, 1.0f / 60));
    scene->addChild(system);
    frames(1);
    const int born = system->liveCount();
    EXPECT_EQ(born, 2) << "a frame of 129 particles a second";
    EXPECT_GT(draws, 0);
    frames(30); // 0.5 s of ageing leaves 0.01 s
    EXPECT_EQ(system->liveCount(), born) << "none died early";
    frames(1);
    EXPECT_EQ(system->liveCount(), 0) << "all died together";

    // The same seed gives the same run; another seed another one.
    auto countsWithSeed = [this](uint32_t seed) {
        ParticleSystem::setRandomSeed(seed);
        Ptr<ParticleSystem> s = ParticleSystem::createFromConfig(config(50, 1.0f, 0.9f, 1.0f));
        scene->addChild(s);
        std::vector<int> counts;
        for (int i = 0; i < 120; ++i) {
            frames(1);
            counts.push_back(s->liveCount());
        }
        s->detach();
        return counts;
    };
    EXPECT_EQ(countsWithSeed(7), countsWithSeed(7));
    EXPECT_NE(countsWithSeed(7), countsWithSeed(8));
}

TEST_F(ParticleTest, GameParticleFilesLoadWithTheirSettings)
{
    struct Case {
        const char* file;
        int total;
    };
    const Case cases[] = {{"particle_get_coin.plist", 0},
                          {"particle_hero_over.plist", 0},
                          {"particle_best_fire.plist", 512},
                          {"particle_playall_star.plist", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Ptr<ParticleSystem> system = ParticleSystem::create(c.file);
        ASSERT_TRUE(system);
        EXPECT_FALSE(system->config().texture.empty());
        EXPECT_GT(system->maxParticles(), 0);
        if (c.total) {
            EXPECT_EQ(system->maxParticles(), c.total);
        }
        EXPECT_GT(system->config().life, 0);
    }
}

TEST_F(ParticleTest, BrokenOrHostileFilesLogAndFallBack)
{
    for (const char* file : {"broken.plist", "not_an_object.plist", "no_such_file.plist"}) {
        SCOPED_TRACE(file);
        logLines.clear();
        EXPECT_FALSE(ParticleSystem::create(file));
        ASSERT_FALSE(logLines.empty());
        EXPECT_NE(logLines.back().find(file), std::string::npos) << logLines.back();
    }

    logLines.clear();
    Ptr<ParticleSystem> hostile = ParticleSystem::create("hostile.plist");
    ASSERT_TRUE(hostile);
    const ParticleConfig defaults;
    EXPECT_EQ(hostile->maxParticles(), ParticleSystem::kParticleCap);
    EXPECT_EQ(hostile->config().life, defaults.life);
    EXPECT_EQ(hostile->config().gravity, defaults.gravity);
    EXPECT_EQ(hostile->config().startColor, defaults.startColor);
    EXPECT_EQ(hostile->config().texture, "");
    EXPECT_EQ(hostile->config().speed, 250);
    EXPECT_GE(logLines.size(), 4u) << "one line per bad key";

    Ptr<ParticleSystem> minimal = ParticleSystem::create("minimal.plist");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->config().duration, kEmitForever);
    EXPECT_EQ(minimal->config().endSize, kKeepStartSize);
    EXPECT_EQ(minimal->texture(), nullptr);
}

// Descriptions at the edges of the numbers: each is held to sane ranges, so the first frames end,
// at most the system's total are born in a frame, and nothing becomes infinite or NaN.
TEST_F(ParticleTest, EdgeValuesAreHeldToSaneRangesAndEveryFrameEnds)
{
    struct Case {
        const char* text;
        float life;     // as held
        float duration; // as held
        float speed;    // as held
    };
    const Case cases[] = {
        // The emission counter passed 2^24, where subtracting 1 no longer changes a float: a frame
        // that never ended.
        {R"({"maxParticles": 10000, "life": 0.000001})", 0.001f, kEmitForever, 100},
        // An infinite emission rate.
        {R"({"maxParticles": 10000, "life": 1e-40})", 0.001f, kEmitForever, 100},
        {R"({"maxParticles": 10000, "life": 1e300, "duration": 1e300, "speed": -1e300})", 3600, 1e6f, -1e6f},
        {R"({"maxParticles": 50, "life": 0, "duration": -7})", 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParticleConfig parsed;
        ASSERT_TRUE(ParticleSystem::parseConfig(c.text, "edge.plist", parsed));
        EXPECT_EQ(parsed.life, c.life);
        EXPECT_EQ(parsed.duration, c.duration);
        EXPECT_EQ(parsed.speed, c.speed);
        Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(parsed);
        scene->addChild(system);
        EXPECT_TRUE(std::isfinite(system->emissionRate()));
        frames(3);
        EXPECT_LE(system->liveCount(), system->maxParticles());
        EXPECT_LE(system->emittedCount(), 3 * system->maxParticles()) << "at most the total is born in a frame";
        system->detach();
    }
    // A life set in code goes through the same bound.
    Ptr<ParticleSystem> system = ParticleSystem::createFromConfig(config(10000, 1, 0, kEmitForever));
    system->setLife(1e-40f);
    scene->addChild(system);
    EXPECT_TRUE(std::isfinite(system->emissionRate()));
    frames(2);
    EXPECT_LE(system->emittedCount(), 2 * 10000);
}

TEST_F(ParticleTest, AllParticlesOfASystemAreOneDrawCall)
{
    // The software renderer: the same picture, and no graphics driver in the leak checker's way.
    ASSERT_TRUE(director()->createView(
        {.title = "particles", .width = 720, .height = 1280, .headless = true, .forceSoftware = true}));
    Ptr<ParticleSystem> system = ParticleSystem::create("particle_hero_over.plist");
    ASSERT_TRUE(system);
    ASSERT_TRUE(system->texture()) << "the texture is found beside the file or on the search paths";
    system->setDuration(kEmitForever);
    system->setPosition(360, 640);
    scene->addChild(system);
    frames(20);
    ASSERT_GT(system->liveCount(), 5);
    director()->drawFrame();
    EXPECT_EQ(director()->renderer()->drawCallCount(), 1);

    // And it draws something where it stands.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(director()->readFrame(rgba, w, h));
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 0;
    EXPECT_GT(lit, 100);
    scene->removeChildren();
    TextureCache::instance()->clear();
}

} // namespace
