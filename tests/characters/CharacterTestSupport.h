// What the character screen tests share: the game test fixture with the sounds on, a wallet and a
// set of unlocked heroes stored as a test asks, and taps on a node wherever it stands on screen.
#pragma once

#include "support/GameTestSupport.h"

#include "base/SaveData.h"
#include "heroes/HeroCatalogue.h"
#include "toolkit/UtilitiesObject.h"

#include "engine/Node.h"
#include "engine/SettingsStore.h"

#include <string>
#include <vector>

namespace chartest {

class CharacterTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Launched before, so a main menu the screens lead to keeps the heroes a test stores.
        SaveData::saveBool(UDKEY_APP_LAUNCHED, true);
        SaveData::saveBool(UDKEY_PLAY_SE, true);
        SaveData::saveString(UDKEY_CURRENT_HERO, UtilitiesObject::getHeroBmpByIndex(0));
        // The video gift was given just now unless a test says otherwise.
        SaveData::saveFloat(UDKEY_NEW_HERO_TIME, static_cast<float>(kNow));
        createScoreTable();
    }

    // Stores the first `count` heroes of the catalogue as unlocked, in catalogue order.
    static std::string unlockFirst(int count)
    {
        std::string joined;
        for (int i = 0; i < count; ++i)
            joined += UtilitiesObject::getHeroBmpByIndex(i);
        SaveData::saveString(UDKEY_UNLOCK_HERO, joined);
        return joined;
    }

    static int lockedCount(const std::string& unlocked)
    {
        int locked = 0;
        for (const std::string& hero : UtilitiesObject::getAllHeroBmps())
            if (unlocked.find(hero) == std::string::npos) ++locked;
        return locked;
    }

    // Reads the settings store back from its file, as a new process would after this one died.
    void reopenStore() const { engine::SettingsStore::instance()->useFile(path("settings.json")); }
};

} // namespace chartest
