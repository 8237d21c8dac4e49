/*
 * Checks a node's geometry, drawing order, opacity, life-cycle calls and timers. The tests of
 * transforms, order and opacity use bare nodes with no scene. The last two need the fixture's
 * running scene, since they watch a node enter, tick and leave.
 */
#include "EngineFixture.h"

#include "engine/Node.h"

using namespace engine;

namespace {

struct TransformCase {
    const char* what;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float rotation;
    Vec2 scale;
    // A point in the node's own box, measured from its lower-left corner; expectedParent is where
    // it falls in the parent.
    Vec2 local;
    Vec2 expectedParent;
};

class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, MapsLocalPointsIntoTheParent)
{
    const TransformCase& c = GetParam();
    Ptr<Node> n = Node::create();
    n->setPosition(c.position);
    n->setAnchor(c.anchor);
    n->setSize(c.size);
    n->setRotation(c.rotation);
    n->setScale(c.scale.x, c.scale.y);
    // For the scale case, local (20, 20) less the anchor point (10, 10) is (10, 10), scaled by (2,
    // 3) to (20, 30), then moved by the position to (120, 130).
    const Vec2 p = n->toParentTransform().apply(c.local);
    // The tolerance is for the rotated cases, as a 90 degree turn need not give exact zeros in
    // floating point.
    EXPECT_NEAR(p.x, c.expectedParent.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.expectedParent.y, 1e-3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Conventions, NodeTransform,
    ::testing::Values(
        TransformCase{"lower-left anchor puts the box corner at the position",
                      {100, 50},
                      {0, 0},
                      {20, 10},
                      0,
                      {1, 1},
                      {0, 0},
                      {100, 50}},
        TransformCase{"centre anchor puts the box centre at the position",
                      {100, 50},
                      {0.5f, 0.5f},
                      {20, 10},
                      0,
                      {1, 1},
                      {10, 5},
                      {100, 50}},
        TransformCase{"y is up: the top of the box is above the position",
                      {100, 50},
                      {0.5f, 0.5f},
                      {20, 10},
                      0,
                      {1, 1},
                      {10, 10},
                      {100, 55}},
        TransformCase{"positive rotation turns clockwise: up becomes right",
                      {0, 0},
                      {0, 0},
                      {0, 0},
                      90,
                      {1, 1},
                      {0, 10},
                      {10, 0}},
        TransformCase{"clockwise: right becomes down", {0, 0}, {0, 0}, {0, 0}, 90, {1, 1}, {10, 0}, {0, -10}},
        TransformCase{"scale about the anchor", {100, 100}, {0.5f, 0.5f}, {20, 20}, 0, {2, 3}, {20, 20}, {120, 130}}));

TEST(NodeTree, ChildPositionsAreRelativeToTheParentsLowerLeftCorner)
{
    Ptr<Node> parent = Node::create();
    parent->setSize({200, 100});
    parent->setAnchor({0.5f, 0.5f});
    parent->setPosition(300, 300);
    Ptr<Node> child = Node::create();
    child->setPosition(10, 20);
    parent->addChild(child);
    const Vec2 world = child->toWorld({0, 0});
    // A 200 by 100 box with a centre anchor has its corner at (200, 250), so the child lands at
    // (210, 270).
    EXPECT_FLOAT_EQ(world.x, 300 - 100 + 10);
    EXPECT_FLOAT_EQ(world.y, 300 - 50 + 20);
    const Vec2 back = child->toLocal(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST(NodeTree, DrawOrderIsZThenArrival)
{
    Ptr<Node> parent = Node::create();
    Ptr<Node> a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    const std::vector<Node*> order = parent->sortedChildren();
    // a and c share z 1, so the earlier arrival a comes first; both follow b at -1 and d at 0.
    EXPECT_EQ(order, (std::vector<Node*>{b.get(), d.get(), a.get(), c.get()}));
}

TEST(NodeTree, OpacityCascadesOnlyWhenSwitchedOn)
{
    Ptr<Node> parent = Node::create();
    Ptr<Node> child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->drawnOpacity(), 128);
    parent->setOpacityCascades(true);
    // 128 times 128 over 255 is about 64.25, so 64. The switch is set on the parent and acts on
    // its child.
    EXPECT_EQ(child->drawnOpacity(), 64);
}

class LifeCycleNode : public Node {
public:
    // Must be set before the node enters a running scene, as the calls below push through it
    // without a null check.
    std::vector<std::string>* events = nullptr;
    void onEntered() override
    {
        Node::onEntered();
        events->push_back(name() + " enter");
    }
    void onShown() override
    {
        Node::onShown();
        events->push_back(name() + " finished");
    }
    void onLeaving() override
    {
        events->push_back(name() + " exit");
        Node::onLeaving();
    }
};

} // namespace

TEST_F(EngineTest, NodesRunOnlyWhileInTheRunningScene)
{
    std::vector<std::string> events;
    Ptr<LifeCycleNode> n = make<LifeCycleNode>();
    n->events = &events;
    n->setName("n");
    EXPECT_FALSE(n->isInRunningScene());
    scene->addChild(n);
    EXPECT_TRUE(n->isInRunningScene());
    n->detach();
    EXPECT_FALSE(n->isInRunningScene());
    // Adding to a scene that already runs makes both entering calls at once, with no step in
    // between.
    EXPECT_EQ(events, (std::vector<std::string>{"n enter", "n finished", "n exit"}));
}

TEST_F(EngineTest, RemovingWithCleanupStopsTimers)
{
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // An interval of 0 fires once per step, hence 3 calls for 3 steps.
    n->startTimer([&](float) { ++calls; }, 0, "tick");
    step(3);
    EXPECT_EQ(calls, 3);
    n->detach(true);
    // Going back into the scene tells a stopped timer from a paused one, which would tick again
    // here and reach 6.
    scene->addChild(n);
    step(3);
    EXPECT_EQ(calls, 3);
}
