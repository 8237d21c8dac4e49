/*
 * Checks the typed key-value layer over the settings store: zero results for missing keys, integer
 * addition that stays in range, values read back after the backing file is reopened, and the
 * precision lost when a time is kept as a float. Values go in through a save or add call and come
 * out through the matching load. A last table ties the game ids, Play-All included, to their pairs
 * of score keys.
 */
#include "support/DataTestSupport.h"

#include "base/Games.h"
#include "base/SaveData.h"

#include <climits>
#include <string>
#include <vector>

namespace {

class SaveDataTest : public DataTest {};

TEST_F(SaveDataTest, AbsentKeysReadAsTheirTypesZero)
{
    EXPECT_FALSE(SaveData::loadBool(UDKEY_PLAY_BGM));
    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 0);
    EXPECT_EQ(SaveData::loadFloat(UDKEY_NEW_HERO_TIME), 0.0f);
    EXPECT_EQ(SaveData::loadDouble("UDKEY_NEVER_WRITTEN"), 0.0);
    EXPECT_EQ(SaveData::loadString(UDKEY_CURRENT_HERO), "");
}

TEST_F(SaveDataTest, AddingToAStoredIntNeverLeavesTheIntRange)
{
    struct Case {
        int stored;
        int delta;
        // Zero clamps an overflowing sum to the nearer limit; otherwise an overflowing sum is
        // reduced modulo this. For INT_MAX + 1 with period 7 the exact sum is 2147483648, which
        // leaves 2.
        int period;
        int expected;
    };
    const Case cases[] = {
        {5, 3, 0, 8},
        {INT_MAX, 1, 0, INT_MAX},     // saturates
        {INT_MAX - 1, 5, 0, INT_MAX}, // saturates on the way past
        {INT_MIN, -1, 0, INT_MIN},    // and at the bottom
        {-5, INT_MIN, 0, INT_MIN},
        {INT_MAX, 1, 7, 2},           // 2^31 is 2 past a multiple of 7
        {INT_MAX - 1, 1, 7, INT_MAX}, // within the range nothing wraps
        {INT_MAX, 6, 7, 0},           // INT_MAX + 6 is a multiple of 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.delta << " (period " << c.period << ")");
        SaveData::saveInt(UDKEY_GAME_RESULT_COUNT, c.stored);
        EXPECT_EQ(SaveData::addInt(UDKEY_GAME_RESULT_COUNT, c.delta, c.period), c.expected);
        EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_RESULT_COUNT), c.expected) << "the returned value is the stored one";
    }
    EXPECT_EQ(SaveData::addInt("UDKEY_NEVER_WRITTEN", 4), 4) << "an absent key counts from 0";
}

TEST_F(SaveDataTest, SavedValuesSurviveReloadingTheStoreFile)
{
    SaveData::saveInt(UDKEY_GAME_STARS, 123);
    SaveData::saveFloat(UDKEY_NEW_HERO_TIME, 1.5f);
    SaveData::saveDouble("UDKEY_SOME_DOUBLE", 2.25);
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "31524");
    SaveData::saveBool(UDKEY_NOTIFICATION_SET, true);

    // Pointing the store at its file again makes the loads below depend on what was written to
    // disk, not on values still in memory.
    engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());

    EXPECT_EQ(SaveData::loadInt(UDKEY_GAME_STARS), 123);
    EXPECT_EQ(SaveData::loadFloat(UDKEY_NEW_HERO_TIME), 1.5f);
    EXPECT_EQ(SaveData::loadDouble("UDKEY_SOME_DOUBLE"), 2.25);
    EXPECT_EQ(SaveData::loadString(UDKEY_PLAYALL_ORDER), "31524");
    EXPECT_TRUE(SaveData::loadBool(UDKEY_NOTIFICATION_SET));
}

TEST_F(SaveDataTest, TimeStoredAsFloatHoldsWholeMultiplesOf128Seconds)
{
    // Floats in this range are 128 apart, so the nearest one to 1700000037 is 1700000000, 37 away
    // and within the half-step of 64 checked below.
    const int now = 1700000037; // between 2^30 and 2^31
    SaveData::saveFloat(UDKEY_APP2APP_TIME, static_cast<float>(now));
    const int stored = static_cast<int>(SaveData::loadFloat(UDKEY_APP2APP_TIME));
    EXPECT_EQ(stored % 128, 0);
    EXPECT_LE(std::abs(stored - now), 64);
}

struct GameKeys {
    GameId id;
    const char* last;
    const char* best;
};

TEST(GameKeysTest, EachGameHasItsOwnLastAndBestKeys)
{
    const GameKeys table[] = {
        {kGameStickBridge, UDKEY_LAST_STICKBRIDGE, UDKEY_BEST_STICKBRIDGE},
        {kGameColorWheel, UDKEY_LAST_COLORWHEEL, UDKEY_BEST_COLORWHEEL},
        {kGameMoveFloor, UDKEY_LAST_MOVEFLOOR, UDKEY_BEST_MOVEFLOOR},
        {kGamePingPong, UDKEY_LAST_PINGPONG, UDKEY_BEST_PINGPONG},
        {kGameJumpWall, UDKEY_LAST_JUMPWALL, UDKEY_BEST_JUMPWALL},
        {kGamePlayAll, UDKEY_LAST_PLAYALL, UDKEY_BEST_PLAYALL},
    };
    for (const GameKeys& row : table) {
        // STREQ compares the key text, so a row passes even if the two pointers differ.
        EXPECT_STREQ(gameOrPlayAll(row.id).lastKey, row.last) << "game " << row.id;
        EXPECT_STREQ(gameOrPlayAll(row.id).bestKey, row.best) << "game " << row.id;
    }
}

} // namespace
