// Many rounds of every screen from the main menu and back: the settled menu holds as many nodes
// after them as after the first, so nothing a screen makes is kept once it has gone.
#include "support/CarelessPlayer.h"
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "games/MiniGameLayer.h"
#include "menu/MainMenu.h"
#include "results/GameLayerResult.h"

#include "engine/FrameWriter.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace {

class MenuRoundsTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        engine::Node::setLifeListener([this](const engine::Node* node, bool made) {
            if (made)
                mLive.insert(node);
            else
                mLive.erase(node);
        });
    }
    void TearDown() override
    {
        GameTest::TearDown();
        engine::Node::setLifeListener(nullptr);
    }

    MainMenu* settledMenu()
    {
        stepSeconds(1);
        // A result card is held by its screenshot's answer until that answer has come.
        engine::FrameWriter::waitUntilIdle();
        step();
        return runningLayer<MainMenu>();
    }

    // From the settled menu to the screen behind `target` and back by the back key.
    void visitScreen(const std::function<engine::Node*(MainMenu*)>& target)
    {
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(target(menu));
        finishTransition();
        stepSeconds(1);
        backKey();
        finishTransition();
        ASSERT_NE(settledMenu(), nullptr);
    }

    // From the settled menu into the game behind `card`, lost carelessly, and from its result card
    // back to the menu by the back key.
    void playAndLeave(GameId card)
    {
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getCard(card));
        finishTransition();
        const MiniGameLayer* game = runningLayer<MiniGameLayer>();
        ASSERT_NE(game, nullptr) << "card " << card;
        ASSERT_TRUE(testsupport::loseCarelessly(game, engine::Vec2(kWidth / 2, kHeight / 2))) << "card " << card;
        ASSERT_TRUE(testsupport::stepUntil([game] { return game->resultLayer() != nullptr; }, 600));
        stepSeconds(3); // the card's buttons come in
        backKey();
        finishTransition();
        ASSERT_NE(settledMenu(), nullptr) << "card " << card;
    }

    void round()
    {
        for (const int option : {MainMenu::kOptionRank, MainMenu::kOptionCharacter, MainMenu::kOptionSetting})
            visitScreen([option](MainMenu* m) -> engine::Node* { return m->getOptionButton(option); });
        for (const GameId card : {kGameStickBridge, kGameColorWheel, kGameMoveFloor, kGamePingPong, kGameJumpWall})
            playAndLeave(card);
    }

    // The kinds of node alive now, with how many of each.
    std::map<std::string, int> liveKinds() const
    {
        std::map<std::string, int> kinds;
        for (const engine::Node* node : mLive)
            ++kinds[typeid(*node).name()];
        return kinds;
    }

    std::set<const engine::Node*> mLive;
};

TEST_F(MenuRoundsTest, TheSettledMenuKeepsItsNodeCountOverManyRoundsOfEveryScreen)
{
    createScoreTable();
    runScene(MainMenu::createScene());
    ASSERT_NE(settledMenu(), nullptr);
    const size_t first = mLive.size();
    const std::map<std::string, int> firstKinds = liveKinds();
    for (int i = 0; i < 20; ++i) {
        round();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(mLive.size(), first);
    for (const auto& [kind, count] : liveKinds()) {
        const auto before = firstKinds.find(kind);
        const int was = before == firstKinds.end() ? 0 : before->second;
        EXPECT_EQ(count, was) << kind;
    }
}

} // namespace
