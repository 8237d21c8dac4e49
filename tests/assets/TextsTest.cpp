// The localisation files: same keys in every language, every key the code asks for, printf
// placeholders that match what the callers pass, entries the reader cannot misread, and fonts
// that draw every character of their language.
#include "AssetTree.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;
using namespace assettree;

namespace {

// The printf conversions of a text, one letter each: 'd' for an integer, 's' for a C string;
// '?' for anything the callers never pass (positional arguments, floats, stray '%').
std::string conversions(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.$hlz").find(text[j]) != std::string::npos)
            ++j;
        const std::string modifiers = text.substr(i + 1, j - i - 1);
        const char conv = j < text.size() ? text[j] : '\0';
        const bool plain = modifiers.find('$') == std::string::npos;
        out += !plain ? '?' : (conv == 'd' || conv == 'i') ? 'd' : conv == 's' ? 's' : '?';
        i = j;
    }
    return out;
}

// Texts that the code formats, with the arguments it passes in order; every other text is shown
// as it stands and so must hold no conversion at all.
const std::map<std::string, std::string>& formats()
{
    static const std::map<std::string, std::string> f = {
        {"GameBest", "d"},
        {"PlayAllTotal", "d"},
        {"ShareGameOver", "sdd"},
        {"MenuTitleBest", "d"},
        {"OptionCharacterNotEnough", "d"},
        {"OptionCharacterVideoDone", "d"},
        {"StandInShared", "s"},
        {"StandInLeaderboard", "s"},
        {"StandInStorePageOf", "s"},
        {"StandInWebPage", "s"},
        {"StandInVideoPlaying", "d"},
    };
    return f;
}

std::set<std::string> keysTheCodeAsksFor()
{
    static const std::string call = "LocalizedString";
    std::set<std::string> keys;
    for (const auto& file : sourceFiles()) {
        const std::string text = readFile(file);
        for (auto p = text.find(call); p != std::string::npos; p = text.find(call, p + 1)) {
            size_t q = text.find_first_not_of(" \t\r\n", p + call.size());
            if (q == std::string::npos || text[q] != '(') continue;
            q = text.find_first_not_of(" \t\r\n", q + 1);
            if (q == std::string::npos || text[q] != '"') continue;
            const size_t close = text.find('"', q + 1);
            if (close != std::string::npos) keys.insert(text.substr(q + 1, close - q - 1));
        }
    }
    return keys;
}

// Whether a piece between two ';' is exactly "key" = "text" with white space around it, a key of
// letters, digits, '_' and '.', and a text the reader keeps whole.
bool isWholeEntry(const std::string& piece)
{
    const auto first = piece.find_first_not_of(" \t\r\n");
    const auto last = piece.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const std::string e = piece.substr(first, last - first + 1);
    const auto mid = e.find("\" = \"");
    if (e.size() < 8 || e.front() != '"' || e.back() != '"' || mid == std::string::npos) return false;
    const std::string key = e.substr(1, mid - 1);
    const std::string text = e.substr(mid + 5, e.size() - mid - 6);
    const bool keyOk = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
    return keyOk && !text.empty() && text.find_first_of("\"=;\\") == std::string::npos;
}

// The font that draws the screens' text in each language, and the one for numbers.
const std::map<std::string, std::string>& customFonts()
{
    static const std::map<std::string, std::string> f = {{"en", "fonts/Skia.ttf"},
                                                         {"ja", "fonts/MTLmr3m.ttf"},
                                                         {"zh-Hans", "fonts/youyuan.ttf"},
                                                         {"zh-Hant", "fonts/youyuan.ttf"}};
    return f;
}
const char* const kNumberFont = "fonts/ArialRoundedBold.ttf";

struct TtfSession {
    TtfSession() { ok = TTF_Init() == 0; }
    ~TtfSession()
    {
        if (ok) TTF_Quit();
    }
    bool ok = false;
};

} // namespace

TEST(Texts, ConversionReaderSeesWhatPrintfSees)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BEST %d", "d"}, {"%s: %d and %d", "sdd"}, {"100%% sure", ""}, {"%1$s", "?"},
        {"%.2f", "?"},    {"%5d%%", "d"},           {"no format", ""},  {"trailing %", "?"},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(conversions(text), want) << text;
}

TEST(Texts, EveryLanguageHasExactlyTheKeysOfEnglish)
{
    const auto en = readStrings("en");
    ASSERT_FALSE(en.empty());
    for (const auto& lang : languages()) {
        const auto table = readStrings(lang);
        for (const auto& [key, text] : en)
            EXPECT_TRUE(table.count(key)) << lang << " lacks " << key;
        for (const auto& [key, text] : table)
            EXPECT_TRUE(en.count(key)) << lang << " has a key English lacks: " << key;
    }
}

TEST(Texts, EveryKeyTheCodeAsksForIsInEveryLanguage)
{
    for (const auto& lang : languages()) {
        const auto table = readStrings(lang);
        for (const auto& key : keysTheCodeAsksFor())
            EXPECT_TRUE(table.count(key)) << lang << " lacks " << key;
        for (const auto& [key, f] : formats())
            EXPECT_TRUE(table.count(key)) << lang << " lacks " << key;
    }
}

TEST(Texts, PlaceholdersMatchWhatTheCallersPass)
{
    for (const auto& lang : languages()) {
        for (const auto& [key, text] : readStrings(lang)) {
            const auto f = formats().find(key);
            const std::string want = f == formats().end() ? "" : f->second;
            EXPECT_EQ(conversions(text), want) << lang << " " << key << " = \"" << text << "\"";
        }
    }
}

// The reader has no comments and no escapes and cuts a text at '=' or ';', so a file must hold
// nothing but whole "key" = "text"; entries.
TEST(Texts, FilesHoldOnlyEntriesTheReaderTakesWhole)
{
    for (const auto& lang : languages()) {
        const std::string raw = readFile(stringsPath(lang));
        ASSERT_FALSE(raw.empty()) << lang;
        std::string rest = raw;
        for (auto p = rest.find(';'); p != std::string::npos; p = rest.find(';')) {
            const std::string piece = rest.substr(0, p);
            EXPECT_TRUE(isWholeEntry(piece)) << lang << ": cannot read entry [" << piece << "]";
            rest = rest.substr(p + 1);
        }
        EXPECT_EQ(trimQuotesAndSpace(rest), "") << lang << ": text after the last entry";
        for (char32_t cp : codePoints(raw))
            EXPECT_NE(static_cast<std::uint32_t>(cp), 0xFFFDu) << lang << ": not UTF-8";
    }
}

TEST(Fonts, EachLanguageFontDrawsEveryCharacterOfItsTexts)
{
    TtfSession ttf;
    ASSERT_TRUE(ttf.ok) << TTF_GetError();
    for (const auto& lang : languages()) {
        const fs::path path = assetDir() / customFonts().at(lang);
        TTF_Font* font = TTF_OpenFont(path.string().c_str(), 32);
        ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
        std::set<char32_t> missing;
        for (const auto& [key, text] : readStrings(lang)) {
            for (char32_t cp : codePoints(text)) {
                if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) missing.insert(cp);
            }
        }
        for (char32_t cp : missing)
            ADD_FAILURE() << lang << ": " << path.filename() << " lacks U+" << std::hex
                          << static_cast<std::uint32_t>(cp);
        TTF_CloseFont(font);
    }
}

TEST(Fonts, NumberFontDrawsDigitsAndTheLatinLabels)
{
    TtfSession ttf;
    ASSERT_TRUE(ttf.ok) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont((assetDir() / kNumberFont).string().c_str(), 32);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    std::string needed = readStrings("en").at("GameBest") + "No./";
    for (char c = ' '; c < 0x7F; ++c)
        needed += c;
    for (char32_t cp : codePoints(needed)) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)))
            << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
    TTF_CloseFont(font);
}
