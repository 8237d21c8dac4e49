// The desktop host: what the player sees of ads, and what is kept of leaderboards, reminders and
// shares in the data directory.
#include "app/AppTestSupport.h"
#include "support/LogCapture.h"
#include "support/Utf8.h"

#include "base/BuildSettings.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/Screen.h"
#include "support/Assets.h"

#include "engine/Events.h"
#include "engine/UnsavedWork.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

using nlohmann::json;

namespace {

// Stands in for the character screen: counts the gifts it is told to grant, the touches and
// back keys that reach it.
class GiftScreen : public Screen<GiftScreen>, public RewardVideoReceiver {
public:
    // Hooks up both counters once the base class is ready. If the base init fails, nothing is
    // registered.
    bool init() override
    {
        if (!Screen::init()) return false;
        auto touch = engine::TouchListener::create();
        // Counts only the start of a touch. Returning true claims the touch, so a tap sent as
        // began plus ended adds one, not two.
        touch->onBegan = [this](engine::Touch*, engine::Event*) {
            ++touches;
            return true;
        };
        engine::Director::instance()->events()->addListener(touch, this);
        AppScreens::addBackKeyListener(this, [this] { ++backs; });
        return true;
    }
    // Called through RewardVideoReceiver when a rewarded video has been closed. The tests read the
    // counter to tell a granted gift from a mere close.
    void showVideoFinished() override { ++gifts; }
    int gifts = 0, touches = 0, backs = 0;
};

// Runs a GiftScreen as the first scene, so each test can check both what the host shows or stores
// and what gets through to the screen beneath it.
class DesktopHostTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        engine::Ptr<engine::Scene> scene = GiftScreen::createScene();
        // The screen layer is the scene's first child. The raw pointer does not own it; the
        // running scene keeps it alive, so a test that replaces the scene must stop using this
        // pointer.
        screen = dynamic_cast<GiftScreen*>(scene->children().front().get());
        director()->runFirstScene(scene);
    }
    void TearDown() override
    {
        // Dropped before the base class tears down, so the pointer never outlives the scene it
        // points into.
        screen = nullptr;
        AppTest::TearDown();
    }
    // Sends began and ended at one point, 360 being the middle of the 720-wide window. Whatever
    // reacts through the main thread's queue shows its effect only after a following step().
    static void tap()
    {
        director()->events()->sendTouchBegan({360, 640});
        director()->events()->sendTouchEnded({360, 640});
    }
    // The last argument turns off parse exceptions, so a missing or damaged file gives a discarded
    // value that fails the comparison instead of throwing out of the test.
    json readJson(const std::string& name) const { return json::parse(readFile(path(name)), nullptr, false); }

    GiftScreen* screen = nullptr;
};

TEST_F(DesktopHostTest, LeaderboardsKeepTheBestScoresOfEachBoardInTheDataDirectory)
{
    // Twelve scores go in out of order, and ten stay, highest first. The two 40s both count, since
    // equal scores are not merged, and the lowest two, 2 and 1, fall off the end.
    for (int score : {12, 40, 3, 40, 7, 25, 1, 2, 4, 5, 6, 8})
        NativeController::sendLearderBoard("board_a", score);
    NativeController::sendLearderBoard("board_b", 9);
    const json boards = readJson(DesktopHost::kLeaderboardFile);
    EXPECT_EQ(boards["board_a"], json({40, 40, 25, 12, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(boards["board_b"], json({9}));

    NativeController::showLearderBoard("board_a");
    EXPECT_TRUE(logged("leaderboard board_a, best scores: 40, 40, 25, 12, 8, 7, 6, 5, 4, 3"));
    // Asking for a board that never received a score gets its own log line rather than an empty
    // list.
    NativeController::showLearderBoard("board_empty");
    EXPECT_TRUE(logged("leaderboard board_empty has no scores yet"));
}

TEST_F(DesktopHostTest, ABrokenLeaderboardFileIsKeptAsideAndHostileEntriesAreSkipped)
{
    // One stored file that is damaged in some way, and what must remain of board "b" after the
    // next score is added to it.
    struct Case {
        const char* what;
        std::string content;
        json expected; // board "b" after sending 5
        bool keptAside;
    };
    // Salvage goes entry by entry: of [7, "99", null, 1.5, {...}] only the integer 7 survives, and
    // the new 5 joins it. The last row is valid JSON padded with 2 MiB of spaces; its 1 does not
    // reach the result, so the size alone rules the file out.
    const Case cases[] = {
        {"not JSON", "{\"b\": [1, 2", json({5}), true},
        {"not an object", "[1, 2, 3]", json({5}), true},
        {"entries of the wrong kind", R"({"b": [7, "99", null, 1.5, {"x": 1}], "c": "x"})", json({7, 5}), true},
        {"a board that is no list", R"({"b": {"score": 100}})", json({5}), true},
        {"far too large", "{\"b\": [" + std::string(2 << 20, ' ') + "1]}", json({5}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the copy set aside by the previous row, so that the existence check below speaks
        // for this row only.
        std::filesystem::remove(path(std::string(DesktopHost::kLeaderboardFile) + ".broken"));
        writeFile(path(DesktopHost::kLeaderboardFile), c.content);
        // Sending a score is what makes the host read the stored file, set it aside if needed and
        // write a new one.
        NativeController::sendLearderBoard("b", 5);
        EXPECT_EQ(readJson(DesktopHost::kLeaderboardFile)["b"], c.expected);
        const std::string aside = path(std::string(DesktopHost::kLeaderboardFile) + ".broken");
        EXPECT_EQ(std::filesystem::exists(aside), c.keptAside);
        if (c.keptAside) {
            // The copy must match byte for byte, including the entries that were skipped.
            EXPECT_EQ(readFile(aside), c.content) << "nothing stored is lost";
        }
    }
}

// Deeply nested documents overflowed the stack when written back (on every new best, on every
// reminder), and grew a hundredfold when rewritten with indentation.
TEST_F(DesktopHostTest, DeeplyNestedFilesAreKeptAsideAndTheNextWriteIsSmallAndOurs)
{
    // Names which of the two host files is damaged, because the same checks run for both.
    struct Case {
        const char* what;
        const char* file;
        std::string content;
    };
    // The rows differ in depth and place: 100000 levels as the board itself, 5000 inside a board's
    // list, 50000 as the whole schedule, and 3000 inside the message of a reminder whose other
    // fields look ordinary.
    const Case cases[] = {
        {"200 KB nested leaderboards", DesktopHost::kLeaderboardFile,
         "{\"b\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"10 KB nested leaderboards", DesktopHost::kLeaderboardFile,
         "{\"b\": [" + std::string(5000, '[') + std::string(5000, ']') + "]}"},
        {"nested schedule", DesktopHost::kScheduleFile, std::string(50000, '[') + std::string(50000, ']')},
        {"nested inside a reminder", DesktopHost::kScheduleFile,
         R"([{"key": "k", "id": 1, "due": 5, "message": )" + std::string(3000, '[') + std::string(3000, ']') + "}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string aside = path(std::string(c.file) + ".broken");
        std::filesystem::remove(aside);
        writeFile(path(c.file), c.content);
        // Clears earlier lines, so the "kept aside" message found below was logged for this row.
        clearLog();
        // Both writers run for every row, whichever file is damaged. The damaged one is replaced
        // and the other is created, so each ends with exactly one entry.
        NativeController::sendLearderBoard("b", 5);
        NativeController::setNotification("Again", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", 60, 1, "", 0);
        EXPECT_EQ(readFile(aside), c.content) << "nothing stored is lost";
        EXPECT_TRUE(logged("kept aside as " + aside));
        // A file this small shows that none of the nested content was carried over into the
        // rewrite.
        EXPECT_LT(std::filesystem::file_size(path(c.file)), 1024u);
        EXPECT_EQ(readJson(DesktopHost::kLeaderboardFile)["b"].size(), 1u);
        EXPECT_EQ(readJson(DesktopHost::kScheduleFile).size(), 1u);
        // Both files go before the next row. Otherwise a row that damages only the schedule would
        // find the earlier 5 still on board "b", add another, and fail the size check with two.
        std::filesystem::remove(path(DesktopHost::kLeaderboardFile));
        std::filesystem::remove(path(DesktopHost::kScheduleFile));
    }
}

TEST_F(DesktopHostTest, RemindersAreScheduledReplacedAndCancelledInTheScheduleFile)
{
    // Due times are also written as the local time a player reads; the test reads them in UTC.
    struct UtcForTheTest {
        // Runs before the constructor body, so it captures the zone from before UTC0 is set. The
        // text is copied because the pointer from getenv may stop being valid once setenv changes
        // the variable.
        std::string saved = getenv("TZ") ? getenv("TZ") : "";
        UtcForTheTest() { setZone("UTC0"); }
        // An empty saved value means the variable is to be removed again rather than set.
        ~UtcForTheTest() { saved.empty() ? (void)unsetenv("TZ") : setZone(saved.c_str()); }
        static void setZone(const char* tz)
        {
            // The 1 lets setenv overwrite an existing value, and tzset makes the C library's local
            // time conversion pick up the change.
            setenv("TZ", tz, 1);
            tzset();
        }
    } utc;
    // Pins the clock to 2023-11-14 22:13:20 UTC, so each due time is this number plus the delay:
    // 86400 seconds gives 1700086400, exactly one day later.
    UtilitiesFunc::setNowOverride(1'700'000'000);
    NativeController::setNotification("明日も遊ぼう", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", 3600, 1, "Play", 1);
    NativeController::setNotification("Star gift", "NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 86400, 100, "", 0);
    // Same key and id as the first reminder, so it replaces it: due moves from 1700003600 to
    // 1700007200 and the message changes. The next call shares the key but has id 2, so it becomes
    // an entry of its own.
    NativeController::setNotification("Again", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", 7200, 1, "", 0);
    NativeController::setNotification("Other id", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", 60, 2, "", 0);
    json schedule = readJson(DesktopHost::kScheduleFile);
    // The comparison covers the order of the entries too, since JSON arrays compare element by
    // element. It also shows that the button text and the last argument are not stored.
    EXPECT_EQ(schedule, json::parse(R"([
        {"key": "NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", "id": 100, "due": 1700086400,
         "dueLocal": "2023-11-15 22:13:20 +0000", "message": "Star gift"},
        {"key": "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", "id": 1, "due": 1700007200,
         "dueLocal": "2023-11-15 00:13:20 +0000", "message": "Again"},
        {"key": "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", "id": 2, "due": 1700000060,
         "dueLocal": "2023-11-14 22:14:20 +0000", "message": "Other id"}])"));

    // A reminder is matched by key and id together: id 2 under the same key stays, and cancelling
    // an id that was never scheduled changes nothing.
    NativeController::cancelNotification("NOTIKEY_ZEMPLAR_QUORVALE_WEEK_1", 1);
    NativeController::cancelNotification("NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 7); // not scheduled
    schedule = readJson(DesktopHost::kScheduleFile);
    // Stops the test here on a wrong size, because the lines below index into the array.
    ASSERT_EQ(schedule.size(), 2u);
    EXPECT_EQ(schedule[0]["id"], 100);
    EXPECT_EQ(schedule[1]["id"], 2);
}

TEST_F(DesktopHostTest, RemindersFromAWorkerAndTheMainThreadAtOnceAreAllKept)
{
    // The two loops use different keys, so their 20 ids each make 40 distinct reminders. If one
    // thread read the schedule and wrote it back over the other's change, the final count would
    // fall short.
    std::thread worker([] {
        for (int i = 0; i < 20; ++i)
            NativeController::setNotification("w", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_0", 60, i, "", 0);
        // Must run on the worker itself, as its last act, since it applies to the calling thread.
        NativeController::detachCurrentThread();
    });
    for (int i = 0; i < 20; ++i)
        NativeController::setNotification("m", "NOTIKEY_ZEMPLAR_QUORVALE_STAR_1", 60, i, "", 0);
    // The file is read only after the worker has finished, so the count covers both threads'
    // writes.
    worker.join();
    EXPECT_EQ(readJson(DesktopHost::kScheduleFile).size(), 40u);
}

// Changes made while the disk refuses a file of the host's (a week of reminders, a run of scores):
// each change starts from what is kept in memory, so none is lost, what a board shows meanwhile is
// what was sent, and waiting for what the disk refused writes it all once the disk takes it.
struct RefusedFileCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* file;
    // Written before the disk fills; then changes 1..6 while it is full.
    std::function<void(int change)> make;
    // Gets the parsed file after the last retry and checks that all the changes arrived.
    std::function<void(const json& file)> checkWritten;
};

// The parameter comes in through WithParamInterface because the fixture already inherits from the
// test base class by way of DesktopHostTest.
class DesktopHostRefusedFileTest : public DesktopHostTest, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(DesktopHostRefusedFileTest, ChangesTheDiskRefusedAreKeptAndWrittenOnceItTakesThem)
{
    const RefusedFileCase& c = GetParam();
    // Unsaved work is shared by the whole process. Leftovers from an earlier test would make the
    // checks of any() below meaningless.
    engine::UnsavedWork::forget();
    // Written while the disk still accepts files, which gives the later comparison a real earlier
    // content.
    c.make(0);
    const std::string before = readFile(path(c.file));
    bool diskFull = true;
    // The check reads diskFull by reference, so flipping the variable later is enough to let
    // writes through. It refers to a local variable and must therefore be removed before the test
    // returns.
    engine::Files::setWriteCheck([&](const std::string&) { return !diskFull; });
    for (int change = 1; change <= 6; ++change)
        c.make(change);
    EXPECT_EQ(readFile(path(c.file)), before) << "the file holds what was written before";
    EXPECT_TRUE(engine::UnsavedWork::any());

    // A retry that fails again must keep the work pending; dropping it here would lose all six
    // changes.
    NativeController::saveWhatTheDiskRefused();
    EXPECT_TRUE(engine::UnsavedWork::any()) << "still refused";
    diskFull = false;
    NativeController::saveWhatTheDiskRefused();
    // Removed before the file is checked, so the hook cannot reach later tests.
    engine::Files::setWriteCheck(nullptr);
    EXPECT_FALSE(engine::UnsavedWork::any());
    c.checkWritten(readJson(c.file));
    engine::UnsavedWork::forget();
}

const RefusedFileCase kRefusedFileCases[] = {
    {"Reminders", DesktopHost::kScheduleFile,
     [](int day) {
         // Change 0 stores the reminder with id 0, which the last change cancels. That way a
         // removal, and not only additions, has to survive the refused writes.
         if (day == 0) {
             NativeController::setNotification("first", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_0", 60, 0, "", 0);
             return;
         }
         NativeController::setNotification("day", "NOTIKEY_ZEMPLAR_QUORVALE_WEEK_0", 60 * day, day, "", 0);
         if (day == 6) NativeController::cancelNotification("NOTIKEY_ZEMPLAR_QUORVALE_WEEK_0", 0);
     },
     [](const json& schedule) {
         // Ids 1 to 6 must be there in order and id 0 gone. Index i holds id i + 1.
         ASSERT_EQ(schedule.size(), 6u);
         for (size_t i = 0; i < schedule.size(); ++i)
             EXPECT_EQ(schedule[i]["id"], static_cast<int>(i) + 1);
     }},
    {"Leaderboards", DesktopHost::kLeaderboardFile,
     [](int run) {
         // Runs 0 to 6 give 5, 15, 25 up to 65. Only the 5 reaches the disk at first, so the final
         // list of seven proves that each later score built on the ones held in memory.
         NativeController::sendLearderBoard("board_a", 10 * run + 5);
         // Showing the board while its scores are still unsaved must not reload the older file
         // over them. The score for a second board then checks that one retry writes both.
         if (run == 6) {
             NativeController::showLearderBoard("board_a");
             NativeController::sendLearderBoard("board_b", 1);
         }
     },
     [](const json& boards) {
         EXPECT_EQ(boards["board_a"], json({65, 55, 45, 35, 25, 15, 5}));
         EXPECT_EQ(boards["board_b"], json({1}));
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, DesktopHostRefusedFileTest, ::testing::ValuesIn(kRefusedFileCases),
                         [](const ::testing::TestParamInfo<RefusedFileCase>& info) {
                             // Names each test after its case instead of its index.
                             return std::string(info.param.name);
                         });

TEST_F(DesktopHostTest, ABoardShowsTheScoresTheDiskRefusedWhileItRefusesThem)
{
    // The 7 is on disk before writes are refused, and the 9 exists in memory only. A board read
    // from the file alone would show just the 7.
    NativeController::sendLearderBoard("board_a", 7);
    engine::Files::setWriteCheck([](const std::string&) { return false; });
    NativeController::sendLearderBoard("board_a", 9);
    NativeController::showLearderBoard("board_a");
    engine::Files::setWriteCheck(nullptr);
    EXPECT_TRUE(logged("leaderboard board_a, best scores: 9, 7"));
    // The line that reports a score as sent must not appear when its write was refused.
    EXPECT_FALSE(logged("score 9 sent to board_a"));
    // Drops the refused 9, so it is not written or counted as unsaved in a later test.
    engine::UnsavedWork::forget();
}

TEST_F(DesktopHostTest, SharingWritesTheTextAndACopyOfThePictureIntoTheShareFolder)
{
    // The explicit length is 2 + 13 + 2 = 17 bytes. The bytes at both ends are not valid UTF-8, so
    // the copy has to treat the picture as raw data.
    writeFile(path("screenshot.jpg"), std::string("\xff\xd8picture bytes\xff\xd9", 17));
    NativeController::openShareDialog("Stick Bridge 12 🎉 #quorvale", path("screenshot.jpg").c_str());
    // Reusing the same source path shows that the first share holds a copy: share-1.jpg must keep
    // the old bytes after the source changes.
    writeFile(path("screenshot.jpg"), "second picture");
    NativeController::openShareDialog("second", path("screenshot.jpg").c_str());
    // A picture that cannot be read does not stop the share. The text is still written and uses up
    // number 3, and the failure is logged.
    NativeController::openShareDialog("no picture", path("missing.jpg").c_str());
    // What the result card hands over when no capture succeeded: the text alone.
    NativeController::openShareDialog("no capture", "");

    const std::string folder = path(DesktopHost::kShareFolder);
    EXPECT_EQ(readFile(folder + "/share-1.txt"), "Stick Bridge 12 🎉 #quorvale");
    EXPECT_EQ(readFile(folder + "/share-1.jpg"), std::string("\xff\xd8picture bytes\xff\xd9", 17));
    EXPECT_EQ(readFile(folder + "/share-2.txt"), "second");
    EXPECT_EQ(readFile(folder + "/share-2.jpg"), "second picture");
    EXPECT_EQ(readFile(folder + "/share-3.txt"), "no picture");
    EXPECT_FALSE(std::filesystem::exists(folder + "/share-3.jpg"));
    EXPECT_EQ(readFile(folder + "/share-4.txt"), "no capture");
    EXPECT_FALSE(std::filesystem::exists(folder + "/share-4.jpg"));
    EXPECT_TRUE(logged(folder + "/share-1.txt"));
    EXPECT_TRUE(logged("missing.jpg\" cannot be read"));
}

// The log shows the start of a long shared text, of a refused link and of a refused reminder key,
// cut between characters: every line stays whole UTF-8.
TEST_F(DesktopHostTest, LogLinesCutLongTextsBetweenCharacters)
{
    // Collects the lines logged from here on, so each one can be checked as a whole.
    testsupport::LogCapture capture;
    std::string japanese;
    for (int i = 0; i < 30; ++i)
        japanese += "日本語の"; // 12 bytes each, so every byte limit falls somewhere inside a character
    // Each character takes 3 bytes, so prefixes of 0, 1 and 2 bytes shift the boundaries through
    // every position. For a limit of 100 bytes, for example, the cut would fall 1 byte into a
    // character, then on a boundary, then 2 bytes in.
    for (const std::string& text : {japanese, "x" + japanese, "xy" + japanese}) {
        NativeController::openShareDialog(text.c_str(), "");
        NativeController::openStore(text.c_str());
        NativeController::openUrl(("ftp://" + text).c_str());
        NativeController::setNotification("message", ("key " + text).c_str(), 60, 1, "Play", 0);
    }
    int cut = 0;
    for (const std::string& line : capture.lines()) {
        EXPECT_TRUE(testsupport::isWholeUtf8(line)) << line;
        // Counts a line as cut if it holds some of the Japanese text but not all 360 bytes of it.
        if (line.find("日本語") != std::string::npos && line.find(japanese) == std::string::npos) ++cut;
    }
    // Three texts through four calls each give at least 12 shortened lines. Without this count the
    // test would also pass if nothing had been logged or cut.
    EXPECT_GE(cut, 12) << "the long texts were logged cut";
}

// A link planted in the share folder under a name the next share writes (its picture's, or its
// text's when the link leads nowhere yet) is replaced by the share's own file, and nothing is
// written where it leads.
struct PlantedLink {
    // The file name in the share folder that the link occupies before the share is made.
    const char* name;
    const char* target; // in the data directory; "elsewhere.txt" exists, "nowhere.txt" does not
};

class DesktopHostPlantedLinkTest : public DesktopHostTest, public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(DesktopHostPlantedLinkTest, AShareReplacesALinkPlantedUnderItsNameAndWritesNothingThroughIt)
{
    const std::string folder = path(DesktopHost::kShareFolder);
    // The folder has to exist before the first share, or there would be nowhere to put the link.
    std::filesystem::create_directories(folder);
    writeFile(path("elsewhere.txt"), "not to be touched");
    const std::string planted = folder + "/" + GetParam().name;
    // Creating a symbolic link does not require its target, so this also works for "nowhere.txt"
    // and leaves a dangling link.
    std::filesystem::create_symlink(path(GetParam().target), planted);
    writeFile(path("screenshot.jpg"), "picture bytes");

    NativeController::openShareDialog("shared text", path("screenshot.jpg").c_str());

    EXPECT_EQ(readFile(path("elsewhere.txt")), "not to be touched");
    // A write that followed the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(path("nowhere.txt")));
    // is_symlink looks at the entry itself and does not follow it, so this holds only if the link
    // was replaced and not merely written through.
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(readFile(folder + "/share-1.txt"), "shared text");
    EXPECT_EQ(readFile(folder + "/share-1.jpg"), "picture bytes");
}

INSTANTIATE_TEST_SUITE_P(Names, DesktopHostPlantedLinkTest,
                         ::testing::Values(PlantedLink{"share-1.jpg", "elsewhere.txt"},
                                           PlantedLink{"share-1.jpg", "nowhere.txt"},
                                           PlantedLink{"share-1.txt", "nowhere.txt"}));

TEST_F(DesktopHostTest, OnlyHttpHttpsAndMarketLinksAreOpened)
{
    struct Case {
        std::string url;
        bool opened;
    };
    // The scheme may be in capitals, but it needs both slashes and something after them. Spaces
    // and line breaks are refused anywhere, and the last row is refused for its length, as a short
    // address on the same host passes.
    const Case cases[] = {
        {"https://zemplar.example/credits", true},
        {"http://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=com.example.game", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://example.com/file", false},
        {"data:text/html,<b>hi</b>", false},
        {"https://", false},
        {"http:/example.com", false},
        {" https://example.com/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\n", false},
        {"", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases) {
        // Shortens the trace, since the longest address runs to 3020 characters.
        SCOPED_TRACE(c.url.substr(0, 60));
        EXPECT_EQ(DesktopHost::isOpenableLink(c.url), c.opened);
    }
    // From here the same rule is checked through the calls the game makes, with the log showing
    // whether a link was opened or refused.
    NativeController::openUrl("javascript:alert(1)");
    EXPECT_TRUE(logged("refused to open the web page \"javascript:alert(1)\""));
    NativeController::openUrl("https://zemplar.example/credits");
    EXPECT_TRUE(logged("opening the web page https://zemplar.example/credits"));
    // An app id becomes part of a market link, so one with a quote and spaces is refused before
    // the link is built.
    NativeController::openStore("com.example.game\" onclick=x");
    EXPECT_TRUE(logged("refused to open the store page"));
    NativeController::openStore("com.example.game");
    EXPECT_TRUE(logged("opening the store page of com.example.game market://details?id=com.example.game"));
    NativeController::openStoreRate();
    EXPECT_TRUE(logged("market://details?id=com.zemplar.quorvale"));
}

TEST_F(DesktopHostTest, TheVersionNameArrivesOnTheNextFrame)
{
    NativeController::getAppVersionName();
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), "") << "answered later, not inside the call";
    // One frame is enough to run the queued answer, which stores the version name in the save
    // data.
    step();
    EXPECT_EQ(SaveData::loadString(UDKEY_THIS_VERSION), QV_VERSION_NAME);
}

TEST_F(DesktopHostTest, TheBannerCoversTheBottom200DesignUnitsAcrossScreenChanges)
{
    NativeController::showAdmobBanner();
    NativeController::showAdmobBanner();
    ASSERT_TRUE(desktopHost().isBannerShown());
    // The overlay belongs to the director and not to the scene, which is why the banner can
    // outlast the screen change below.
    engine::Node* overlay = director()->overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->children().size(), 1u) << "showing twice shows one banner";
    const engine::Rect banner = overlay->children().front()->bounds();
    EXPECT_FLOAT_EQ(banner.origin.y, 0);
    EXPECT_FLOAT_EQ(banner.size.width, 720);
    // The design is 1280 units wide on this window, so 200 units come to 200 * 720 / 1280 = 112.5.
    EXPECT_FLOAT_EQ(banner.size.height, 112.5f); // 200 design units on a 720-wide window

    // Half a second of frames lets the change of screens finish before the tap.
    Navigation::show(GiftScreen::createScene());
    stepSeconds(0.5f);
    EXPECT_TRUE(desktopHost().isBannerShown());
    tap();
    // Looks up the layer now running, because the fixture's pointer still refers to the first
    // screen.
    EXPECT_EQ(dynamic_cast<GiftScreen*>(AppScreens::runningScreenLayer())->touches, 1) << "the banner takes no touch";

    NativeController::hideAdmobBanner();
    EXPECT_FALSE(desktopHost().isBannerShown());
    EXPECT_TRUE(director()->overlay()->children().empty());
}

TEST_F(DesktopHostTest, ARewardedVideoPlaysThenATapClosesItAndTheScreenGrantsTheGift)
{
    EXPECT_FALSE(NativeController::getAdmobRewardVideoRecived());
    NativeController::showAdmobRewardVideo();
    EXPECT_FALSE(desktopHost().isFullScreenAdShown()) << "nothing to show before a video is loaded";

    NativeController::loadAdmobRewardVideo();
    EXPECT_TRUE(NativeController::getAdmobRewardVideoRecived());
    NativeController::showAdmobRewardVideo();
    EXPECT_TRUE(desktopHost().isFullScreenAdShown());
    // Showing a video uses it up, so the ready flag falls until another one is loaded.
    EXPECT_FALSE(NativeController::getAdmobRewardVideoRecived());

    // Stops with about a second left, so both the tap and the back key arrive while the video is
    // still playing.
    stepSeconds(DesktopHost::kVideoSeconds - 1);
    tap();
    director()->events()->sendKeyReleased(engine::Key::Escape);
    step();
    EXPECT_TRUE(desktopHost().isFullScreenAdShown()) << "the video cannot be closed while it plays";
    EXPECT_EQ(screen->touches, 0) << "the screen under the video hears no touch";
    EXPECT_EQ(screen->backs, 0) << "nor the back key";

    // Passes the end of the video: at most one second was left, and 1.1 seconds go by.
    stepSeconds(1.1f);
    tap();
    EXPECT_EQ(screen->gifts, 0) << "the close arrives through the main thread's queue";
    // The frame runs the queued close, which takes the video away and tells the screen to grant
    // the gift.
    step();
    EXPECT_FALSE(desktopHost().isFullScreenAdShown());
    EXPECT_EQ(screen->gifts, 1);
    EXPECT_EQ(screen->touches, 0);
    EXPECT_TRUE(NativeController::getAdmobRewardVideoRecived()) << "the next video is ready";
}

// --- what each stand-in says ---------------------------------------------------------------------

// The game's texts in one device language while it lives, read afresh; then the default again.
class Speaking {
public:
    // The search folders are saved before the body adds to them, so the destructor can put back
    // exactly the earlier list.
    explicit Speaking(const char* language) : mSavedDirs(engine::Files::instance()->searchDirs())
    {
        testsupport::addAssetSearchDirs();
        engine::Device::setLanguageOverride(language);
        // Comes last because texts read earlier would stay in the old language. The next lookup
        // then sees the new folders and language together.
        LocalizedText::resetForTesting();
    }
    ~Speaking()
    {
        engine::Files::instance()->setSearchDirs(mSavedDirs);
        engine::Device::setLanguageOverride("");
        LocalizedText::resetForTesting();
    }
    // A copy would run the restoring destructor a second time, possibly in the middle of another
    // language's turn.
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;

private:
    std::vector<std::string> mSavedDirs;
};

TEST_F(DesktopHostTest, EachStandInSaysWhatItStandsForInAToastInThePlayersLanguage)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* english;
        const char* japanese;
    };
    // With 12, 40, 3 and 25 sent, the toast lists only the best three, 40, 25 and 12, while the
    // log would name the 3 as well.
    NativeController::sendLearderBoard("board_a", 12);
    NativeController::sendLearderBoard("board_a", 40);
    NativeController::sendLearderBoard("board_a", 3);
    NativeController::sendLearderBoard("board_a", 25);
    writeFile(path("screenshot.jpg"), "picture");
    // The order matters: the share with a picture takes number 1 and the text alone takes number
    // 2, as the expected names say.
    const Case cases[] = {
        {"share with a picture", [this] { NativeController::openShareDialog("text", path("screenshot.jpg").c_str()); },
         "Shared: shared/share-1.jpg", "共有しました：shared/share-1.jpg"},
        {"share of the text alone", [] { NativeController::openShareDialog("text", ""); }, "Shared: shared/share-2.txt",
         "共有しました：shared/share-2.txt"},
        {"a leaderboard, its best three", [] { NativeController::showLearderBoard("board_a"); },
         "Leaderboard — best: 40, 25, 12", "リーダーボード：ベスト 40, 25, 12"},
        {"an empty leaderboard", [] { NativeController::showLearderBoard("board_b"); }, "Leaderboard — no scores yet",
         "リーダーボード：まだ記録がありません"},
        {"rating", [] { NativeController::openStoreRate(); }, "Store page", "ストアページ"},
        {"the promotion button's app", [] { NativeController::openStore("com.example.other"); },
         "Store page: com.example.other", "ストアページ：com.example.other"},
        {"more games", [] { NativeController::openStoreDeveloper(); }, "More games (store page)",
         "ほかのゲーム（ストアページ）"},
        {"the credits", [] { NativeController::openUrl(BuildSettings::kSoundCreditUrl); },
         "Web page: https://sound-credit.example/", "ウェブページ：https://sound-credit.example/"},
    };
    for (const char* language : {"en", "ja"}) {
        const Speaking speaking(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.what);
            // Each language shares afresh, so the share files count from one again.
            if (c.what == cases[0].what) std::filesystem::remove_all(path(DesktopHost::kShareFolder));
            c.call();
            // Read before any frame passes, so the toast must be set inside the call itself and
            // replace the one from the previous case.
            EXPECT_EQ(desktopHost().toastText(), std::string(language) == "en" ? c.english : c.japanese);
            step();
        }
    }
    // A toast says it once and goes; a refused link says nothing.
    stepSeconds(DesktopHost::kToastSeconds + DesktopHost::kToastFadeSeconds + 0.1f);
    EXPECT_EQ(desktopHost().toastText(), "");
    // Runs once the last toast has faded, so a toast found afterwards could only come from the
    // refused link.
    NativeController::openUrl("javascript:alert(1)");
    EXPECT_EQ(desktopHost().toastText(), "");
    EXPECT_EQ(screen->touches, 0) << "a toast takes no touch";
}

TEST_F(DesktopHostTest, TheVideoCountsDownInThePlayersLanguageAndClosesOnlyOnceItsBarIsGreen)
{
    struct Case {
        const char* language;
        // The seconds are rounded up: one frame into the video about 2.98 remain, and the text
        // still says 3.
        const char* playing[3]; // three, two and one seconds left
        const char* done;
    };
    const Case cases[] = {
        {"en",
         {"Video — tap to close in 3", "Video — tap to close in 2", "Video — tap to close in 1"},
         "Video — tap to close"},
        {"ja",
         {"動画（3秒後にタップで閉じます）", "動画（2秒後にタップで閉じます）", "動画（1秒後にタップで閉じます）"},
         "動画（タップで閉じます）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const Speaking speaking(c.language);
        NativeController::loadAdmobRewardVideo();
        NativeController::showAdmobRewardVideo();
        ASSERT_TRUE(desktopHost().isFullScreenAdShown());
        for (const char* playing : c.playing) {
            step();
            EXPECT_EQ(desktopHost().fullScreenText(), playing);
            tap();
            step();
            EXPECT_TRUE(desktopHost().isFullScreenAdShown()) << "a tap before the bar is green closes nothing";
            // Two frames have already passed in this round, so the rest brings it to one full
            // second and the next round starts on the next number.
            stepSeconds(1 - 2.0f / 60);
        }
        // Three rounds end right at the end of the video. Two more frames carry the clock past it
        // despite rounding in the frame times.
        step(2);
        EXPECT_EQ(desktopHost().fullScreenText(), c.done);
        tap();
        step();
        EXPECT_FALSE(desktopHost().isFullScreenAdShown());
        // Unlike the video, the advert has no countdown and can be closed by the first tap.
        NativeController::showAdmobInterstitial();
        EXPECT_EQ(desktopHost().fullScreenText(),
                  std::string(c.language) == "en" ? "Advert — tap to close" : "広告（タップで閉じます）");
        tap();
        step();
    }
    // One gift for the video in each language; the two adverts add none.
    EXPECT_EQ(screen->gifts, 2);
}

TEST_F(DesktopHostTest, AnInterstitialClosesOnATapOrTheBackKeyAndGrantsNothing)
{
    // Backspace serves as the back key here, and each round opens a new advert because the
    // previous one is gone.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "tap");
        NativeController::showAdmobInterstitial();
        ASSERT_TRUE(desktopHost().isFullScreenAdShown());
        step();
        if (byKey)
            director()->events()->sendKeyReleased(engine::Key::Backspace);
        else
            tap();
        step();
        EXPECT_FALSE(desktopHost().isFullScreenAdShown());
    }
    EXPECT_EQ(screen->touches, 0);
    // The advert uses up the key that closes it, so the screen beneath does not also go back.
    EXPECT_EQ(screen->backs, 0);
    EXPECT_EQ(screen->gifts, 0);
}

TEST_F(DesktopHostTest, AVideoClosingOnAnyScreenRestartsTheFrameLoop)
{
    // Replaces the fixture's screen with a bare scene, so there is no receiver to tell about the
    // finished video.
    director()->runFirstScene(engine::Scene::create());
    step();
    // The old screen went with its scene, so the pointer must not be used again.
    screen = nullptr;
    director()->stopFrameLoop();
    // With no screen to grant a gift, restarting the loop is the only effect left to check.
    NativeController::closeVideoShowCoin();
    EXPECT_TRUE(director()->frameLoopRunning()) << "also on a scene without a screen layer";
}

TEST_F(DesktopHostTest, ClosingTheAppEndsTheFrameLoop)
{
    // Confirms that no end was requested before the call, so the second check shows the effect of
    // the exit alone.
    EXPECT_FALSE(director()->endRequested());
    NativeController::androidExit();
    EXPECT_TRUE(director()->endRequested());
}

} // namespace
