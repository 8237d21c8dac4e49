// Many rounds of each way the player goes from the main menu and back: the settled menu holds as
// many nodes, and as many other counted objects (textures, actions, listeners, pictures), kind by
// kind, after them as after the first round, so nothing a screen makes is kept once it has gone.
#include "support/CarelessPlayer.h"
#include "support/GameTestSupport.h"
#include "support/LoopbackServer.h"

#include "base/Games.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "characters/NewCharacter.h"
#include "characters/OptionCharacter.h"
#include "games/MiniGameLayer.h"
#include "host/DesktopHost.h"
#include "menu/MainMenu.h"
#include "options/OptionNotification.h"
#include "options/OptionSetting.h"
#include "ranking/ScoreRank.h"
#include "results/App2AppButton.h"
#include "results/GameLayerResult.h"

#include "engine/FrameWriter.h"
#include "engine/HttpClient.h"
#include "engine/Menu.h"
#include "engine/WorkQueue.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>

namespace {

using Kinds = std::map<std::string, int>;

class MenuRoundsTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        engine::Node::setLifeListener([this](const engine::Node* node, bool made) {
            if (made)
                mNodes.insert(node);
            else
                mNodes.erase(node);
        });
        engine::RefCounted::setObjectLifeListener([this](const engine::RefCounted* object, bool made) {
            const std::lock_guard<std::mutex> hold(mObjectsLock);
            if (made)
                mObjects.insert(object);
            else
                mObjects.erase(object);
        });
    }
    void TearDown() override
    {
        App2App::setDocumentUrl("");
        GameTest::TearDown();
        engine::Node::setLifeListener(nullptr);
        engine::RefCounted::setObjectLifeListener(nullptr);
    }

    // The menu once its entrance has played and every answer still owed to a screen that has gone
    // (a capture, a fetch, an icon's decode) has come.
    MainMenu* settledMenu()
    {
        stepSeconds(1);
        engine::FrameWriter::waitUntilIdle();
        testsupport::stepUntil(
            [] {
                return engine::HttpClient::instance()->pendingCount() == 0 && App2AppButton::iconDecodesPending() == 0;
            },
            3000);
        step();
        return runningLayer<MainMenu>();
    }

public:
    // --- the ways from the menu and back ---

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
    void visitOption(int option)
    {
        visitScreen([option](MainMenu* m) -> engine::Node* { return m->getOptionButton(option); });
    }

    // The game running now, lost carelessly; its result card once the card's buttons work.
    GameLayerResult* loseRunningGame()
    {
        const MiniGameLayer* game = runningLayer<MiniGameLayer>();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        EXPECT_TRUE(testsupport::loseCarelessly(game, engine::Vec2(kWidth / 2, kHeight / 2)));
        EXPECT_TRUE(testsupport::stepUntil([game] { return game->resultLayer() != nullptr; }, 600));
        stepSeconds(3); // the card's buttons come in
        closeFullScreenAd();
        return game->resultLayer();
    }

    // From the settled menu into the game behind `card`, lost; its result card.
    GameLayerResult* playFromMenu(GameId card)
    {
        MainMenu* menu = runningLayer<MainMenu>();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        tapNode(menu->getCard(card));
        finishTransition();
        return loseRunningGame();
    }

    void leaveByBackKey()
    {
        backKey();
        finishTransition();
        ASSERT_NE(settledMenu(), nullptr);
    }

    static void tapButton(engine::Menu* menu) { tapNode(menu->children().front().get()); }

    void playAndLeave(GameId card)
    {
        ASSERT_NE(playFromMenu(card), nullptr) << "card " << card;
        leaveByBackKey();
    }

    void everyScreenAndGame()
    {
        for (const int option : {MainMenu::kOptionRank, MainMenu::kOptionCharacter, MainMenu::kOptionSetting})
            visitOption(option);
        for (const GameId card : {kGameStickBridge, kGameColorWheel, kGameMoveFloor, kGamePingPong, kGameJumpWall})
            playAndLeave(card);
    }

    // The five games of a run, one sliding in after the other, then the run's chart.
    void playAllRun()
    {
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getCard(kGamePlayAll));
        finishTransition();
        for (int game = 0; game < kGameCount; ++game) {
            const MiniGameLayer* layer = runningLayer<MiniGameLayer>();
            ASSERT_NE(layer, nullptr) << "game " << game << " of the run";
            ASSERT_TRUE(testsupport::loseCarelessly(layer, engine::Vec2(kWidth / 2, kHeight / 2)));
            ASSERT_TRUE(testsupport::stepUntil([layer] { return layer->resultLayer() != nullptr; }, 600));
            if (game + 1 < kGameCount) {
                ASSERT_TRUE(testsupport::stepUntil([layer] { return runningLayer<MiniGameLayer>() != layer; }, 600));
            }
            finishTransition();
        }
        stepSeconds(4); // the chart is drawn and its stars land
        leaveByBackKey();
    }

    void retryThenLeave()
    {
        GameLayerResult* card = playFromMenu(kGameStickBridge);
        ASSERT_NE(card, nullptr);
        tapButton(card->retryMenu());
        finishTransition();
        ASSERT_NE(loseRunningGame(), nullptr);
        leaveByBackKey();
    }

    void shareThenLeave()
    {
        GameLayerResult* card = playFromMenu(kGameStickBridge);
        ASSERT_NE(card, nullptr);
        tapButton(card->shareMenu());
        stepSeconds(1);
        leaveByBackKey();
    }

    // The extra button's rate prompt, taken; this version is rated only once, so each round
    // starts from an older rated version.
    void ratePromptThenLeave()
    {
        SaveData::saveString(UDKEY_RATE_VERSION, "0.9.0");
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow)); // no video gift due
        GameLayerResult* card = playFromMenu(kGameStickBridge);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->actionType(), GameLayerResult::kActionRateApp);
        tapButton(card->actionMenu());
        finishTransition();
        stepSeconds(1);
        leaveByBackKey();
    }

    // The promotion button, fetched from this machine's server, on a card of its own each time.
    void promotedThenLeave()
    {
        if (App2App::documentUrl().empty()) servePromotion();
        ASSERT_NE(playFromMenu(kGameStickBridge), nullptr);
        ASSERT_TRUE(testsupport::stepUntil(
            [] {
                const GameLayerResult* card = runningLayer<MiniGameLayer>()->resultLayer();
                return card->app2AppIcon() != nullptr;
            },
            3000));
        leaveByBackKey();
        // A fresh document is used from the cache: forget its time so that each card fetches again.
        SaveData::saveFloat(UDKEY_APP2APP_TIME, 0);
    }

    // The gift box's new hero: its reveal played to the end, then home.
    void newHeroThenLeave()
    {
        SaveData::saveInt(UDKEY_GAME_STARS, 100);
        SaveData::saveString(UDKEY_UNLOCK_HERO, "");
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getOptionButton(MainMenu::kOptionCharacter));
        finishTransition();
        stepSeconds(0.5f);
        OptionCharacter* heroes = runningLayer<OptionCharacter>();
        ASSERT_NE(heroes, nullptr);
        ASSERT_EQ(heroes->giftState(), OptionCharacter::GiftState::NewHero);
        tapNode(heroes->giftButton());
        finishTransition();
        ASSERT_NE(runningLayer<NewCharacter>(), nullptr);
        tap(engine::Vec2(kWidth / 2, kHeight / 2));
        stepSeconds(10);
        ASSERT_EQ(runningLayer<NewCharacter>()->revealState(), NewCharacter::RevealState::Revealed);
        backKey(); // to the character screen
        finishTransition();
        ASSERT_NE(runningLayer<OptionCharacter>(), nullptr);
        leaveByBackKey();
    }

    // The gift box's video: watched, its stars flown into the wallet, then home.
    void videoGiftThenLeave()
    {
        if (host) host->rewardVideoReady = true;
        SaveData::saveInt(UDKEY_GAME_STARS, 0);
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow - 2 * 86400));
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getOptionButton(MainMenu::kOptionCharacter));
        finishTransition();
        stepSeconds(0.5f);
        OptionCharacter* heroes = runningLayer<OptionCharacter>();
        ASSERT_NE(heroes, nullptr);
        ASSERT_EQ(heroes->giftState(), OptionCharacter::GiftState::Video);
        tapNode(heroes->giftButton());
        if (mDesktop)
            closeFullScreenAd();
        else
            NativeController::closeVideoShowCoin();
        stepSeconds(4);
        leaveByBackKey();
    }

    // The reminder screen, opened from the settings and closed by its button (it has no back key),
    // and the settings left by the back key.
    void remindersThenLeave()
    {
        MainMenu* menu = runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getOptionButton(MainMenu::kOptionSetting));
        finishTransition();
        OptionSetting* settings = runningLayer<OptionSetting>();
        ASSERT_NE(settings, nullptr);
        tapNode(settings->tileButton(OptionSetting::Tile::Reminder));
        finishTransition();
        stepSeconds(1);
        OptionNotification* reminders = runningLayer<OptionNotification>();
        ASSERT_NE(reminders, nullptr);
        tapNode(reminders->closeButton());
        finishTransition();
        ASSERT_NE(runningLayer<OptionSetting>(), nullptr);
        stepSeconds(1);
        leaveByBackKey();
    }

    // Jump Wall lost by careless taps that go on for a while after the loss, as a player's do.
    void jumpWallTappedOn()
    {
        GameLayerResult* card = playFromMenu(kGameJumpWall);
        ASSERT_NE(card, nullptr);
        for (int i = 0; i < 8; ++i) {
            tap(engine::Vec2(kWidth / 2, kHeight / 2));
            step(11 + 7 * (i % 3));
        }
        leaveByBackKey();
    }

protected:
    static constexpr int kFirstRounds = 3;

    void useDesktopHost()
    {
        auto desktop = std::make_unique<DesktopHost>();
        mDesktop = desktop.get();
        NativeController::setHost(std::move(desktop));
        host = nullptr;
    }

    // Closes the desktop host's full-screen ad, if one shows, as a player does: a video once it has
    // played, an interstitial at once.
    void closeFullScreenAd()
    {
        if (!mDesktop || !mDesktop->isFullScreenAdShown()) return;
        stepSeconds(DesktopHost::kVideoSeconds + 0.1f);
        tap(engine::Vec2(kWidth / 2, kHeight / 2));
        step(2);
        EXPECT_FALSE(mDesktop->isFullScreenAdShown());
    }

    void servePromotion()
    {
        App2App::setDocumentUrl(mServer.url("/a2a_percent.json"));
        std::ifstream in(engine::Files::instance()->resolve("game_stars_icon.png"), std::ios::binary);
        mServer.answer("/icons/other.png", {200, std::string(std::istreambuf_iterator<char>(in), {})});
        mServer.answer("/a2a_percent.json",
                       {200, R"({"enable":1,"app_icon_domain":")" + mServer.url("/icons/") +
                                 R"(","app_icon_ext":".png","app_info":[{"icon_image":"other",)" +
                                 R"("google_play":"com.maker.other","badge_title":"N","percent":10}]})"});
    }

    // --- what is alive ---

    // The kinds of node alive now, with how many of each.
    Kinds nodeKinds() const
    {
        Kinds kinds;
        for (const engine::Node* node : mNodes)
            ++kinds[typeid(*node).name()];
        return kinds;
    }
    // Makes now what the node and its children would make as they are first drawn (a label's
    // picture of its text), so that the count does not depend on which of them a fade had time for.
    static void prepareTree(engine::Node* node)
    {
        while (node->prepareToDraw()) {
        }
        for (const engine::Ptr<engine::Node>& child : node->children())
            prepareTree(child.get());
    }

    // The kinds of counted object alive now that are not nodes, beside the pictures the texture
    // cache keeps for the whole process (it lets them go here; what still draws one keeps it).
    Kinds objectKinds()
    {
        if (engine::Scene* scene = director()->runningScene()) prepareTree(scene);
        engine::TextureCache::instance()->clear();
        const std::lock_guard<std::mutex> hold(mObjectsLock);
        Kinds kinds;
        for (const engine::RefCounted* object : mObjects)
            if (!dynamic_cast<const engine::Node*>(object)) ++kinds[typeid(*object).name()];
        return kinds;
    }

    testsupport::LoopbackServer mServer;
    DesktopHost* mDesktop = nullptr;
    std::set<const engine::Node*> mNodes;
    std::mutex mObjectsLock;
    std::set<const engine::RefCounted*> mObjects;
};

// Every kind in `now` or `first` whose count differs, as "kind: first -> now".
std::vector<std::string> changedKinds(const Kinds& first, const Kinds& now)
{
    std::vector<std::string> changed;
    Kinds all = first;
    all.insert(now.begin(), now.end());
    for (const auto& [kind, unused] : all) {
        const int was = first.contains(kind) ? first.at(kind) : 0;
        const int is = now.contains(kind) ? now.at(kind) : 0;
        if (was != is) changed.push_back(kind + ": " + std::to_string(was) + " -> " + std::to_string(is));
    }
    return changed;
}

struct Flow {
    const char* name;
    void (MenuRoundsTest::*round)();
    int rounds;
    // The desktop's host, which shows its banner and full-screen ads in the director's overlay,
    // instead of the one that only records the calls.
    bool desktopHost = false;
};

class MenuFlowTest : public MenuRoundsTest, public ::testing::WithParamInterface<Flow> {};

TEST_P(MenuFlowTest, TheSettledMenuKeepsWhatItHoldsKindByKind)
{
    const Flow& flow = GetParam();
    if (flow.desktopHost) useDesktopHost();
    createScoreTable();
    SaveData::saveBool(UDKEY_APP_LAUNCHED, true);
    runScene(MainMenu::createScene());
    ASSERT_NE(settledMenu(), nullptr);
    // The first rounds change the menu once: the reminder badge goes after the reminder screen has
    // been seen, the Play-All hint after three runs; what a screen makes once for the whole process
    // (a picture in the texture cache) is there from then on.
    for (int i = 0; i < kFirstRounds; ++i) {
        (this->*flow.round)();
        if (HasFatalFailure()) return;
    }
    const Kinds firstNodes = nodeKinds();
    const Kinds firstObjects = objectKinds();
    for (int i = 0; i < flow.rounds; ++i) {
        (this->*flow.round)();
        if (HasFatalFailure()) return;
    }
    for (const std::string& change : changedKinds(firstNodes, nodeKinds()))
        ADD_FAILURE() << "node " << change;
    for (const std::string& change : changedKinds(firstObjects, objectKinds()))
        ADD_FAILURE() << "object " << change;
}

const Flow kFlows[] = {
    {"EveryScreenAndGame", &MenuRoundsTest::everyScreenAndGame, 8},
    {"EveryScreenAndGameWithAds", &MenuRoundsTest::everyScreenAndGame, 8, true},
    {"PlayAllRun", &MenuRoundsTest::playAllRun, 5},
    {"Retry", &MenuRoundsTest::retryThenLeave, 20, true},
    {"Share", &MenuRoundsTest::shareThenLeave, 20, true},
    {"RatePrompt", &MenuRoundsTest::ratePromptThenLeave, 20, true},
    {"Promotion", &MenuRoundsTest::promotedThenLeave, 20},
    {"NewHero", &MenuRoundsTest::newHeroThenLeave, 20},
    {"VideoGift", &MenuRoundsTest::videoGiftThenLeave, 20},
    {"VideoGiftOnDesktop", &MenuRoundsTest::videoGiftThenLeave, 20, true},
    {"Reminders", &MenuRoundsTest::remindersThenLeave, 20},
    {"JumpWallTappedOnAfterTheEnd", &MenuRoundsTest::jumpWallTappedOn, 100},
};

INSTANTIATE_TEST_SUITE_P(Flows, MenuFlowTest, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

} // namespace
