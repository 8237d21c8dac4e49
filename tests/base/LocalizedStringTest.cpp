/*
 * Checks how a text is found by its key: which language folder is read, how the reader cuts up
 * entries, and what the caller gets when a key or a file is absent. The lookup rests on shared
 * state, namely the engine's search folders, the language override and the table of texts already
 * read. Lookup tests therefore set up all three before their first call, and the fixture restores
 * the folders afterwards. The same steps run on small fixtures, on files written during a test and
 * on the shipped assets, while splitting, trimming and number formatting are tested directly.
 */
#include "support/DataTestSupport.h"

#include "base/LocalizedString.h"
#include "engine/Device.h"
#include "engine/Files.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Ends with a slash, so a fixture's folder name can be appended as it is.
const std::string kStrings = std::string(QV_TEST_DATA_DIR) + "/strings/";

class LocalizedStringTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Taken after the base set-up, so TearDown hands back the folders as the base class left
        // them.
        mSavedPaths = engine::Files::instance()->searchDirs();
        LocalizedText::resetForTesting();
    }
    void TearDown() override
    {
        // Undoes this class's own changes before the base class takes down its part, the reverse
        // of SetUp.
        LocalizedText::resetForTesting();
        engine::Device::setLanguageOverride("");
        engine::Files::instance()->setSearchDirs(mSavedPaths);
        DataTest::TearDown();
    }
    // Reads texts from one fixture folder only, as if it were the whole asset tree.
    static void useTexts(const std::string& root, const std::string& language)
    {
        engine::Files::instance()->setSearchDirs({root});
        engine::Device::setLanguageOverride(language);
        // Must come before the next lookup: a filled table is not read again, so without the reset
        // a second case would still be answered from the first case's folder and language.
        LocalizedText::resetForTesting();
    }

    std::vector<std::string> mSavedPaths;
};

struct ReaderCase {
    const char* fixture;
    const char* key;
    const char* expected; // the fallback "FALLBACK" when the key is not found
};

// The rows pin down what plain cutting does to awkward entries. A text with a second '=' ends
// there, so "Formula" gives "a"; a ';' inside a text ends the entry, so "two" never becomes a key,
// yet the entry after it is still read. A comment is not skipped but becomes part of the next key:
// trimming takes quotes off the ends only, which is why that key keeps the quote before Hello. For
// a repeated key the first text wins.
TEST_F(LocalizedStringTest, ReaderEdgeCases)
{
    const ReaderCase cases[] = {
        {"equals_in_text", "Formula", "a"},
        {"equals_in_text", "After", "fine"},
        {"semicolon_in_text", "Pair", "one"},
        {"semicolon_in_text", "two", "FALLBACK"},
        {"semicolon_in_text", "Next", "still read"},
        {"empty_text", "Empty", "FALLBACK"},
        {"empty_text", "Full", "here"},
        {"comment_glued", "Hello", "FALLBACK"},
        {"comment_glued", "// Title of the main menu\n\"Hello", "Hi"},
        {"comment_glued", "Plain", "no comment"},
        {"duplicate_key", "Dup", "first"},
        {"quotes_trimmed", "Tail", "rock'n'roll"},
        {"quotes_trimmed", "Head", "quoted"},
        {"quotes_trimmed", "Single", "apostrophes"},
        {"quotes_trimmed", "Spaced", "padded"},
        {"quotes_trimmed", "Slash", "a\\nb"},
        {"quotes_trimmed", "Missing", "FALLBACK"},
    };
    for (const ReaderCase& c : cases) {
        useTexts(kStrings + c.fixture, "en");
        EXPECT_STREQ(LocalizedString(c.key, "FALLBACK"), c.expected) << c.fixture << " / " << c.key;
    }
}

// A strings file of 400 000 entries (about 11 MB): the reader's earlier pieces are not copied again
// for each later one, so all of it is read, the last entry included.
TEST_F(LocalizedStringTest, AStringsFileOfMegabytesIsReadWhole)
{
    constexpr int kEntries = 400000;
    const std::filesystem::path folder = mDir / "big" / "en.lproj";
    std::filesystem::create_directories(folder);
    std::string content;
    for (int i = 0; i < kEntries; ++i)
        content += "\"Key" + std::to_string(i) + "\" = \"Text " + std::to_string(i) + "\";\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the lookup opens it.
    std::ofstream(folder / "Localizable.strings", std::ios::binary) << content;

    const std::vector<std::string> entries = split(content, ";");
    // Each of the 400000 lines ends in ";\n", so a lone newline is left after the last ';'. It is
    // trimmed to an empty text but still counts as a piece, giving 400001.
    ASSERT_EQ(entries.size(), static_cast<size_t>(kEntries) + 1) << "the entries and the last line's end";
    // Only the outer quotes are trimmed; the two around the equals sign stay until the entry
    // itself is split.
    EXPECT_EQ(entries[kEntries - 1], "Key399999\" = \"Text 399999");

    useTexts((mDir / "big").string() + "/", "en");
    // Samples both ends and the middle, so a read that stops early shows up at index 200000 or
    // 399999.
    for (const int i : {0, 1, kEntries / 2, kEntries - 1}) {
        const std::string key = "Key" + std::to_string(i);
        EXPECT_EQ(std::string(LocalizedString(key.c_str(), "FALLBACK")), "Text " + std::to_string(i)) << key;
    }
}

TEST_F(LocalizedStringTest, LanguageChoosesTheFolder)
{
    // Region tags have to lead to the right script: zh-TW reads the zh-Hant texts and zh-CN the
    // zh-Hans ones. Languages without a folder of their own, here ko and fr, fall back to English.
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "こんにちは"},    {"ja-JP", "こんにちは"},   {"zh-Hant", "你好（繁）"},
        {"zh-TW", "你好（繁）"}, {"zh-Hans", "你好（简）"}, {"zh-CN", "你好（简）"},
        {"en", "Hello"},         {"ko", "Hello"},           {"fr", "Hello"},
    };
    for (const auto& [language, greeting] : cases) {
        // Also cuts the search folders back to this root, so the folder added for the previous
        // language cannot answer for the next one.
        useTexts(kStrings + "languages", language);
        EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), greeting) << language;
    }
}

TEST_F(LocalizedStringTest, LanguageFolderJoinsTheSearchPathsForPictures)
{
    useTexts(kStrings + "languages", "ja");
    // Called for its side effect: reading the texts is what adds the language's folder to the
    // search paths, so the result is ignored.
    LocalizedString("Greeting", "Greeting");
    const auto& paths = engine::Files::instance()->searchDirs();
    ASSERT_EQ(paths.size(), 2u);
    // The root was given without a closing slash, so this also fixes the form of the added path:
    // separators put in and one at the end.
    EXPECT_EQ(paths.back(), kStrings + "languages/ja.lproj/");
}

// A failed read must not be remembered as an empty table, or texts that turn up later would stay
// hidden behind the fallback until a reset.
TEST_F(LocalizedStringTest, MissingFileIsReadOnTheNextCall)
{
    useTexts(mDir.string(), "en");
    EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), "Greeting");

    std::filesystem::create_directories(mDir / "en.lproj");
    std::ofstream(mDir / "en.lproj" / "Localizable.strings") << "\"Greeting\" = \"Hello later\";\n";
    EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), "Hello later");

    // Once filled, the table stays as it is for the rest of the run.
    std::ofstream(mDir / "en.lproj" / "Localizable.strings") << "\"Greeting\" = \"Changed\";\n";
    EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), "Hello later");
}

// Neither piece of the first file has an '=', so the table stays empty and counts as unread. The
// next call opens the file again and finds the entry written in the meantime.
TEST_F(LocalizedStringTest, FileWithNoUsableEntryStaysUnread)
{
    useTexts(mDir.string(), "en");
    std::filesystem::create_directories(mDir / "en.lproj");
    std::ofstream(mDir / "en.lproj" / "Localizable.strings") << "just words; and more words\n";
    EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), "Greeting");

    std::ofstream(mDir / "en.lproj" / "Localizable.strings") << "\"Greeting\" = \"Now\";\n";
    EXPECT_STREQ(LocalizedString("Greeting", "Greeting"), "Now");
}

// A piece is dropped when nothing stands before the separator, but kept when it becomes empty
// through trimming. So ";a;;b;" gives a and b, while the quoted nothing in the third case remains
// as an empty piece between them.
TEST(LocalizedSplitTest, PiecesAreTrimmedAndLeadingEmptiesDropped)
{
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"a;b", {"a", "b"}}, {";a;;b;", {"a", "b"}}, {"a; \"\" ;b", {"a", "", "b"}}, {"  \"x\"  ", {"x"}}, {"", {}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(split(text, ";"), pieces) << text;
    EXPECT_EQ(trim("\"'  '\"", kLocalizedTrimSet), "");
    // The set of characters to trim is the caller's choice, and only the ends are touched: the
    // space between a and b stays.
    EXPECT_EQ(trim(" a b ", " "), "a b");
}

} // namespace

namespace {

// Adds nothing to the fixture; it gives the checks on the real assets a suite name of their own.
class ShippedTextsTest : public LocalizedStringTest {};

TEST_F(ShippedTextsTest, EveryLanguageAnswersEveryKeyTheGameAsksFor)
{
    // Kept by hand: a key newly used by the game is covered here only once it is added.
    const char* keys[] = {
        "MenuGamesBase",
        "MenuAllBase",
        "MenuLogoBmp",
        "MenuTapToStart",
        "ShareMainMenu",
        "GameBest",
        "GameTitle",
        "ShareGameOver",
        "MenuStickBridge",
        "MenuColorWheel",
        "MenuMoveFloor",
        "MenuPingPong",
        "MenuJumpWall",
        "ScoreRankTitle",
        "ScoreRankShare",
        "MenuPlayAll",
        "OptionCharacterTitle",
        "OptionCharacterEnough",
        "OptionCharacterNotEnough",
        "OptionCharacterComingSoon",
        "OptionCharacterVideo",
        "OptionCharacterVideoDone",
        "ShareCharacter",
        "option_character_stars.png",
        "NewCharacterTitle",
        "ShareNewCharacter",
        "OptionSettingTitle",
        "OptionSettingBgm",
        "OptionSettingSe",
        "OptionSettingReminder",
        "OptionSettingRate",
        "OptionSettingMore",
        "OptionSettingSoundLink",
        "OptionTimeTitle",
        "OptionWeekTitle",
        "OptionWeekSun",
        "OptionWeekMon",
        "OptionWeekTue",
        "OptionWeekWed",
        "OptionWeekThu",
        "OptionWeekFri",
        "OptionWeekSat",
        "NotificationAction",
        "NotificationMessage01_row01",
        "NotificationMessage01_row02",
        "NotificationMessage02_row01",
        "NotificationMessage02_row02",
        "NotificationMessage03_row01",
        "NotificationMessage03_row02",
        "MenuTitleBest",
        "ScoreRankNoScore",
        "PlayAllTotal",
    };
    for (const char* language : {"en", "ja", "zh-Hant", "zh-Hans"}) {
        useTexts(QV_ASSET_DIR, language);
        for (const char* key : keys) {
            // The fallback differs from all the keys, so a text that happens to equal its key
            // still passes.
            EXPECT_STRNE(LocalizedString(key, "MISSING"), "MISSING") << language << ": " << key;
        }
    }
}

// Texts come from files, so a format is never handed to printf: only the first "%d" takes the
// number and everything else stays as written.
TEST(FormatWithOneInt, PlacesTheNumberAtTheFirstIntegerAndLeavesTheRestAsWritten)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    // "%%" is the one other sequence that changes, shrinking to a single '%'. A second "%d", other
    // conversions and a '%' at the very end come through untouched.
    const Case cases[] = {
        {"%d more stars for a new hero", "60 more stars for a new hero"},
        {"星を%d個ゲット！", "星を60個ゲット！"},
        {"%d and %d", "60 and %d"},
        {"100%% and %d", "100% and 60"},
        {"%s %n %x", "%s %n %x"},
        {"no number", "no number"},
        {"trailing %", "trailing %"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedText::formatWithOneInt(c.format, 60), c.expected) << c.format;
}

} // namespace
