/*
 * Checks the values stored on the very first start: which keys are written, in what order, and
 * with what contents. A write listener records the keys as they are saved, and the values are then
 * read back through SaveData. The launched flag decides whether anything is written, so a second
 * call must leave the user's settings as they are.
 */
#include "support/DataTestSupport.h"

#include "base/SaveData.h"
#include "heroes/HeroCatalogue.h"

#include "engine/SettingsStore.h"

#include <string>
#include <vector>

namespace {

class FirstLaunchTest : public DataTest {};

TEST_F(FirstLaunchTest, FirstLaunchWritesTheStartingValuesInOrder)
{
    std::vector<std::string> writes;
    // The listener holds a reference to a local variable, so it has to be removed before the test
    // returns.
    SaveData::setWriteListener([&writes](const char* key) { writes.emplace_back(key); });
    SaveData::writeFirstLaunchValues();
    SaveData::setWriteListener(nullptr);

    const std::vector<std::string> expectedOrder = {
        UDKEY_APP_LAUNCHED,        UDKEY_PLAY_BGM,          UDKEY_PLAY_SE,
        UDKEY_RATE_VERSION,        UDKEY_NOTIFICATION_WEEK, UDKEY_NOTIFICATION_HOUR,
        UDKEY_NOTIFICATION_MINUTE, UDKEY_UNLOCK_HERO,       UDKEY_CURRENT_HERO,
    };
    EXPECT_EQ(writes, expectedOrder);

    // Read back from the file, not from memory.
    engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());
    EXPECT_TRUE(SaveData::loadBool(UDKEY_APP_LAUNCHED));
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_TRUE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_EQ(SaveData::loadString(UDKEY_RATE_VERSION), "0");
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "0111110");
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_HOUR), 21);
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_MINUTE), 30);
    // Unlocked heroes are kept as picture names joined without a separator.
    EXPECT_EQ(SaveData::loadString(UDKEY_UNLOCK_HERO),
              "game_hero_ninja01.pnggame_hero_batman01.pnggame_hero_supersentai01.png");
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), "game_hero_ninja01.png");
    // Not among the keys written above, so this is what a missing number reads as.
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 0);
}

TEST_F(FirstLaunchTest, FirstLaunchValuesAreNeverWrittenTwice)
{
    SaveData::writeFirstLaunchValues();
    SaveData::saveBool(UDKEY_PLAY_BGM, false);
    SaveData::saveInt(UDKEY_NOTIFICATION_HOUR, 7);

    int writes = 0;
    // Set after the two saves, so that only writes of the second call are counted.
    SaveData::setWriteListener([&writes](const char*) { ++writes; });
    SaveData::writeFirstLaunchValues();
    SaveData::setWriteListener(nullptr);

    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_EQ(SaveData::loadInt(UDKEY_NOTIFICATION_HOUR), 7);
}

TEST_F(FirstLaunchTest, LaunchedFlagAloneKeepsMissingKeysMissing)
{
    // With the flag set, nothing is filled in: the missing keys read as false or as an empty
    // string.
    SaveData::saveBool(UDKEY_APP_LAUNCHED, true);
    SaveData::writeFirstLaunchValues();

    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_SE));
    EXPECT_EQ(SaveData::loadString(UDKEY_NOTIFICATION_WEEK), "");
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), "");
}

} // namespace
