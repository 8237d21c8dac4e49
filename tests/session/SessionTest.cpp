// A player's session with the real program, start to finish: the main menu, a Stick Bridge run
// lost on purpose, retry, a second run, home, and the back key closing the app. Everything a run
// stores must be there afterwards: the settings, the history rows and the captured screen.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Points in design units of a 1280-wide screen, for a 720 x 1280 window (2275.6 units high).
// Stick Bridge's card on the main menu, the result card's retry and home buttons, and a point in
// the open sky of a game.
constexpr const char* kScript = R"(
wait 1.5
log menu shown
tap 208 869
wait 1
log game shown
# A stick too short for the narrowest gap: the run is lost either way the hero goes.
hold 640 1400 0.2
wait 5
log first result shown
tap 838 300
wait 1
# During play the back key only sounds.
back
wait 0.5
log second game shown
tap 640 1400
wait 5
log second result shown
tap 122 300
wait 1.5
log menu again
back
wait 1
log still running
exit
)";

struct Session {
    int exitCode = -1;
    std::string output;
};

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlaySession : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qv-session-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Session run(const std::string& script, unsigned seed)
    {
        const fs::path scriptFile = dir / "session.txt";
        std::ofstream(scriptFile) << script;
        const fs::path data = dir / "data";
        fs::create_directories(data);
        const std::string command = std::string(QV_GAME_BINARY) + " --headless --software --window 720x1280" +
                                    " --assets " + QV_ASSET_DIR + " --data-dir " + data.string() + " --seed " +
                                    std::to_string(seed) + " --script " + scriptFile.string() + " 2>&1";
        Session session;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return session;
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            session.output.append(buffer.data(), n);
        const int status = pclose(pipe);
        session.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return session;
    }

    static int countOf(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The score rows of one game in the session's database, best first.
    std::vector<int> scoresOfGame(int game) const
    {
        std::vector<int> scores;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((dir / "data" / "score.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return scores;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db, "select columu_game_score from tab_score where columu_game_id = ? order by columu_game_score desc",
                -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(statement, 1, game);
            while (sqlite3_step(statement) == SQLITE_ROW)
                scores.push_back(sqlite3_column_int(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return scores;
    }

    fs::path dir;
};

TEST_F(PlaySession, TwoLostRunsAreStoredAndTheBackKeyOnTheMenuClosesTheApp)
{
    const Session session = run(kScript, 3);
    SCOPED_TRACE(session.output);
    ASSERT_EQ(session.exitCode, 0);

    for (const char* checkpoint :
         {"menu shown", "game shown", "first result shown", "second game shown", "second result shown", "menu again"})
        EXPECT_EQ(countOf(session.output, std::string("checkpoint: ") + checkpoint), 1) << checkpoint;
    EXPECT_EQ(countOf(session.output, "checkpoint: still running"), 0);
    EXPECT_EQ(countOf(session.output, "SqlMgr open = 1"), 2) << "the menu was shown twice";
    EXPECT_EQ(countOf(session.output, "StoredResults: stored 1 history row (the last of game 1,"), 2)
        << "each lost run adds one history row";

    const std::vector<int> scores = scoresOfGame(1);
    EXPECT_EQ(scores, (std::vector<int>{0, 0}));

    const nlohmann::json settings = nlohmann::json::parse(readFile(dir / "data" / "settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object());
    // Each setting is stored with its type: {"UDKEY_...": {"type": "int", "value": 0}}.
    auto stored = [&settings](const char* key) { return settings.contains(key) ? settings[key]["value"] : nullptr; };
    EXPECT_EQ(stored("UDKEY_APP_LAUNCHED"), true);
    EXPECT_EQ(stored("UDKEY_LAST_GAMES_NUMBER"), 1);
    EXPECT_EQ(stored("UDKEY_LAST_STICKBRIDGE"), 0);
    EXPECT_EQ(stored("UDKEY_PLAYALL_INDEX"), 0);

    const std::string shot = readFile(dir / "data" / "screenshot.jpg");
    ASSERT_GE(shot.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(shot[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(shot[1]), 0xD8);
}

// The menu's character button, the gift box at the top of the character screen, a tap on the
// finished desktop video to close it, and back to the menu once the stars have flown.
constexpr const char* kVideoGiftScript = R"(
wait 1.5
tap 1008 296
wait 1.5
log characters shown
tap 640 1975
wait 3.5
tap 640 1100
wait 6
back
wait 1
log menu again
exit
)";

TEST_F(PlaySession, ADesktopPlayerEarnsTheVideoGiftByHand)
{
    const Session session = run(kVideoGiftScript, 5);
    SCOPED_TRACE(session.output);
    ASSERT_EQ(session.exitCode, 0);
    EXPECT_EQ(countOf(session.output, "checkpoint: characters shown"), 1);
    EXPECT_EQ(countOf(session.output, "DesktopHost: showing a rewarded video"), 1);
    EXPECT_EQ(countOf(session.output, "checkpoint: menu again"), 1);

    const std::string paid = "OptionCharacter: video gift of ";
    const size_t at = session.output.find(paid);
    ASSERT_NE(at, std::string::npos);
    const int gift = std::atoi(session.output.c_str() + at + paid.size());
    EXPECT_GE(gift, 50);
    EXPECT_LE(gift, 75);

    const nlohmann::json settings = nlohmann::json::parse(readFile(dir / "data" / "settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["UDKEY_GAME_STARS"]["value"], gift);
    EXPECT_GT(settings["UDKEY_NEW_HERO_TIME"]["value"].get<double>(), 1.7e9) << "the gift's time is stored";
}

} // namespace
