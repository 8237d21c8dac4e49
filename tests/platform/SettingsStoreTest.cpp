#include "PlatformTestSupport.h"
#include "support/ChildProgram.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::SettingsStore;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

namespace {

// The store is a singleton, so each test points it at a file in its own scratch directory, which
// also drops the values of the test before.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFile = mDir / "settings.json";
        store()->useFile(mFile);
    }
    // Reads the file again into a store that starts from nothing, as the next start of the game does.
    void reload() { store()->useFile(mFile); }
    static SettingsStore* store() { return SettingsStore::instance(); }

    ScratchDir mDir;
    std::string mFile;
};

// Values are compared by bit pattern because == calls -0.0 and 0.0 equal and a NaN unequal to
// itself.
uint32_t bitsOf(float f)
{
    return std::bit_cast<uint32_t>(f);
}
uint64_t bitsOf(double d)
{
    return std::bit_cast<uint64_t>(d);
}

TEST_F(SettingsStoreTest, AbsentKeysReadAsZeroValues)
{
    // No default can be passed, so a caller cannot tell a missing key from a stored zero, false or
    // empty string.
    EXPECT_FALSE(store()->getBool("absent"));
    EXPECT_EQ(store()->getInt("absent"), 0);
    EXPECT_EQ(store()->getFloat("absent"), 0.0f);
    EXPECT_EQ(store()->getDouble("absent"), 0.0);
    EXPECT_EQ(store()->getString("absent"), "");
}

TEST_F(SettingsStoreTest, EachTypeSurvivesAFreshLoad)
{
    store()->setBool("sound", true);
    store()->setBool("music", false);
    store()->setInt("best", 2147483647);
    store()->setInt("lowest", INT_MIN);
    // 0.1 has no exact binary form, so a text form with too few digits would come back as a
    // neighbouring value. The float and the double are different numbers and each has to keep its
    // own precision.
    store()->setFloat("volume", 0.1f);
    store()->setDouble("ratio", 0.1);
    // Quotes and a newline need escaping in JSON, and the other characters are multi-byte.
    store()->setString("name", "Quorvale \"é\" \n 日本");
    store()->setString("empty", "");
    store()->setInt("best", 41); // overwrite keeps the last value

    // No waitUntilWritten comes first, so this counts on pending writes being in the file by the
    // time it is read.
    reload();
    EXPECT_TRUE(store()->getBool("sound"));
    EXPECT_FALSE(store()->getBool("music"));
    EXPECT_EQ(store()->getInt("best"), 41);
    EXPECT_EQ(store()->getInt("lowest"), INT_MIN);
    EXPECT_EQ(bitsOf(store()->getFloat("volume")), bitsOf(0.1f));
    EXPECT_EQ(bitsOf(store()->getDouble("ratio")), bitsOf(0.1));
    EXPECT_EQ(store()->getString("name"), "Quorvale \"é\" \n 日本");
    EXPECT_EQ(store()->getString("empty"), "");
    EXPECT_FALSE(std::filesystem::exists(mFile + ".tmp"));
}

TEST_F(SettingsStoreTest, FloatsNearTwoToTheThirtyHoldMultiplesOf128)
{
    // Between 2^30 and 2^31 a float holds only multiples of 128; halfway cases round to an even multiple.
    struct Case {
        float added;
        int64_t expected;
    };
    // 1700000000 is 128 times 13281250, so it is exact. Adding 64 is a tie and goes to the even
    // multiple, back down to 1700000000; adding 192 is a tie between 13281251 and 13281252 and
    // goes up to 1700000256. Subtracting 65 passes the halfway point and gives 1699999872.
    const Case cases[] = {
        {0.0f, 1700000000},   {1.0f, 1700000000},   {63.0f, 1700000000},    {64.0f, 1700000000},
        {65.0f, 1700000128},  {128.0f, 1700000128}, {192.0f, 1700000256},   {200.0f, 1700000256},
        {-64.0f, 1700000000}, {-65.0f, 1699999872}, {12345.0f, 1700012288}, {0.5f, 1700000000},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float written = 1700000000.0f + cases[i].added;
        // Checks the arithmetic before the store is involved, so a later mismatch can only come
        // from saving or loading.
        ASSERT_EQ(static_cast<int64_t>(written), cases[i].expected) << "case " << i;
        store()->setFloat(("score" + std::to_string(i)).c_str(), written);
    }
    reload();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float read = store()->getFloat(("score" + std::to_string(i)).c_str());
        // The sum is worked out again rather than remembered, and has to give the same bits as the
        // loaded value.
        EXPECT_EQ(bitsOf(read), bitsOf(1700000000.0f + cases[i].added)) << "case " << i;
        EXPECT_EQ(static_cast<int64_t>(read), cases[i].expected) << "case " << i;
        EXPECT_EQ(static_cast<int64_t>(read) % 128, 0) << "case " << i;
    }
}

TEST_F(SettingsStoreTest, UnusualFloatingValuesRoundTripBitExactly)
{
    // Infinity and NaN have no JSON number form, so they need a notation of their own in the file.
    // 16777217 is 2^24 + 1, which a float cannot hold, so the value tested is really 16777216.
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
    // The last entry is 2^53 + 1, one past the range where doubles hold every integer, and rounds
    // to 9007199254740992 before it is stored.
    const double doubles[] = {-0.0,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              1.0 / 3.0,
                              9007199254740993.0};
    // The prefixes f and d keep the two lists apart, as both count from 0.
    for (size_t i = 0; i < std::size(floats); ++i)
        store()->setFloat(("f" + std::to_string(i)).c_str(), floats[i]);
    for (size_t i = 0; i < std::size(doubles); ++i)
        store()->setDouble(("d" + std::to_string(i)).c_str(), doubles[i]);
    reload();
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(bitsOf(store()->getFloat(("f" + std::to_string(i)).c_str())), bitsOf(floats[i])) << i;
    for (size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(bitsOf(store()->getDouble(("d" + std::to_string(i)).c_str())), bitsOf(doubles[i])) << i;
}

TEST_F(SettingsStoreTest, ReadingAsAnotherTypeConvertsOrReadsAbsent)
{
    store()->setInt("int", 5);
    store()->setInt("zero", 0);
    store()->setBool("bool", true);
    store()->setFloat("float", 2.75f);
    store()->setDouble("huge", 1e300);
    store()->setDouble("nan", std::numeric_limits<double>::quiet_NaN());
    store()->setString("word", "abc");
    store()->setString("number", "12");
    store()->setString("true", "true");

    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    };
    // Numbers convert among themselves: 2.75 as an int is cut to 2, and 1e300 stops at INT_MAX.
    // Strings are parsed, so 12 reads as a number, while the word true counts as a bool but gives
    // 0 as a number. Nothing is turned into a string: a number read that way gives the empty one.
    const Case cases[] = {
        {"int", true, 5, 5.0, ""},        {"zero", false, 0, 0.0, ""},        {"bool", true, 1, 1.0, ""},
        {"float", true, 2, 2.75, ""},     {"huge", true, INT_MAX, 1e300, ""}, {"word", false, 0, 0.0, "abc"},
        {"number", true, 12, 12.0, "12"}, {"true", true, 0, 0.0, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store()->getBool(c.key), c.asBool);
        EXPECT_EQ(store()->getInt(c.key), c.asInt);
        EXPECT_EQ(store()->getDouble(c.key), c.asDouble);
        EXPECT_EQ(store()->getString(c.key), c.asString);
    }
    // 1e300 is far beyond the largest float, about 3.4e38.
    EXPECT_EQ(store()->getFloat("huge"), std::numeric_limits<float>::infinity());
    // Converting a NaN to int is undefined in C++, so the store has to pick a value itself. The
    // key is left out of the table because a NaN would fail the equality check on doubles.
    EXPECT_EQ(store()->getInt("nan"), 0);
    EXPECT_FLOAT_EQ(store()->getFloat("int"), 5.0f);
}

TEST_F(SettingsStoreTest, AWriteSurvivesSigkillOnceWritten)
{
    // The child writes both values, waits until they are written and kills itself.
    const testsupport::Child child = testsupport::startChild({"settings-kill", mDir.path().string()});
    ASSERT_GE(child.pid, 0);
    close(child.out);
    const int status = testsupport::waitForChild(child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    reload();
    EXPECT_EQ(store()->getInt("best"), 1234);
    EXPECT_EQ(store()->getFloat("time"), 1700000128.0f);
}

// A disk that keeps every write waiting until the test lets it go on: each write of the settings
// file waits for a byte on a pipe.
class HeldDisk {
public:
    HeldDisk()
    {
        if (pipe(mFds) != 0) mFds[0] = mFds[1] = -1;
        const int readEnd = mFds[0];
        engine::Files::setWriteCheck([readEnd](const std::string&) {
            char byte = 0;
            while (read(readEnd, &byte, 1) < 0 && errno == EINTR) {
            }
            return byte == 'w'; // 'f' fails the write as a full disk does
        });
    }
    ~HeldDisk()
    {
        engine::Files::setWriteCheck(nullptr);
        release('w', 64); // a write still waiting goes on
        close(mFds[0]);
        close(mFds[1]);
    }
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    // Lets `count` writes go on, each written ('w') or failed ('f').
    void release(char how, int count = 1) const
    {
        for (int i = 0; i < count; ++i)
            if (write(mFds[1], &how, 1) != 1) return;
    }

private:
    int mFds[2] = {-1, -1};
};

TEST_F(SettingsStoreTest, APlainExitWaitsForTheWriter)
{
    // The child saves a value and calls exit() at once; nothing of its own waits for the disk. Its
    // disk holds every write until the file "release" is there.
    const testsupport::Child child = testsupport::startChild({"settings-exit", mDir.path().string()});
    ASSERT_GE(child.pid, 0);
    close(child.out);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) != 0) {
        ADD_FAILURE() << "the child ended with its write still on its way";
        return;
    }
    writeFile(mDir / "release", "");
    status = testsupport::waitForChild(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    reload();
    EXPECT_EQ(store()->getInt("best"), 1234);
}

// The disk is made to hang: each write waits until the test lets it go on. The writes of the
// caller go on regardless; the held write then fails and says so, and the next one puts the whole
// store on disk.
TEST_F(SettingsStoreTest, WritesDoNotWaitForAStuckDiskAndTheNextWriteCarriesEverything)
{
    const HeldDisk disk;
    testsupport::LogCapture log;
    for (int stars = 1; stars <= 5; ++stars)
        store()->setInt("stars", stars); // returns though the writer cannot
    EXPECT_EQ(store()->getInt("stars"), 5);

    disk.release('f');     // the write that was held fails
    disk.release('w', 16); // the ones queued behind it (saves of the whole store, merged) go on
    store()->waitUntilWritten();
    EXPECT_TRUE(log.contains("kept in memory only"));

    store()->setInt("after", 1);
    disk.release('w');
    store()->waitUntilWritten();
    engine::Files::setWriteCheck(nullptr);
    reload();
    EXPECT_EQ(store()->getInt("stars"), 5);
    EXPECT_EQ(store()->getInt("after"), 1);
}

// What is found where the store's file should be and cannot be read as a file (a directory, a pipe
// nobody writes into) is moved aside like a damaged file, and the store starts fresh and writes.
TEST_F(SettingsStoreTest, ADirectoryOrAPipeInTheFilesPlaceIsMovedAsideAndTheStoreStartsFresh)
{
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a directory",
         [](const std::string& path) {
             std::filesystem::create_directories(path);
             writeFile(path + "/inside", "kept");
         }},
        {"a pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(mFile);
        c.make(mFile);
        LogCapture log;
        reload();
        EXPECT_EQ(store()->getInt("best"), 0);
        EXPECT_TRUE(log.contains("cannot read " + mFile)) << "the log names the file";
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(mFile + ".corrupt")));

        store()->setInt("best", 3);
        reload();
        EXPECT_EQ(store()->getInt("best"), 3);
        EXPECT_TRUE(std::filesystem::is_regular_file(mFile));
    }
    EXPECT_EQ(readFile(mFile + ".corrupt/inside"), "kept") << "what the directory held is kept";
}

// A link planted under the store's temporary name, to a file outside the data directory: writing
// the store never writes through it.
TEST_F(SettingsStoreTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed)
{
    const std::string victim = mDir / "victim.txt";
    writeFile(victim, "not the game's");
    ASSERT_EQ(symlink(victim.c_str(), (mFile + ".tmp").c_str()), 0);
    store()->setInt("best", 12);
    store()->waitUntilWritten();
    EXPECT_EQ(readFile(victim), "not the game's");
    reload();
    EXPECT_EQ(store()->getInt("best"), 12);
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // One bad entry condemns the whole file. The first case lacks only its final brace, and
    // 99999999999 is valid JSON but above 2147483647. The binary case gives its length, 11,
    // because it begins with a zero byte.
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
        // Without this the next case would find the name taken and be kept under a numbered one.
        std::filesystem::remove(mFile + ".corrupt");
        writeFile(mFile, content);
        LogCapture log;
        reload();

        EXPECT_EQ(store()->getInt("best"), 0);
        EXPECT_TRUE(log.contains(mFile)) << "the log names the file";
        ASSERT_TRUE(std::filesystem::exists(mFile + ".corrupt"));
        // The kept copy must match byte for byte, so nothing of the player's data is lost.
        EXPECT_EQ(readFile(mFile + ".corrupt"), content);

        // A broken file must not leave the store unusable: saving and loading work again straight
        // away.
        store()->setInt("best", 3);
        reload();
        EXPECT_EQ(store()->getInt("best"), 3);
    }
}

TEST_F(SettingsStoreTest, ASecondCorruptFileDoesNotReplaceTheFirst)
{
    // The second file gets the suffix .corrupt.1, so the earliest copy, perhaps the only one with
    // real data, stays as it was.
    writeFile(mFile, "first broken");
    reload();
    writeFile(mFile, "second broken");
    reload();
    EXPECT_EQ(readFile(mFile + ".corrupt"), "first broken");
    EXPECT_EQ(readFile(mFile + ".corrupt.1"), "second broken");
}

TEST_F(SettingsStoreTest, ConcurrentWritersToDifferentKeysLoseNothing)
{
    constexpr int kWritesPerThread = 60;
    // Values start at 1, so a lost write, which reads as 0, cannot pass for a stored one. The
    // prefixes make 120 different keys.
    const auto writer = [](const std::string& prefix) {
        for (int i = 0; i < kWritesPerThread; ++i)
            SettingsStore::instance()->setInt((prefix + std::to_string(i)).c_str(), i + 1);
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();

    reload();
    for (int i = 0; i < kWritesPerThread; ++i) {
        EXPECT_EQ(store()->getInt(("a" + std::to_string(i)).c_str()), i + 1);
        EXPECT_EQ(store()->getInt(("b" + std::to_string(i)).c_str()), i + 1);
    }
}

TEST(SettingsStoreFile, DefaultsToTheWritableDirectoryAndLoadsOnFirstUse)
{
    // Runs in a fresh process, so nothing has pointed the store anywhere yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again for the child, which runs this body from
    // the top and so makes a directory and file of its own.
    ScratchDir dir;
    writeFile(dir / "settings.json", "{\"best\": {\"type\": \"int\", \"value\": 77}}");
    // The writable directory has to be set before the store is first used, since that is when it
    // settles on a file and loads it. The result travels back as the exit code.
    EXPECT_EXIT(
        {
            engine::Files::instance()->setWritableDir(dir.path());
            SettingsStore* store = SettingsStore::instance();
            const bool loaded = store->getInt("best") == 77;
            const bool named = store->filePath() == dir / "settings.json";
            std::filesystem::remove_all(dir.path()); // _exit skips the destructor
            _exit(loaded && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST_F(SettingsStoreTest, EveryBatchWrittenIsOnDiskWheneverTheProcessIsKilled)
{
    // A child saves two values a frame, each frame one batch, and reports each frame whose writing
    // has ended; it is killed at a random moment. Whatever it reported is on disk, and both values of a frame
    // arrive together.
    std::mt19937 random(20261224);
    for (int round = 0; round < 12; ++round) {
        const testsupport::Child child = testsupport::startChild({"settings-frames", mDir.path().string()});
        ASSERT_GE(child.pid, 0);
        const int wanted = std::uniform_int_distribution<int>(1, 40)(random);
        int reported = 0, frame = 0;
        while (reported < wanted && read(child.out, &frame, sizeof frame) == sizeof frame)
            reported = frame;
        kill(child.pid, SIGKILL);
        for (int late : testsupport::reportsOf(child.out))
            reported = late; // frames that ended before the kill landed
        close(child.out);
        ASSERT_NE(testsupport::waitForChild(child), -1);

        reload();
        EXPECT_GE(store()->getInt("first"), reported) << "round " << round;
        EXPECT_EQ(store()->getInt("first"), store()->getInt("second")) << "round " << round;
    }
}

TEST_F(SettingsStoreTest, WritesInsideABatchWaitForItsEndAndOthersDoNot)
{
    store()->beginBatch();
    store()->setInt("framed", 1);
    EXPECT_EQ(store()->getInt("framed"), 1) << "read back at once";
    store()->flush();
    store()->waitUntilWritten();
    // readFile gives an empty string if the file does not exist yet, which passes this check too.
    EXPECT_EQ(readFile(mFile).find("framed"), std::string::npos) << "a flush inside a batch waits for its end";
    store()->endBatch();
    store()->waitUntilWritten();
    EXPECT_NE(readFile(mFile).find("framed"), std::string::npos);

    // Shows that endBatch really closed the batch and did not leave later writes waiting.
    store()->setInt("alone", 2);
    store()->waitUntilWritten();
    EXPECT_NE(readFile(mFile).find("alone"), std::string::npos) << "outside a batch a write goes to disk by itself";
}

} // namespace

namespace {

TEST_F(SettingsStoreTest, AFramesWritesReachTheDiskTogetherWhenTheFrameEnds)
{
    engine::Director* director = engine::Director::instance();
    // The director is shared by the whole process, so it is reset before and after the test.
    director->reset();
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    director->runFirstScene(scene);
    std::string seenDuringTheFrame;
    scene->runAfter(
        [&](float) {
            store()->setInt("stars", 120);
            store()->setInt("best", 33);
            // Reads the file in the middle of the frame, after both setters have run, to show that
            // they wrote nothing yet.
            seenDuringTheFrame = readFile(mFile);
        },
        0, "save");
    // One step runs the callback and ends the frame; the test opens no batch itself, so the
    // grouping comes from the director.
    director->advance(1.0f / 60);
    store()->waitUntilWritten();
    // Checked together with the two finds below: neither value early, both present once the frame
    // is over.
    EXPECT_EQ(seenDuringTheFrame.find("stars"), std::string::npos);
    const std::string after = readFile(mFile);
    EXPECT_NE(after.find("stars"), std::string::npos);
    EXPECT_NE(after.find("best"), std::string::npos);
    director->reset();
}

} // namespace
