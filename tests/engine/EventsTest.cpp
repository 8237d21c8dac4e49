#include "EngineFixture.h"

#include "engine/Menu.h"

using namespace engine;

namespace {

Ptr<EventListenerTouchOneByOne> recorder(std::vector<std::string>& log, const std::string& name, bool claim,
                                         bool swallow)
{
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [&log, name, claim](Touch*, Event*) {
        log.push_back(name + " began");
        return claim;
    };
    l->onTouchEnded = [&log, name](Touch*, Event*) { log.push_back(name + " ended"); };
    return l;
}

} // namespace

TEST_F(EngineTest, TouchesGoTopMostFirstAndASwallowedTouchReachesNoOneBelow)
{
    std::vector<std::string> log;
    Ptr<Node> below = Node::create(), above = Node::create(), top = Node::create();
    scene->addChild(below, 1);
    scene->addChild(above, 2);
    above->addChild(top, -1); // drawn under its parent, so asked after it
    auto* events = director()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(recorder(log, "below", true, false), below);
    events->addEventListenerWithSceneGraphPriority(recorder(log, "top", true, false), top);
    events->addEventListenerWithSceneGraphPriority(recorder(log, "above", true, false), above);
    events->dispatchTouchBegan({1, 1});
    events->dispatchTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "top began", "below began", "above ended", "top ended",
                                             "below ended"}));

    log.clear();
    events->addEventListenerWithSceneGraphPriority(recorder(log, "swallower", true, true), top);
    events->dispatchTouchBegan({1, 1});
    events->dispatchTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "top began", "swallower began", "above ended",
                                             "top ended", "swallower ended"}));
}

TEST_F(EngineTest, OnlyClaimingListenersHearTheEnd)
{
    std::vector<std::string> log;
    Ptr<Node> a = Node::create(), b = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 2);
    auto* events = director()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(recorder(log, "a", true, false), a);
    events->addEventListenerWithSceneGraphPriority(recorder(log, "b", false, true), b);
    events->dispatchTouchBegan({1, 1});
    events->dispatchTouchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "a ended"}));
}

TEST_F(EngineTest, ListenersOfNodesOutsideTheRunningSceneHearNothing)
{
    std::vector<std::string> log;
    Ptr<Node> loose = Node::create();
    Ptr<Scene> other = Scene::create();
    Ptr<Node> elsewhere = Node::create();
    other->addChild(elsewhere);
    auto* events = director()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(recorder(log, "loose", true, false), loose);
    events->addEventListenerWithSceneGraphPriority(recorder(log, "elsewhere", true, false), elsewhere);
    events->dispatchTouchBegan({1, 1});
    events->dispatchTouchEnded({1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, KeyActionsFireOnReleaseOnly)
{
    std::vector<KeyCode> released;
    int pressed = 0;
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode, Event*) { ++pressed; };
    keys->onKeyReleased = [&](KeyCode k, Event*) { released.push_back(k); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, n);
    director()->getEventDispatcher()->dispatchKeyPressed(KeyCode::Escape);
    EXPECT_TRUE(released.empty());
    director()->getEventDispatcher()->dispatchKeyReleased(KeyCode::Escape);
    director()->getEventDispatcher()->dispatchKeyReleased(KeyCode::Backspace);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::Backspace}));
}

TEST_F(EngineTest, ADestroyedNodesListenerIsGone)
{
    std::vector<std::string> log;
    {
        Ptr<Node> n = Node::create();
        scene->addChild(n);
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(recorder(log, "n", true, false), n);
        n->removeFromParent();
    }
    director()->getEventDispatcher()->dispatchTouchBegan({1, 1});
    director()->getEventDispatcher()->dispatchTouchEnded({1, 1});
    EXPECT_TRUE(log.empty());
}

namespace {
Ptr<MenuItem> boxItem(Vec2 centre, Size size, std::vector<Ref*>& senders)
{
    Ptr<Node> image = Node::create();
    image->setContentSize(size);
    Ptr<Node> pressed = Node::create();
    pressed->setContentSize(size);
    pressed->setOpacity(128);
    Ptr<MenuItemSprite> item = MenuItemSprite::create(image, pressed, [&senders](Ref* s) { senders.push_back(s); });
    item->setPosition(centre);
    return item;
}
} // namespace

TEST_F(EngineTest, MenuItemFiresWithItselfWhenTheTouchEndsOnIt)
{
    std::vector<Ref*> senders;
    Ptr<MenuItem> item = boxItem({100, 100}, {50, 50}, senders);
    Ptr<Menu> menu = Menu::create({item});
    scene->addChild(menu);
    auto* events = director()->getEventDispatcher();

    events->dispatchTouchBegan({110, 110});
    auto* sprite = static_cast<MenuItemSprite*>(item.get());
    EXPECT_TRUE(sprite->getSelectedImage()->isVisible());
    EXPECT_FALSE(sprite->getNormalImage()->isVisible());
    events->dispatchTouchEnded({110, 110});
    EXPECT_EQ(senders, (std::vector<Ref*>{item.get()}));
    EXPECT_TRUE(sprite->getNormalImage()->isVisible());

    // Sliding off the item before letting go cancels the press.
    events->dispatchTouchBegan({110, 110});
    events->dispatchTouchMoved({300, 300});
    events->dispatchTouchEnded({300, 300});
    EXPECT_EQ(senders.size(), 1u);

    // A hidden menu does not answer.
    menu->setVisible(false);
    events->dispatchTouchBegan({110, 110});
    events->dispatchTouchEnded({110, 110});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(EngineTest, MenuCascadesItsOpacityToItsPictures)
{
    std::vector<Ref*> senders;
    Ptr<MenuItem> item = boxItem({100, 100}, {50, 50}, senders);
    Ptr<Menu> menu = Menu::create({item});
    scene->addChild(menu);
    menu->setOpacity(0);
    EXPECT_EQ(static_cast<MenuItemSprite*>(item.get())->getNormalImage()->getDisplayedOpacity(), 0);
}
