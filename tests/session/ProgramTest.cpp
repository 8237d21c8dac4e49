// The desktop program as a player or a script meets it: a bad flag or script number is a clear
// error before anything starts, --help goes to standard output, a data directory that cannot hold
// the player's results stops the run at once (a directory in the settings file's place is moved
// aside), a script is read from where it is named (and a directory named as one is refused), its
// screenshots land in the data directory (and one that cannot be written fails the run), Ctrl-C
// and SIGTERM end a run with the shell's statuses, a seeded script gives the same frames,
// particles included, and a disk that fills during the run ends it with status 3.
#include "support/ProgramRun.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <thread>

#include <sched.h>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;
using programtest::ProgramRun;
using programtest::readWholeFile;

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qv-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "data");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Headless at a fixed size, with the test's data directory unless `args` names another.
    ProgramRun run(std::vector<std::string> args, std::function<void(pid_t)> whileRunning = nullptr,
                   std::function<bool()> beforeStart = nullptr)
    {
        std::vector<std::string> all = {"--headless", "--software", "--window", "540x960", "--assets", QV_ASSET_DIR};
        bool hasDataDir = false;
        for (const std::string& a : args)
            hasDataDir = hasDataDir || a == "--data-dir";
        if (!hasDataDir) args.insert(args.begin(), {"--data-dir", (dir / "data").string()});
        all.insert(all.end(), args.begin(), args.end());
        return programtest::runProgram(QV_GAME_BINARY, all, dir, std::move(whileRunning), std::move(beforeStart));
    }

    void writeScript(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }

    fs::path dir;
};

struct BadFlag {
    std::vector<std::string> args;
    const char* expected; // part of the message on standard error
};

class ProgramFlags : public Program, public ::testing::WithParamInterface<BadFlag> {};

TEST_P(ProgramFlags, ABadValueIsAClearErrorBeforeAnythingStarts)
{
    const ProgramRun r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("starting Quorvale"), std::string::npos) << "nothing may start";
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFlags,
    ::testing::Values(BadFlag{{"--seconds", "abc"}, "--seconds wants a number of seconds from 0 to 3600, got \"abc\""},
                      BadFlag{{"--seconds", "-5"}, "from 0 to 3600, got \"-5\""},
                      BadFlag{{"--seconds", "nan"}, "from 0 to 3600, got \"nan\""},
                      BadFlag{{"--seconds", "1e9"}, "from 0 to 3600, got \"1e9\""},
                      BadFlag{{"--window", "540x960junk"},
                              "--window wants WxH, each from 64 to 8192 pixels, got \"540x960junk\""},
                      BadFlag{{"--window", "99999999999x960"}, "each from 64 to 8192 pixels"},
                      BadFlag{{"--window", "10x10"}, "each from 64 to 8192 pixels"},
                      BadFlag{{"--seed", "-1"}, "--seed wants a whole number from 0 to 4294967295"},
                      BadFlag{{"--seed", "4294967296"}, "--seed wants a whole number"},
                      BadFlag{{"--bogus"}, "unknown option --bogus"},
                      BadFlag{{"--bogus", "value"}, "unknown option --bogus"},
                      BadFlag{{"--script"}, "--script needs a value"}));

TEST_F(Program, HelpGoesToStandardOutputAndSucceeds)
{
    const ProgramRun r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: quorvale"), std::string::npos);
    EXPECT_NE(r.out.find("--seconds S"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, AScriptNumberOutOfRangeNamesItsLine)
{
    writeScript("long.txt", "wait 1\nwait 40000000\n");
    const ProgramRun r = run({"--script", "long.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2: wait wants seconds from 0 to 3600"), std::string::npos) << r.err;
}

TEST_F(Program, ADataDirectoryThatIsAFileIsAnErrorBeforePlay)
{
    std::ofstream(dir / "plain-file") << "not a directory";
    const ProgramRun r = run({"--data-dir", (dir / "plain-file").string(), "--seconds", "0"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is unusable: it is not a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SqlMgr"), std::string::npos) << "no game may start";
}

TEST_F(Program, AScriptThatIsADirectoryIsAnErrorBeforePlay)
{
    fs::create_directories(dir / "scripts");
    const ProgramRun r = run({"--script", "scripts"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot read the script scripts: it is a directory"), std::string::npos) << r.err;
}

// A directory where the settings file goes is moved aside like a damaged file; the game starts
// fresh and keeps what it stores from then on.
TEST_F(Program, ADirectoryInTheSettingsFilesPlaceIsMovedAsideAndTheGameStarts)
{
    fs::create_directories(dir / "data" / "settings.json" / "inside");
    writeScript("start.txt", "wait 10f\nexit\n");
    const ProgramRun r = run({"--script", "start.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("kept the unreadable store as"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "data" / "settings.json.corrupt" / "inside"));
    const nlohmann::json settings =
        nlohmann::json::parse(readWholeFile(dir / "data" / "settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object()) << "the fresh store is on disk";
    EXPECT_EQ(settings.value("UDKEY_APP_LAUNCHED", nlohmann::json()).value("value", false), true);
}

TEST_F(Program, AScriptIsReadFromTheCurrentDirectoryNotFromTheAssets)
{
    // A file of the same name lies among the assets; the one named here is the one to play.
    const std::string name = "unreferenced.txt";
    ASSERT_TRUE(fs::exists(fs::path(QV_ASSET_DIR) / name));
    writeScript(name, "wait 2f\nscreenshot here.png\nexit\n");
    const ProgramRun r = run({"--script", name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "data" / "here.png")) << "a script's screenshot goes into the data directory";
    EXPECT_FALSE(fs::exists(dir / "here.png"));
}

TEST_F(Program, AScreenshotThatCannotBeWrittenFailsTheRun)
{
    writeScript("shot.txt", "wait 2f\nscreenshot no-such-folder/shot.png\nlog after the screenshot\nexit\n");
    const ProgramRun r = run({"--script", "shot.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("could not save"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("checkpoint: after the screenshot"), std::string::npos) << "the script stops there";
}

// Waits (at most a minute, for slow sanitizer builds) until the program's standard error holds `text`.
void waitForOutput(const fs::path& dir, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until &&
           readWholeFile(dir / ".program-stderr").find(text) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class ProgramSignals : public Program, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ProgramSignals, StopTheRunWithTheShellsStatusAndKeepTheSettings)
{
    // Hours of waiting: only the signal ends this run.
    std::string script = "wait 2f\nlog playing\n";
    for (int i = 0; i < 200; ++i)
        script += "wait 3600\n";
    writeScript("forever.txt", script);
    const auto [signal, status] = GetParam();
    const ProgramRun r = run({"--script", "forever.txt"}, [&](pid_t child) {
        waitForOutput(dir, "checkpoint: playing");
        kill(child, signal);
    });
    EXPECT_EQ(r.signal, 0) << "the program ends by itself, not killed";
    EXPECT_EQ(r.exitCode, status) << r.err;
    const nlohmann::json settings =
        nlohmann::json::parse(readWholeFile(dir / "data" / "settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object()) << "the settings store is whole";
    EXPECT_EQ(settings.value("UDKEY_APP_LAUNCHED", nlohmann::json()).value("value", false), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramSignals, ::testing::Values(std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}));

// A Stick Bridge stick held for 28 frames lands in the middle of the next block with seed 5: a
// star, with its coin burst. Two runs must give the same frames while the particles fly.
TEST_F(Program, TheSameScriptAndSeedGiveTheSameFramesParticlesIncluded)
{
    writeScript("star.txt",
                "wait 1.5\ntap 208 869\nwait 1\nhold 640 1400 28f\n"
                "wait 0.4\nscreenshot a.png\nwait 0.2\nscreenshot b.png\nwait 0.2\nscreenshot c.png\nexit\n");
    std::vector<std::string> first;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const fs::path data = dir / ("run" + std::to_string(attempt));
        fs::create_directories(data);
        const ProgramRun r = run({"--data-dir", data.string(), "--seed", "5", "--script", "star.txt"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_NE(r.err.find("HEROクリア"), std::string::npos) << "the hero reaches the next block";
        const char* shots[] = {"a.png", "b.png", "c.png"};
        for (size_t i = 0; i < std::size(shots); ++i) {
            const std::string png = readWholeFile(data / shots[i]);
            ASSERT_FALSE(png.empty()) << shots[i];
            if (attempt == 0)
                first.push_back(png);
            else
                EXPECT_TRUE(png == first[i]) << shots[i] << " differs between the two runs";
        }
    }
}

} // namespace

namespace {

// In a child about to start the program: a mount namespace of its own, in which `data` is a small
// tmpfs (only this child and the program see it; the test reaches it through /proc/<pid>/root).
bool mountSmallDisk(const fs::path& data)
{
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("quorvale-test", data.c_str(), "tmpfs", 0, "size=1m") == 0;
}

bool canMountSmallDisks(const fs::path& data)
{
    const pid_t child = fork();
    if (child == 0) _exit(mountSmallDisk(data) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's disk as seen from the test, through the program's own root.
fs::path seenFrom(pid_t child, const fs::path& path)
{
    return fs::path("/proc") / std::to_string(child) / "root" / path.relative_path();
}

// Fills the disk that holds `file` to the last byte.
void fillDiskWith(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size()))
        ;
}

// The disk fills up once the program has started: the game over's results cannot be stored. The
// player is told on screen; with the disk still full at the end, the run ends with status 3 and
// says why; with room made again before the end, what was refused reaches the disk at the exit
// and the run ends well.
TEST_F(Program, ADiskThatFillsAfterTheStartIsToldAndWhatItRefusedIsWrittenOnceThereIsRoom)
{
    if (!canMountSmallDisks(dir / "data")) GTEST_SKIP() << "no mount namespace with a tmpfs here (needs root)";
    const fs::path shot = dir / "notice.png";
    writeScript("full.txt", "wait 2f\nlog playing\nwait 300\ntap 208 869\nwait 1\nhold 640 1400 3f\nwait 3\n"
                            "screenshot " +
                                shot.string() + "\nlog game over\nwait 300\nexit\n");
    for (const bool roomAgain : {false, true}) {
        SCOPED_TRACE(roomAgain ? "room made again" : "full to the end");
        const fs::path fill = dir / "data" / "fill";
        const ProgramRun r = run(
            {"--seed", "5", "--script", "full.txt"},
            [&](pid_t child) {
                waitForOutput(dir, "checkpoint: playing");
                fillDiskWith(seenFrom(child, fill));
                if (!roomAgain) return;
                waitForOutput(dir, "checkpoint: game over");
                fs::remove(seenFrom(child, fill));
            },
            [&] { return mountSmallDisk(dir / "data"); });
        EXPECT_NE(r.err.find("Unsaved work: the disk refused the settings"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Unsaved work: the disk refused the score history"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(shot)) << "the screen with the notice";
        if (roomAgain) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.err.find("Unsaved work: the settings reached the disk after all"), std::string::npos);
            EXPECT_NE(r.err.find("Unsaved work: the score history reached the disk after all"), std::string::npos);
        } else {
            EXPECT_EQ(r.exitCode, 3) << r.err;
            EXPECT_NE(r.err.find("the disk refused some of the player's results; they were not saved"),
                      std::string::npos)
                << r.err;
        }
        fs::remove(shot);
    }
}

// --- replays ---

// The score history's rows of a data directory as "id score recorded".
std::vector<std::array<int, 3>> rowsOf(const fs::path& db)
{
    std::vector<std::array<int, 3>> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(h,
                       "select s.columu_score_id, s.columu_game_score, r.columu_score_id is not null from tab_score s "
                       "left join tab_replay r on r.columu_score_id = s.columu_score_id order by 1",
                       -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2)});
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    return rows;
}

// A Stick Bridge run played from the menu is stored with its recording; exported as a script it
// plays back to its score, with nothing stored; a script whose score was changed, or a recording
// that was tampered with, fails.
TEST_F(Program, ARunExportedAsAScriptReplaysToItsScore)
{
    writeScript("play.txt", "wait 1.5\ntap 208 869\nwait 1\nhold 640 1400 33f\nwait 2\nhold 640 1400 40f\nwait 2\n"
                            "hold 640 1400 20f\nwait 2\nhold 640 1400 60f\nwait 4\nexit\n");
    ASSERT_EQ(run({"--seed", "5", "--script", "play.txt"}).exitCode, 0);
    const fs::path db = dir / "data" / "score.db";
    const auto rows = rowsOf(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], 1) << "the row carries its recording";
    const int id = rows[0][0], score = rows[0][1];

    const ProgramRun exported = run({"--export-replay", std::to_string(id), (dir / "run.txt").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string script = programtest::readWholeFile(dir / "run.txt");
    EXPECT_NE(script.find("window 540x960\nseed "), std::string::npos) << script;
    EXPECT_NE(script.find("score " + std::to_string(score) + "\n"), std::string::npos) << script;

    const std::string before = programtest::readWholeFile(dir / "data" / "settings.json");
    const ProgramRun replayed = run({"--replay", "run.txt"});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, "replay score: " + std::to_string(score) + "\n");
    EXPECT_EQ(rowsOf(db), rows) << "a replay stores no row";
    EXPECT_EQ(programtest::readWholeFile(dir / "data" / "settings.json"), before) << "nor any setting";
    // In a window of another size or shape the run plays at its own size, between bars.
    for (const char* window : {"720x1280", "600x800"}) {
        SCOPED_TRACE(window);
        const ProgramRun elsewhere = run({"--replay", "run.txt", "--window", window});
        EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
        EXPECT_EQ(elsewhere.out, "replay score: " + std::to_string(score) + "\n");
    }
    EXPECT_EQ(rowsOf(db), rows);

    // Played as a script, the same file drives the game to the same score.
    fs::create_directories(dir / "fresh");
    EXPECT_EQ(run({"--data-dir", (dir / "fresh").string(), "--script", "run.txt"}).exitCode, 0);

    std::string changed = script;
    changed.replace(changed.find("score " + std::to_string(score)),
                    std::string("score " + std::to_string(score)).size(), "score " + std::to_string(score + 1));
    writeScript("changed.txt", changed);
    const ProgramRun wrong = run({"--replay", "changed.txt"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.out, "replay score: " + std::to_string(score) + "\n");

    // A recording whose bytes were changed is refused with the reason.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "update tab_replay set columu_recording = x'5156525001'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    const ProgramRun refused = run({"--export-replay", std::to_string(id), (dir / "bad.txt").string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("is refused: not a recording"), std::string::npos) << refused.err;
    EXPECT_EQ(run({"--export-replay", "12345", (dir / "none.txt").string()}).exitCode, 1);

    writeScript("broken.txt", "window 540x960\nseed 1\ngame 1\nrelease 5 5\nwait 9f\nscore 0\n");
    const ProgramRun broken = run({"--replay", "broken.txt"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.err.find("none is down"), std::string::npos) << broken.err;
}

} // namespace
