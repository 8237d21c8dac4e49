// The character screen on a 720 x 1280 window: what the gift box offers, the video gift and its
// star flight, the hero grid's layout, and where its cells lead.
#include "CharacterTestSupport.h"
#include "support/Contrast.h"

#include "base/UtilitiesColor.h"
#include "characters/NewCharacter.h"
#include "characters/OptionCharacter.h"
#include "heroes/HeroCatalogue.h"
#include "menu/MainMenu.h"

#include <algorithm>

namespace {

using engine::Vec2;
using GiftState = OptionCharacter::GiftState;

constexpr float kNear = 0.01f;
constexpr int kDay = 86400;

class OptionCharacterTest : public chartest::CharacterTest {
protected:
    // Runs the screen as the first scene; its entrance (banner, turning star, gift box) starts at once.
    OptionCharacter* openScreen()
    {
        runScene(OptionCharacter::createScene());
        return runningLayer<OptionCharacter>();
    }
    OptionCharacter* openSettledScreen()
    {
        OptionCharacter* screen = openScreen();
        stepSeconds(0.5f);
        return screen;
    }

    // The stars of the gift's flight still on the screen, and those of them still waiting to set off.
    static int flyingStars(OptionCharacter* screen) { return static_cast<int>(starsOf(screen).size()); }
    // A star that has not set off is already a child of the screen but fully transparent, so
    // opacity 0 separates waiting from flying.
    static int waitingStars(OptionCharacter* screen)
    {
        const auto stars = starsOf(screen);
        return static_cast<int>(
            std::count_if(stars.begin(), stars.end(), [](engine::Node* s) { return s->opacity() == 0; }));
    }
    // Flight stars are recognised by their z order of 99 among the screen's direct children. A
    // different z for them, or another child given 99, would upset both counts.
    static std::vector<engine::Node*> starsOf(OptionCharacter* screen)
    {
        std::vector<engine::Node*> stars;
        for (const auto& child : screen->children())
            if (child->z() == 99) stars.push_back(child.get());
        return stars;
    }
};

// --- the gift box ----------------------------------------------------------------------------------

struct GiftCase {
    int wallet;
    bool heroLocked;
    bool videoLoaded;
    bool giftDue; // the last video gift is more than a day old
    GiftState state;
    const char* text;
};

const char* const kNewHero = "Open a new hero!";
const char* const kVideo = "Watch a video for free stars";
// Holds for a wallet of 40 alone: 100 - 40 = 60. The rows with 100 or 250 stars never show this
// text, because with a locked hero they offer the hero.
const char* const kSixtyMore = "60 more stars for a new hero";
const char* const kComingSoon = "More heroes coming soon!";

// Every mix of three wallets and three yes/no inputs, 24 rows. They fix an order of choice: a
// locked hero and at least 100 stars offer the hero; failing that, a loaded video with a due gift
// offers the video; otherwise nothing is offered, and the text gives the missing stars if a hero
// is locked or says more are coming if none is. So 250 stars with all heroes owned still gets the
// video when it is loaded and due.
const GiftCase kGiftCases[] = {
    // wallet, locked, video, due -> state, text
    {40, true, true, true, GiftState::Video, kVideo},
    {40, true, true, false, GiftState::Nothing, kSixtyMore},
    {40, true, false, true, GiftState::Nothing, kSixtyMore},
    {40, true, false, false, GiftState::Nothing, kSixtyMore},
    {40, false, true, true, GiftState::Video, kVideo},
    {40, false, true, false, GiftState::Nothing, kComingSoon},
    {40, false, false, true, GiftState::Nothing, kComingSoon},
    {40, false, false, false, GiftState::Nothing, kComingSoon},
    {100, true, true, true, GiftState::NewHero, kNewHero},
    {100, true, true, false, GiftState::NewHero, kNewHero},
    {100, true, false, true, GiftState::NewHero, kNewHero},
    {100, true, false, false, GiftState::NewHero, kNewHero},
    {100, false, true, true, GiftState::Video, kVideo},
    {100, false, true, false, GiftState::Nothing, kComingSoon},
    {100, false, false, true, GiftState::Nothing, kComingSoon},
    {100, false, false, false, GiftState::Nothing, kComingSoon},
    {250, true, true, true, GiftState::NewHero, kNewHero},
    {250, true, true, false, GiftState::NewHero, kNewHero},
    {250, true, false, true, GiftState::NewHero, kNewHero},
    {250, true, false, false, GiftState::NewHero, kNewHero},
    {250, false, true, true, GiftState::Video, kVideo},
    {250, false, true, false, GiftState::Nothing, kComingSoon},
    {250, false, false, true, GiftState::Nothing, kComingSoon},
    {250, false, false, false, GiftState::Nothing, kComingSoon},
};

class GiftBoxTest : public OptionCharacterTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(GiftBoxTest, OffersWhatTheWalletHeroesVideoAndGiftTimeAllow)
{
    const GiftCase& c = GetParam();
    SaveData::saveInt(UDKEY_GAME_STARS, c.wallet);
    unlockFirst(c.heroLocked ? 3 : 24);
    host->rewardVideoReady = c.videoLoaded;
    // Exactly a day counts as due; a second less does not.
    SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(c.giftDue ? kNow - 2 * kDay : kNow));

    OptionCharacter* screen = openSettledScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->giftState(), c.state);
    EXPECT_EQ(screen->giftText(), c.text);
    EXPECT_EQ(screen->giftLabel()->text(), c.text);

    const char* picture = c.state == GiftState::NewHero ? "game_button_hero.png"
                          : c.state == GiftState::Video ? "game_button_video.png"
                                                        : "option_character_stars.png";
    EXPECT_EQ(screen->giftBmp(), picture);

    const engine::Rgb grey = UtilitiesColor::textScore();
    const engine::Rgb rainbow[] = {UtilitiesColor::rainbowRed(), UtilitiesColor::rainbowYellow(),
                                   UtilitiesColor::rainbowGreen(), UtilitiesColor::rainbowBlue(),
                                   UtilitiesColor::rainbowPurple()};
    if (c.state == GiftState::Nothing) {
        EXPECT_EQ(screen->giftColor(), grey);
        // White on the grey box reads at a contrast of 4.5 or more.
        EXPECT_GE(testsupport::contrastRatio(testsupport::drawnColour(*screen->giftLabel()), screen->giftColor()),
                  testsupport::kReadableContrast);
    } else {
        // A live offer may take any of the five colours, so the test asks for membership, not for
        // one value.
        EXPECT_NE(std::find(std::begin(rainbow), std::end(rainbow), screen->giftColor()), std::end(rainbow));
    }
    // The button is drawn in the box's colour.
    EXPECT_EQ(screen->giftButton()->normalImage()->color(), screen->giftColor());
    // The text stays between the two pictures (the video offer's is made smaller to).
    engine::Label* label = screen->giftLabel();
    // Uses the drawn text's width, not the label's box, and takes the label's position as the
    // text's centre, so half the width reaches to each side.
    const float halfText = label->textSize().width / 2;
    EXPECT_LE(label->position().x + halfText, screen->giftRightPicture()->bounds().minX());
    EXPECT_GE(label->position().x - halfText, screen->giftLeftPicture()->bounds().maxX());

    EXPECT_TRUE(logged("setGiftContents checkHasNewHero : " + std::to_string(c.heroLocked ? 1 : 0)));
    EXPECT_TRUE(logged("setGiftContents UtilitiesFunc::checkHeroStar(mGameStars) : " +
                       std::to_string(c.wallet >= 100 ? 1 : 0)));
    EXPECT_TRUE(logged("setGiftContents UtilitiesFunc::checkHeroTime() : " + std::to_string(c.giftDue ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(WalletHeroesVideoTime, GiftBoxTest, ::testing::ValuesIn(kGiftCases));

TEST_F(OptionCharacterTest, GiftTimeIsDueExactlyADayAfterTheStoredTime)
{
    host->rewardVideoReady = true;
    SaveData::saveInt(UDKEY_GAME_STARS, 0);
    unlockFirst(3);
    // A stored float holds whole multiples of 128 s here: the clock is set against the stored value.
    const float stored = static_cast<float>(kNow - kDay);
    SaveData::saveFloat(UDKEY_NEW_HERO_TIME, stored);
    // One second apart on either side of the limit: 86399 s is too early, 86400 s is due.
    for (const auto& [offset, state] : {std::pair{kDay - 1, GiftState::Nothing}, std::pair{kDay, GiftState::Video}}) {
        // The offset is added to the stored float itself. Adding it to kNow - kDay could be off by
        // up to 64 s, far more than the one second being tested.
        UtilitiesFunc::setNowOverride(static_cast<int64_t>(stored) + offset);
        // A new screen for each clock setting, since the state is decided when the screen is made.
        engine::Ptr<OptionCharacter> screen = OptionCharacter::create();
        EXPECT_EQ(screen->giftState(), state) << offset << " s after the gift";
    }
}

TEST_F(OptionCharacterTest, GiftTapsDoWhatTheBoxOffers)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 40);
    unlockFirst(3);
    OptionCharacter* screen = openSettledScreen();
    ASSERT_EQ(screen->giftState(), GiftState::Nothing);
    const float iconScale = screen->starIcon()->scale();
    tapNode(screen->giftButton());
    // Four frames is early enough to catch the icon enlarged; its scale was read before the tap to
    // compare with.
    step(4);
    EXPECT_GT(screen->starIcon()->scale(), iconScale) << "the wallet icon pops";
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), 1);
    EXPECT_FALSE(host->called("showAdmobRewardVideo"));

    SaveData::saveInt(UDKEY_GAME_STARS, 100);
    openSettledScreen();
    ASSERT_EQ(runningLayer<OptionCharacter>()->giftState(), GiftState::NewHero);
    tapNode(runningLayer<OptionCharacter>()->giftButton());
    finishTransition();
    EXPECT_NE(runningLayer<NewCharacter>(), nullptr);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 100) << "opening the reveal spends nothing";
}

// --- the video gift --------------------------------------------------------------------------------

class VideoGiftTest : public OptionCharacterTest {
protected:
    void SetUp() override
    {
        OptionCharacterTest::SetUp();
        host->rewardVideoReady = true;
        // With the lines around it, this meets each condition of the video offer and misses the
        // one for a hero: 10 stars are below 100, the video is loaded and the last gift is two
        // days old.
        SaveData::saveInt(UDKEY_GAME_STARS, kWallet);
        unlockFirst(3);
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow - 2 * kDay));
    }

    // Opens the screen, taps the video offer and lets the host report the video closed.
    OptionCharacter* watchVideo()
    {
        OptionCharacter* screen = openSettledScreen();
        EXPECT_EQ(screen->giftState(), GiftState::Video);
        tapNode(screen->giftButton());
        EXPECT_TRUE(host->called("showAdmobRewardVideo"));
        // Plays the host's part directly: the gift is granted inside this call, so on return the
        // store already holds it while the count label does not.
        NativeController::closeVideoShowCoin();
        return screen;
    }

    // Below the price even with the largest gift, so the box afterwards shows the stars missing.
    static constexpr int kWallet = 10;
};

// On a tall screen the last stars come from so far that they arrive after the box is decided again.
class VideoGiftFlightTest : public VideoGiftTest, public ::testing::WithParamInterface<float> {};

TEST_P(VideoGiftFlightTest, GiftIsStoredAtOnceAndCountedInStarByStar)
{
    // Set before the screen opens so that its layout, and with it the length of the stars' paths,
    // follows this height.
    director()->setWindowSizeForTests({720, GetParam()});
    OptionCharacter* screen = watchVideo();
    // The gift is drawn at random, so its size is read back from the store and the later
    // expectations are worked out from it.
    const int gift = SaveData::loadInt(UDKEY_GAME_STARS) - kWallet;
    EXPECT_GE(gift, 50);
    EXPECT_LE(gift, 75);
    EXPECT_EQ(SaveData::loadFloat(UDKEY_NEW_HERO_TIME), static_cast<float>(kNow));
    EXPECT_EQ(screen->giftLabel()->text(), "You got " + std::to_string(gift) + " stars!");
    EXPECT_EQ(screen->giftState(), GiftState::Busy);
    EXPECT_EQ(screen->starCountLabel()->text(), std::to_string(kWallet)) << "the count waits for the stars";
    EXPECT_EQ(flyingStars(screen), gift);

    // The stars set off one every 2 / gift seconds, all within 2 s.
    stepSeconds(1);
    // A gift of 60 sends a star every 1/30 s, so about 30 are still waiting after one second. The
    // margin of 2 takes up odd gifts and frame rounding.
    EXPECT_NEAR(waitingStars(screen), gift / 2, 2);
    stepSeconds(1.05f);
    EXPECT_EQ(waitingStars(screen), 0);

    // Meanwhile a tap on the box only sounds.
    const int cardSounds = effectsPlayed(SOUND_SE_CARD);
    tapNode(screen->giftButton());
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), cardSounds + 1);
    EXPECT_EQ(host->count("showAdmobRewardVideo"), 1);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), kWallet + gift);

    // Each arriving star plays its sound and adds one to the count, never more.
    int shown = std::stoi(screen->starCountLabel()->text());
    // A star leaves the screen on arrival, so the loop ends with the flight. Tying the label to
    // the number of star sounds makes sound and count change in the same frame.
    while (flyingStars(screen) > 0) {
        step();
        const int now = std::stoi(screen->starCountLabel()->text());
        EXPECT_GE(now, shown);
        EXPECT_EQ(now, kWallet + effectsPlayed(SOUND_SE_STAR));
        shown = now;
    }
    EXPECT_EQ(shown, kWallet + gift);

    // Once the flight is over the box is decided again, and the video is not offered twice in a row.
    stepSeconds(3.3f);
    // Nothing is on offer, because the gift time was just set to now and at most 10 + 75 = 85
    // stars still fall short of 100.
    EXPECT_EQ(screen->giftState(), GiftState::Nothing);
    EXPECT_EQ(screen->giftLabel()->text(), std::to_string(100 - kWallet - gift) + " more stars for a new hero");
    EXPECT_EQ(screen->starCountLabel()->text(), std::to_string(kWallet + gift));
    EXPECT_EQ(screen->gameStars(), kWallet + gift);
}

INSTANTIATE_TEST_SUITE_P(WindowHeights, VideoGiftFlightTest, ::testing::Values(1280.0f, 2400.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Parameter names may hold just letters, digits and underscores, so
                             // the float is cut to an int first: 1280.0 becomes Height1280.
                             return "Height" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(VideoGiftTest, TheSameSeedGivesTheSameGift)
{
    int gifts[2] = {};
    for (int& gift : gifts) {
        // The first round raises the wallet and sets the gift time to now, so without these resets
        // the second would not be offered the video.
        SaveData::saveInt(UDKEY_GAME_STARS, kWallet);
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow - 2 * kDay));
        UtilitiesFunc::setRandomSeed(99);
        watchVideo();
        gift = SaveData::loadInt(UDKEY_GAME_STARS) - kWallet;
    }
    EXPECT_EQ(gifts[0], gifts[1]);
}

TEST_F(VideoGiftTest, LeavingMidFlightKeepsTheStoredGift)
{
    watchVideo();
    const int stored = SaveData::loadInt(UDKEY_GAME_STARS);
    const float giftTime = SaveData::loadFloat(UDKEY_NEW_HERO_TIME);
    // A quarter of the way through the two seconds of departures, so many stars are still on the
    // screen when it is left.
    stepSeconds(0.5f);
    backKey();
    finishTransition();
    ASSERT_NE(runningLayer<MainMenu>(), nullptr);
    stepSeconds(4);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), stored);

    // What a new process would read.
    reopenStore();
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), stored);
    EXPECT_EQ(SaveData::loadFloat(UDKEY_NEW_HERO_TIME), giftTime);
}

TEST_F(VideoGiftTest, VideoClosedWhileAnotherScreenRunsPaysNothing)
{
    const float giftTime = SaveData::loadFloat(UDKEY_NEW_HERO_TIME);
    // On the main menu...
    runScene(MainMenu::createScene());
    NativeController::closeVideoShowCoin();
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), kWallet);
    // ...and while the character screen is already giving way to it.
    OptionCharacter* screen = openSettledScreen();
    tapNode(screen->heroCell(0)); // makes hero 0 current and heads home
    // Has to come before finishTransition(): the tap has started the way home, but the change of
    // screen has not yet run its course.
    NativeController::closeVideoShowCoin();
    finishTransition();
    stepSeconds(3);
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), kWallet);
    // The unchanged time keeps the offer open: a video that pays nothing does not use up the day's
    // gift.
    EXPECT_EQ(SaveData::loadFloat(UDKEY_NEW_HERO_TIME), giftTime);
    EXPECT_TRUE(director()->frameLoopRunning());
}

// --- the hero grid ---------------------------------------------------------------------------------

TEST_F(OptionCharacterTest, HeroCellsStandOnTheGridBelowTheGiftBox)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 0);
    // Hero 11 is added apart from the first three, so that a lock is shown to depend on the hero
    // itself, not on how many are unlocked.
    const std::string unlocked = unlockFirst(3) + UtilitiesObject::getHeroBmpByIndex(11);
    SaveData::saveString(UDKEY_UNLOCK_HERO, unlocked);
    OptionCharacter* screen = openSettledScreen();

    // On 720 wide: cells of 72, gaps of 126; the inner container is 112.5 + 8 x 72 + 9 x 126 high.
    engine::ScrollView* view = screen->heroView();
    // The two strips of 112.5 leave a view 1055 high, less than the 1822.5 of its content, so the
    // grid scrolls.
    EXPECT_NEAR(view->viewSize().height, 1280 - 112.5f - 112.5f, kNear);
    EXPECT_NEAR(view->innerSize().height, 1822.5f, kNear);
    EXPECT_NEAR(view->y(), 112.5f, kNear);
    EXPECT_NEAR(view->scrolledDistance(), 0, kNear);

    // A gap and half a cell give 126 + 36 = 162; each next column is 72 + 126 = 198 further.
    const float columnX[3] = {162, 360, 558};
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("hero " + std::to_string(i));
        // Rows go down from 1822.5 - 112.5 - 126 - 36 = 1548 in steps of 198. Hero 11 is in column
        // 2 and row 3, counted from 0: x = 558, y = 1548 - 594 = 954.
        const Vec2 expected(columnX[i % 3], 1548 - 198.0f * static_cast<float>(i / 3));
        engine::Node* cell = screen->heroCell(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(cell->x(), expected.x, kNear);
        EXPECT_NEAR(cell->y(), expected.y, kNear);
        EXPECT_NEAR(cell->size().width, 72, kNear);
        EXPECT_EQ(cell->tag(), i);
        EXPECT_NEAR(screen->heroShadow(i)->x(), expected.x, kNear);
        EXPECT_NEAR(screen->heroShadow(i)->y(), expected.y - 36, kNear);
        const bool locked = unlocked.find(UtilitiesObject::getHeroBmpByIndex(i)) == std::string::npos;
        // An unlocked hero has no lock node at all, so the lookup gives null and must not be
        // followed.
        ASSERT_EQ(screen->heroLock(i) != nullptr, locked);
        if (locked) {
            EXPECT_EQ(screen->heroLock(i)->opacity(), 224);
            EXPECT_EQ(screen->heroLock(i)->position(), cell->position());
        }
    }
    // The gift box fills the top of the inner container.
    EXPECT_NEAR(screen->giftButton()->y(), 1822.5f - 56.25f, kNear);
    EXPECT_NEAR(screen->giftButton()->size().width, 720, kNear);

    // Only the current hero (hero 0) hops and its shadow breathes.
    EXPECT_GT(screen->heroShadow(0)->actionCount(), 0);
    EXPECT_EQ(screen->heroShadow(1)->actionCount(), 0);
    // The hop runs on the cell's parent, while the shadow carries its own action.
    EXPECT_GT(screen->heroCell(0)->parent()->actionCount(), 0);
    EXPECT_EQ(screen->heroCell(1)->parent()->actionCount(), 0);
}

TEST_F(OptionCharacterTest, TheMouseWheelOverTheGridScrollsItATenthOfTheViewANotchBetweenItsEnds)
{
    OptionCharacter* screen = openSettledScreen();
    engine::ScrollView* view = screen->heroView();
    const float notch = view->viewSize().height * engine::ScrollView::kWheelNotchShare;
    // Here 1822.5 - 1055 = 767.5. At a tenth of the view a notch is 105.5, so three make 316.5 and
    // stay clear of the bottom, as the rows below need.
    const float travel = view->innerSize().height - view->viewSize().height;
    ASSERT_GT(travel, 3 * notch) << "the grid is taller than the view";
    const Vec2 overGrid(360, view->y() + view->viewSize().height / 2);
    struct Turn {
        const char* what;
        Vec2 at;
        float notches;
        float scrolled; // afterwards
    };
    // The rows run on one screen and build on each other: each starts from the distance the row
    // before left, so they cannot be reordered or dropped singly. Negative notches go down the
    // list; 40 of them would be 4220 at 105.5 each, so the result is held at the end.
    const Turn turns[] = {
        {"towards the player: down the list", overGrid, -1, notch},
        {"two more", overGrid, -2, 3 * notch},
        {"over the header: nothing", {360, 1280 - 50}, -1, 3 * notch},
        {"far down: stops at the bottom", overGrid, -40, travel},
        {"back up one", overGrid, 1, travel - notch},
        {"far up: stops at the top", overGrid, 40, 0},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        events()->sendWheel(t.at, t.notches);
        step();
        EXPECT_NEAR(view->scrolledDistance(), t.scrolled, kNear);
    }
}

TEST_F(OptionCharacterTest, OnAViewTallerThanTheGridTheGiftBoxSitsAtTheViewsTop)
{
    // The view becomes 2400 - 225 = 2175 high, more than the 1822.5 the cells need, so the inner
    // container is stretched to match and the box can sit at the top.
    director()->setWindowSizeForTests({720, 2400});
    OptionCharacter* screen = openSettledScreen();
    engine::ScrollView* view = screen->heroView();
    const float viewHeight = 2400 - 112.5f - 112.5f;
    EXPECT_NEAR(view->viewSize().height, viewHeight, kNear);
    EXPECT_NEAR(view->innerSize().height, viewHeight, kNear);
    EXPECT_NEAR(centreOf(screen->giftButton()).y, 112.5f + viewHeight - 56.25f, kNear);
}

TEST_F(OptionCharacterTest, TappingALockedHeroStoresNothing)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 0);
    const std::string unlocked = unlockFirst(3);
    OptionCharacter* screen = openSettledScreen();
    // Heroes 0 to 2 are unlocked, so 4 is a locked one; asserting it first keeps the tap below
    // from testing something else.
    ASSERT_NE(screen->heroLock(4), nullptr);
    const float iconScale = screen->starIcon()->scale();
    tapNode(screen->heroCell(4));
    step(4);
    EXPECT_GT(screen->starIcon()->scale(), iconScale) << "the wallet icon pops";
    finishTransition();
    EXPECT_EQ(runningLayer<OptionCharacter>(), screen);
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), UtilitiesObject::getHeroBmpByIndex(0));
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO), unlocked);
}

TEST_F(OptionCharacterTest, TappingAnUnlockedHeroMakesItCurrentAndGoesHome)
{
    unlockFirst(3);
    OptionCharacter* screen = openSettledScreen();
    tapNode(screen->heroCell(2));
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), "game_hero_supersentai01.png");
    // The one tap counts two card sounds here, against one for a tap on the gift box.
    EXPECT_EQ(effectsPlayed(SOUND_SE_CARD), 2);
    finishTransition();
    EXPECT_NE(runningLayer<MainMenu>(), nullptr);
}

TEST_F(OptionCharacterTest, HomeButtonAndBackKeyReturnToTheMenu)
{
    for (bool viaKey : {false, true}) {
        SCOPED_TRACE(viaKey ? "back key" : "home button");
        // Each round needs a screen of its own, as the round before ended on the main menu.
        openSettledScreen();
        if (viaKey)
            backKey();
        else
            tap(Vec2(56.25f, 1280 - 56.25f));
        finishTransition();
        EXPECT_NE(runningLayer<MainMenu>(), nullptr);
    }
}

TEST_F(OptionCharacterTest, ShareCapturesTheScreenAndOpensTheShareSheet)
{
    openSettledScreen();
    tap(Vec2(168.75f, 1280 - 56.25f));
    EXPECT_EQ(effectsPlayed(SOUND_SE_SHUTTER), 1);
    const std::string shared = "openShareDialog Look at my hero collection on Quorvale! " + path("screenshot.jpg");
    EXPECT_TRUE(testsupport::stepUntil([&] { return host->called(shared); }));
}

} // namespace
