#include "engine/EngineFixture.h"

#include "platform/desktop/DriverScript.h"

using namespace engine;
using namespace desktop;

TEST(DriverScriptParse, ReadsEveryCommandAndRejectsBadLines)
{
    std::string error;
    const auto cmds = parseDriverScript("# a comment\n"
                                        "tap 640 900\n"
                                        "hold 360px 640px 0.5\n"
                                        "wait 30f\n"
                                        "wait 1.5   # trailing comment\n"
                                        "back\n"
                                        "screenshot out.png\n"
                                        "log at the menu\n"
                                        "exit\n",
                                        error);
    ASSERT_EQ(error, "");
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (const auto& c : cmds)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Press, K::Wait, K::Release, K::Press, K::Wait, K::Release, K::Wait, K::Wait,
                                     K::Back, K::Screenshot, K::Log, K::Exit}));
    EXPECT_EQ(cmds[4].frames, 30);
    EXPECT_TRUE(cmds[3].pixels);
    EXPECT_EQ(cmds[7].frames, 90);
    EXPECT_EQ(cmds[10].text, "at the menu");

    for (const char* bad : {"tap 1\n", "jump 1 2\n", "wait soon\n", "hold 1 2\n", "tap 1px 2\n"}) {
        EXPECT_TRUE(parseDriverScript(bad, error).empty()) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

TEST_F(EngineTest, ScriptHoldsATouchForItsTimeInDesignUnits)
{
    std::vector<std::pair<uint64_t, Vec2>> touches;
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    auto l = TouchListener::create();
    l->onBegan = [&](Touch* t, Event*) {
        touches.emplace_back(director()->frameCount(), t->location());
        return true;
    };
    l->onEnded = [&](Touch* t, Event*) { touches.emplace_back(director()->frameCount(), t->location()); };
    director()->events()->addListener(l, n);

    std::string error;
    DriverScript script(parseDriverScript("wait 2f\nhold 640 1280 0.5\n", error));
    while (script.runFrame())
        step();
    ASSERT_EQ(touches.size(), 2u);
    // 1280 design units across a 720-pixel window: the point lands at half the width.
    EXPECT_EQ(touches[0].second, Vec2(360, 720));
    EXPECT_EQ(touches[0].first, 2u);
    EXPECT_EQ(touches[1].first - touches[0].first, 30u);
}
