// Actions driven through the director at fixed 1/60 s steps on a running scene.
#include "engine/Actions.h"
#include "engine/Director.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Sixty steps make one second, so the frame counts in the tests read directly as time: step(30) is
// 0.5 s and step(15) is 0.25 s.
constexpr float kStep = 1.0f / 60;

// Gives each test a running scene with one child node. The node has to be in the running scene
// because the tests never update it themselves: they advance the director, which drives the
// actions.
class Actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The director is a single shared instance, so it is reset before and after each test;
        // otherwise a scene, action or frame count could carry over into the next test.
        director()->reset();
        scene = Scene::create();
        director()->runFirstScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override
    {
        // The fixture drops its own references before the reset, so they don't keep the node or
        // the scene alive beyond it.
        node = nullptr;
        scene = nullptr;
        director()->reset();
    }
    static Director* director() { return Director::instance(); }
    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            director()->advance(kStep);
    }
    // Counts whatever runs on the node, not one particular action: false means that all actions
    // started on it have ended or been stopped.
    bool running() const { return node->actionCount() > 0; }

    Ptr<Scene> scene;
    Ptr<Node> node;
};

// For positions in the middle of a motion, where summed float steps leave a small error. Tests of
// a single motion's end value compare with EXPECT_EQ instead, without tolerance.
void expectPosition(const Node* n, Vec2 p, float tolerance = 1e-3f)
{
    EXPECT_NEAR(n->x(), p.x, tolerance);
    EXPECT_NEAR(n->y(), p.y, tolerance);
}

// --- every action lasts its duration and ends on its exact end value -----------------------------

struct EndCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    std::string name;
    // A factory rather than a finished action: the table is static and shared, while the action is
    // created inside the test, after SetUp has prepared the director and node.
    std::function<Ptr<Action>()> make; // a 1 s action
    std::function<void(const Node&)> expectEnd;
};

// The start values differ from the end values the cases expect, so an action that does nothing
// fails. The exception is Delay, which must leave the node at kStart.
const Vec2 kStart{10, 20};
constexpr Rgb kStartColor{100, 150, 200};
constexpr uint8_t kStartOpacity = 128;

// Wraps the same move in the given ease. An ease changes only how the distance is spread over the
// second, so each eased case must still end where the plain move does.
Ptr<Action> movedBy(std::function<Ptr<TimedAction>(Ptr<TimedAction>)> ease)
{
    return ease(Move::by(1, {100, -50}));
}

// kStart plus the common offset: 10 + 100 = 110 and 20 - 50 = -30. These are whole numbers that
// floats hold exactly, so the comparison can be exact.
void endsAtMoved(const Node& n)
{
    EXPECT_EQ(n.position(), (Vec2{110, -30}));
}

const std::vector<EndCase>& endCases()
{
    static const std::vector<EndCase> cases = {
        {"Move_by",
         [] {
             return Move::by(1, {100, -50});
         },
         endsAtMoved},
        {"Move_to",
         [] {
             return Move::to(1, {-3.3f, 777.7f});
         },
         [](const Node& n) {
             // Values such as -3.3 and 777.7 have no exact float form, and start plus delta may
             // miss them by a rounding error. Exact equality therefore requires the action to
             // finish on the target itself, not on a sum of steps.
             EXPECT_EQ(n.position(), (Vec2{-3.3f, 777.7f}));
         }},
        {"Curve_by",
         [] {
             return Curve::by(1, {{0, 300}, {200, 300}, {100, -50}});
         },
         endsAtMoved},
        {"Curve_to",
         [] {
             return Curve::to(1, {{0, 300}, {200, 300}, {0.1f, 640.3f}});
         },
         [](const Node& n) {
             EXPECT_EQ(n.position(), (Vec2{0.1f, 640.3f}));
         }},
        {"Jump_by",
         [] {
             // Three hops of height 80 add nothing to the end position, as the last one lands
             // exactly when the second is over.
             return Jump::by(1, {100, -50}, 80, 3);
         },
         endsAtMoved},
        {"Jump_to",
         [] {
             return Jump::to(1, {360.5f, 12.25f}, 64, 1);
         },
         [](const Node& n) {
             EXPECT_EQ(n.position(), (Vec2{360.5f, 12.25f}));
         }},
        {"Rotate_by", [] { return Rotate::by(1, 450); }, [](const Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 450); }},
        {"Rotate_to", [] { return Rotate::to(1, 270); }, [](const Node& n) { EXPECT_EQ(n.rotation(), 270); }},
        {"Scale_toUniform", [] { return Scale::to(1, 1.618f); },
         [](const Node& n) {
             EXPECT_EQ(n.scaleX(), 1.618f);
             EXPECT_EQ(n.scaleY(), 1.618f);
         }},
        {"Scale_toXY", [] { return Scale::to(1, 0.1f, 3); },
         [](const Node& n) {
             EXPECT_EQ(n.scaleX(), 0.1f);
             EXPECT_EQ(n.scaleY(), 3);
         }},
        {"Scale_by", [] { return Scale::by(1, 2, 0.5f); },
         [](const Node& n) {
             // The arguments are factors on the scale found at the start, which the test sets to
             // 1.5: 1.5 x 2 = 3 and 1.5 x 0.5 = 0.75.
             EXPECT_FLOAT_EQ(n.scaleX(), 3);
             EXPECT_FLOAT_EQ(n.scaleY(), 0.75f);
         }},
        {"Fade_to", [] { return Fade::to(1, 64); }, [](const Node& n) { EXPECT_EQ(n.opacity(), 64); }},
        {"Fade_in", [] { return Fade::in(1); }, [](const Node& n) { EXPECT_EQ(n.opacity(), 255); }},
        {"Fade_out", [] { return Fade::out(1); }, [](const Node& n) { EXPECT_EQ(n.opacity(), 0); }},
        {"Tint_to", [] { return Tint::to(1, 255, 77, 0); },
         [](const Node& n) {
             EXPECT_EQ(n.color(), (Rgb{255, 77, 0}));
         }},
        {"Blink", [] { return Blink::create(1, 7); }, [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
        {"Delay", [] { return Delay::create(1); }, [](const Node& n) { EXPECT_EQ(n.position(), kStart); }},
        {"OrbitTurnFull", [] { return OrbitTurn::create(1, 0, 360); },
         [](const Node& n) { EXPECT_EQ(n.scaleX(), 1.5f); }},
        {"OrbitTurnHalfShowsTheBack", [] { return OrbitTurn::create(1, 0, 180); },
         [](const Node& n) {
             // At 180° the width factor is cos(180°) = -1, so the starting scale of 1.5 becomes
             // -1.5; the height takes no part in the turn.
             EXPECT_EQ(n.scaleX(), -1.5f);
             EXPECT_EQ(n.scaleY(), 1.5f);
         }},
        {"SequenceOfHalves",
         [] {
             return Sequence::create(Move::by(0.5f, {100, 0}), Move::by(0.5f, {0, -50}));
         },
         endsAtMoved},
        {"TogetherTakesTheLongest",
         [] {
             // The fade is over after 0.25 s, but the group must go on for the full second of the
             // move, with the opacity staying at 0.
             return Together::create(Move::by(1, {100, -50}), Fade::to(0.25f, 0));
         },
         [](const Node& n) {
             endsAtMoved(n);
             EXPECT_EQ(n.opacity(), 0);
         }},
        {"RepeatQuarters",
         [] {
             // Each pass must start from where the last one ended: 4 x (25, -12.5) = (100, -50).
             return Repeat::create(Move::by(0.25f, {25, -12.5f}), 4);
         },
         endsAtMoved},
        {"Ease_in", [] { return movedBy([](auto a) { return Ease::in(a, 2.5f); }); }, endsAtMoved},
        {"Ease_out", [] { return movedBy([](auto a) { return Ease::out(a, 3); }); }, endsAtMoved},
        {"Ease_sineOut", [] { return movedBy([](auto a) { return Ease::sineOut(a); }); }, endsAtMoved},
    };
    return cases;
}

class EveryAction : public Actions, public ::testing::WithParamInterface<EndCase> {};

// Checks both sides of the end: the action must still run after 59 steps and be gone after the
// 60th. Rounding in the sum of sixty float steps may neither end it a frame early nor cost it a
// 61st.
TEST_P(EveryAction, RunsSixtyStepsAndEndsOnItsExactValue)
{
    node->setPosition(kStart);
    node->setScale(1.5f);
    node->setOpacity(kStartOpacity);
    node->setColor(kStartColor);
    node->run(GetParam().make());
    step(59);
    EXPECT_TRUE(running()) << "done before its second was up";
    step();
    EXPECT_FALSE(running()) << "still running after its second";
    GetParam().expectEnd(*node);
}

INSTANTIATE_TEST_SUITE_P(Actions, EveryAction, ::testing::ValuesIn(endCases()),
                         [](const auto& info) { return info.param.name; });

// --- the shape of paths and curves in between ----------------------------------------------------

TEST_F(Actions, PathsPassThroughTheirMiddlePoints)
{
    struct Case {
        const char* name;
        Ptr<TimedAction> action;
        // With a height of 64, one jump is at its top at half time, while two jumps have just
        // finished the first hop and stand at 0. For the eases, half the time gives 0.5^2 = 0.25
        // of the way in and 0.5^(1/2) = 0.7071 out.
        Vec2 atHalf; // relative to the start
    };
    const std::vector<Case> cases = {
        {"line", Move::by(1, {100, 40}), {50, 20}},
        // B(0.5) = (p0 + 3 c1 + 3 c2 + p3) / 8
        {"bezier", Curve::by(1, {{0, 80}, {100, 80}, {100, 0}}), {50, 60}},
        {"one jump peaks at its height", Jump::by(1, {200, 0}, 64, 1), {100, 64}},
        {"two jumps are on the ground at half", Jump::by(1, {200, 0}, 64, 2), {100, 0}},
        {"ease in rate 2 covers a quarter", Ease::in(Move::by(1, {100, 0}), 2), {25, 0}},
        {"ease out rate 2 covers sqrt(1/2)", Ease::out(Move::by(1, {100, 0}), 2), {70.7107f, 0}},
        {"sine out covers sin(45 degrees)", Ease::sineOut(Move::by(1, {100, 0})), {70.7107f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(kStart);
        node->run(c.action);
        step(30);
        expectPosition(node, kStart + c.atHalf, 0.01f);
        // The action is only half done here. Left running, it would add its remaining motion to
        // the next case, since moves on one node stack.
        node->stopActions();
    }
}

// --- moves are stackable -------------------------------------------------------------------------

TEST_F(Actions, TwoMovesOnOneNodeAddUp)
{
    node->setPosition(0, 0);
    node->run(Move::by(1, {100, 0}));
    // The jump ends at 0.5 s with its height of 50 back at zero, leaving just its offset (0, 30).
    // The sum (100, 30) comes out only if each action adds its own change instead of writing an
    // absolute position.
    node->run(Jump::by(0.5f, {0, 30}, 50, 2));
    step(60);
    expectPosition(node, {100, 30});
}

TEST_F(Actions, APushDuringAMoveIsKept)
{
    // Stands in for physics or game code moving the node while it rolls along a move.
    node->setPosition(0, 0);
    node->run(Move::to(1, {100, 100}));
    step(30);
    // Half way the node is at (50, 50), and the push puts it at (50, 10). The second half still
    // adds (50, 50), giving (100, 60): even a move to a fixed point doesn't pull the node back
    // onto its original path.
    node->setPosition(node->position() + Vec2{0, -40});
    step(30);
    expectPosition(node, {100, 60});
}

TEST_F(Actions, MoveToTakesItsDeltaFromThePositionAtStart)
{
    node->setPosition(0, 0);
    node->run(Sequence::create(Delay::create(0.5f), Move::to(0.5f, {100, 50})));
    step(15);
    node->setPosition(80, 0); // before the Move starts: it travels (20, 50) from here
    // The first 15 of these steps use up the delay and the other 15 are half of the move: (80, 0)
    // plus half of (20, 50) is (90, 25).
    step(30);
    expectPosition(node, {90, 25});
    step(15);
    EXPECT_EQ(node->position(), (Vec2{100, 50}));
}

// --- rotation takes the short way ----------------------------------------------------------------

TEST_F(Actions, RotateToTurnsTheShortWayAndEndsOnTheTarget)
{
    struct Case {
        float from, to, atHalf;
    };
    // On the way the angle runs on from the start value without wrapping, and only the end takes
    // the target as written. From 750 (the same direction as 30) to 60 is a turn of +30: 765 at
    // half, then 60 rather than 780. From 350 to 10 passes through 360.
    const Case cases[] = {
        {350, 10, 360}, {10, 350, 0}, {0, 90, 45}, {0, 270, -45}, {750, 60, 765}, {-170, 170, -180}, {45, 180, 112.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        node->setRotation(c.from);
        node->run(Rotate::to(1, c.to));
        step(30);
        EXPECT_NEAR(node->rotation(), c.atHalf, 1e-3f);
        step(30);
        EXPECT_EQ(node->rotation(), c.to);
        EXPECT_FALSE(running());
    }
}

// --- sequences, spawns, repeats ------------------------------------------------------------------

TEST_F(Actions, CallbacksInASequenceRunOnceAtTheirMoment)
{
    std::vector<uint64_t> calls; // the frame count when each callback ran
    auto record = [&] { calls.push_back(director()->frameCount()); };
    // Read before the first step, and equal to what a callback sees during that step. A callback
    // on the 60th step therefore records first + 59.
    const uint64_t first = director()->frameCount();
    node->run(Sequence::create(Call::create(record), Delay::create(1), Call::create(record)));
    step();
    EXPECT_EQ(calls, (std::vector<uint64_t>{first}));
    step(58);
    EXPECT_EQ(calls.size(), 1u);
    step();
    EXPECT_EQ(calls, (std::vector<uint64_t>{first, first + 59}));
    step(60);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(running());
}

TEST_F(Actions, NestedSequencesRepeatsAndInstantsRunInOrderOnce)
{
    // The log holds one letter per callback, so one comparison checks order and count together.
    // Instants take no time: at 0.5 s 'b' and all three 'r' fall into one step, and at 0.75 s 'c',
    // the show and the zero-length move do too.
    std::string log;
    auto mark = [&](char c) { return Call::create([&log, c] { log += c; }); };
    node->setPosition(0, 0);
    node->run(Sequence::create(
        Sequence::create(mark('a'), Hide::create(), Move::by(0.5f, {10, 0}), mark('b')), Repeat::create(mark('r'), 3),
        Sequence::create(Sequence::create(Delay::create(0.25f), mark('c')), Show::create(), Move::to(0, {5, 5})),
        Repeat::create(Sequence::create(Delay::create(0.125f), mark('d')), 2)));
    step();
    EXPECT_EQ(log, "a");
    EXPECT_FALSE(node->isVisible());
    step(29);
    EXPECT_EQ(log, "abrrr");
    step(15);
    EXPECT_EQ(log, "abrrrc");
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->position(), (Vec2{5, 5}));
    // A pass of 0.125 s is 7.5 frames, so the first 'd' is due at frame 52.5: missing after 52
    // steps, there after 53. The second comes at step 60 only if the spare half frame is carried
    // over; a fresh start at step 53 would need until 61.
    step(7);
    EXPECT_EQ(log, "abrrrc");
    step(1); // 0.875 s
    EXPECT_EQ(log, "abrrrcd");
    step(6);
    EXPECT_TRUE(running());
    step(1);
    EXPECT_EQ(log, "abrrrcdd");
    EXPECT_FALSE(running());
}

TEST_F(Actions, RepeatCountsItsPasses)
{
    struct Case {
        int times;
        float passLength; // 0: an instant action
    };
    // The last two cases are the edges: three instant passes must all run in a single step, and
    // zero passes must end on the first step without calling anything.
    const Case cases[] = {{1, 0.5f}, {3, 0.25f}, {5, 0.1f}, {3, 0}, {0, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.times << " x " << c.passLength << " s");
        int calls = 0;
        auto count = Call::create([&] { ++calls; });
        // Both branches are converted to the same pointer type because the conditional operator
        // needs a common one.
        Ptr<TimedAction> pass = c.passLength > 0
                                    ? Ptr<TimedAction>(Sequence::create(Delay::create(c.passLength), count))
                                    : Ptr<TimedAction>(count);
        node->run(Repeat::create(pass, c.times));
        // Adding 0.5 rounds to the nearest frame, so that a product just under a whole number
        // doesn't lose one: 0.1 x 60 x 5 gives 30. For an instant pass or zero passes it is 0, and
        // the single step below does all the checking.
        const int frames = static_cast<int>(c.passLength * 60 * c.times + 0.5f);
        if (frames > 1) {
            step(frames - 1);
            EXPECT_EQ(calls, c.times - 1);
        }
        step();
        EXPECT_EQ(calls, c.times);
        EXPECT_FALSE(running());
        step(30);
        EXPECT_EQ(calls, c.times);
    }
}

TEST_F(Actions, RepeatForeverKeepsItsRhythmUntilStopped)
{
    // A pass of 0.11 s is 6.6 frames: only carrying the time left over from one pass into the next
    // gives 90 passes in 10 s (rounding every pass up to 7 frames would give 85).
    int calls = 0;
    node->setOpacity(64);
    node->run(
        Forever::create(Sequence::create(Fade::to(0.06f, 255), Fade::to(0.05f, 64), Call::create([&] { ++calls; }))));
    step(600);
    EXPECT_EQ(calls, 90);
    EXPECT_TRUE(running());
    node->stopActions();
    // After 10 s the 91st pass is 0.1 s old, inside its second fade and on the way down from 255
    // to 64. Stopping must freeze the opacity at that point, not jump to an end value.
    const uint8_t opacityAtStop = node->opacity();
    step(60);
    EXPECT_EQ(calls, 90);
    EXPECT_EQ(node->opacity(), opacityAtStop);
}

TEST_F(Actions, SpawnFinishesShortActionsEarlyAndRunsInstantsOnce)
{
    int calls = 0;
    node->setPosition(0, 0);
    node->run(Together::create(Move::by(1, {60, 0}), Fade::to(0.5f, 0), Call::create([&] { ++calls; })));
    step();
    EXPECT_EQ(calls, 1);
    step(29);
    EXPECT_EQ(node->opacity(), 0);
    expectPosition(node, {30, 0});
    // A value the fade never aims for, so a late write from it would show in the check below.
    node->setOpacity(200); // the finished fade no longer touches it
    step(30);
    EXPECT_EQ(node->opacity(), 200);
    expectPosition(node, {60, 0});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(running());
}

// --- visibility ----------------------------------------------------------------------------------

TEST_F(Actions, BlinkTogglesAndGivesBackTheVisibilityItFound)
{
    for (const bool visibleAtStart : {true, false}) {
        SCOPED_TRACE(visibleAtStart ? "visible" : "hidden");
        node->setVisible(visibleAtStart);
        node->run(Blink::create(1, 4));
        // Four blinks make eight phases of 7.5 frames each, beginning hidden. A visible node
        // changes eight times; a hidden one sees no change in the first phase, which leaves seven,
        // hence the lower bound. The 60th step is kept out of the count because it restores the
        // starting visibility.
        int changes = 0;
        bool last = node->isVisible();
        for (int i = 0; i < 59; ++i) {
            step();
            changes += node->isVisible() != last;
            last = node->isVisible();
        }
        EXPECT_GE(changes, 7); // four blinks: hidden then shown, four times
        step();
        EXPECT_EQ(node->isVisible(), visibleAtStart);

        // Stopped half way through a hidden phase, it still gives the visibility back.
        node->run(Blink::create(1, 1));
        step(10);
        EXPECT_FALSE(node->isVisible());
        node->stopActions();
        EXPECT_EQ(node->isVisible(), visibleAtStart);
    }
}

TEST_F(Actions, VisibilityInstantsRunOnTheirFirstStep)
{
    node->run(Hide::create());
    // Starting an action must not apply it: even an instant waits for the director's next step.
    EXPECT_TRUE(node->isVisible());
    step();
    EXPECT_FALSE(node->isVisible());
    // Nine instants run in one step, and the last of them is a Show.
    node->run(Repeat::create(Sequence::create(Show::create(), Hide::create(), Show::create()), 3));
    step();
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(running());
}

// --- orbit turn ----------------------------------------------------------------------------------

TEST_F(Actions, OrbitTurnNarrowsToAnEdgeAndComposesWithAScale)
{
    // A 360° turn and a scale from 1 to 2, side by side in either order: at 60° the width is
    // cos(60°) = 1/2 of the growing scale, at 90° the card is edge-on, at the end whole and grown.
    for (const bool turnFirst : {true, false}) {
        SCOPED_TRACE(turnFirst ? "turn first" : "scale first");
        node->setScale(1);
        // 1.2 s is 72 steps, so the turn makes 5° per step: 12 steps are 60°, 18 are 90° and 36
        // are 180°.
        Ptr<TimedAction> turn = OrbitTurn::create(1.2f, 0, 360);
        Ptr<TimedAction> grow = Scale::to(1.2f, 2);
        // Both actions affect the horizontal scale. Trying both orders checks that neither
        // overwrites the other's share, whichever is applied last.
        node->run(turnFirst ? Together::create(turn, grow) : Together::create(grow, turn));
        step(12); // 0.2 s: 60°, scale 1 + 1/6
        const float scaleNow = 1 + 1.0f / 6;
        EXPECT_NEAR(node->scaleY(), scaleNow, 1e-4f);
        EXPECT_NEAR(node->scaleX(), scaleNow / 2, 1e-4f);
        step(6); // 90°
        EXPECT_NEAR(node->scaleX(), 0, 1e-4f);
        step(18); // 180°: the back shows, mirrored
        EXPECT_NEAR(node->scaleX(), -node->scaleY(), 1e-4f);
        step(36);
        EXPECT_EQ(node->scaleX(), 2);
        EXPECT_EQ(node->scaleY(), 2);
        EXPECT_FALSE(running());
    }
}

// --- removal and callbacks that pull the rug -----------------------------------------------------

struct Tracked : Node {
    explicit Tracked(bool* destroyed) : mDestroyed(destroyed) {}
    ~Tracked() override { *mDestroyed = true; }
    bool* mDestroyed;
};

TEST_F(Actions, RemoveSelfCleansUpTheNodeAndLetsItGo)
{
    bool destroyed = false;
    Tracked* raw = nullptr;
    {
        Ptr<Tracked> t = make<Tracked>(&destroyed);
        // Leaves this block as a plain pointer, while the only owning pointer held by the test
        // goes away. From then on the scene keeps the node alive, so its removal can be seen to
        // destroy it, and raw must not be used afterwards.
        raw = t.get();
        scene->addChild(t);
    }
    int timerCalls = 0;
    raw->startTimer([&](float) { ++timerCalls; }, 0, "tick");
    raw->run(Forever::create(Rotate::by(1, 90)));
    raw->run(Sequence::create(Delay::create(0.5f), Remove::create(),
                              Call::create([] { ADD_FAILURE() << "ran after its target was cleaned up"; })));
    step(29);
    EXPECT_EQ(scene->children().size(), 2u);
    step();
    EXPECT_EQ(scene->children().size(), 1u);
    // The timer is compared with its own count at removal, so the test doesn't depend on how often
    // it fired before, only on its silence afterwards.
    const int callsAtRemoval = timerCalls;
    step(30);
    EXPECT_EQ(timerCalls, callsAtRemoval);
    EXPECT_TRUE(destroyed);
}

TEST_F(Actions, ACallbackThatStopsEveryActionOfItsTargetEndsThemAll)
{
    int after = 0;
    node->setPosition(0, 0);
    node->run(Move::by(1, {100, 0}));
    node->run(Together::create(Rotate::by(1, 90),
                               Sequence::create(Delay::create(0.25f), Call::create([this] { node->stopActions(); }),
                                                Call::create([&] { ++after; }))));
    step(15);
    EXPECT_FALSE(running());
    // Recorded after the stop instead of compared with fixed numbers, so the test doesn't
    // prescribe whether the move and the turn still got their share of that last step.
    const Vec2 stoppedAt = node->position();
    const float rotationAt = node->rotation();
    step(60);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->position(), stoppedAt);
    EXPECT_EQ(node->rotation(), rotationAt);
}

TEST_F(Actions, ACallbackMayRemoveItsTargetFromInsideAnyComposite)
{
    using Wrap = std::function<Ptr<Action>(Ptr<TimedAction>)>;
    // Each wrapper puts the callback inside a different composite that still has work to do or
    // state to update when the callback returns, by which time its target has been detached.
    const std::vector<std::pair<const char*, Wrap>> wrappers = {
        {"sequence", [](Ptr<TimedAction> a) { return Sequence::create(Delay::create(0.1f), a, Hide::create()); }},
        {"together",
         [](Ptr<TimedAction> a) {
             return Together::create(Move::by(1, {1, 1}), a);
         }},
        {"repeat", [](Ptr<TimedAction> a) { return Repeat::create(Sequence::create(Delay::create(0.1f), a), 5); }},
        {"forever", [](Ptr<TimedAction> a) { return Forever::create(Sequence::create(Delay::create(0.1f), a)); }},
        {"eased", [](Ptr<TimedAction> a) { return Ease::out(Sequence::create(Delay::create(0.1f), a), 2); }},
    };
    for (const auto& [name, wrap] : wrappers) {
        SCOPED_TRACE(name);
        bool destroyed = false;
        Tracked* raw = nullptr;
        {
            Ptr<Tracked> t = make<Tracked>(&destroyed);
            raw = t.get();
            scene->addChild(t);
        }
        int calls = 0;
        // A second, unrelated action that is still under way when the node is removed, so the
        // cleanup has to deal with more than the action making the call.
        raw->run(Fade::out(2));
        // Removes the last owner of the node known to the test while its actions are being
        // stepped. The 30 steps leave time for several 0.1 s passes, so a repeat that carried on
        // would raise the count above 1 and use a dead pointer.
        raw->run(wrap(Call::create([&] {
            ++calls;
            raw->detach(true);
        })));
        step(30);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(Actions, ActionsLetGoOfTheirTargetWhenTheyEnd)
{
    // The count with no action running serves as the baseline. The test then covers both ways for
    // an action to finish: the sequence runs out by itself, and the endless turn is cancelled.
    const int owners = node->refCount();
    node->run(Sequence::create(Move::by(0.5f, {1, 0}), Call::create([] {})));
    Action* forever = node->run(Forever::create(Rotate::by(1, 10)));
    EXPECT_GT(node->refCount(), owners);
    step(30);
    node->cancelAction(forever);
    // One more step passes before the count is compared, so a cancelled action may let go of the
    // node then instead of at once.
    step();
    EXPECT_EQ(node->refCount(), owners);
}

} // namespace
