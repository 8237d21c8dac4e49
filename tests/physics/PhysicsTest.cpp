// The physics world driven through the director at fixed 1/60 s frames: falling, bouncing and
// settling, contact events and their masks, impulses in a sped-up world and at the start of a contact,
// and bodies that follow nodes moved by code.
#include "engine/Physics.h"
#include "engine/Actions.h"
#include "engine/Director.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director()->reset();
        director()->setWindowSizeForTests({720, 1280});
        contacts.clear();
        scene = Scene::createWithWorld();
        world()->setGravity({0, -256});
        world()->setSpeed(2);
        director()->runFirstScene(scene);
    }
    void TearDown() override
    {
        scene = nullptr;
        director()->reset();
    }
    static Director* director() { return Director::instance(); }
    World* world() const { return scene->world(); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            director()->advance(kFrame);
    }

    // A node carrying a body, added to the scene (or to `parent`).
    Ptr<Node> addBody(Ptr<Body> body, Vec2 position, int tag, Node* parent = nullptr)
    {
        Ptr<Node> node = Node::create();
        node->setPosition(position);
        node->setBody(body);
        (parent ? parent : scene.get())->addChild(node, 0, tag);
        return node;
    }
    Ptr<Node> addBall(Vec2 position, float radius, int tag, Material material = {})
    {
        Ptr<Body> body = Body::circle(radius, material);
        body->setMass(1);
        return addBody(body, position, tag);
    }
    Ptr<Node> addGround(Vec2 position, Size size, int tag, Material material = {})
    {
        Ptr<Body> body = Body::box(size, material);
        body->setDynamic(false);
        return addBody(body, position, tag);
    }
    // Counts begin-contact events per pair of tags; `answer` decides whether contacts proceed.
    void listenForContacts(std::function<bool(Contact&)> answer = nullptr)
    {
        auto listener = ContactListener::create();
        listener->onBegin = [this, answer](Contact& c) {
            const int a = c.firstNode()->tag(), b = c.secondNode()->tag();
            ++contacts[{std::min(a, b), std::max(a, b)}];
            return answer ? answer(c) : true;
        };
        director()->events()->addListener(listener, scene);
    }

    Ptr<Scene> scene;
    std::map<std::pair<int, int>, int> contacts;
};

constexpr int kGround = 1, kBall = 2, kBall2 = 3;

TEST_F(PhysicsTest, BallDroppedOnStaticBoxBouncesLowerEachTimeAndSettlesOnTop)
{
    addGround({360, 100}, {600, 40}, kGround); // top at y = 120
    Ptr<Node> ball = addBall({360, 700}, 40, kBall, {0.1f, 0.5f, 0.5f});
    listenForContacts();
    const float rest = 120 + 40;

    // Follow the ball: record the peak between the first and the second touch.
    bool falling = true;
    int bounces = 0;
    float peakAfterFirst = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        const float vy = ball->body()->velocity().y;
        if (falling && vy > 1) {
            falling = false;
            ++bounces;
        } else if (!falling && vy < -1) {
            falling = true;
        }
        if (bounces == 1) peakAfterFirst = std::max(peakAfterFirst, ball->y());
        EXPECT_GT(ball->y(), rest - 8) << "the ball sank into the ground at frame " << i;
    }
    ASSERT_GE(bounces, 1);
    // Restitution 0.5 returns half the speed, so a quarter of the height.
    const float dropHeight = 700 - rest;
    EXPECT_NEAR((peakAfterFirst - rest) / dropHeight, 0.25f, 0.08f);
    EXPECT_NEAR(ball->y(), rest, 2.0f);
    EXPECT_NEAR(ball->x(), 360, 1.0f);
    EXPECT_NEAR(ball->body()->velocity().y, 0, 1.0f);
    EXPECT_EQ((contacts[{kGround, kBall}]), bounces + 1) << "one begin per touch: each bounce, then the landing";
}

TEST_F(PhysicsTest, BeginContactFiresOncePerTouchingPairWhileTheyRest)
{
    // Box2D bounces with the larger restitution of the two, so neither may bounce here.
    addGround({360, 100}, {700, 40}, kGround, {0.1f, 0.0f, 0.5f});
    addBall({200, 400}, 40, kBall, {0.1f, 0.0f, 0.5f});
    addBall({500, 300}, 50, kBall2, {0.1f, 0.0f, 0.5f});
    listenForContacts();
    frames(300);
    const std::map<std::pair<int, int>, int> expected{{{kGround, kBall}, 1}, {{kGround, kBall2}, 1}};
    EXPECT_EQ(contacts, expected);
}

TEST_F(PhysicsTest, ContactEventsFollowTheContactTestMasksAndCollisionsTheCollisionMasks)
{
    struct Case {
        const char* name;
        uint32_t groundCategory, groundTest, ballCategory, ballTest, ballCollision;
        bool reported;
        bool restsOnGround;
    };
    const Case cases[] = {
        {"defaults: all bits", kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, true, true},
        {"ball tests the ground's category", 1, 0, 2, 1, kAllBits, true, true},
        {"ground tests the ball's category", 1, 2, 2, 0, kAllBits, true, true},
        {"nobody tests the other", 1, 4, 2, 4, kAllBits, false, true},
        {"ball does not collide with the ground", 1, kAllBits, 2, kAllBits, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Ptr<Node> ground = addGround({360, 100}, {600, 40}, kGround);
        ground->body()->setCategoryMask(c.groundCategory);
        ground->body()->setContactTestMask(c.groundTest);
        Ptr<Node> ball = addBall({360, 300}, 40, kBall, {0.1f, 0.0f, 0.5f});
        ball->body()->setCategoryMask(c.ballCategory);
        ball->body()->setContactTestMask(c.ballTest);
        ball->body()->setCollisionMask(c.ballCollision);
        listenForContacts();
        frames(180);
        EXPECT_EQ(contacts.count({kGround, kBall}) == 1, c.reported);
        EXPECT_EQ(std::abs(ball->y() - 160) < 3, c.restsOnGround) << ball->y();
    }
}

TEST_F(PhysicsTest, ListenerAnsweringFalseLetsTheBallFallThrough)
{
    addGround({360, 100}, {600, 40}, kGround);
    Ptr<Node> ball = addBall({360, 300}, 40, kBall);
    listenForContacts([](Contact&) { return false; });
    frames(240);
    EXPECT_EQ((contacts[{kGround, kBall}]), 1) << "refused once, for the whole contact";
    EXPECT_LT(ball->y(), 0);
}

TEST_F(PhysicsTest, ContactListenersAreAskedTopMostNodeFirst)
{
    addGround({360, 100}, {600, 40}, kGround);
    addBall({360, 200}, 40, kBall);
    std::vector<std::string> asked;
    Ptr<Node> below = Node::create();
    Ptr<Node> above = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 5);
    for (Node* n : {below.get(), above.get()}) {
        auto listener = ContactListener::create();
        const std::string name = n == above.get() ? "above" : "below";
        listener->onBegin = [&asked, name](Contact&) {
            asked.push_back(name);
            return true;
        };
        director()->events()->addListener(listener, n);
    }
    frames(60);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], "above");
    EXPECT_EQ(asked[1], "below");
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMassAndTheWorldRunsAtItsSpeed)
{
    struct Case {
        float speed, mass, impulse, velocity;
    };
    const Case cases[] = {{1, 1, 300, 300}, {2, 1, 300, 300}, {4, 1, 300, 300}, {2, 2, 300, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " mass " << c.mass);
        TearDown();
        SetUp();
        world()->setGravity({0, 0});
        world()->setSpeed(c.speed);
        Ptr<Node> ball = addBall({360, 200}, 40, kBall);
        ball->body()->setMass(c.mass);
        frames(1);
        ball->body()->applyImpulse({0, c.impulse});
        frames(1);
        EXPECT_NEAR(ball->body()->velocity().y, c.velocity, 0.5f);
        const float y0 = ball->y();
        frames(60); // one second of real time is `speed` seconds of world time
        EXPECT_NEAR(ball->y() - y0, c.velocity * c.speed, 2.0f);
    }
}

TEST_F(PhysicsTest, AnImpulseGivenWhenAContactBeginsActsBeforeTheContactIsResolved)
{
    // A perfectly bouncy ball given, as it meets the ground, an impulse of its falling speed plus
    // u leaves at u: the impulse stops the fall, so the ground has nothing left to bounce. An
    // impulse held back until after the step would come on top of the bounce instead.
    struct Case {
        float u;
    };
    const Case cases[] = {{200}, {400}, {600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u);
        TearDown();
        SetUp();
        addGround({360, 100}, {600, 40}, kGround);
        Ptr<Node> ball = addBall({360, 400}, 40, kBall, {1, 1, 0});
        float fallingAt = 0;
        int kicks = 0;
        listenForContacts([&](Contact& contact) {
            Node* other = contact.firstNode() == ball.get() ? contact.secondNode() : contact.firstNode();
            if (other->tag() == kGround && kicks++ == 0) {
                fallingAt = -ball->body()->velocity().y;
                ball->body()->applyImpulse({0, fallingAt + c.u});
            }
            return true;
        });
        for (int i = 0; i < 600 && kicks == 0; ++i)
            frames(1);
        ASSERT_EQ(kicks, 1);
        EXPECT_GT(fallingAt, 100);
        // Within the rest of the frame's two steps of gravity (256 / 60 each).
        EXPECT_LE(ball->body()->velocity().y, c.u + 0.5f);
        EXPECT_GE(ball->body()->velocity().y, c.u - 2 * 256 * kFrame - 0.5f);
    }
}

TEST_F(PhysicsTest, SpeedTwoIsTwoSixtiethSecondStepsPerFrameNotOneDoubleStep)
{
    // The same world time in the same fixed steps gives the same fall, whatever the speed.
    auto fallAfter = [this](float speed, int frameCount) {
        TearDown();
        SetUp();
        world()->setSpeed(speed);
        Ptr<Node> ball = addBall({360, 1000}, 40, kBall);
        frames(frameCount);
        return ball->y();
    };
    const float atSpeedOne = fallAfter(1, 60);
    const float atSpeedTwo = fallAfter(2, 30);
    EXPECT_NEAR(atSpeedTwo, atSpeedOne, 1e-3f);
    EXPECT_LT(atSpeedOne, 1000 - 100); // it did fall
}

TEST_F(PhysicsTest, BodyFollowsItsNodeWhenCodeMovesTurnsOrScalesIt)
{
    world()->setGravity({0, 0});
    Ptr<Node> layer = Node::create();
    layer->setPosition(100, 50);
    scene->addChild(layer);
    Ptr<Body> body = Body::circle(20);
    Ptr<Node> ball = addBody(body, {0, 300}, kBall, layer);
    frames(1);
    EXPECT_EQ(body->position(), Vec2(100, 350)) << "physics space is the scene's";

    body->setVelocity({60, 0});
    frames(1);
    for (int i = 0; i < 30; ++i) {
        ball->setPosition(ball->position() + Vec2(0, 5)); // a move on top of its own motion
        ball->setRotation(ball->rotation() + 3);
        frames(1);
    }
    EXPECT_NEAR(body->velocity().x, 60, 0.01f) << "a teleport keeps the velocity";
    EXPECT_NEAR(ball->y(), 300 + 150, 0.01f);
    EXPECT_NEAR(ball->x(), 31 * 60 * 2 * kFrame, 0.05f);
    EXPECT_NEAR(body->rotation(), 90, 0.01f);
    const Vec2 scenePos = layer->toWorld(ball->position());
    EXPECT_NEAR(body->position().x, scenePos.x, 0.01f);
    EXPECT_NEAR(body->position().y, scenePos.y, 0.01f);
}

TEST_F(PhysicsTest, BallRollsAlongAMoveActionAndStillFallsUnderGravity)
{
    // The Stick Bridge hero: moved across a block by an action, it drops into the gap beyond.
    addGround({200, 100}, {400, 40}, kGround, {0.1f, 0.0f, 0.5f}); // x 0..400, top at 120
    Ptr<Node> ball = addBall({100, 160}, 40, kBall, {0.1f, 0.0f, 0.5f});
    frames(30);
    ASSERT_NEAR(ball->y(), 160, 2.0f);
    ball->run(Move::by(1.0f, {200, 0}));
    frames(60);
    EXPECT_NEAR(ball->x(), 300, 1.0f) << "carried by the action";
    EXPECT_NEAR(ball->y(), 160, 2.0f) << "still resting on the block";
    ball->run(Move::by(1.0f, {200, 0}));
    frames(60);
    EXPECT_NEAR(ball->x(), 500, 10.0f);
    EXPECT_LT(ball->y(), 100) << "off the block's end it fell";
    const Vec2 body = ball->body()->position();
    EXPECT_NEAR(body.x, ball->x(), 0.01f);
    EXPECT_NEAR(body.y, ball->y(), 0.01f);
}

TEST_F(PhysicsTest, ScalingTheNodeScalesItsBody)
{
    addGround({360, 100}, {600, 40}, kGround);
    Ptr<Node> ball = addBall({360, 300}, 20, kBall, {0.1f, 0.0f, 0.5f});
    frames(180);
    EXPECT_NEAR(ball->y(), 120 + 20, 2.0f);
    ball->setScale(2);
    frames(180);
    EXPECT_NEAR(ball->y(), 120 + 40, 2.0f);
}

TEST_F(PhysicsTest, SlidingStaticWallPushesABallInsteadOfPassingThroughIt)
{
    world()->setGravity({0, 0});
    Ptr<Node> wall = addGround({100, 300}, {40, 400}, kGround);
    Ptr<Node> ball = addBall({300, 300}, 40, kBall, {0.1f, 0.0f, 0.0f});
    frames(1);
    for (int i = 0; i < 90; ++i) {
        wall->setX(wall->x() + 4);
        frames(1);
    }
    EXPECT_NEAR(wall->body()->position().x, 100 + 90 * 4, 1e-3f) << "snapped onto its node";
    EXPECT_GE(ball->x(), wall->x() + 20 + 40 - 2) << "the ball stays ahead of the wall";
    EXPECT_GT(ball->body()->velocity().x, 0);
}

TEST_F(PhysicsTest, RemovingNodesInsideAContactCallbackIsSafeAndTakesTheirBodiesAway)
{
    addGround({360, 100}, {600, 40}, kGround);
    Ptr<Node> ball = addBall({360, 300}, 40, kBall);
    addBall({600, 300}, 40, kBall2);
    ASSERT_EQ(world()->bodyCount(), 3) << "a node entering the running scene brings its body at once";
    int spawned = 0;
    listenForContacts([&](Contact& c) {
        for (Node* n : {c.firstNode(), c.secondNode()}) {
            if (n->tag() == kBall || n->tag() == kBall2) {
                n->detach();
                // A new body asked for in the callback arrives after the step.
                addBall({100, 600}, 10, 100 + spawned++);
            }
        }
        return true;
    });
    ball = nullptr; // the scene held the last reference: the node dies inside the callback
    frames(180);
    EXPECT_EQ((contacts[{kGround, kBall}]), 1);
    EXPECT_EQ((contacts[{kGround, kBall2}]), 1);
    EXPECT_EQ(scene->child(kBall), nullptr);
    // The ground, and the small balls spawned (each of which also lands and is left alone).
    EXPECT_EQ(world()->bodyCount(), 1 + spawned);
    EXPECT_EQ(spawned, 2);
}

TEST_F(PhysicsTest, BodyLeavesTheWorldWhenItsNodeLeavesAndReturnsWithItsVelocity)
{
    world()->setGravity({0, 0});
    Ptr<Node> ball = addBall({360, 300}, 40, kBall);
    ball->body()->setVelocity({0, 50});
    frames(2);
    EXPECT_TRUE(ball->body()->isInWorld());
    ball->detach();
    EXPECT_FALSE(ball->body()->isInWorld());
    EXPECT_EQ(world()->bodyCount(), 0);
    scene->addChild(ball);
    frames(1);
    EXPECT_TRUE(ball->body()->isInWorld());
    EXPECT_NEAR(ball->body()->velocity().y, 50, 0.01f);
}

} // namespace

TEST_F(PhysicsTest, ABodySwitchedBackToDynamicJumpsToItsNodeAndKeepsTheVelocityItIsGiven)
{
    // A hero riding a sliding block as a driven body: its node moves far in one frame, then it is
    // made dynamic again and given an upward kick in the same frame (the Stick Bridge hop).
    Ptr<Node> hero = addBall({100, 600}, 32, 1);
    hero->body()->setDynamic(false);
    frames(1);
    hero->setPosition(300, 600);
    hero->body()->setDynamic(true);
    hero->body()->setVelocity({0, 400});
    frames(1);
    // It starts from where its node went, not part-way along a sweep, and rises on its kick.
    EXPECT_NEAR(hero->x(), 300, 0.5f);
    EXPECT_GT(hero->y(), 600);
    EXPECT_GT(hero->body()->velocity().y, 300);
}

// A screen on its way out rests from the tap on, as it did when the new scene was made in the tap:
// its game can no longer be lost or scored under the fade.
TEST_F(PhysicsTest, TheOldSceneRestsWhileAFadeWaitsToMakeTheNewOne)
{
    Ptr<Node> ball = addBall({100, 500}, 10, 1);
    frames(5);
    const float y = ball->y();
    ASSERT_LT(y, 500) << "it falls";
    director()->fadeToMadeScene([] { return Scene::create(); }, 0.25f);
    frames(7);
    EXPECT_EQ(ball->y(), y);
}
