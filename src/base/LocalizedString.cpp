/*
 * Finds the player's texts in one process-wide table, filled on demand from the strings file of
 * the device language. A lookup holds the table's lock while it loads and searches. loadTable adds
 * the language folder to the search path before it resolves the file, then cuts the content with
 * split, which trims the pieces. Filling placeholders works on the strings passed in and leaves
 * the table alone.
 */
#include "base/LocalizedString.h"

#include "engine/Files.h"

#include <map>
#include <mutex>

namespace {

struct TextTable {
    std::mutex lock;
    std::map<std::string, std::string> texts;
};

TextTable& table()
{
    static TextTable instance;
    return instance;
}

// Makes files of the language folder findable by name, pictures included: the folder is appended
// under every asset root already searched, so "MenuLogoBmp" can name a localised picture.
void addLanguageSearchPath(const std::string& folder)
{
    engine::Files* files = engine::Files::instance();
    // A copy, because the loop below adds to the list it came from.
    const std::vector<std::string> roots = files->searchDirs();
    bool added = false;
    for (const std::string& root : roots) {
        // Loading can run more than once, and a language folder must not get another one beneath
        // it.
        if (root.ends_with(".lproj/")) continue;
        files->addSearchDir(root + folder);
        added = true;
    }
    if (!added) files->addSearchDir(folder);
}

// Runs with the table's lock held; calling LocalizedString from here would lock the same
// non-recursive mutex twice.
void loadTable(std::map<std::string, std::string>& texts)
{
    const std::string folder = LocalizedText::languageFolder(engine::Device::language());
    addLanguageSearchPath(folder);

    engine::Files* files = engine::Files::instance();
    const std::string path = files->resolve("Localizable.strings");
    if (path.empty()) return;
    const std::string content = files->readText(path);
    if (content.empty()) return;

    // The entry "Play" = "Go" loses its outer quotes in the first split, and the split at the
    // equals sign trims the rest, leaving Play and Go.
    for (const std::string& entry : split(content, ";")) {
        const std::vector<std::string> parts = split(entry, "=");
        // Skips the blank piece after the last semicolon, and also a key whose text is empty,
        // which therefore shows its fallback.
        if (parts.size() < 2) continue;
        texts.emplace(parts[0], parts[1]); // a key seen before keeps its first text
    }
}

} // namespace

const char* LocalizedString(const char* key, const char* fallback)
{
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.texts.empty()) loadTable(t.texts);
    const auto found = t.texts.find(key);
    // The pointer outlives the lock because map entries do not move when others are added.
    return found == t.texts.end() ? fallback : found->second.c_str();
}

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    // One pass from a moving start, so a strings file of megabytes is read in time linear in its size.
    std::vector<std::string> pieces;
    // An empty separator would match at start for ever without advancing.
    if (separator.empty()) return pieces;
    size_t start = 0;
    for (size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, start)) {
        // "a;;b" gives a and b, while "a; ;b" gives a, an empty piece and b.
        if (p > start) pieces.push_back(trim(text.substr(start, p - start), kLocalizedTrimSet));
        start = p + separator.size();
    }
    if (start < text.size()) pieces.push_back(trim(text.substr(start), kLocalizedTrimSet));
    return pieces;
}

std::string trim(const std::string& text, const char* set)
{
    const size_t first = text.find_first_not_of(set);
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

namespace LocalizedText {

const char* languageFolder(engine::Language language)
{
    switch (language) {
    case engine::Language::Japanese:
        return "ja.lproj";
    case engine::Language::TraditionalChinese:
        return "zh-Hant.lproj";
    case engine::Language::Chinese:
        return "zh-Hans.lproj";
    default:
        return "en.lproj";
    }
}

void resetForTesting()
{
    TextTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Pointers handed out by earlier lookups into the table dangle after this.
    t.texts.clear();
}

std::string fillFormat(const std::string& format, const std::vector<std::string>& texts,
                       const std::vector<int>& numbers)
{
    std::string out;
    size_t nextText = 0;
    size_t nextNumber = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Texts and numbers are counted separately: "%d of %s%%" with ten and 3 gives "3 of
            // ten%".
            if (kind == 's' && nextText < texts.size()) {
                out += texts[nextText++];
                ++i;
                continue;
            }
            if (kind == 'd' && nextNumber < numbers.size()) {
                out += std::to_string(numbers[nextNumber++]);
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string formatWithOneInt(const std::string& format, int value)
{
    return fillFormat(format, {}, {value});
}

} // namespace LocalizedText
