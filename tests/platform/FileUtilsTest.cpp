/*
 * Exercises file lookup, reading, atomic-style writing and the choice of the writable directory
 * against real files in a scratch tree. The tests share one FileUtils instance, so whatever a test
 * changes there outlives it unless undone: the fixture saves and restores the search paths, and
 * the tests that move the writable path reset it themselves. Expected contents are written and
 * read back through the support helpers, so a fault in the tested reader or writer cannot hide
 * itself.
 */
#include "PlatformTestSupport.h"

#include "engine/FileUtils.h"

#include <unistd.h>

using engine::FileUtils;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::ScopedEnv;
using platform_test::ScratchDir;
using platform_test::writeFile;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own scratch tree, while the
// object behind files() stays the same throughout.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedPaths = files()->getSearchPaths();
        std::filesystem::create_directories(mDir / "first");
        std::filesystem::create_directories(mDir / "second/sub");
        // The two both.txt files differ in content, so a read shows which directory won; the other
        // two exist only under second, to prove that the search moves on past first.
        writeFile(mDir / "first/both.txt", "from first");
        writeFile(mDir / "second/both.txt", "from second");
        writeFile(mDir / "second/only-second.txt", "only");
        writeFile(mDir / "second/sub/nested.txt", "nested");
    }
    // Runs even after a failed ASSERT has left the test body early, and before mDir is destroyed.
    void TearDown() override { files()->setSearchPaths(mSavedPaths); }
    static FileUtils* files() { return FileUtils::getInstance(); }

    ScratchDir mDir;
    std::vector<std::string> mSavedPaths;
};

TEST_F(Files, SearchPathsAreNormalisedOrderedAndUnique)
{
    // Each path gains a trailing slash before duplicates are dropped, so first and first/ count as
    // one and three entries become two. Adding second then changes nothing, and front goes to the
    // head although no such directory exists on disk.
    files()->setSearchPaths({mDir / "first", mDir / "second/", mDir / "first/"});
    files()->addSearchPath(mDir / "second");
    files()->addSearchPath(mDir / "front", true);
    const std::vector<std::string> expected = {mDir / "front/", mDir / "first/", mDir / "second/"};
    EXPECT_EQ(files()->getSearchPaths(), expected);
}

TEST_F(Files, FullPathFollowsTheSearchOrder)
{
    files()->setSearchPaths({mDir / "first", mDir / "second"});
    struct Case {
        std::string name;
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
    // An empty expected path means not found, so the existence check must agree with the lookup in
    // every row.
    for (const Case& c : cases) {
        EXPECT_EQ(files()->fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_EQ(files()->isFileExist(c.name), !c.expected.empty()) << c.name;
    }

    std::filesystem::create_directories(mDir / "third");
    writeFile(mDir / "third/both.txt", "from third");
    // Until now first/both.txt won; the new directory has to take effect for a name that was
    // already looked up.
    files()->addSearchPath(mDir / "third", true);
    EXPECT_EQ(files()->fullPathForFilename("both.txt"), mDir / "third/both.txt") << "a path added in front wins";
    // second is already listed, so asking for it in front must not move it. If it did,
    // second/both.txt would win here.
    files()->addSearchPath(mDir / "second", true);
    EXPECT_EQ(files()->fullPathForFilename("both.txt"), mDir / "third/both.txt")
        << "adding a known path again does nothing";
}

TEST_F(Files, RelativeNameFallsBackToTheWorkingDirectory)
{
    files()->setSearchPaths({mDir / "first"});
    // The working directory belongs to the whole process, so both lookups are stored while it is
    // changed and checked only after it has been put back.
    const std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(mDir / "second");
    const std::string found = files()->fullPathForFilename("only-second.txt");
    const std::string preferred = files()->fullPathForFilename("both.txt");
    std::filesystem::current_path(saved);
    // A hit in the working directory comes back as the relative name, not as an absolute path.
    EXPECT_EQ(found, "only-second.txt");
    EXPECT_EQ(preferred, mDir / "first/both.txt") << "search paths come before the working directory";
}

TEST_F(Files, ReadsWholeFilesThroughSearchPathsAndLogsMisses)
{
    // The explicit length keeps the zero byte inside; without it the string would end after the
    // first letter.
    const std::string binary("a\0b\xff\n", 5);
    writeFile(mDir / "second/blob.bin", binary);
    files()->setSearchPaths({mDir / "first", mDir / "second"});

    EXPECT_EQ(files()->getStringFromFile("both.txt"), "from first");
    EXPECT_EQ(files()->getStringFromFile("blob.bin"), binary);
    std::vector<unsigned char> data;
    ASSERT_TRUE(files()->getDataFromFile("blob.bin", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);

    LogCapture log;
    EXPECT_EQ(files()->getStringFromFile("no-such-file.txt"), "");
    // data still holds the five bytes of blob.bin, so the emptiness check below shows that a
    // failed read clears the caller's buffer.
    EXPECT_FALSE(files()->getDataFromFile("no-such-data.bin", data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(log.anyLineContains("no-such-file.txt"));
    EXPECT_TRUE(log.anyLineContains("no-such-data.bin"));
}

TEST_F(Files, WriteReplacesTheFileWholeAndLeavesNoTemporary)
{
    const std::string target = mDir / "out.txt";
    // The first text is the longer one, so a write that did not replace the whole file would leave
    // its tail behind the second.
    ASSERT_TRUE(files()->writeStringToFile("old content that is longer", target));
    ASSERT_TRUE(files()->writeStringToFile("new", target));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    LogCapture log;
    // The parent directory no-dir is not created by the write, so the call has to fail, and the
    // log must name the full path.
    const std::string unreachable = mDir / "no-dir/out.txt";
    EXPECT_FALSE(files()->writeStringToFile("x", unreachable));
    EXPECT_TRUE(log.anyLineContains(unreachable));
}

TEST_F(Files, WritablePathIsCreatedAndEndsWithASlash)
{
    // Neither data nor deeper exists yet, so both levels have to be created.
    files()->setWritablePath(mDir / "data/deeper");
    const std::string path = files()->getWritablePath();
    // The path is already held in a local string, so the shared instance can be reset before the
    // checks.
    files()->setWritablePath("");
    EXPECT_EQ(path, mDir / "data/deeper/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(Files, DefaultWritablePathFollowsTheUsersDataDirectory)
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
    // HOME points into the scratch tree as well, so the directories this creates stay out of the
    // real home.
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home.c_str());
        // Repeated after the variables change, so the default is worked out under this row's
        // environment.
        files()->setWritablePath("");
        EXPECT_EQ(files()->getWritablePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    {
        const std::string xdgDir = mDir / "xdg";
        ScopedEnv xdg("XDG_DATA_HOME", xdgDir.c_str());
        files()->setWritablePath("");
        EXPECT_EQ(files()->getWritablePath(), mDir / "xdg/quorvale/");
        EXPECT_TRUE(std::filesystem::is_directory(mDir / "xdg/quorvale"));
    }
    // Runs after the guard above has restored the variable, so later tests do not inherit the
    // scratch path.
    files()->setWritablePath("");
}

} // namespace
