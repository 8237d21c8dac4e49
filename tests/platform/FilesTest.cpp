/*
 * Checks how engine::Files finds, reads and writes files, using real files in a scratch directory.
 * The fixture lays out two small trees, a test points the search list at them, and the results are
 * compared with what is on disk. The Files instance is shared between tests, so the fixture saves
 * the search list and puts it back, while tests that change the writable directory, the
 * environment or the working directory undo that themselves. Planted links, pipes and a second
 * thread cover the less ordinary conditions.
 */
#include "PlatformTestSupport.h"

#include "engine/Files.h"

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using engine::Files;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::ScopedEnv;
using platform_test::ScratchDir;
using platform_test::writeFile;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedPaths = files()->searchDirs();
        std::filesystem::create_directories(mDir / "first");
        std::filesystem::create_directories(mDir / "second/sub");
        // both.txt exists in both trees with different content, so a result shows which directory
        // won; the other two names can come from the second tree only.
        writeFile(mDir / "first/both.txt", "from first");
        writeFile(mDir / "second/both.txt", "from second");
        writeFile(mDir / "second/only-second.txt", "only");
        writeFile(mDir / "second/sub/nested.txt", "nested");
    }
    // Also runs after an ASSERT has ended the test body early, so the next test does not inherit a
    // list that points into this scratch directory.
    void TearDown() override { files()->setSearchDirs(mSavedPaths); }
    static Files* files() { return Files::instance(); }

    ScratchDir mDir;
    std::vector<std::string> mSavedPaths;
};

TEST_F(FilesTest, SearchPathsAreNormalisedOrderedAndUnique)
{
    // "first" and "first/" count as one directory, so three entries leave first/ and second/.
    // Adding second again changes nothing, and front goes ahead of both although no such directory
    // was created.
    files()->setSearchDirs({mDir / "first", mDir / "second/", mDir / "first/"});
    files()->addSearchDir(mDir / "second");
    files()->addSearchDir(mDir / "front", true);
    const std::vector<std::string> expected = {mDir / "front/", mDir / "first/", mDir / "second/"};
    EXPECT_EQ(files()->searchDirs(), expected);
}

TEST_F(FilesTest, FullPathFollowsTheSearchOrder)
{
    files()->setSearchDirs({mDir / "first", mDir / "second"});
    struct Case {
        std::string name;
        // Empty when no file is to be found; the loop derives the expected answer of exists() from
        // this too.
        std::string expected;
    };
    const Case cases[] = {
        {"both.txt", mDir / "first/both.txt"},
        {"only-second.txt", mDir / "second/only-second.txt"},
        {"sub/nested.txt", mDir / "second/sub/nested.txt"},
        {"nested.txt", ""},
        {"missing.txt", ""},
        {"sub", ""}, // a directory is not a file
        {"", ""},
        {mDir / "second/both.txt", mDir / "second/both.txt"}, // absolute: as it is
        {mDir / "elsewhere/both.txt", ""},                    // absolute: not looked up by base name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files()->resolve(c.name), c.expected) << c.name;
        EXPECT_EQ(files()->exists(c.name), !c.expected.empty()) << c.name;
    }

    std::filesystem::create_directories(mDir / "third");
    writeFile(mDir / "third/both.txt", "from third");
    // both.txt has already resolved to first in the loop above, so an answer remembered from
    // before the list changed would show up here.
    files()->addSearchDir(mDir / "third", true);
    EXPECT_EQ(files()->resolve("both.txt"), mDir / "third/both.txt") << "a path added in front wins";
    // The list is third, first, second at this point. The front flag does not move a directory
    // that is already listed; if it did, second/both.txt would win.
    files()->addSearchDir(mDir / "second", true);
    EXPECT_EQ(files()->resolve("both.txt"), mDir / "third/both.txt") << "adding a known path again does nothing";
}

TEST_F(FilesTest, RelativeNameFallsBackToTheWorkingDirectory)
{
    files()->setSearchDirs({mDir / "first"});
    // The working directory belongs to the whole process. Both lookups are stored and the old
    // directory is restored before anything is checked, so a failure cannot leave other tests
    // running elsewhere.
    const std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(mDir / "second");
    const std::string found = files()->resolve("only-second.txt");
    const std::string preferred = files()->resolve("both.txt");
    std::filesystem::current_path(saved);
    // The match in the working directory comes back as the relative name it was asked for, not as
    // a full path.
    EXPECT_EQ(found, "only-second.txt");
    EXPECT_EQ(preferred, mDir / "first/both.txt") << "search paths come before the working directory";
}

TEST_F(FilesTest, ReadsWholeFilesThroughSearchPathsAndLogsMisses)
{
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after "a". The 0xff byte and the newline show that reading neither converts nor trims.
    const std::string binary("a\0b\xff\n", 5);
    writeFile(mDir / "second/blob.bin", binary);
    files()->setSearchDirs({mDir / "first", mDir / "second"});

    EXPECT_EQ(files()->readText("both.txt"), "from first");
    EXPECT_EQ(files()->readText("blob.bin"), binary);
    std::vector<unsigned char> data;
    ASSERT_TRUE(files()->readBytes("blob.bin", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);

    LogCapture log;
    EXPECT_EQ(files()->readText("no-such-file.txt"), "");
    // data still holds the five bytes of blob.bin, so the next check proves that a failed read
    // empties the caller's buffer.
    EXPECT_FALSE(files()->readBytes("no-such-data.bin", data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(log.contains("no-such-file.txt"));
    EXPECT_TRUE(log.contains("no-such-data.bin"));
}

TEST_F(FilesTest, WriteReplacesTheFileWholeAndLeavesNoTemporary)
{
    const std::string target = mDir / "out.txt";
    // The longer text goes first so that a write which merely overwrote the start of the file
    // would leave a visible tail behind "new".
    ASSERT_TRUE(files()->writeText("old content that is longer", target));
    ASSERT_TRUE(files()->writeText("new", target));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir.path()), {}), 3) << "first, second, out.txt";

    LogCapture log;
    // The parent directory does not exist, and writeText does not create it: the write fails and
    // the log names the full path.
    const std::string unreachable = mDir / "no-dir/out.txt";
    EXPECT_FALSE(files()->writeText("x", unreachable));
    EXPECT_TRUE(log.contains(unreachable));
}

// What may lie beside a file the game writes: a link planted under the temporary name of an
// earlier build (".tmp"), one under a name a write could pick, a link where the file itself goes,
// and a killed run's leftover temporary file. None of their targets is ever written, the write
// lands whole, and nothing of the write is left beside the file.
struct Planted {
    const char* name;    // beside "out.txt"
    bool pointsOutside;  // a link to a file outside the data directory, or else a plain file
    bool removedByWrite; // a leftover of ours, which the first write clears away
};

// Takes the scratch trees and the restoring of the search list from FilesTest and adds one Planted
// case per run.
class FilesPlanted : public FilesTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(FilesPlanted, AWriteNeverOpensWhatWasPlantedBesideItsFile)
{
    const Planted& planted = GetParam();
    const std::string victim = mDir / "victim.txt";
    writeFile(victim, "not the game's");
    const std::string target = mDir / "out.txt";
    const std::string plantedPath = std::string(mDir / "") + planted.name;
    if (planted.pointsOutside)
        ASSERT_EQ(symlink(victim.c_str(), plantedPath.c_str()), 0);
    else
        writeFile(plantedPath, "left by a killed run");

    ASSERT_TRUE(files()->writeText("the new content", target));
    // The first write meets the planted entry; the second meets the regular file which the first
    // one left, and must replace that as well.
    ASSERT_TRUE(files()->writeText("the newest content", target));
    EXPECT_EQ(readFile(victim), "not the game's");
    EXPECT_EQ(readFile(target), "the newest content");
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::is_symlink(target, ec)) << "a link in the file's place is replaced";
    // symlink_status looks at the entry itself, so a planted link counts as present without its
    // target being consulted.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(plantedPath)), !planted.removedByWrite);
    for (const auto& entry : std::filesystem::directory_iterator(mDir.path()))
        EXPECT_EQ(entry.path().filename().string().find("out.txt.tmp-"), std::string::npos)
            << entry.path() << " is left beside the file";
}

// Plain "out.txt.tmp" stays, while the two names of the form "out.txt.tmp-number-hex" are cleared
// away, be they link or file. For "out.txt" removedByWrite is false because the path still exists
// afterwards, now as a regular file.
INSTANTIATE_TEST_SUITE_P(Cases, FilesPlanted,
                         ::testing::Values(Planted{"out.txt.tmp", true, false},
                                           Planted{"out.txt.tmp-1-00000000", true, true},
                                           Planted{"out.txt", true, false},
                                           Planted{"out.txt.tmp-4242-deadbeef", false, true}));

// A directory, a pipe nobody writes into or a missing file where a file is read is refused at once
// with its reason; a pipe would keep the reader waiting for ever.
TEST_F(FilesTest, ReadingAtAPathTakesOnlyARegularFile)
{
    const std::string directory = mDir / "a-directory";
    std::filesystem::create_directories(directory);
    const std::string pipe = mDir / "a-pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string plain = mDir / "plain.txt";
    writeFile(plain, std::string("bytes\0and more", 14));

    const struct {
        std::string path;
        bool read;
        const char* why;
    } cases[] = {
        {directory, false, "it is a directory"},
        {pipe, false, "it is not a regular file"},
        {std::string(mDir / "missing.txt"), false, "No such file"},
        {plain, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts with old text so that a refused read has to clear it, not just leave it alone.
        std::string text = "stale", why;
        EXPECT_EQ(files()->readFileAt(c.path, text, why), c.read);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(text, c.read ? std::string("bytes\0and more", 14) : std::string());
    }
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithASlash)
{
    files()->setWritableDir(mDir / "data/deeper");
    // Read before the setting is reset on the next line, since the checks need the directory
    // chosen by this test.
    const std::string path = files()->writableDir();
    files()->setWritableDir("");
    EXPECT_EQ(path, mDir / "data/deeper/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(FilesTest, DefaultWritablePathFollowsTheUsersDataDirectory)
{
    struct Case {
        const char* xdg;
        std::string home;
        std::string expected;
    };
    const Case cases[] = {
        {"", mDir / "home", mDir / "home/.local/share/quorvale/"},
        {"relative/data", mDir / "home", mDir / "home/.local/share/quorvale/"}, // XDG wants absolute paths
        {nullptr, mDir / "home", mDir / "home/.local/share/quorvale/"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home.c_str());
        // Set again for each case, so a directory worked out under the previous environment is not
        // carried over.
        files()->setWritableDir("");
        EXPECT_EQ(files()->writableDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    {
        const std::string xdgDir = mDir / "xdg";
        ScopedEnv xdg("XDG_DATA_HOME", xdgDir.c_str());
        files()->setWritableDir("");
        EXPECT_EQ(files()->writableDir(), mDir / "xdg/quorvale/");
        EXPECT_TRUE(std::filesystem::is_directory(mDir / "xdg/quorvale"));
    }
    // Comes after the scoped variables have been restored, so later users do not keep a directory
    // inside this test's scratch space.
    files()->setWritableDir("");
}

} // namespace

namespace {

// Run under ThreadSanitizer by the test script: the search paths were handed out by reference,
// without the lock, while another thread added to them (the localisation reader does).
TEST_F(FilesTest, SearchPathsReadWhileAnotherThreadAddsThemAreWholeCopies)
{
    files()->setSearchDirs({mDir / "first"});
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The 200 names are all different, so none is dropped as a duplicate. Even numbers go to
        // the front and odd ones to the back, which shifts the existing entries as well as growing
        // the list.
        for (int i = 0; i < 200; ++i)
            files()->addSearchDir(mDir / ("added-" + std::to_string(i)), i % 2 == 0);
        done = true;
    });
    size_t largest = 0;
    while (!done) {
        const std::vector<std::string> paths = files()->searchDirs();
        largest = std::max(largest, paths.size());
        // first stays in the list throughout and the added directories do not exist, so both.txt
        // must be found at each moment. EXPECT lets the loop carry on to the join; returning early
        // with the thread still joinable would end the process.
        EXPECT_FALSE(files()->resolve("both.txt").empty());
    }
    writer.join();
    // The one directory set at the start plus 200 added makes 201.
    EXPECT_EQ(files()->searchDirs().size(), 201u);
    EXPECT_LE(largest, 201u);
}

} // namespace
