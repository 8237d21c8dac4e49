/*
 * Checks how the engine hands touches and keys to listeners, how menu items answer them, and when
 * the director's frame start hook runs. A listener is attached to a node, and the node's place in
 * the running scene decides whether and when it is asked. Most touch tests attach listeners that
 * write to a shared log, then compare the log's exact order. What a listener returns when a touch
 * begins settles the rest of that touch: claiming it brings the later events, and claiming while
 * swallowing keeps it from those further down.
 */
#include "EngineFixture.h"

#include "engine/Menu.h"
#include "engine/Renderer.h"

#include <random>

using namespace engine;

namespace {

// The callbacks copy the name and the claim flag but refer to the caller's log, which therefore
// has to outlive any event sent to the listener. The claim flag becomes the return value of
// onBegan.
Ptr<TouchListener> recorder(std::vector<std::string>& log, const std::string& name, bool claim, bool swallow)
{
    auto l = TouchListener::create();
    l->setSwallowing(swallow);
    l->onBegan = [&log, name, claim](Touch*, Event*) {
        log.push_back(name + " began");
        return claim;
    };
    l->onEnded = [&log, name](Touch*, Event*) { log.push_back(name + " ended"); };
    return l;
}

// A node that notes when it is drawn.
class DrawnNode : public Node {
public:
    DrawnNode(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void drawSelf(Renderer&, const Transform&, uint8_t, Rgb) override { mLog.push_back(mName); }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

} // namespace

TEST_F(EngineTest, TouchesGoTopMostFirstAndASwallowedTouchReachesNoOneBelow)
{
    std::vector<std::string> log;
    Ptr<Node> below = Node::create(), above = Node::create(), top = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    above->addChild(top, -1); // drawn under its parent, so asked after it
    auto* events = director()->events();
    events->addListener(recorder(log, "below", true, false), below);
    events->addListener(recorder(log, "top", true, false), top);
    events->addListener(recorder(log, "above", true, false), above);
    // None of the three swallows, so all claim the touch, and the end is delivered in the same
    // order as the beginning.
    events->sendTouchBegan({1, 1});
    events->sendTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "top began", "below began", "above ended", "top ended",
                                             "below ended"}));

    log.clear();
    // This is the second listener on the same node and is asked after the first, in the order they
    // were added. It claims and swallows, so "below" hears neither the beginning nor the end.
    events->addListener(recorder(log, "swallower", true, true), top);
    events->sendTouchBegan({1, 1});
    events->sendTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "top began", "swallower began", "above ended", "top ended",
                                             "swallower ended"}));
}

TEST_F(EngineTest, OnlyClaimingListenersHearTheEnd)
{
    std::vector<std::string> log;
    Ptr<Node> a = Node::create(), b = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 2);
    auto* events = director()->events();
    events->addListener(recorder(log, "a", true, false), a);
    // Listener b is asked first and is set to swallow, but it does not claim. Swallowing has no
    // effect without a claim, so the touch still goes on to a, and b gets no end.
    events->addListener(recorder(log, "b", false, true), b);
    events->sendTouchBegan({1, 1});
    events->sendTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "a ended"}));
}

TEST_F(EngineTest, ListenersOfNodesOutsideTheRunningSceneHearNothing)
{
    std::vector<std::string> log;
    // One node has no parent at all and the other hangs in a scene that was never run. Both
    // listeners would claim, so any delivery would show in the log.
    Ptr<Node> loose = Node::create();
    Ptr<Scene> other = Scene::create();
    Ptr<Node> elsewhere = Node::create();
    other->addChild(elsewhere);
    auto* events = director()->events();
    events->addListener(recorder(log, "loose", true, false), loose);
    events->addListener(recorder(log, "elsewhere", true, false), elsewhere);
    events->sendTouchBegan({1, 1});
    events->sendTouchEnded({1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, KeyActionsFireOnReleaseOnly)
{
    std::vector<Key> released;
    int pressed = 0;
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    auto keys = KeyListener::create();
    keys->onPressed = [&](Key, Event*) { ++pressed; };
    keys->onReleased = [&](Key k, Event*) { released.push_back(k); };
    director()->events()->addListener(keys, n);
    director()->events()->sendKeyPressed(Key::Escape);
    EXPECT_TRUE(released.empty());
    director()->events()->sendKeyReleased(Key::Escape);
    // Backspace was never pressed here, yet its release is still delivered: a release does not
    // depend on a press before it.
    director()->events()->sendKeyReleased(Key::Backspace);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, (std::vector<Key>{Key::Escape, Key::Backspace}));
}

TEST_F(EngineTest, ADestroyedNodesListenerIsGone)
{
    std::vector<std::string> log;
    {
        Ptr<Node> n = Node::create();
        scene->addChild(n);
        director()->events()->addListener(recorder(log, "n", true, false), n);
        // Detaching gives up the scene's hold on the node, and the end of the block gives up the
        // test's own, so the node is gone before the touch is sent.
        n->detach();
    }
    director()->events()->sendTouchBegan({1, 1});
    director()->events()->sendTouchEnded({1, 1});
    EXPECT_TRUE(log.empty());
}

namespace {
// Builds an item from two plain nodes that have only a size, so no picture files are needed. Each
// activation appends the sender to the caller's vector, which shows both how often the item fired
// and with what.
Ptr<MenuItem> boxItem(Vec2 centre, Size size, std::vector<RefCounted*>& senders)
{
    Ptr<Node> image = Node::create();
    image->setSize(size);
    Ptr<Node> pressed = Node::create();
    pressed->setSize(size);
    pressed->setOpacity(128);
    Ptr<PictureItem> item = PictureItem::create(image, pressed, [&senders](RefCounted* s) { senders.push_back(s); });
    item->setPosition(centre);
    return item;
}
} // namespace

TEST_F(EngineTest, MenuItemFiresWithItselfWhenTheTouchEndsOnIt)
{
    std::vector<RefCounted*> senders;
    Ptr<MenuItem> item = boxItem({100, 100}, {50, 50}, senders);
    Ptr<Menu> menu = Menu::create({item});
    scene->addChild(menu);
    auto* events = director()->events();

    events->sendTouchBegan({110, 110});
    // The cast relies on boxItem always creating a PictureItem behind the MenuItem pointer.
    auto* sprite = static_cast<PictureItem*>(item.get());
    EXPECT_TRUE(sprite->pressedImage()->isVisible());
    EXPECT_FALSE(sprite->normalImage()->isVisible());
    events->sendTouchEnded({110, 110});
    EXPECT_EQ(senders, (std::vector<RefCounted*>{item.get()}));
    EXPECT_TRUE(sprite->normalImage()->isVisible());

    // Sliding off the item before letting go cancels the press.
    events->sendTouchBegan({110, 110});
    events->sendTouchMoved({300, 300});
    events->sendTouchEnded({300, 300});
    EXPECT_EQ(senders.size(), 1u);

    // A hidden menu does not answer.
    menu->setVisible(false);
    events->sendTouchBegan({110, 110});
    events->sendTouchEnded({110, 110});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(EngineTest, MenuCascadesItsOpacityToItsPictures)
{
    std::vector<RefCounted*> senders;
    Ptr<MenuItem> item = boxItem({100, 100}, {50, 50}, senders);
    Ptr<Menu> menu = Menu::create({item});
    scene->addChild(menu);
    menu->setOpacity(0);
    // The opacity is set two levels up, on the menu, and read on the picture inside the item, so
    // it has to pass through both parents.
    EXPECT_EQ(static_cast<PictureItem*>(item.get())->normalImage()->drawnOpacity(), 0);
}

// Touches are handed out without drawing anything, so the two orders are worked out apart; on any
// tree (negative and equal z, a z changed after arrival, the overlay) the one must be the exact
// reverse of the other.
TEST_F(EngineTest, TouchesAskNodesInTheReverseOfTheirDrawingOrder)
{
    // Fixed seeds make a failing tree repeatable, and the trace names its seed. Another standard
    // library may build other trees from the same seeds, since the distributions are not specified
    // to the bit.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        director()->reset();
        scene = Scene::create();
        director()->runFirstScene(scene);
        std::vector<std::string> drawn, asked;
        Ptr<Node> overlay = make<DrawnNode>(drawn, "overlay");
        director()->setOverlay(overlay);
        // The scene and the overlay take indices 0 and 1 and can both be picked as parents, so the
        // overlay grows a subtree too. The raw pointers stay valid because each added node is held
        // by its parent.
        std::vector<Node*> nodes{scene.get(), overlay.get()};
        std::mt19937 random(seed);
        // Three of the seven entries are 0, so siblings with equal z are common and the order of
        // arrival among them gets tested.
        constexpr int kZs[] = {-2, -1, 0, 0, 0, 1, 2};
        for (int i = 0; i < 40; ++i) {
            Ptr<Node> node = make<DrawnNode>(drawn, std::to_string(i));
            Node* parent = nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)];
            parent->addChild(node, kZs[std::uniform_int_distribution<size_t>(0, std::size(kZs) - 1)(random)]);
            nodes.push_back(node.get());
            // No listener claims or swallows, so the touch travels through the whole tree and each
            // listener logs exactly one "began" and no "ended".
            director()->events()->addListener(recorder(asked, std::to_string(i), false, false), node);
        }
        director()->events()->addListener(recorder(asked, "overlay", false, false), overlay);
        for (int i = 0; i < 8; ++i) // a new z also moves the node after its equals
            nodes[std::uniform_int_distribution<size_t>(2, nodes.size() - 1)(random)]->setZ(
                kZs[std::uniform_int_distribution<size_t>(0, std::size(kZs) - 1)(random)]);

        Renderer renderer; // the nodes draw nothing; only the order is noted
        // The overlay is drawn after the scene and so lies on top; reversed, its subtree has to be
        // asked first. The scene is in neither list, as it has no listener and notes no drawing.
        scene->drawWithChildren(renderer, Transform(), 255, Rgb::kWhite);
        overlay->drawWithChildren(renderer, Transform(), 255, Rgb::kWhite);
        director()->events()->sendTouchBegan({1, 1});
        director()->events()->sendTouchEnded({1, 1});
        // Cuts the suffix the recorder adds, so "17 began" becomes "17" and can be compared with
        // the drawn names.
        for (std::string& name : asked)
            name.resize(name.size() - std::string(" began").size());
        std::reverse(drawn.begin(), drawn.end());
        EXPECT_EQ(asked, drawn);
        director()->setOverlay(nullptr);
    }
}

// A shut touch gate keeps every touch out, a held touch included, and opens again when asked:
// while a recorded run plays back, only its own touches (the gate open for them) come through.
TEST_F(EngineTest, AShutTouchGateKeepsOutEveryTouchUntilItOpens)
{
    std::vector<std::string> log;
    Ptr<Node> node = Node::create();
    scene->addChild(node);
    auto* events = director()->events();
    events->addListener(recorder(log, "game", true, false), node);
    bool open = true;
    // The gate is a function asked again as touches arrive, so changing the captured flag is
    // enough to shut or open it.
    events->setTouchGate([&open] { return open; });
    events->sendTouchBegan({1, 1});
    open = false;
    events->sendTouchBegan({2, 2}); // would cancel the held touch
    events->sendTouchEnded({2, 2});
    events->sendTouchCancelled();
    EXPECT_TRUE(events->isTouchDown()) << "the held touch is untouched";
    open = true;
    events->sendTouchEnded({1, 1});
    // A null gate means no gate: the touch after it passes and adds the last two entries of the
    // log.
    events->setTouchGate(nullptr);
    events->sendTouchBegan({1, 1});
    events->sendTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"game began", "game ended", "game began", "game ended"}));
}

// The frame start hook runs once at the start of every advance, before the frame's updates, and
// not while the frame loop is stopped.
TEST_F(EngineTest, TheFrameStartHookRunsBeforeEachFramesUpdates)
{
    std::vector<std::string> log;
    director()->setFrameStartHook([&] { log.push_back("hook " + std::to_string(director()->frameCount())); });
    // Posted before the first advance but run inside it, which is what places it after the hook's
    // entry.
    director()->scheduler()->runOnMainThread([&] { log.push_back("posted"); });
    director()->advance(1.0f / 60);
    director()->stopFrameLoop();
    director()->advance(1.0f / 60);
    director()->startFrameLoop();
    director()->advance(1.0f / 60);
    director()->setFrameStartHook(nullptr);
    director()->advance(1.0f / 60);
    // Of the four advances the stopped one does not count a frame. Starting from 0, the hook notes
    // 0 and then 1, and the last advance, with the hook removed, brings the count to 3; hence 3 -
    // 3 = 0 and 3 - 2 = 1. The hook sees the count before its own frame is added.
    const std::string first = "hook " + std::to_string(director()->frameCount() - 3);
    const std::string second = "hook " + std::to_string(director()->frameCount() - 2);
    EXPECT_EQ(log, (std::vector<std::string>{first, "posted", second}));
}
