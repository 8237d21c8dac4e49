// The new-hero reveal on a 720 x 1280 window: what the tap on the card stores and when, the count
// falling star by star, what the card, back and share do at each stage, and the six game buttons.
#include "CharacterTestSupport.h"

#include "base/Games.h"
#include "characters/NewCharacter.h"
#include "characters/OptionCharacter.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesView.h"

#include <algorithm>
#include <set>
#include <typeinfo>

namespace {

using engine::Vec2;
using RevealState = NewCharacter::RevealState;

constexpr float kNear = 0.01f;
// The five turns, the burst and the showing of the hero, and the buttons' rise after them.
constexpr float kRevealSeconds = 8.09f + 0.382f + 0.618f + 0.382f;

class NewCharacterTest : public chartest::CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        // Enough for one purchase at 100 stars with 150 left over. With 19 of 24 heroes unlocked
        // there are five to draw from, so one reveal ends with four locked.
        SaveData::saveInt(UDKEY_GAME_STARS, 250);
        mUnlocked = unlockFirst(24 - 5);
    }

    // The pointer belongs to the running scene and is good only until another screen replaces it.
    NewCharacter* openScreen()
    {
        runScene(NewCharacter::createScene());
        return runningLayer<NewCharacter>();
    }
    // The card stands in the middle of the 720 x 1280 window, so a tap here reaches it through the
    // normal input path.
    static Vec2 screenCentre() { return Vec2(360, 640); }

    // Opens the screen, taps the card and plays the whole reveal.
    NewCharacter* revealHero()
    {
        NewCharacter* screen = openScreen();
        tap(screenCentre());
        stepSeconds(kRevealSeconds + 0.1f);
        EXPECT_EQ(screen->revealState(), RevealState::Revealed);
        return screen;
    }

    // The stored hero string before any purchase: expected values are built by appending to it,
    // and a hero not found in it was locked.
    std::string mUnlocked;
};

TEST_F(NewCharacterTest, TapStoresTheHeroAndTheStarsAtOnceAndTheCountFallsStarByStar)
{
    NewCharacter* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(logged("mUnlockedHero : " + mUnlocked));
    EXPECT_TRUE(host->called("hideAdmobBanner"));
    tap(screenCentre());

    // Stored before a single frame of the reveal has run.
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 150);
    const std::string unlocked = SaveData::loadString(UDKEY_UNLOCK_HERO);
    EXPECT_EQ(lockedCount(unlocked), 4);
    EXPECT_EQ(unlocked, mUnlocked + screen->newHero()) << "the new hero is appended";
    EXPECT_EQ(mUnlocked.find(screen->newHero()), std::string::npos) << "the new hero was locked";
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), UtilitiesObject::getHeroBmpByIndex(0))
        << "the new hero is not current yet";
    EXPECT_EQ(screen->revealState(), RevealState::Revealing);
    // The card is hidden through its parent, and a separate sprite takes over for the spin.
    EXPECT_FALSE(screen->cardButton()->parent()->isVisible());
    EXPECT_TRUE(screen->spinningCard()->isVisible());
    // The store already says 150 while the label still says 250; the label catches up only as the
    // stars arrive.
    EXPECT_EQ(screen->starCountLabel()->text(), "250");

    int shown = 250;
    // 9.472 s is 568 whole frames. Checking after each one catches a count that jumps and later
    // settles on the right number.
    for (int frame = 0; frame < static_cast<int>(kRevealSeconds * 60); ++frame) {
        step();
        const int now = std::stoi(screen->starCountLabel()->text());
        EXPECT_LE(now, shown);
        EXPECT_EQ(now, 250 - effectsPlayed(SOUND_SE_STAR)) << "one star off the count per arriving star";
        shown = now;
    }
    EXPECT_EQ(shown, 150);
    EXPECT_EQ(screen->revealState(), RevealState::Revealed);
    // The hero's reveal picture, drawn 6.472 cards wide, with at least a pixel of its own for each
    // pixel drawn even on a 1440-wide phone.
    const engine::Sprite* hero = screen->spinningCard();
    EXPECT_EQ(hero->texture(), engine::Sprite::create(HeroCatalogue::revealPictureOf(screen->newHero()))->texture());
    EXPECT_NE(HeroCatalogue::revealPictureOf(screen->newHero()), screen->newHero());
    const float drawnWidth = hero->texture()->size().width * hero->scaleX();
    EXPECT_NEAR(drawnWidth, fit(128) * 1.618f * 4, 1e-2f);
    // With 128 x 1.618 x 4 = 828.416 units, this asks for at least 828.416 x 1.2 x 1.125, about
    // 1118.4 source pixels.
    EXPECT_GE(static_cast<float>(hero->texture()->pixelWidth()), 128 * 1.618f * 4 * 1.2f * 1440 / 1280);
    for (int k = 0; k < NewCharacter::kGameButtons; ++k)
        EXPECT_TRUE(screen->gameButton(k)->parent()->isVisible()) << "button " << k;
}

TEST_F(NewCharacterTest, TheNewHeroIsAlwaysOneThatWasLocked)
{
    std::set<std::string> picked;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The tap below spends stars and adds a hero to the store, so both are put back for each
        // seed; otherwise the third seed would find only 50 stars, too few to buy.
        SaveData::saveInt(UDKEY_GAME_STARS, 250);
        SaveData::saveString(UDKEY_UNLOCK_HERO, mUnlocked);
        UtilitiesFunc::setRandomSeed(seed);
        engine::Ptr<NewCharacter> screen = NewCharacter::create();
        // The callback is called directly, so no scene has to run: the purchase is complete when
        // it returns.
        screen->menuHeroCallback(nullptr);
        EXPECT_EQ(mUnlocked.find(screen->newHero()), std::string::npos) << "seed " << seed;
        picked.insert(screen->newHero());
    }
    EXPECT_GT(picked.size(), 1u) << "the draw is not stuck on one hero";
}

TEST_F(NewCharacterTest, TheTapHintUnderTheCardPulsesUntilTheCardIsTapped)
{
    NewCharacter* screen = openScreen();
    engine::Label* hint = screen->tapHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "Tap");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_LT(hint->y(), screen->cardButton()->y()) << "under the card";
    // It swells and settles, again and again, while the card waits.
    float smallest = hint->scaleX(), largest = hint->scaleX();
    // Four seconds of frames, keeping the extremes seen. Sampling once a frame can miss the exact
    // turning points, hence the 0.02 tolerance.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        step();
        smallest = std::min(smallest, hint->scaleX());
        largest = std::max(largest, hint->scaleX());
    }
    EXPECT_NEAR(smallest, 1, 0.02f);
    EXPECT_NEAR(largest, 1.2f, 0.02f);

    tap(screenCentre());
    ASSERT_EQ(screen->revealState(), RevealState::Revealing);
    EXPECT_FALSE(hint->isVisible()) << "gone with the tap";
    // Hiding alone would leave the pulse running unseen; no remaining action shows that it was
    // stopped.
    EXPECT_EQ(hint->actionCount(), 0);
}

TEST_F(NewCharacterTest, SecondTapAndBackDuringTheRevealChangeNothing)
{
    NewCharacter* screen = openScreen();
    tap(screenCentre());
    const std::string hero = screen->newHero();
    // Three seconds into a 9.472 s reveal, so the taps and the back key all land while the card is
    // still turning.
    stepSeconds(3);
    tap(screenCentre());
    screen->menuHeroCallback(nullptr); // even a tap that reached the hidden card
    tapNode(screen->backButton());
    backKey();
    // Lets a screen change run to its end if one was started, so the check of the running layer
    // would notice it.
    finishTransition();
    EXPECT_EQ(runningLayer<NewCharacter>(), screen);
    EXPECT_EQ(screen->newHero(), hero);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 150);
    EXPECT_EQ(lockedCount(SaveData::loadString(UDKEY_UNLOCK_HERO)), 4);
    EXPECT_EQ(screen->revealState(), RevealState::Revealing);
}

TEST_F(NewCharacterTest, BackBeforeTheTapSpendsNothing)
{
    NewCharacter* screen = openScreen();
    tapNode(screen->backButton());
    finishTransition();
    EXPECT_NE(runningLayer<OptionCharacter>(), nullptr);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 250);
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO), mUnlocked);
}

TEST_F(NewCharacterTest, BackAfterTheRevealKeepsThePurchaseButNotTheCurrentHero)
{
    revealHero();
    backKey();
    finishTransition();
    EXPECT_NE(runningLayer<OptionCharacter>(), nullptr);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 150);
    EXPECT_EQ(lockedCount(SaveData::loadString(UDKEY_UNLOCK_HERO)), 4);
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), UtilitiesObject::getHeroBmpByIndex(0));
}

TEST_F(NewCharacterTest, LeavingOrDyingMidRevealKeepsExactlyThePurchase)
{
    NewCharacter* screen = openScreen();
    tap(screenCentre());
    // Read before the screen is replaced, because its pointer is of no use after that.
    const std::string expected = mUnlocked + screen->newHero();
    stepSeconds(2);
    // The process ends here: a new one reads the store from its file.
    reopenStore();
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 150);
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO), expected);
    // Or the screen is replaced mid-flight: the flight goes with it and changes nothing.
    director()->switchScene(OptionCharacter::createScene());
    // Longer than the whole reveal of 9.472 s, so an action that outlived the screen would have
    // had time to write.
    stepSeconds(10);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 150);
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO), expected);
}

struct UnaffordableCase {
    const char* what;
    int wallet;
    int unlocked;
    const char* logLine;
};

class UnaffordableTapTest : public NewCharacterTest, public ::testing::WithParamInterface<UnaffordableCase> {};

TEST_P(UnaffordableTapTest, SpendsAndUnlocksNothingAndLeavesTheCard)
{
    const UnaffordableCase& c = GetParam();
    SaveData::saveInt(UDKEY_GAME_STARS, c.wallet);
    const std::string unlocked = unlockFirst(c.unlocked);
    NewCharacter* screen = openScreen();
    tap(screenCentre());
    stepSeconds(1);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), c.wallet);
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO), unlocked);
    EXPECT_EQ(screen->revealState(), RevealState::Waiting);
    EXPECT_TRUE(screen->cardButton()->parent()->isVisible());
    EXPECT_FALSE(screen->spinningCard()->isVisible());
    EXPECT_EQ(screen->starCountLabel()->text(), std::to_string(c.wallet));
    EXPECT_TRUE(logged(c.logLine));
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), 1);
}

// Each row breaks a single condition: 99 is one star short with five heroes still locked, and 250
// is plenty but all 24 heroes are owned.
INSTANTIATE_TEST_SUITE_P(
    WalletOrCatalogue, UnaffordableTapTest,
    ::testing::Values(UnaffordableCase{"wallet below the price", 99, 19, "99 stars are fewer than the 100"},
                      UnaffordableCase{"every hero unlocked", 250, 24, "every hero is already unlocked"}),
    [](const ::testing::TestParamInfo<UnaffordableCase>& info) {
        // Test names in a suite must differ, so a further row needs a name of its own here.
        return info.param.wallet == 99 ? "Poor" : "AllOwned";
    });

TEST_F(NewCharacterTest, GameButtonsStandInARowAtTheBottom)
{
    NewCharacter* screen = revealHero();
    // Centres w/2 - 105 x (5 - 2k) design units, 110 design units up.
    for (int k = 0; k < NewCharacter::kGameButtons; ++k) {
        SCOPED_TRACE("button " + std::to_string(k));
        const Vec2 at = centreOf(screen->gameButton(k));
        // At 0.5625 pixels per design unit, button 0 is centred at 360 - 295.3125 = 64.69 and
        // button 5 at 655.31. Neighbours are 118.125 apart, leaving 5.625 between buttons 112.5
        // wide.
        EXPECT_NEAR(at.x, 360 - 105 * 0.5625f * static_cast<float>(5 - 2 * k), kNear);
        EXPECT_NEAR(at.y, 110 * 0.5625f, kNear);
        EXPECT_NEAR(screen->gameButton(k)->size().width, 112.5f, kNear);
    }
    EXPECT_EQ(screen->gameButton(0)->normalImage()->color(), UtilitiesColor::rainbowPink());
    EXPECT_EQ(screen->gameButton(1)->normalImage()->color(), UtilitiesColor::rainbowRed());
}

class GameButtonTest : public NewCharacterTest, public ::testing::WithParamInterface<GameId> {};

TEST_P(GameButtonTest, StartsItsGameWithTheNewHeroCurrent)
{
    const GameId id = GetParam();
    const GameInfo* game = findGame(id);
    ASSERT_NE(game, nullptr);
    // A value as if left by an earlier run, so the 0 read after the tap shows that starting a
    // single game resets it.
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 3);
    NewCharacter* screen = revealHero();
    const std::string hero = screen->newHero();
    tapNode(screen->gameButton(id)); // button 0 is Play-All, then the games in their order
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), hero);
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 0);
    finishTransition();
    engine::Ptr<engine::Scene> expected = game->createScene();
    ASSERT_NE(director()->runningScene(), nullptr);
    const engine::Node* running = director()->runningScene()->children().front().get();
    // Dereferencing matters: typeid of a polymorphic object gives its dynamic class, while typeid
    // of the pointers would compare just their declared types.
    EXPECT_EQ(typeid(*running), typeid(*expected->children().front()));
}

INSTANTIATE_TEST_SUITE_P(EveryGame, GameButtonTest,
                         ::testing::Values(kGameStickBridge, kGameColorWheel, kGameMoveFloor, kGamePingPong,
                                           kGameJumpWall));

TEST_F(NewCharacterTest, PlayAllButtonStartsARunWithTheNewHeroCurrent)
{
    NewCharacter* screen = revealHero();
    const std::string hero = screen->newHero();
    tapNode(screen->gameButton(0));
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), hero);
    // Already 1, because the first game of the order is taken as the run starts.
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 1);
    std::string order = SaveData::loadString(UDKEY_PLAYALL_ORDER);
    ASSERT_EQ(order.size(), 5u);
    // Taken before the sort, which destroys the playing order. Sorted digits equal to 12345 prove
    // that each game appears exactly once.
    const char first = order[0];
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "12345");
    finishTransition();
    const GameInfo* game = findGame(gameIdFromDigit(first));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(runningLayer<NewCharacter>(), nullptr) << "the run's first game is shown";
}

TEST_F(NewCharacterTest, GameButtonsDoNothingBeforeTheReveal)
{
    NewCharacter* screen = openScreen();
    // Calling the callbacks directly goes past the buttons' visibility, so the test covers how the
    // callbacks themselves treat an unrevealed hero.
    screen->menuStickBridgeCallback(nullptr);
    screen->menuPlayAllCallback(nullptr);
    finishTransition();
    EXPECT_EQ(runningLayer<NewCharacter>(), screen);
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), UtilitiesObject::getHeroBmpByIndex(0));
}

TEST_F(NewCharacterTest, ShareCapturesTheScreenAndOpensTheShareSheet)
{
    openScreen();
    // Heights count from the bottom of the window, so this point is 56.25 below its top edge.
    tap(Vec2(168.75f, 1280 - 56.25f));
    EXPECT_EQ(effectsPlayed(SOUND_SE_SHUTTER), 1);
    const std::string shared = "openShareDialog I just found a new hero on Quorvale! " + path("screenshot.jpg");
    EXPECT_TRUE(testsupport::stepUntil([&] { return host->called(shared); }));
}

} // namespace
