// The result overlay inside a running scene: the score and best labels during play, the tutorial
// hand, what the result stores and submits, the interstitial count, the extra button's offer,
// the buttons and the back key, and the screen capture at game over.
#include "support/ResultTestSupport.h"

#include "app/SaveNotice.h"
#include "base/Games.h"
#include "base/SaveData.h"
#include "games/GameStickBridge.h"
#include "heroes/HeroCatalogue.h"
#include "history/SqlMgr.h"
#include "menu/MainMenu.h"
#include "results/GameLayerResult.h"
#include "toolkit/UtilitiesObject.h"

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using engine::Vec2;

using gametest::ResultTest;

// Looks at direct children only, so an emitter nested deeper is not counted. The list holds plain
// nodes, hence the cast to tell emitters from labels and icons.
int fireworksIn(engine::Node* veil)
{
    int count = 0;
    for (const auto& child : veil->children())
        if (dynamic_cast<engine::ParticleSystem*>(child.get())) ++count;
    return count;
}

// --- during play -----------------------------------------------------------------------------------

TEST_F(ResultTest, ScoreZeroPopsTheScoreInWhileTheBestLabelStaysTransparent)
{
    SaveData::saveInt(UDKEY_BEST_STICKBRIDGE, 4);
    GameLayerResult* overlay = startGame();
    overlay->showScore(0);
    // The pop is an action that needs frames to run, so the opacities are read only after a second
    // of them.
    stepSeconds(1);

    EXPECT_EQ(overlay->scoreLabel()->text(), "0");
    EXPECT_EQ(overlay->scoreLabel()->opacity(), 255);
    EXPECT_EQ(overlay->bestLabel()->text(), "BEST 4");
    EXPECT_EQ(overlay->bestLabel()->opacity(), 0);
    EXPECT_EQ(overlay->veil()->opacity(), 0) << "the game stays unveiled during play";
    EXPECT_EQ(overlay->starsLabel()->opacity(), 255) << "the star counter shows during play";
}

// A row plays the opening zero, then setGameStart, then one score. With a best of 5, a score of 6
// turns the label to BEST 6 and makes it visible, while 5 and 4 leave it at BEST 5 and
// transparent. A stored best of 0 is beaten by 1 but not by another 0.
TEST_F(ResultTest, OnlyAScoreAboveTheStoredBestIsANewBest)
{
    struct Case {
        int storedBest;
        int score;
        bool newBest;
        const char* bestText;
    };
    const Case cases[] = {
        {5, 5, false, "BEST 5"},                                                  // equal is not better
        {5, 4, false, "BEST 5"}, {5, 6, true, "BEST 6"}, {0, 0, false, "BEST 0"}, // the opening zero never counts
        {0, 1, true, "BEST 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.storedBest << ", score " << c.score);
        SaveData::saveInt(UDKEY_BEST_STICKBRIDGE, c.storedBest);
        GameLayerResult* overlay = startGame();
        overlay->showScore(0);
        overlay->setGameStart();
        overlay->showScore(c.score);
        stepSeconds(1);
        EXPECT_EQ(overlay->isNewBest(), c.newBest);
        EXPECT_EQ(overlay->bestLabel()->text(), c.bestText);
        EXPECT_EQ(overlay->bestLabel()->opacity(), c.newBest ? 255 : 0);
        director()->reset();
    }
}

TEST_F(ResultTest, LaterHigherScoresRewriteTheBestWithoutPoppingItAgain)
{
    SaveData::saveInt(UDKEY_BEST_STICKBRIDGE, 2);
    GameLayerResult* overlay = startGame();
    overlay->showScore(0);
    overlay->setGameStart();
    overlay->showScore(3);
    stepSeconds(1);
    // The first pop must be over here; otherwise actions left over from score 3 would look like a
    // second pop at score 4.
    ASSERT_EQ(overlay->bestLabel()->actionCount(), 0);

    overlay->showScore(4);
    EXPECT_EQ(overlay->bestLabel()->text(), "BEST 4");
    EXPECT_EQ(overlay->bestLabel()->actionCount(), 0) << "no second pop";
    EXPECT_EQ(overlay->bestLabel()->opacity(), 255);
    EXPECT_GT(overlay->scoreLabel()->actionCount(), 0) << "the score itself pops every time";
    EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_STICKBRIDGE), 2) << "the best is stored only with the result";
}

TEST_F(ResultTest, StarsCountUpOnTheCounterButAreStoredOnlyWithTheResult)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 40);
    GameLayerResult* overlay = startGame();
    EXPECT_EQ(overlay->starsLabel()->text(), "40");
    overlay->setGameStart();
    overlay->addStar(1);
    overlay->addStar(1);
    stepSeconds(1);
    EXPECT_EQ(overlay->starsLabel()->text(), "42");
    EXPECT_EQ(overlay->starsLabel()->opacity(), 255);
    // Both stars are on the counter, 40 + 1 + 1 = 42, yet the saved value is still the old one: a
    // run left before showResultView saves none of its stars.
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 40);

    overlay->showResultView(true);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 42);
}

// One more star on INT_MAX would overflow a signed int, which is undefined and could leave a
// negative wallet. The count stays at 2147483647 instead, and saving the result writes that same
// value.
TEST_F(ResultTest, AWalletAtTheTopOfTheRangeStaysThereAndIsStored)
{
    SaveData::saveInt(UDKEY_GAME_STARS, INT_MAX);
    GameLayerResult* overlay = startGame();
    overlay->setGameStart();
    overlay->addStar(1);
    EXPECT_EQ(overlay->starsLabel()->text(), "2147483647");
    overlay->showResultView(true);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), INT_MAX);
}

TEST_F(ResultTest, TheGameIconPopsInAtTheTopLeft)
{
    struct Case {
        GameId id;
        const char* icon;
    };
    // Id 9 matches no game and falls back to the red icon of Stick Bridge, so even an unknown id
    // gets a usable name.
    const Case cases[] = {{kGameStickBridge, "game_playall_red.png"}, {kGameColorWheel, "game_playall_yellow.png"},
                          {kGameMoveFloor, "game_playall_green.png"}, {kGamePingPong, "game_playall_blue.png"},
                          {kGameJumpWall, "game_playall_purple.png"}, {9, "game_playall_red.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(GameLayerResult::getPlayGameIcon(c.id), c.icon) << c.id;

    GameLayerResult* overlay = startGame();
    ASSERT_NE(overlay->gameIcon(), nullptr);
    stepSeconds(1);
    EXPECT_FLOAT_EQ(overlay->gameIcon()->x(), 56.25f);
    EXPECT_FLOAT_EQ(overlay->gameIcon()->y(), kHeight - 56.25f);
    EXPECT_EQ(overlay->gameIcon()->opacity(), 255);
}

// --- the tutorial hand -----------------------------------------------------------------------------

TEST_F(ResultTest, ATouchWithinThreeSecondsMeansTheHandNeverShows)
{
    GameLayerResult* overlay = startGame();
    overlay->showScore(0);
    stepSeconds(2.5f);
    overlay->setGameStart();
    // Visibility is gathered on each of the 600 frames, because a look at the last one alone would
    // miss a hand that came and went.
    bool everShown = false;
    for (int i = 0; i < 600; ++i) {
        step();
        everShown = everShown || overlay->tutorialHand()->isVisible();
    }
    EXPECT_FALSE(everShown);
    EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusPlaying);
}

TEST_F(ResultTest, TheHandPulsesUntilTheFirstTouchThenShrinksAwayAndHides)
{
    GameLayerResult* overlay = startGame();
    engine::Sprite* hand = overlay->tutorialHand();
    // The hand is due at three seconds: it is still hidden at 2.9 and, 0.35 later at 3.25, has
    // grown to about 1.382.
    stepSeconds(2.9f);
    EXPECT_FALSE(hand->isVisible());
    stepSeconds(0.35f); // grown by now
    ASSERT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->opacity(), 255);
    EXPECT_NEAR(hand->scale(), 1.382f, 0.05f);

    // Still pulsing a few rounds later.
    stepSeconds(5);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_GT(hand->actionCount(), 0);

    // The touch ends the pulse as well as starting the shrink: if the pulse ran on, it would keep
    // changing the scale and the 0.1 below would not hold.
    overlay->setGameStart();
    stepSeconds(0.3f);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->opacity(), 0);
    EXPECT_NEAR(hand->scale(), 0.1f, 1e-4f);
    stepSeconds(5);
    EXPECT_FALSE(hand->isVisible()) << "no pulse after the touch";
}

// --- the result ------------------------------------------------------------------------------------

TEST_F(ResultTest, TheResultStoresLastScoreStarsAndAHistoryRowAndSubmitsOnlyANewBest)
{
    struct Case {
        int score;
        bool newBest;
    };
    const Case cases[] = {{5, false}, {3, false}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score);
        // Both values are put back for each row: a new best from an earlier row would raise the
        // mark to beat, and a last game number left over would satisfy the check below without
        // being written.
        SaveData::saveInt(UDKEY_BEST_STICKBRIDGE, 5);
        SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, 0);
        host->calls.clear();
        const int boomsBefore = effectsPlayed("se_boom.mp3");

        GameLayerResult* overlay = playToResult(c.score);
        EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusShowing);
        EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_STICKBRIDGE), c.score);
        EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_STICKBRIDGE), c.newBest ? c.score : 5);
        EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_GAMES_NUMBER), kGameStickBridge);
        EXPECT_TRUE(host->called("showAdmobBanner"));
        // Only 6 beats the stored 5. Scores 5 and 3 still save the last score, the game number and
        // a history row, but send nothing to the leaderboard.
        const std::string submitted = "sendLearderBoard quorvale_leaderboard_stickbridge " + std::to_string(c.score);
        EXPECT_EQ(host->count(submitted), c.newBest ? 1 : 0);
        SqlMgr::instance()->waitForPosted(); // the row is written on the history's writer thread
        EXPECT_TRUE(
            logged("StoredResults: stored 1 history row (the last of game 1, score " + std::to_string(c.score) + ")"));

        stepSeconds(2);
        EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusDone);
        EXPECT_EQ(fireworksIn(overlay->veil()) > 0, c.newBest);
        EXPECT_EQ(effectsPlayed("se_boom.mp3") > boomsBefore, c.newBest);
        // The clock is moved to kNow + 50 after score 5 and to kNow + 30 after score 3. The times
        // need not rise, only differ.
        director()->reset();
        // Each result is saved in a second of its own.
        UtilitiesFunc::setNowOverride(kNow + 10 * c.score);
    }
}

TEST_F(ResultTest, TheHistoryKeepsTheFiveBestRowsOfTheGame)
{
    // Five rows fill the limit already, so the result below makes six and one must go. The row of
    // the other game shows that the rows are counted per game.
    storeHistoryRows(kGameStickBridge, {10, 11, 12, 13, 14});
    storeHistoryRows(kGameColorWheel, {1});

    playToResult(3);
    EXPECT_EQ(historyScores(kGameStickBridge), (std::vector<int>{14, 13, 12, 11, 10}))
        << "the new lower score went in and straight out again";
    EXPECT_EQ(historyScores(kGameColorWheel), (std::vector<int>{1}));
    director()->reset();

    // A better score stays, and the weakest old row goes.
    UtilitiesFunc::setNowOverride(kNow + 60);
    playToResult(20);
    // Of the six rows the lowest, 10, is dropped. In the first half the newest row was the lowest
    // and went, so the score decides and not the age.
    EXPECT_EQ(historyScores(kGameStickBridge), (std::vector<int>{20, 14, 13, 12, 11}));
}

TEST_F(ResultTest, ShowResultViewFalseDoesNothing)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 3);
    GameLayerResult* overlay = startGame();
    // The run has something to save, one star and a score above the best of 0, so the untouched
    // values below show that the call was ignored and not that there was nothing to write.
    overlay->setGameStart();
    overlay->addStar(1);
    overlay->showScore(7);
    overlay->showResultView(false);
    stepSeconds(2);
    EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusPlaying);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 3);
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_STICKBRIDGE), 0);
    EXPECT_EQ(SaveData::loadInt(UDKEY_BEST_STICKBRIDGE), 0);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(overlay->homeMenu()->isVisible());
    EXPECT_EQ(overlay->veil()->opacity(), 0);
}

TEST_F(ResultTest, TheCardSlidesUpIntoPlaceOverAVeil)
{
    GameLayerResult* overlay = playToResult(2);
    engine::Menu* home = overlay->homeMenu();
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(home->opacity(), 0);
    // The 128 design units become 72 here, a scale of 0.5625, so the menu starts at -72 and rises
    // to 0.
    EXPECT_FLOAT_EQ(home->y(), -72) << "starts 128 design units low";
    stepSeconds(0.4f);
    EXPECT_EQ(home->opacity(), 0) << "the home button waits half a second";
    stepSeconds(1.6f);
    EXPECT_EQ(overlay->veil()->opacity(), 192);
    for (engine::Menu* menu : {overlay->homeMenu(), overlay->shareMenu(), overlay->retryMenu(), overlay->rankMenu()}) {
        EXPECT_EQ(menu->opacity(), 255);
        EXPECT_FLOAT_EQ(menu->y(), 0);
    }
    for (engine::Sprite* icon : {overlay->homeIcon(), overlay->shareIcon(), overlay->retryIcon(), overlay->rankIcon()})
        EXPECT_EQ(icon->opacity(), 255);
    EXPECT_EQ(overlay->bestLabel()->opacity(), 255);
    EXPECT_EQ(overlay->veil()->children().front()->drawnOpacity(), overlay->veil()->children().front()->opacity())
        << "the veil's opacity does not reach its children";

    // The lower row spans the width exactly, on top of the banner.
    const float rowY = 112.5f + 56.25f;
    struct Expected {
        engine::Menu* menu;
        float left, right;
    };
    // The half width is split 0.382 to 0.618, which add up to 1, so two small and two large
    // buttons fill the width: the edges lie at 0, 0.191, 0.5, 0.809 and 1 of it. The outer buttons
    // are the small ones.
    const float small = kWidth / 2 * 0.382f;
    const float large = kWidth / 2 * 0.618f;
    const Expected row[] = {{overlay->homeMenu(), 0, small},
                            {overlay->shareMenu(), small, small + large},
                            {overlay->retryMenu(), small + large, small + 2 * large},
                            {overlay->rankMenu(), small + 2 * large, kWidth}};
    for (const Expected& e : row) {
        const engine::Node* item = e.menu->children().front().get();
        EXPECT_NEAR(item->bounds().minX(), e.left, 0.01f);
        EXPECT_NEAR(item->bounds().maxX(), e.right, 0.01f);
        EXPECT_NEAR(centreOf(e.menu).y, rowY, 0.01f);
    }
}

TEST_F(ResultTest, AMidRunResultMovesTheRunOnWithoutACardOrAdvert)
{
    // Position 1 of "31524" ends; position 2 is Stick Bridge.
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "31524");
    // The index counts from 1, so 1 means the first digit, 3, and the result must move it to 2,
    // the digit 1. The last game number is set to 4, a game other than the one being played, so a
    // write to it would show.
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 1);
    SaveData::saveInt(UDKEY_LAST_GAMES_NUMBER, 4);
    GameLayerResult* overlay = playToResult(4, kGameMoveFloor);
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 2);
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_MOVEFLOOR), 4);
    EXPECT_EQ(SaveData::loadInt(UDKEY_LAST_GAMES_NUMBER), 4);
    // A new best is stored and submitted, but neither banner nor interstitial come, nor fireworks.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"sendLearderBoard quorvale_leaderboard_movefloor 4"}));
    EXPECT_EQ(overlay->resultStatus(), GameLayerResult::kStatusShowing);
    EXPECT_FALSE(overlay->homeMenu()->isVisible());
    EXPECT_EQ(fireworksIn(overlay->veil()), 0);

    // The next game slides in from the right over half a second.
    ASSERT_TRUE(director()->inTransition());
    // The slide is still running at 0.45 seconds and over at 0.55. One more frame is stepped
    // before the new scene is looked at.
    stepSeconds(0.45f);
    EXPECT_TRUE(director()->inTransition());
    stepSeconds(0.1f);
    step();
    EXPECT_FALSE(director()->inTransition());
    EXPECT_NE(runningLayer<GameStickBridge>(), nullptr);
}

TEST_F(ResultTest, ARunThatCannotGoOnLeavesForTheMainMenu)
{
    // A damaged order: the overlay of a mid-run game never gets working buttons, so it must not
    // stand still.
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "3x524");
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, 1);
    playToResult(4, kGameMoveFloor);
    // The index is moved on to 2 although the second digit, x, names no game; the overlay then
    // leaves for the menu.
    EXPECT_EQ(SaveData::loadInt(UDKEY_PLAYALL_INDEX), 2);
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);
    EXPECT_TRUE(logged("the run cannot go on"));
}

TEST_F(ResultTest, EverySeventhResultShowsAnInterstitialOnceEveryGameHasABest)
{
    struct Case {
        bool allBests;
        int countBefore;
        int countAfter;
        bool interstitial;
    };
    // At the top of the range the count wraps to its remainder by 7, keeping the rhythm:
    // INT_MAX + 1 is 2 past a multiple of 7, INT_MAX is 1 past one, INT_MAX - 1 is one.
    const Case cases[] = {{true, 6, 7, true},
                          {true, 7, 8, false},
                          {true, 13, 14, true},
                          {false, 6, 6, false},
                          {true, INT_MAX, 2, false},
                          {true, INT_MAX - 1, INT_MAX, false},
                          {true, INT_MAX - 2, INT_MAX - 1, true}};
    // The count goes up first and is then tested: 6 becomes 7 and shows an interstitial, 7 becomes
    // 8 and does not. While one game has no best, the count stands still at 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.countBefore << (c.allBests ? "" : ", one best 0"));
        for (GameId id = kGameStickBridge; id <= kGameJumpWall; ++id)
            SaveData::saveInt(gameOrPlayAll(id).bestKey, 50);
        // The cleared best belongs to a game other than the one played, so the result itself
        // cannot fill it in.
        if (!c.allBests) SaveData::saveInt(UDKEY_BEST_MOVEFLOOR, 0);
        SaveData::saveInt(UDKEY_GAME_RESULT_COUNT, c.countBefore);
        host->calls.clear();
        playToResult(1);
        EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_RESULT_COUNT), c.countAfter);
        EXPECT_EQ(host->called("showAdmobInterstitial"), c.interstitial);
        director()->reset();
    }
}

TEST_F(ResultTest, TheExtraButtonOffersAHeroThenTheVideoThenRating)
{
    struct Case {
        const char* what;
        int stars;
        bool allHeroesUnlocked;
        bool videoReady;
        bool giftDue;
        bool rated;
        int action;
    };
    // The first row meets the terms of all three offers and the hero wins. A hero needs 100 stars
    // and one still locked, so 99 stars, or 150 with every hero owned, pass on to the video. That
    // one needs a ready advert and a gift that is due; if one of the two is missing the button
    // offers rating, and with the version rated too it offers nothing.
    const Case cases[] = {
        {"enough stars, a hero left", 100, false, true, true, false, GameLayerResult::kActionNewHero},
        {"enough stars, every hero owned", 150, true, true, true, true, GameLayerResult::kActionVideoGift},
        {"few stars, video and gift due", 99, false, true, true, true, GameLayerResult::kActionVideoGift},
        {"video ready but the gift was today", 99, false, true, false, false, GameLayerResult::kActionRateApp},
        {"no video, not rated", 10, false, false, true, false, GameLayerResult::kActionRateApp},
        {"nothing to offer", 10, false, false, true, true, GameLayerResult::kActionNone},
    };
    // The unlocked heroes are saved as one string of file names run together with no separator, so
    // owning all of them is the plain concatenation.
    std::string everyHero;
    for (const std::string& hero : UtilitiesObject::getAllHeroBmps())
        everyHero += hero;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData::saveInt(UDKEY_GAME_STARS, c.stars);
        SaveData::saveString(UDKEY_UNLOCK_HERO, c.allHeroesUnlocked ? everyHero : "game_hero_boy01.png");
        host->rewardVideoReady = c.videoReady;
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, c.giftDue ? 0.0f : static_cast<float>(kNow));
        SaveData::saveString(UDKEY_RATE_VERSION, c.rated ? "1.0.0" : "");

        GameLayerResult* overlay = playToResult(1);
        stepSeconds(2);
        EXPECT_EQ(overlay->actionType(), c.action);
        const bool shown = c.action != GameLayerResult::kActionNone;
        EXPECT_EQ(overlay->actionMenu()->isVisible(), shown);
        EXPECT_EQ(overlay->actionMenu()->opacity(), shown ? 255 : 0);
        EXPECT_EQ(overlay->heroIcon()->isVisible(), c.action == GameLayerResult::kActionNewHero);
        EXPECT_EQ(overlay->videoIcon()->isVisible(), c.action == GameLayerResult::kActionVideoGift);
        EXPECT_EQ(overlay->rateIcon()->isVisible(), c.action == GameLayerResult::kActionRateApp);
        director()->reset();
    }
}

// --- the buttons -----------------------------------------------------------------------------------

TEST_F(ResultTest, ButtonsOnlyPlayTheirSoundDuringTheFirstSecond)
{
    SaveData::saveString(UDKEY_RATE_VERSION, "");
    GameLayerResult* overlay = playToResult(2);
    engine::Scene* scene = director()->runningScene();
    stepSeconds(0.9f); // every button is on screen by now except the wide one, still fading in
    // The result itself has called the host by now, for the banner, so the list is emptied to
    // leave only what the taps cause.
    host->calls.clear();

    int sounds = effectsPlayed("se_card.mp3");
    for (engine::Menu* menu : {overlay->homeMenu(), overlay->shareMenu(), overlay->retryMenu(), overlay->rankMenu()}) {
        tap(centreOf(menu));
        // The sound count rises by one for each tap, which proves that the tap reached the button
        // and that only its action was held back.
        EXPECT_EQ(effectsPlayed("se_card.mp3"), ++sounds);
    }
    backKey();
    EXPECT_EQ(effectsPlayed("se_card.mp3"), ++sounds);
    // Lets any scene change the taps had started run to its end, so that the unchanged scene
    // pointer means none was started.
    finishTransition();
    EXPECT_EQ(director()->runningScene(), scene);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(SaveData::loadString(UDKEY_RATE_VERSION), "");
}

TEST_F(ResultTest, TheBackKeyDuringPlayOnlyPlaysTheSound)
{
    GameLayerResult* overlay = startGame();
    overlay->setGameStart();
    engine::Scene* scene = director()->runningScene();
    backKey();
    finishTransition();
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 1);
    EXPECT_EQ(director()->runningScene(), scene);
}

TEST_F(ResultTest, NoSoundWhenSoundEffectsAreOff)
{
    SaveData::saveBool(UDKEY_PLAY_SE, false);
    GameLayerResult* overlay = playToResult(2);
    // Waits out the first second, in which buttons only sound, so that the tap does its work. The
    // leaderboard call then proves it arrived, and the missing sound is down to the setting.
    stepSeconds(2);
    tap(centreOf(overlay->rankMenu()));
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 0);
    EXPECT_TRUE(host->called("showLearderBoard quorvale_leaderboard_stickbridge"));
}

TEST_F(ResultTest, HomeAndTheBackKeyGoToTheMainMenuAfterTheResult)
{
    for (bool useBackKey : {false, true}) {
        SCOPED_TRACE(useBackKey ? "back key" : "home button");
        GameLayerResult* overlay = playToResult(2);
        stepSeconds(1.5f);
        if (useBackKey)
            backKey();
        else
            tap(centreOf(overlay->homeMenu()));
        finishTransition();
        EXPECT_NE(runningLayer<MainMenu>(), nullptr);
        director()->reset();
    }
}

TEST_F(ResultTest, RetryStartsANewSceneOfTheSameGame)
{
    GameLayerResult* overlay = playToResult(2);
    // Kept only to compare addresses. The scene may be gone after the transition, so neither this
    // pointer nor the overlay is followed from there on.
    engine::Scene* before = director()->runningScene();
    stepSeconds(1.5f);
    tap(centreOf(overlay->retryMenu()));
    finishTransition();
    EXPECT_NE(director()->runningScene(), before);
    EXPECT_NE(runningLayer<GameStickBridge>(), nullptr);
}

TEST_F(ResultTest, RankingOpensTheGamesLeaderboard)
{
    struct Case {
        GameId id;
        const char* board;
    };
    const Case cases[] = {{kGameStickBridge, "quorvale_leaderboard_stickbridge"},
                          {kGamePingPong, "quorvale_leaderboard_pingpong"}};
    for (const Case& c : cases) {
        host->calls.clear();
        GameLayerResult* overlay = playToResult(1, c.id);
        stepSeconds(1.5f);
        tap(centreOf(overlay->rankMenu()));
        EXPECT_EQ(host->count(std::string("showLearderBoard ") + c.board), 1) << c.id;
        director()->reset();
    }
}

TEST_F(ResultTest, TheRateButtonRemembersTheVersionAndOpensTheStore)
{
    // The stored rating is for 1.1.0 while 1.2.0 is running, so it no longer counts and rating is
    // offered again. The tap then records 1.2.0, the version now running.
    SaveData::saveString(UDKEY_THIS_VERSION, "1.2.0");
    SaveData::saveString(UDKEY_RATE_VERSION, "1.1.0");
    GameLayerResult* overlay = playToResult(1);
    stepSeconds(2);
    ASSERT_EQ(overlay->actionType(), GameLayerResult::kActionRateApp);
    tap(centreOf(overlay->actionMenu()));
    EXPECT_EQ(SaveData::loadString(UDKEY_RATE_VERSION), "1.2.0");
    EXPECT_EQ(host->count("openStoreRate"), 1);
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 1);
}

TEST_F(ResultTest, WithNoOfferTheHiddenExtraButtonTakesNoTap)
{
    GameLayerResult* overlay = playToResult(1);
    stepSeconds(2);
    ASSERT_EQ(overlay->actionType(), GameLayerResult::kActionNone);
    // The hidden menu still has a position that can be tapped. A button that took the tap would at
    // least play its sound, so silence shows that it was not reached.
    tap(centreOf(overlay->actionMenu()));
    EXPECT_EQ(effectsPlayed("se_card.mp3"), 0);
    EXPECT_FALSE(host->called("openStoreRate"));
}

// --- the screen capture ----------------------------------------------------------------------------

TEST_F(ResultTest, GameOverCapturesTheScreenIntoTheWritableDirectory)
{
    GameLayerResult* overlay = startGame();
    overlay->setGameStart();
    overlay->showScore(3);
    overlay->setGameOver();
    EXPECT_EQ(overlay->screenShotPath(), "") << "the capture waits for the next frame";
    // The picture is encoded off the main thread; its path arrives once the file is complete.
    for (int i = 0; i < 300 && overlay->screenShotPath().empty(); ++i) {
        // Both lines of the loop are needed: the frame lets the main thread take over the finished
        // path, and the sleep gives the encoding thread real time, which stepping the game does
        // not. At most 300 rounds run, so a capture that never arrives ends in the failed
        // assertion below and not in a hang.
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(overlay->screenShotPath(), path("screenshot.jpg"));
    std::ifstream in(path("screenshot.jpg"), std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must hold before the tail is read: size() - 2 on a file shorter than two bytes would wrap
    // around and make substr throw.
    ASSERT_GT(jpeg.size(), 1000u);
    // A JPEG file opens with the bytes FF D8 and closes with FF D9, so a file cut off while being
    // written fails the second check.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << "starts as a JPEG";
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9") << "and is complete";
}

} // namespace

// The star counter ends a small gap left of the star icon's box, whatever the count's length:
// before, its box ended inside the star, so a two-digit count ran into the star's arm.
TEST_F(ResultTest, TheStarCounterEndsLeftOfTheStar)
{
    GameLayerResult* overlay = startGame();
    const float iconLeft = overlay->starsIcon()->x() - overlay->starsIcon()->size().width / 2;
    // The stars add up over the loop, by 7, then 95, then 12440 in all, so the text grows from
    // round to round on the same overlay.
    for (int stars : {7, 88, 12345}) {
        overlay->addStar(stars);
        stepSeconds(1);
        const engine::Rect box = overlay->starsLabel()->bounds();
        SCOPED_TRACE(overlay->starsLabel()->text());
        EXPECT_LT(box.maxX(), iconLeft);
        // Together with the line above this sets a window: the label's right edge must lie left of
        // the star, but by less than a quarter of the star's width.
        EXPECT_GT(box.maxX(), iconLeft - overlay->starsIcon()->size().width / 4) << "close beside the star";
        EXPECT_FLOAT_EQ(overlay->starsLabel()->y(), overlay->starsIcon()->y()) << "on the star's line";
        EXPECT_EQ(overlay->starsLabel()->hAlign(), engine::HAlign::Right);
    }
}

// --- the full-disk notice over the card ------------------------------------------------------------

namespace {

// A node's content box in scene space.
engine::Rect sceneBox(const engine::Node* node)
{
    // Two opposite corners are mapped and then sorted with min and fabs, so a node under a
    // negative scale still yields a positive size. The result fits only nodes that are not
    // rotated, as two corners do not enclose a turned box.
    const engine::Vec2 a = node->toWorld(engine::Vec2(0, 0));
    const engine::Vec2 b = node->toWorld(engine::Vec2(node->size().width, node->size().height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The comparisons are strict, so boxes that only touch do not overlap: spans of 0 to 10 and 10 to
// 20 fail at 10 < 10.
bool overlap(const engine::Rect& a, const engine::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

struct NoticeCase {
    const char* name;
    int playAllIndex; // 0: a single game, 5: the last game of a run (the chart)
    bool extraButton; // the wide button offers rating the app
};

// ResultTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SaveNoticeOverTheCardTest : public gametest::ResultTest, public ::testing::WithParamInterface<NoticeCase> {};

} // namespace

TEST_P(SaveNoticeOverTheCardTest, TheNoticeHidesNothingOfTheCard)
{
    const NoticeCase& c = GetParam();
    // A rating saved for the running version leaves the wide button without an offer, and one
    // saved for another version, 0.9.0, brings the rating offer back.
    if (!c.extraButton)
        SaveData::saveString(UDKEY_RATE_VERSION, SaveData::loadString(UDKEY_THIS_VERSION));
    else
        SaveData::saveString(UDKEY_RATE_VERSION, "0.9.0");
    // The order is set in every case but matters only with an index: 5 makes the played game the
    // last of the run, 0 means no run at all.
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "12345");
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, c.playAllIndex);
    GameLayerResult* overlay = playToResult(7);
    stepSeconds(3);
    ASSERT_EQ(overlay->actionType() != GameLayerResult::kActionNone, c.extraButton);
    // An earlier notice has to be forgotten first; otherwise showOnce could hold this one back and
    // the assertion on its result would stop the test.
    SaveNotice::forget();
    engine::Node* notice = SaveNotice::showOnce();
    ASSERT_NE(notice, nullptr);
    stepSeconds(1);
    const engine::Rect band = sceneBox(notice);

    std::vector<std::pair<std::string, engine::Node*>> shown = {
        {"stars icon", overlay->starsIcon()},
        {"stars", overlay->starsLabel()},
        {"home", overlay->homeMenu()->children().front().get()},
        {"share", overlay->shareMenu()->children().front().get()},
        {"retry", overlay->retryMenu()->children().front().get()},
        {"rank", overlay->rankMenu()->children().front().get()}};
    if (c.extraButton) shown.push_back({"extra", overlay->actionMenu()->children().front().get()});
    if (overlay->app2AppMenu()) shown.push_back({"promotion", overlay->app2AppMenu()->children().front().get()});
    // The game icon, score and best are checked on the card of a single game only; for the chart
    // the run icons and the scores per game are added below.
    if (c.playAllIndex == 0) {
        shown.push_back({"game icon", overlay->gameIcon()});
        shown.push_back({"score", overlay->scoreLabel()});
        shown.push_back({"best", overlay->bestLabel()});
    }
    for (const auto& icon : overlay->playAllIcons())
        shown.push_back({"run icon", icon.get()});
    // A missing chart score is skipped here, whereas a null node in the list is a failure below,
    // before sceneBox would follow it.
    for (int k = 0; k < kGameCount; ++k)
        if (engine::Node* label = overlay->polygonScore(k)) shown.push_back({"chart score", label});
    for (const auto& [what, node] : shown) {
        ASSERT_NE(node, nullptr) << what;
        EXPECT_FALSE(overlap(band, sceneBox(node))) << what << " is under the notice";
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, SaveNoticeOverTheCardTest,
                         ::testing::Values(NoticeCase{"SingleGame", 0, false}, NoticeCase{"WithExtraButton", 0, true},
                                           NoticeCase{"PlayAllChart", 5, false},
                                           NoticeCase{"PlayAllChartWithExtraButton", 5, true}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });
