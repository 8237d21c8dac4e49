/*
 * Keeps two parallel tables of picture file names, one for the games and one for the reveal, and
 * answers lookups and offer checks from them. A name's place in the first table is its catalogue
 * index, and the same place in the second holds its reveal picture. The checks on the current
 * hero, the locked heroes and the gift time load a stored value and judge it; nothing here writes
 * to the store.
 */
#include "heroes/HeroCatalogue.h"

#include "base/SaveData.h"
#include "toolkit/UtilitiesFunc.h"
#include "toolkit/UtilitiesObject.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The order matters: writeFirstLaunchValues unlocks places 0, 1 and 2, and getHeroBmp falls back
// to place 0. The names themselves are saved in the settings, so a renamed entry no longer matches
// what an earlier run stored.
constexpr std::array<const char*, HeroCatalogue::kHeroCount> kHeroBmps = {
    "game_hero_ninja01.png",    "game_hero_batman01.png",     "game_hero_supersentai01.png",
    "game_hero_ninja02.png",    "game_hero_batman02.png",     "game_hero_supersentai02.png",
    "game_hero_boy01.png",      "game_hero_gril01.png",       "game_hero_oldman01.png",
    "game_hero_dog01.png",      "game_hero_panda01.png",      "game_hero_pig01.png",
    "game_hero_monkey01.png",   "game_hero_elephant01.png",   "game_hero_bear01.png",
    "game_hero_bird01.png",     "game_hero_bird02.png",       "game_hero_bird03.png",
    "game_hero_breadman01.png", "game_hero_thunderboy01.png", "game_hero_totoro01.png",
    "game_hero_lantern01.png",  "game_hero_jiangshi01.png",   "game_hero_oni01.png",
};

// The same heroes drawn at the size the new-hero screen reveals them, in the same order.
constexpr std::array<const char*, HeroCatalogue::kHeroCount> kRevealBmps = {
    "game_hero_ninja01_reveal.png",    "game_hero_batman01_reveal.png",     "game_hero_supersentai01_reveal.png",
    "game_hero_ninja02_reveal.png",    "game_hero_batman02_reveal.png",     "game_hero_supersentai02_reveal.png",
    "game_hero_boy01_reveal.png",      "game_hero_gril01_reveal.png",       "game_hero_oldman01_reveal.png",
    "game_hero_dog01_reveal.png",      "game_hero_panda01_reveal.png",      "game_hero_pig01_reveal.png",
    "game_hero_monkey01_reveal.png",   "game_hero_elephant01_reveal.png",   "game_hero_bear01_reveal.png",
    "game_hero_bird01_reveal.png",     "game_hero_bird02_reveal.png",       "game_hero_bird03_reveal.png",
    "game_hero_breadman01_reveal.png", "game_hero_thunderboy01_reveal.png", "game_hero_totoro01_reveal.png",
    "game_hero_lantern01_reveal.png",  "game_hero_jiangshi01_reveal.png",   "game_hero_oni01_reveal.png",
};

} // namespace

std::string HeroCatalogue::revealPictureOf(const std::string& hero)
{
    // The index found in one table is used in the other, so both must keep the same order.
    for (size_t i = 0; i < kHeroBmps.size(); ++i)
        if (hero == kHeroBmps[i]) return kRevealBmps[i];
    return hero;
}

bool HeroCatalogue::isRevealPicture(const std::string& fileName)
{
    return std::find(kRevealBmps.begin(), kRevealBmps.end(), fileName) != kRevealBmps.end();
}

std::vector<std::string> UtilitiesObject::getAllHeroBmps()
{
    return {kHeroBmps.begin(), kHeroBmps.end()};
}

std::string UtilitiesObject::getHeroBmpByIndex(int index)
{
    // The test comes before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= HeroCatalogue::kHeroCount) return "";
    return kHeroBmps[static_cast<size_t>(index)];
}

std::string UtilitiesObject::getHeroBmp()
{
    const std::string stored = SaveData::loadString(UDKEY_CURRENT_HERO);
    for (const char* hero : kHeroBmps) {
        if (stored == hero) return stored;
    }
    return kHeroBmps[0];
}

bool UtilitiesFunc::checkHeroStar(int stars)
{
    // The price itself is enough: 100 stars pass, 99 do not.
    return stars > HeroCatalogue::kHeroPrice - 1;
}

bool UtilitiesFunc::checkHasNewHero()
{
    const std::string unlocked = SaveData::loadString(UDKEY_UNLOCK_HERO);
    for (const char* hero : kHeroBmps) {
        if (!HeroCatalogue::isUnlocked(unlocked, hero)) return true;
    }
    return false;
}

bool UtilitiesFunc::checkHeroTime()
{
    // The stored float is truncated to whole seconds and compared in 64 bits. A value no clock
    // could have written (damaged store) counts as "long ago", so the gift is offered again.
    const float stored = SaveData::loadFloat(UDKEY_NEW_HERO_TIME);
    // Written as a negated range so that NaN, which fails both comparisons, also lands here. The
    // bound also keeps the cast below within what int64_t can hold.
    if (!(stored > -1e15f && stored < 1e15f)) return true;
    const int64_t giftTime = static_cast<int64_t>(stored);
    // Exactly 86400 seconds passes and 86399 does not. A stored time ahead of the clock gives a
    // negative difference, so the gift waits.
    return int64_t{UtilitiesFunc::getNowSecond()} - giftTime > HeroCatalogue::kVideoGiftWaitSeconds - 1;
}

bool HeroCatalogue::isUnlocked(const std::string& unlockedHeroes, std::string_view hero)
{
    // With an empty unlocked string every catalogue hero is locked.
    return unlockedHeroes.find(hero) != std::string::npos;
}

std::optional<std::string> HeroCatalogue::pickLockedHero(const std::string& unlockedHeroes)
{
    std::vector<const char*> locked;
    for (const char* hero : kHeroBmps) {
        if (!HeroCatalogue::isUnlocked(unlockedHeroes, hero)) locked.push_back(hero);
    }
    // Leaving here keeps the upper bound of the draw below from becoming -1.
    if (locked.empty()) return std::nullopt;
    const long pick = UtilitiesFunc::lRandom(0, static_cast<long>(locked.size()) - 1);
    return std::string(locked[static_cast<size_t>(pick)]);
}
