// The main menu on a 720 x 1280 window: its layout, its entrance, the hint and banner rules, the
// work it does on every visit, and where its cards, buttons and the back key lead.
#include "support/AudioLog.h"
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/SaveData.h"
#include "games/GameStickBridge.h"
#include "games/MiniGameLayer.h"
#include "menu/MainMenu.h"
#include "results/GameLayerResult.h"

#include "base/UtilitiesColor.h"
#include "toolkit/UtilitiesView.h"

#include "engine/AudioPlayer.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <map>
#include <set>
#include <typeinfo>

namespace {

using engine::Vec2;

// In pixels. The expected places are written with two decimals at most, so a closer match could
// fail on rounding.
constexpr float kNear = 0.01f;
// u = 720 / 1280.
constexpr float kU = 0.5625f;

class MainMenuTest : public gametest::GameTest {
protected:
    void TearDown() override
    {
        // The listener set by a test refers to that test's local variables, which are gone by now.
        // It is removed before the base class cleans up, so that no write made there can reach it.
        SaveData::setWriteListener(nullptr);
        GameTest::TearDown();
    }

    // Runs a new main menu as the first scene; its entrance starts at once.
    MainMenu* openMenu()
    {
        // The returned pointer is borrowed from the running scene and is dead after
        // director()->reset(); tests that loop open a new menu each round.
        runScene(MainMenu::createScene());
        return runningLayer<MainMenu>();
    }
    // Opens the menu and lets every entrance animation end.
    MainMenu* openSettledMenu()
    {
        MainMenu* menu = openMenu();
        stepSeconds(1);
        return menu;
    }

    // Takes the middle of the node in its own coordinates and converts that to window coordinates,
    // so places of nodes with different parents can be compared and tapped. A card 112.5 wide
    // contributes the point (56.25, 56.25).
    static Vec2 worldCentre(const engine::Node* node)
    {
        const engine::Size s = node->size();
        return node->toWorld(Vec2(s.width / 2, s.height / 2));
    }

    // Adds to whatever the table holds, so a test that needs an exact count has to empty it first.
    // The ids run from 1000 to keep the rows distinct. It opens and closes the database itself and
    // therefore must be called while it is closed. A failed ASSERT leaves just this helper, though
    // the test is still marked as failed.
    static void addPlayAllRows(int rows)
    {
        SqlMgr* db = SqlMgr::instance();
        ASSERT_TRUE(db->openSql());
        db->createTable();
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(db->insertData(1000 + i, "player", kGamePlayAll, 100 + i, "20261223120000"));
        db->closeSql();
    }

    // Game ids start at 1 and the vector at 0, so bests[0] belongs to game 1. The vector needs
    // kGameCount entries.
    static void storeBests(const std::vector<int>& bests)
    {
        for (int id = 1; id <= kGameCount; ++id)
            SaveData::saveInt(gameOrPlayAll(id).bestKey, bests[id - 1]);
    }
};

TEST_F(MainMenuTest, CardsAndButtonsStandWhereTheLayoutPutsThem)
{
    struct Case {
        const char* what;
        std::function<engine::Node*(MainMenu*)> node;
        // Window coordinates of the centre, then the node's size before scaling. A negative height
        // means that it is not checked, as for the hint, whose text decides it.
        float x, y, w, h;
    };
    // 200 x 0.5625 = 112.5. Neighbouring cards stand 121.5 apart, so the five span 4 x 121.5 +
    // 112.5 = 598.5, which is also the width of the Play-All card, 1064 x 0.5625. That card stands
    // one such step higher: 488.96 + 121.5 = 610.46.
    const float card = 200 * kU;
    const std::vector<Case> cases = {
        {"Stick Bridge card", [](MainMenu* m) { return m->getCard(kGameStickBridge); }, 117, 488.96f, card, card},
        {"Color Wheel card", [](MainMenu* m) { return m->getCard(kGameColorWheel); }, 238.5f, 488.96f, card, card},
        {"Move Floor card", [](MainMenu* m) { return m->getCard(kGameMoveFloor); }, 360, 488.96f, card, card},
        {"Ping Pong card", [](MainMenu* m) { return m->getCard(kGamePingPong); }, 481.5f, 488.96f, card, card},
        {"Jump Wall card", [](MainMenu* m) { return m->getCard(kGameJumpWall); }, 603, 488.96f, card, card},
        {"Play-All card", [](MainMenu* m) { return m->getCard(kGamePlayAll); }, 360, 610.46f, 1064 * kU, card},
        {"options row", [](MainMenu* m) { return m->getOptionsRow(); }, 360, 168.75f, 720, card},
        {"share button", [](MainMenu* m) { return m->getOptionButton(0); }, 369, 166.5f, 90, 90},
        {"ranking button", [](MainMenu* m) { return m->getOptionButton(1); }, 468, 166.5f, 90, 90},
        {"character button", [](MainMenu* m) { return m->getOptionButton(2); }, 567, 166.5f, 90, 90},
        {"settings button", [](MainMenu* m) { return m->getOptionButton(3); }, 666, 166.5f, 90, 90},
        {"ranking icon", [](MainMenu* m) { return m->getOptionIcon(1); }, 468, 166.5f, 200 * kU, 200 * kU},
        {"reminder badge", [](MainMenu* m) { return m->getBadge(); }, 697.5f, 189, 18, 18},
        {"start hint", [](MainMenu* m) { return m->getStartHint(); }, 360, 610.46f, 973.248f * kU, -1},
    };
    // Created hidden at their places, then back at the same places once the entrance is over.
    engine::Ptr<MainMenu> fresh = MainMenu::create();
    ASSERT_NE(fresh, nullptr);
    MainMenu* settled = openSettledMenu();
    ASSERT_NE(settled, nullptr);
    // `fresh` belongs to no scene and never gets a frame, so it stays as it was created, while the
    // other has had a full second. The same table has to fit both.
    for (MainMenu* menu : {fresh.get(), settled}) {
        const bool entered = menu == settled;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (entered ? " after the entrance" : " when created"));
            engine::Node* node = c.node(menu);
            ASSERT_NE(node, nullptr);
            const Vec2 at = worldCentre(node);
            EXPECT_NEAR(at.x, c.x, kNear);
            EXPECT_NEAR(at.y, c.y, kNear);
            EXPECT_NEAR(node->size().width, c.w, kNear);
            if (c.h > 0) {
                EXPECT_NEAR(node->size().height, c.h, kNear);
            }
        }
        // Runs over consecutive ids: the Play-All card comes first, then the five games.
        for (GameId id = kGamePlayAll; id <= kGameJumpWall; ++id)
            EXPECT_EQ(menu->getCard(id)->isVisible(), entered) << "card " << id;
        EXPECT_EQ(menu->getOptionsRow()->isVisible(), entered);
    }
}

// The start decodes the pictures the menu lists before the menu is built; a picture missing from
// the list would be decoded on the main thread while the first frame waits, and one listed but
// unused would be decoded for nothing. The logo differs by language.
class MainMenuPicturesTest : public MainMenuTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The language override and the texts already looked up are shared by the whole process. Both
    // are put back, the language first, so that later tests look their texts up in English.
    void TearDown() override
    {
        engine::Device::setLanguageOverride("en");
        LocalizedText::resetForTesting();
        MainMenuTest::TearDown();
    }

    // The pictures of every sprite under `node` (text is drawn from textures too, at pixel size).
    static void collectPictures(const engine::Node* node, std::set<const engine::Texture*>& out)
    {
        if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
            if (sprite->texture() && !sprite->texture()->isDrawnAtPixelSize()) out.insert(sprite->texture());
        // Goes through the whole subtree, hidden nodes included, since their pictures have to be
        // loaded as well. A picture used by several sprites counts once in the set.
        for (const engine::Ptr<engine::Node>& child : node->children())
            collectPictures(child.get(), out);
    }
};

// Compares two sets of texture objects: those found by walking the finished menu and those its
// list of names leads to. Comparing objects rather than names also covers the logo, whose file
// depends on the language.
TEST_P(MainMenuPicturesTest, TheListedPicturesAreExactlyThoseTheMenuIsBuiltWith)
{
    engine::Device::setLanguageOverride(GetParam());
    LocalizedText::resetForTesting();
    // With an empty cache, find() tells what this menu loaded and not what an earlier test left
    // there. The language and its texts have to be settled before this, because the menu chooses
    // its logo while it is built.
    engine::TextureCache::instance()->clear();
    MainMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getBadge(), nullptr); // a first launch shows every picture the menu has

    std::set<const engine::Texture*> drawn;
    collectPictures(menu, drawn);
    std::set<const engine::Texture*> listed;
    for (const std::string& name : MainMenu::pictures()) {
        const engine::Ptr<engine::Texture> texture = engine::TextureCache::instance()->find(name);
        EXPECT_NE(texture, nullptr) << name << " is listed but the menu did not load it";
        // A name that was not found adds a null entry, so the comparison of the sets fails as
        // well.
        listed.insert(texture.get());
    }
    // Equality covers both directions: a picture missing from the list makes `drawn` the larger
    // set, and one listed without use makes `listed` the larger.
    EXPECT_EQ(drawn, listed);
    // Confirms that the logo shown is the one of the language under test.
    EXPECT_EQ(engine::TextureCache::instance()->find(LocalizedString("MenuLogoBmp", "")).get(),
              menu->getLogo(false)->texture());
}

// Each language is a test of its own, with its own setup and teardown, so one that fails does not
// stop the others.
INSTANTIATE_TEST_SUITE_P(Languages, MainMenuPicturesTest, ::testing::Values("en", "ja", "zh-Hans", "zh-Hant"));

// The tap into a game only starts the fade: the game's scene is built when the fade has covered
// the menu, in a frame that draws nothing else, so the tap's frame does not pay for it. The result
// card's buttons are ready by the time the game shows.
TEST_F(MainMenuTest, AGameIsBuiltWhenTheFadeHasCoveredTheMenuNotInTheTap)
{
    for (const int id : {kGameStickBridge, kGameColorWheel, kGameMoveFloor, kGamePingPong, kGameJumpWall}) {
        SCOPED_TRACE(testing::Message() << "game " << id);
        MainMenu* menu = openSettledMenu();
        ASSERT_NE(menu, nullptr);
        tapNode(menu->getCard(id));
        step();
        ASSERT_TRUE(director()->inTransition());
        // Null here means that the running layer is of another type. The next line shows that it
        // is still the very menu that was tapped.
        EXPECT_EQ(runningLayer<MiniGameLayer>(), nullptr) << "built in the tap's frame";
        EXPECT_EQ(runningLayer<MainMenu>(), menu) << "the menu runs on under the fade";
        // Carries the fade to its end. Pointers into the old menu must not be used after this.
        finishTransition();
        auto* game = runningLayer<MiniGameLayer>();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->gameId(), id);
        GameLayerResult* overlay = game->resultLayer();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->buttonsBuilt()) << "not built by the time the game shows";
        // Where the card puts them: home at the lower left, below the middle of the screen.
        const Vec2 home = worldCentre(overlay->homeMenu()->children().front().get());
        EXPECT_LT(home.x, kWidth / 4);
        EXPECT_LT(home.y, kHeight / 2);
        // Drops the game, so the next round begins with a new menu and without a transition under
        // way.
        director()->reset();
    }
}

TEST_F(MainMenuTest, TheShareButtonIsNeverShownAndNeverAnswers)
{
    MainMenu* menu = openSettledMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->getOptionButton(MainMenu::kOptionShare)->isVisible());
    EXPECT_FALSE(menu->getOptionIcon(MainMenu::kOptionShare)->isVisible());
    // Starts at 1 because the share button has tag 0. The others keep their index as their tag.
    for (int tag = 1; tag < MainMenu::kOptionCount; ++tag) {
        EXPECT_TRUE(menu->getOptionButton(tag)->isVisible()) << tag;
        EXPECT_TRUE(menu->getOptionIcon(tag)->isVisible()) << tag;
        EXPECT_EQ(menu->getOptionButton(tag)->tag(), tag);
        // The icon keeps its full size of 112.5 and is scaled instead: 112.5 x 0.8 = 90, the size
        // of the button under it.
        EXPECT_NEAR(menu->getOptionIcon(tag)->scale(), 0.8f, 1e-6f);
    }
    // A hidden button still has a place, so the tap lands exactly where it would be. The frames
    // after it give a delayed reaction time to show itself.
    tap(worldCentre(menu->getOptionButton(MainMenu::kOptionShare)));
    step(3);
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 0);
    EXPECT_FALSE(director()->inTransition());
    EXPECT_FALSE(host->called("openShareDialog"));
}

TEST_F(MainMenuTest, TheBadgeMarksTheSettingsButtonUntilTheReminderScreenWasOpened)
{
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "reminder screen opened" : "never opened");
        // Stored before the menu is opened, since the menu decides about the badge while it is
        // built. Once the flag is set there is no badge node at all, so getBadge() is null rather
        // than a hidden node.
        SaveData::saveBool(UDKEY_NOTIFICATION_BADGE, opened);
        MainMenu* menu = openSettledMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getBadge() != nullptr, !opened);
        director()->reset();
    }
}

TEST_F(MainMenuTest, TheEntranceRaisesTheCardsSlidesInTheOptionsAndSettlesTheLogo)
{
    MainMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const float playAllY = 610.46f;
    // One frame in: the Play-All card has started to rise from P below its place, the game cards
    // still wait there, the options row waits 640u to the right.
    EXPECT_LT(menu->getCard(kGamePlayAll)->y(), playAllY);
    EXPECT_GT(menu->getCard(kGamePlayAll)->y(), 0);
    // The cards wait at 488.96 - 610.46 = -121.5. As they are 112.5 high, this puts them wholly
    // below the lower edge of the window.
    for (GameId id = kGameStickBridge; id <= kGameJumpWall; ++id)
        EXPECT_NEAR(menu->getCard(id)->y(), 488.96f - playAllY, kNear) << id;
    // 640 x 0.5625 = 360, so the row's centre starts at x = 720, the right edge of the window.
    EXPECT_NEAR(menu->getOptionsRow()->x(), 360 + 640 * kU, kNear);
    EXPECT_EQ(menu->getCard(kGameStickBridge)->opacity(), 0) << "the backing stays transparent";
    // The logo shrinks into place, so after one frame it must still be clearly larger than its
    // final scale of 1.
    EXPECT_GT(menu->getLogo(false)->scale(), 1.3f);

    stepSeconds(1);
    EXPECT_NEAR(menu->getLogo(false)->scale(), 1, 1e-4f);
    EXPECT_NEAR(menu->getLogo(true)->scale(), 1, 1e-4f);
    // The grey logo stays in the middle of its band; the white copy ends 6u below it.
    const float logoY = 1280 - (1280 - 610.46f - 400 * kU - 116 * kU) / 2 - 200 * kU;
    // With 400u = 225, 116u = 65.25 and 200u = 112.5 the band left over is 379.29 high. Half of it
    // and 112.5 taken from 1280 give about 977.86, and the white copy ends 3.375 lower.
    EXPECT_NEAR(menu->getLogo(false)->y(), logoY, kNear);
    EXPECT_NEAR(menu->getLogo(true)->y(), logoY - 6 * kU, kNear);
    EXPECT_EQ(menu->getLogo(false)->color(), UtilitiesColor::gamesBase());
    EXPECT_EQ(menu->getLogo(true)->color(), engine::Rgb::kWhite);
    // The white copy is drawn first, under the grey one.
    const auto order = menu->sortedChildren();
    // The two are looked up in the sorted list because the order of drawing, not the order in
    // which they were added, decides which one covers the other.
    const auto white = std::find(order.begin(), order.end(), menu->getLogo(true));
    const auto grey = std::find(order.begin(), order.end(), menu->getLogo(false));
    EXPECT_LT(white, grey);
}

// The side is drawn at random, so the test looks ahead at the draw for a seed and then expects the
// matching order: 0 starts with the Stick Bridge card, 1 with the Jump Wall card.
TEST_F(MainMenuTest, TheGameCardsComeInFromEitherEndAsTheRandomDrawSays)
{
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 16 && seen.size() < 2; ++seed) {
        SCOPED_TRACE(seed);
        UtilitiesFunc::setRandomSeed(seed);
        const int draw = UtilitiesFunc::iRandom(0, 1);
        // Setting the same seed again gives the menu the value just looked at. This holds as long
        // as the choice of side is the first random number the menu draws.
        UtilitiesFunc::setRandomSeed(seed);
        MainMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        // After 0.1 s the card with entrance index 1 has been moving for a while, the one with
        // index 5 has not started.
        stepSeconds(0.1f);
        // Cards rise from below, so the one that started earlier stands higher after the same
        // time.
        const float left = menu->getCard(kGameStickBridge)->y();
        const float right = menu->getCard(kGameJumpWall)->y();
        if (draw == 0)
            EXPECT_GT(left, right) << "left to right";
        else
            EXPECT_GT(right, left) << "right to left";
        seen.insert(draw);
        director()->reset();
    }
    // Without this the test would pass after seeing a single direction.
    EXPECT_EQ(seen.size(), 2u) << "no seed among the first 16 gave both draws";
}

TEST_F(MainMenuTest, TheHintPulsesUntilThreePlayAllRunsWhileThePlayAllHeroPulsesAlways)
{
    struct Case {
        int rows;
        bool hint;
    };
    // The rows 2 and 3 stand on either side of the limit: two finished runs still show the hint,
    // three do not.
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        SqlMgr* db = SqlMgr::instance();
        ASSERT_TRUE(db->openSql());
        db->createTable();
        // Rows stay in the table from one round to the next, so it is emptied to make the count
        // exactly c.rows. The database is closed before addPlayAllRows, which opens it by itself.
        db->deleteAllData();
        db->closeSql();
        addPlayAllRows(c.rows);

        MainMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getPlayAllCount(), c.rows);
        engine::Label* hint = menu->getStartHint();
        engine::Sprite* hero = menu->getPlayAllHero();
        // Shown at 0.33058 of its 440 x 320 design size, whatever the picture's pixel count.
        const float shown = UtilitiesView::fitSize1280(440) * 0.33058f;
        // The drawn size times the scale is what appears on the screen. The tolerance is one
        // percent of the expected width.
        EXPECT_NEAR(hero->drawnSize().width * hero->scaleX(), shown, 0.01f * shown);
        EXPECT_NEAR(hero->drawnSize().height * hero->scaleY(), shown * 320 / 440, 0.01f * shown);

        // Frame steps land within a frame of the pulse's ends.
        const int slack = 8;
        // The first 0.618 s bring the opacity up to 255 and the next take it down to 64. That is
        // 191 levels in 0.618 s, on average about 5 a frame at 60 frames a second, so a slack of 8
        // allows for one frame.
        stepSeconds(0.618f);
        EXPECT_NEAR(hint->opacity(), c.hint ? 255 : 0, slack);
        EXPECT_NEAR(hero->opacity(), 255, slack);
        stepSeconds(0.618f);
        EXPECT_NEAR(hint->opacity(), c.hint ? 64 : 0, slack);
        EXPECT_NEAR(hero->opacity(), 64, slack);

        // Seven pulses and a last fade take 9.27 s; then the hint is gone and the hero goes on.
        stepSeconds(9.5f);
        // 15 x 0.618 = 9.27: seven pulses of two halves each and the last fade. By now about 10.7
        // s have passed since the menu opened.
        EXPECT_EQ(hint->opacity(), 0);
        // A hint that pulsed is hidden at its end. One that was not wanted never ran an action, so
        // it is still marked visible and stays unseen because its opacity is 0.
        EXPECT_EQ(hint->isVisible(), !c.hint);
        EXPECT_EQ(hint->actionCount(), 0);
        // The hero's pulse is a single action that repeats, so it still counts as one after any
        // number of pulses.
        EXPECT_EQ(hero->actionCount(), 1);
        const uint8_t before = hero->opacity();
        stepSeconds(0.3f);
        EXPECT_NE(hero->opacity(), before);
        director()->reset();
    }
}

TEST_F(MainMenuTest, TheBannerShowsOnlyOnceEveryGameHasABestScore)
{
    struct Case {
        std::vector<int> bests;
        bool banner;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, false}, {{5, 9, 1, 3, 0}, false}, {{0, 9, 1, 3, 2}, false}, {{5, 9, 1, 3, 2}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bests));
        storeBests(c.bests);
        // The recorded calls last across rounds, and the counts below must come from this visit
        // alone.
        host->calls.clear();
        ASSERT_NE(openMenu(), nullptr);
        // One of the two calls is made on each visit: a menu without a banner asks for it to be
        // hidden rather than staying silent.
        EXPECT_EQ(host->count("showAdmobBanner"), c.banner ? 1 : 0);
        EXPECT_EQ(host->count("hideAdmobBanner"), c.banner ? 0 : 1);
        // The menu also logs each best under its game's number, so the first value of the fourth
        // row gives "SCORE BEST01 = 5".
        for (int id = 1; id <= kGameCount; ++id) {
            char line[40];
            std::snprintf(line, sizeof line, "SCORE BEST0%d = %d", id, c.bests[id - 1]);
            EXPECT_TRUE(logged(line)) << line;
        }
        director()->reset();
    }
}

TEST_F(MainMenuTest, EveryVisitPreparesTheScoreTableAndAsksTheHostButFirstLaunchValuesAreWrittenOnce)
{
    std::map<std::string, int> writes;
    // Counts the writes by key, which shows a value being written again even when it is the same
    // value. The listener refers to the local map and is taken off in TearDown.
    SaveData::setWriteListener([&](const char* key) { ++writes[key]; });
    // Stopped and the record cleared, so the music found below was started by this visit and was
    // not already playing.
    engine::AudioPlayer::instance()->stopMusic();
    testsupport::audioLog().clear();

    ASSERT_NE(openMenu(), nullptr);
    EXPECT_TRUE(SaveData::loadBool(UDKEY_APP_LAUNCHED));
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "0111110");
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), "game_hero_ninja01.png");
    EXPECT_TRUE(logged("SqlMgr open = 1"));
    EXPECT_TRUE(logged("SqlMgr create = 1"));
    EXPECT_TRUE(logged("SqlMgr close = 1"));
    EXPECT_EQ(testsupport::audioLog().calls().lastMusic, "mission.mp3");

    // Coming back: the table is there already, the first-launch values are not written again.
    SaveData::saveString(UDKEY_NOTIFICATION_WEEK, "1000001");
    director()->reset();
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_TRUE(logged("SqlMgr create = 0"));
    // The log runs on over the reset, so the counts take in both visits, one opening and one
    // closing for each.
    EXPECT_EQ(loggedCount("SqlMgr open = 1"), 2);
    EXPECT_EQ(loggedCount("SqlMgr close = 1"), 2);
    // Still one after two visits: the stored launch flag keeps the second from writing the
    // defaults.
    EXPECT_EQ(writes[UDKEY_APP_LAUNCHED], 1);
    EXPECT_EQ(writes[UDKEY_PLAY_BGM], 1);
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "1000001");
    EXPECT_EQ(host->count("loadAdmobRewardVideo"), 2);
    EXPECT_EQ(host->count("getAppVersionName"), 2);
}

TEST_F(MainMenuTest, StoredSwitchesAreHonouredAndMissingValuesAreNotRewritten)
{
    // Launched before, but the switches were never written: both read false and stay so.
    SaveData::saveBool(UDKEY_APP_LAUNCHED, true);
    engine::AudioPlayer::instance()->stopMusic();
    testsupport::audioLog().clear();
    MainMenu* menu = openSettledMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "");
    // This tap would play the card sound if effects were on. Both counts must stay 0: no effect
    // for the tap, and no music from opening the menu.
    tap(worldCentre(menu->getOptionButton(MainMenu::kOptionRank)));
    const testsupport::AudioCalls& calls = testsupport::audioLog().calls();
    EXPECT_EQ(calls.playSound, 0);
    EXPECT_EQ(calls.playMusic, 0);
}

TEST_F(MainMenuTest, TheBackKeyClosesTheAppOnReleaseWithoutASound)
{
    ASSERT_NE(openSettledMenu(), nullptr);
    // The press and the release are sent apart because the app is closed on the release. The frame
    // between them would bring out a reaction to the press.
    events()->sendKeyPressed(engine::Key::Escape);
    step();
    EXPECT_FALSE(host->called("androidExit")) << "a press alone does nothing";
    events()->sendKeyReleased(engine::Key::Escape);
    EXPECT_EQ(host->count("androidExit"), 1);
    events()->sendKeyPressed(engine::Key::Backspace);
    events()->sendKeyReleased(engine::Key::Backspace);
    // The count goes from 1 to 2, so Backspace is handled in the same way as Escape. The host here
    // records the request, and the test runs on.
    EXPECT_EQ(host->count("androidExit"), 2);
    EXPECT_EQ(testsupport::audioLog().calls().playSound, 0);
    EXPECT_FALSE(director()->inTransition());
}

TEST_F(MainMenuTest, TheStickBridgeCardStartsASingleGameThroughTheFade)
{
    // Stands for a Play-All run left at its third game. Starting a single game has to set the
    // index back to 0, or the game would take itself for part of that run.
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 3);
    MainMenu* menu = openSettledMenu();
    ASSERT_NE(menu, nullptr);
    const Vec2 card = worldCentre(menu->getCard(kGameStickBridge));
    // Press and release are sent separately, with a frame between them, to show which of the two
    // the card answers.
    press(card);
    step();
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 0) << "the card answers when the finger lifts";
    release(card);
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 1);
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 0);
    EXPECT_TRUE(director()->inTransition());
    finishTransition();
    EXPECT_NE(runningLayer<GameStickBridge>(), nullptr);
}

TEST_F(MainMenuTest, TheOtherCardsAndButtonsAnswerWithTheCardSoundAndOpenTheirScreen)
{
    struct Case {
        const char* what;
        std::function<engine::Node*(MainMenu*)> target;
        GameId game; // the game it opens, kGamePlayAll for the run's first game, or -1 for a screen
    };
    const Case cases[] = {
        {"Color Wheel", [](MainMenu* m) { return m->getCard(kGameColorWheel); }, kGameColorWheel},
        {"Move Floor", [](MainMenu* m) { return m->getCard(kGameMoveFloor); }, kGameMoveFloor},
        {"Ping Pong", [](MainMenu* m) { return m->getCard(kGamePingPong); }, kGamePingPong},
        {"Jump Wall", [](MainMenu* m) { return m->getCard(kGameJumpWall); }, kGameJumpWall},
        {"Play-All", [](MainMenu* m) { return m->getCard(kGamePlayAll); }, kGamePlayAll},
        {"ranking", [](MainMenu* m) { return m->getOptionButton(MainMenu::kOptionRank); }, -1},
        {"characters", [](MainMenu* m) { return m->getOptionButton(MainMenu::kOptionCharacter); }, -1},
        {"settings", [](MainMenu* m) { return m->getOptionButton(MainMenu::kOptionSetting); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainMenu* menu = openSettledMenu();
        ASSERT_NE(menu, nullptr);
        // Cleared after the menu has settled, so the one card sound counted below belongs to the
        // tap.
        testsupport::audioLog().clear();
        tap(worldCentre(c.target(menu)));
        EXPECT_EQ(effectsPlayed("se_card.mp3"), 1);
        const std::string order = SaveData::loadString(UDKEY_PLAYALL_ORDER);
        if (c.game == kGamePlayAll) {
            EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 1) << "a run starts at its first game";
            std::string sorted = order;
            // The order is random, so its digits are sorted before they are compared. "12345" then
            // means that each of the five games occurs exactly once.
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, "12345") << order;
        }
        EXPECT_TRUE(director()->inTransition());
        // The fade is cut off here: this test checks that a tap starts it, not what lies behind
        // it.
        director()->reset();
    }
}

TEST_F(MainMenuTest, APlayAllGameIsOpenedOnlyByADigitOfAGame)
{
    struct Case {
        const char* digit;
        bool opens;
    };
    // The digits 1 to 5 are the games. 0 is the id of Play-All itself and 6 lies past the last
    // game; the empty text, two digits and a letter are refused too, even though "12" begins with
    // a valid digit.
    const Case cases[] = {{"1", true},  {"2", true},  {"3", true}, {"4", true},   {"5", true},
                          {"0", false}, {"6", false}, {"", false}, {"12", false}, {"a", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        MainMenu* menu = openSettledMenu();
        ASSERT_NE(menu, nullptr);
        menu->gotoPlayAllGame(c.digit);
        EXPECT_EQ(director()->inTransition(), c.opens);
        if (c.opens) {
            finishTransition();
            ASSERT_NE(director()->runningScene(), nullptr);
            const engine::Node* running = director()->runningScene()->children().front().get();
            // Builds a second scene of the same game for comparison. Reading digit[0] is fine
            // here, because this part runs for the one-digit texts alone.
            const engine::Ptr<engine::Scene> expected = findGame(gameIdFromDigit(c.digit[0]))->createScene();
            // typeid on the dereferenced nodes gives their actual classes, so the layers are
            // compared without naming the five game classes.
            EXPECT_EQ(typeid(*running), typeid(*expected->children().front()));
        }
        director()->reset();
    }
}

TEST_F(MainMenuTest, TheHostsVersionAnswerIsStored)
{
    MainMenu::setRateAppVersion("2.4.1");
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "2.4.1");
    // The host's other answer must leave the stored version alone. Both are static calls and need
    // no open menu.
    MainMenu::setLoadInterstial(true);
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "2.4.1");
}

} // namespace
