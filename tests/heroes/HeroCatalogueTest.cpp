/*
 * Covers the hero pictures and the rules for unlocking them: the fixed catalogue, the hero in use,
 * the price in stars, the wait for the video gift and the random pick of a locked hero. The
 * unlocked heroes form one string of joined picture names, which the tests build from the
 * catalogue itself. Saved values go in through SaveData and the answers come from the helper
 * functions that read them.
 */
#include "support/DataTestSupport.h"

#include "base/SaveData.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"

#include <map>
#include <set>
#include <string>

namespace {

class HeroCatalogueTest : public DataTest {
protected:
    // The saved form of a fully unlocked set: every name in catalogue order with nothing between
    // them.
    static std::string allHeroes()
    {
        std::string joined;
        for (const std::string& hero : UtilitiesObject::getAllHeroBmps())
            joined += hero;
        return joined;
    }
};

TEST_F(HeroCatalogueTest, CatalogueHoldsTwentyFourDistinctPicturesInOrder)
{
    const auto heroes = UtilitiesObject::getAllHeroBmps();
    ASSERT_EQ(heroes.size(), 24u);
    EXPECT_EQ(heroes.front(), "game_hero_ninja01.png");
    EXPECT_EQ(heroes[7], "game_hero_gril01.png");
    EXPECT_EQ(heroes.back(), "game_hero_oni01.png");
    // A set drops duplicates, so an unchanged size proves that all names differ.
    EXPECT_EQ(std::set<std::string>(heroes.begin(), heroes.end()).size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(UtilitiesObject::getHeroBmpByIndex(i), heroes[size_t(i)]);
    EXPECT_EQ(UtilitiesObject::getHeroBmpByIndex(24), "");
    EXPECT_EQ(UtilitiesObject::getHeroBmpByIndex(-1), "");
}

TEST_F(HeroCatalogueTest, UnknownCurrentHeroFallsBackToTheFirstWithoutRewritingIt)
{
    // The third row joins two valid names: it contains a known hero but is not one, so the whole
    // string has to match. Falling back must not overwrite what is stored.
    const std::pair<const char*, const char*> cases[] = {
        {"", "game_hero_ninja01.png"},
        {"game_hero_nobody.png", "game_hero_ninja01.png"},
        {"game_hero_ninja01.pnggame_hero_boy01.png", "game_hero_ninja01.png"},
        {"game_hero_oni01.png", "game_hero_oni01.png"},
    };
    for (const auto& [stored, used] : cases) {
        SaveData::saveString(UDKEY_CURRENT_HERO, stored);
        EXPECT_EQ(UtilitiesObject::getHeroBmp(), used) << "stored \"" << stored << "\"";
        EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), stored);
    }
}

TEST_F(HeroCatalogueTest, AHeroCostsOneHundredStars)
{
    EXPECT_FALSE(UtilitiesFunc::checkHeroStar(99));
    EXPECT_TRUE(UtilitiesFunc::checkHeroStar(100));
    EXPECT_TRUE(UtilitiesFunc::checkHeroStar(250));
    EXPECT_FALSE(UtilitiesFunc::checkHeroStar(-5));
}

TEST_F(HeroCatalogueTest, NewHeroIsLeftUntilAllTwentyFourAreUnlocked)
{
    SaveData::writeFirstLaunchValues();
    EXPECT_TRUE(UtilitiesFunc::checkHasNewHero());

    const std::string all = allHeroes();
    // Cuts off the first name, which leaves the other 23 unlocked.
    SaveData::saveString(UDKEY_UNLOCK_HERO, all.substr(std::string("game_hero_ninja01.png").size()));
    EXPECT_TRUE(UtilitiesFunc::checkHasNewHero()) << "hero 0 is still locked";

    // Order in the string does not matter.
    SaveData::saveString(UDKEY_UNLOCK_HERO, all.substr(21) + all.substr(0, 21));
    EXPECT_FALSE(UtilitiesFunc::checkHasNewHero());
    EXPECT_FALSE(UtilitiesFunc::checkHasNewHero());
}

TEST_F(HeroCatalogueTest, VideoGiftWaitsOneFullDayAsTheFloatHoldsIt)
{
    // A present-day time rounds to a multiple of 128 s in the float; the check counts from there.
    const float stored = static_cast<float>(1700000037);
    // 1700000037 becomes 1700000000 as a float, 37 s earlier. The day therefore ends at
    // 1700086400, and one second before that the gift is still refused.
    const int asStored = static_cast<int>(stored);
    SaveData::saveFloat(UDKEY_NEW_HERO_TIME, stored);

    const std::pair<int, bool> cases[] = {
        {asStored + 86399, false},
        {asStored + 86400, true},
        {asStored, false},
        {asStored - 10, false}, // clock set back
    };
    for (const auto& [now, offered] : cases) {
        UtilitiesFunc::setNowOverride(now);
        EXPECT_EQ(UtilitiesFunc::checkHeroTime(), offered) << "now - stored = " << now - asStored;
    }
}

TEST_F(HeroCatalogueTest, VideoGiftIsOfferedAtOnceWhenNoneWasEverGiven)
{
    EXPECT_TRUE(UtilitiesFunc::checkHeroTime());
    // Asking again gives the same answer, so the check does not itself count as a gift.
    EXPECT_TRUE(UtilitiesFunc::checkHeroTime());
}

TEST_F(HeroCatalogueTest, RevealPicksOnlyLockedHeroesAndEachEqually)
{
    const auto heroes = UtilitiesObject::getAllHeroBmps();
    const std::string unlocked = heroes[0] + heroes[1] + heroes[2];
    std::map<std::string, int> counts;
    // 21 locked heroes give 1000 expected draws each. The 15 percent allowed is 150 draws, almost
    // five standard deviations of about 31, so chance alone rarely fails the test.
    constexpr int kDraws = 21000;
    for (int i = 0; i < kDraws; ++i) {
        const auto pick = HeroCatalogue::pickLockedHero(unlocked);
        ASSERT_TRUE(pick.has_value());
        ++counts[*pick];
    }
    EXPECT_EQ(counts.size(), 21u);
    EXPECT_EQ(counts.count(heroes[0]) + counts.count(heroes[1]) + counts.count(heroes[2]), 0u);
    for (const auto& [hero, n] : counts)
        EXPECT_NEAR(n, kDraws / 21, kDraws / 21 * 0.15) << hero;
}

TEST_F(HeroCatalogueTest, RevealWithEveryHeroUnlockedPicksNobody)
{
    EXPECT_FALSE(HeroCatalogue::pickLockedHero(allHeroes()).has_value());
    const auto heroes = UtilitiesObject::getAllHeroBmps();
    std::string allButOne;
    for (size_t i = 0; i + 1 < heroes.size(); ++i)
        allButOne += heroes[i];
    // With one hero locked the random pick has a single possible answer.
    EXPECT_EQ(HeroCatalogue::pickLockedHero(allButOne), heroes.back());
}

} // namespace
