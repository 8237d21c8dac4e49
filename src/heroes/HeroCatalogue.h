// The 24 hero pictures, which of them the player has unlocked and uses, the checks that decide
// whether a new hero or a rewarded video can be offered, and the values a fresh install starts
// with, which name the first heroes.
//
// A hero is known by its picture name. The unlocked heroes are stored as their names joined with
// no separator; a hero is unlocked when its name occurs anywhere in that string. Every name starts
// with "game_hero_" and ends at its first ".png", so a substring search only ever finds whole
// names. Nothing is cached: each call reads the settings store afresh.
//
// The lookups, checks and first-launch values keep the names the screens call them by
// (UtilitiesObject::getHeroBmp, UtilitiesFunc::checkHeroStar, SaveData::writeFirstLaunchValues and
// their neighbours): those namespaces are opened again here, beside the catalogue they read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HeroCatalogue {
public:
    HeroCatalogue() = delete;

    static constexpr int kHeroCount = 24;
    static constexpr int kHeroPrice = 100;
    // The rewarded-video gift is offered again once this many whole seconds have passed.
    static constexpr int kVideoGiftWaitSeconds = 86400;

    // The hero's name occurs in the unlocked-hero string.
    static bool isUnlocked(const std::string& unlockedHeroes, std::string_view hero);

    // A hero not named in `unlockedHeroes`, drawn uniformly among the locked ones in catalogue
    // order; nothing when every hero is unlocked.
    static std::optional<std::string> pickLockedHero(const std::string& unlockedHeroes);

    // The hero's picture at the size the new-hero screen reveals it (many times its size in the
    // games); a name that is no hero of the catalogue comes back as it is.
    static std::string revealPictureOf(const std::string& hero);
    static bool isRevealPicture(const std::string& fileName);
};

namespace UtilitiesObject {

std::vector<std::string> getAllHeroBmps();
// The picture at a catalogue index 0..23; "" outside it.
std::string getHeroBmpByIndex(int index);
// The current hero's picture; the first hero when the stored one is empty or unknown.
std::string getHeroBmp();

} // namespace UtilitiesObject

namespace UtilitiesFunc {

// The wallet holds the price of a hero.
bool checkHeroStar(int stars);
// At least one hero is still locked.
bool checkHasNewHero();
// The last video gift is at least a day old (against the time as the store holds it).
bool checkHeroTime();

} // namespace UtilitiesFunc

namespace SaveData {

// Writes the values a fresh install starts with: both sound switches on, weekday reminders at
// 21:30, the first three heroes unlocked and the first one chosen. Does nothing once
// UDKEY_APP_LAUNCHED reads true, even if some of those keys are missing.
void writeFirstLaunchValues();

} // namespace SaveData
