/*
 * Checks a settings store that keeps typed values in a JSON file. Most tests write through the
 * typed setters, load the file again with reload(), and compare what the getters return, so a pass
 * means the value reached the disk and came back. The store is one object shared by the whole
 * process, and the fixture separates the tests by pointing it at a file in their own scratch
 * directory. Other cases feed it broken files, kill a writing process and write from two threads.
 * The last test stays outside the fixture because it needs a store whose path was never set.
 */
#include "PlatformTestSupport.h"

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::UserDefault;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

namespace {

class SettingsStore : public ::testing::Test {
protected:
    // The store outlives the fixture and still holds the previous test's path and values, so it
    // must be repointed before a test body touches it.
    void SetUp() override
    {
        mFile = mDir / "UserDefault.json";
        store()->setFilePath(mFile);
    }
    // Reads the file again into a store that starts from nothing, as the next start of the game does.
    void reload() { store()->setFilePath(mFile); }
    static UserDefault* store() { return UserDefault::getInstance(); }

    ScratchDir mDir;
    std::string mFile;
};

// Comparing bits is stricter than ==: a NaN never equals itself, so == would fail on a correct
// round trip, while -0.0f == 0.0f would hide a lost sign.
uint32_t bitsOf(float f)
{
    return std::bit_cast<uint32_t>(f);
}
uint64_t bitsOf(double d)
{
    return std::bit_cast<uint64_t>(d);
}

TEST_F(SettingsStore, AbsentKeysReadAsZeroValues)
{
    EXPECT_FALSE(store()->getBoolForKey("absent"));
    EXPECT_EQ(store()->getIntegerForKey("absent"), 0);
    EXPECT_EQ(store()->getFloatForKey("absent"), 0.0f);
    EXPECT_EQ(store()->getDoubleForKey("absent"), 0.0);
    EXPECT_EQ(store()->getStringForKey("absent"), "");
}

TEST_F(SettingsStore, EachTypeSurvivesAFreshLoad)
{
    store()->setBoolForKey("sound", true);
    store()->setBoolForKey("music", false);
    store()->setIntegerForKey("best", 2147483647);
    store()->setIntegerForKey("lowest", INT_MIN);
    store()->setFloatForKey("volume", 0.1f);
    store()->setDoubleForKey("ratio", 0.1);
    // Quotes and line breaks must be escaped inside a JSON string, and the accented and Japanese
    // letters take several bytes each, so this value exercises both escaping and encoding.
    store()->setStringForKey("name", "Quorvale \"é\" \n 日本");
    store()->setStringForKey("empty", "");
    store()->setIntegerForKey("best", 41); // overwrite keeps the last value

    reload();
    EXPECT_TRUE(store()->getBoolForKey("sound"));
    EXPECT_FALSE(store()->getBoolForKey("music"));
    EXPECT_EQ(store()->getIntegerForKey("best"), 41);
    EXPECT_EQ(store()->getIntegerForKey("lowest"), INT_MIN);
    // 0.1 has no exact binary form, so a store that wrote too few decimal digits would read back a
    // neighbouring value.
    EXPECT_EQ(bitsOf(store()->getFloatForKey("volume")), bitsOf(0.1f));
    EXPECT_EQ(bitsOf(store()->getDoubleForKey("ratio")), bitsOf(0.1));
    EXPECT_EQ(store()->getStringForKey("name"), "Quorvale \"é\" \n 日本");
    EXPECT_EQ(store()->getStringForKey("empty"), "");
    EXPECT_FALSE(std::filesystem::exists(mFile + ".tmp"));
}

TEST_F(SettingsStore, FloatsNearTwoToTheThirtyHoldMultiplesOf128)
{
    // Between 2^30 and 2^31 a float holds only multiples of 128; halfway cases round to an even multiple.
    struct Case {
        float added;
        int64_t expected;
    };
    // 1700000000 is 128 * 13281250, an even multiple. Adding 64 is a tie between multiples
    // 13281250 and 13281251 and goes back to the even one; adding 192 is a tie between 13281251
    // and 13281252 and goes up, giving 1700000256. 12345 is about 96.4 steps, so 96 * 128 = 12288
    // is added.
    const Case cases[] = {
        {0.0f, 1700000000},   {1.0f, 1700000000},   {63.0f, 1700000000},    {64.0f, 1700000000},
        {65.0f, 1700000128},  {128.0f, 1700000128}, {192.0f, 1700000256},   {200.0f, 1700000256},
        {-64.0f, 1700000000}, {-65.0f, 1699999872}, {12345.0f, 1700012288}, {0.5f, 1700000000},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float written = 1700000000.0f + cases[i].added;
        // Checks the float arithmetic before the store is involved, so a failure here is not about
        // saving or loading.
        ASSERT_EQ(static_cast<int64_t>(written), cases[i].expected) << "case " << i;
        store()->setFloatForKey(("score" + std::to_string(i)).c_str(), written);
    }
    reload();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float read = store()->getFloatForKey(("score" + std::to_string(i)).c_str());
        EXPECT_EQ(bitsOf(read), bitsOf(1700000000.0f + cases[i].added)) << "case " << i;
        EXPECT_EQ(static_cast<int64_t>(read), cases[i].expected) << "case " << i;
        EXPECT_EQ(static_cast<int64_t>(read) % 128, 0) << "case " << i;
    }
}

TEST_F(SettingsStore, UnusualFloatingValuesRoundTripBitExactly)
{
    // JSON has no literal for infinity or NaN, so these need a form of their own in the file.
    // 16777217 is 2^24 + 1, which a float rounds to 16777216 before it is stored.
    const float floats[] = {-0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            16777217.0f,
                            3.14159274f};
    // 9007199254740993 is 2^53 + 1, the same edge for a double: the literal itself already becomes
    // 9007199254740992.
    const double doubles[] = {-0.0,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              1.0 / 3.0,
                              9007199254740993.0};
    for (size_t i = 0; i < std::size(floats); ++i)
        store()->setFloatForKey(("f" + std::to_string(i)).c_str(), floats[i]);
    for (size_t i = 0; i < std::size(doubles); ++i)
        store()->setDoubleForKey(("d" + std::to_string(i)).c_str(), doubles[i]);
    reload();
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(bitsOf(store()->getFloatForKey(("f" + std::to_string(i)).c_str())), bitsOf(floats[i])) << i;
    for (size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(bitsOf(store()->getDoubleForKey(("d" + std::to_string(i)).c_str())), bitsOf(doubles[i])) << i;
}

TEST_F(SettingsStore, ReadingAsAnotherTypeConvertsOrReadsAbsent)
{
    store()->setIntegerForKey("int", 5);
    store()->setIntegerForKey("zero", 0);
    store()->setBoolForKey("bool", true);
    store()->setFloatForKey("float", 2.75f);
    store()->setDoubleForKey("huge", 1e300);
    store()->setDoubleForKey("nan", std::numeric_limits<double>::quiet_NaN());
    store()->setStringForKey("word", "abc");
    store()->setStringForKey("number", "12");
    store()->setStringForKey("true", "true");

    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    };
    // Numbers convert among themselves: 2.75 is cut to 2 and 1e300 is clamped to INT_MAX. Text is
    // parsed, so "12" reads as 12, while "true" is true as a bool but 0 as a number. Nothing but a
    // stored string reads as text.
    const Case cases[] = {
        {"int", true, 5, 5.0, ""},        {"zero", false, 0, 0.0, ""},        {"bool", true, 1, 1.0, ""},
        {"float", true, 2, 2.75, ""},     {"huge", true, INT_MAX, 1e300, ""}, {"word", false, 0, 0.0, "abc"},
        {"number", true, 12, 12.0, "12"}, {"true", true, 0, 0.0, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store()->getBoolForKey(c.key), c.asBool);
        EXPECT_EQ(store()->getIntegerForKey(c.key), c.asInt);
        EXPECT_EQ(store()->getDoubleForKey(c.key), c.asDouble);
        EXPECT_EQ(store()->getStringForKey(c.key), c.asString);
    }
    // 1e300 is beyond the largest float, so it becomes infinity here, unlike the clamped int.
    EXPECT_EQ(store()->getFloatForKey("huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store()->getIntegerForKey("nan"), 0);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("int"), 5.0f);
}

TEST_F(SettingsStore, AWriteSurvivesSigkillRightAfterTheCall)
{
    // The child works on a copy of the store but on the same file, so the parent can see its
    // writes only by reloading.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        store()->setIntegerForKey("best", 1234);
        store()->setFloatForKey("time", 1700000128.0f);
        // SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs. The
        // values survive only if each setter has handed them to the system before returning.
        raise(SIGKILL);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child died from the signal, not from an earlier failure or a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    reload();
    EXPECT_EQ(store()->getIntegerForKey("best"), 1234);
    EXPECT_EQ(store()->getFloatForKey("time"), 1700000128.0f);
}

TEST_F(SettingsStore, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // The binary case passes its length of 11 because it begins with a zero byte, at which a plain
    // C string would end.
    const std::string cases[] = {
        "{\"best\": {\"type\": \"int\", \"value\": 7}",            // cut short
        "[1, 2, 3]",                                               // not an object
        "{\"best\": {\"type\": \"int\", \"value\": \"seven\"}}",   // value of the wrong kind
        "{\"best\": {\"type\": \"int\", \"value\": 99999999999}}", // beyond an int
        "{\"best\": {\"type\": \"colour\", \"value\": 1}}",        // unknown type
        "{\"best\": 7}",                                           // no type
        "",                                                        // empty
        std::string("\x00\xff\xfe garbage", 11),                   // binary
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        // A copy left from the previous round would push the new one to another name, and the
        // checks below would read the old content.
        std::filesystem::remove(mFile + ".corrupt");
        writeFile(mFile, content);
        // Must exist before reload(), since the message is logged during the load.
        LogCapture log;
        reload();

        EXPECT_EQ(store()->getIntegerForKey("best"), 0);
        EXPECT_TRUE(log.anyLineContains(mFile)) << "the log names the file";
        ASSERT_TRUE(std::filesystem::exists(mFile + ".corrupt"));
        EXPECT_EQ(readFile(mFile + ".corrupt"), content);

        // After a rejected file the store must still accept writes and produce a file that loads.
        store()->setIntegerForKey("best", 3);
        reload();
        EXPECT_EQ(store()->getIntegerForKey("best"), 3);
    }
}

// The second copy gets a numbered suffix, so the earliest broken file stays available.
TEST_F(SettingsStore, ASecondCorruptFileDoesNotReplaceTheFirst)
{
    writeFile(mFile, "first broken");
    reload();
    writeFile(mFile, "second broken");
    reload();
    EXPECT_EQ(readFile(mFile + ".corrupt"), "first broken");
    EXPECT_EQ(readFile(mFile + ".corrupt.1"), "second broken");
}

TEST_F(SettingsStore, ConcurrentWritersToDifferentKeysLoseNothing)
{
    constexpr int kWritesPerThread = 60;
    // Values start at 1 because an absent key reads as 0; a lost write for i = 0 would otherwise
    // go unnoticed.
    const auto writer = [](const std::string& prefix) {
        for (int i = 0; i < kWritesPerThread; ++i)
            UserDefault::getInstance()->setIntegerForKey((prefix + std::to_string(i)).c_str(), i + 1);
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    // Both writers must finish before reload(), which replaces the values they are adding to.
    a.join();
    b.join();

    reload();
    for (int i = 0; i < kWritesPerThread; ++i) {
        EXPECT_EQ(store()->getIntegerForKey(("a" + std::to_string(i)).c_str()), i + 1);
        EXPECT_EQ(store()->getIntegerForKey(("b" + std::to_string(i)).c_str()), i + 1);
    }
}

TEST(SettingsStoreFile, DefaultsToTheWritableDirectoryAndLoadsOnFirstUse)
{
    // Runs in a fresh process, so nothing has pointed the store anywhere yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again and runs this test from its top, so the
    // child makes its own directory and file before it reaches the block below.
    ScratchDir dir;
    writeFile(dir / "UserDefault.json", "{\"best\": {\"type\": \"int\", \"value\": 77}}");
    // The writable path is set before the first use of the store, which then has to find the file
    // by itself. The exit code carries both results back: 0 only if the value was loaded and the
    // path matches.
    EXPECT_EXIT(
        {
            engine::FileUtils::getInstance()->setWritablePath(dir.path());
            UserDefault* store = UserDefault::getInstance();
            const bool loaded = store->getIntegerForKey("best") == 77;
            const bool named = store->getFilePath() == dir / "UserDefault.json";
            std::filesystem::remove_all(dir.path()); // _exit skips the destructor
            _exit(loaded && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
