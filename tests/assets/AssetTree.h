// What the asset checks share: where the source tree and the assets are, the file names the code
// asks for (found by reading the sources, so the list follows the code as it grows), and a reader
// for the localisation files that splits entries exactly as the game does.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace assettree {

namespace fs = std::filesystem;

inline fs::path assetDir()
{
    return fs::path(QV_ASSET_DIR);
}
inline fs::path sourceRoot()
{
    return assetDir().parent_path();
}

inline const std::vector<std::string>& languages()
{
    static const std::vector<std::string> langs = {"en", "ja", "zh-Hans", "zh-Hant"};
    return langs;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every source file of the game and its platform layers.
inline std::vector<fs::path> sourceFiles()
{
    static const std::set<std::string> kinds = {".cpp", ".h", ".hpp", ".cc", ".java", ".kt"};
    std::vector<fs::path> files;
    for (const char* top : {"src", "platform"}) {
        const fs::path dir = sourceRoot() / top;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && kinds.count(entry.path().extension().string()))
                files.push_back(entry.path());
        }
    }
    return files;
}

// Quoted asset file names in a text: "game_hero_ninja01.png", "fonts/Skia.ttf", "mission.mp3".
// Each extension followed by a closing quote is walked back to its opening quote; only names made
// of letters, digits and "_./-" count.
inline std::set<std::string> quotedAssetNames(const std::string& text)
{
    static const std::vector<std::string> kinds = {".png\"",   ".jpg\"", ".mp3\"", ".ogg\"",    ".wav\"",
                                                   ".plist\"", ".ttf\"", ".otf\"", ".strings\""};
    const auto allowed = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-';
    };
    std::set<std::string> names;
    for (const auto& kind : kinds) {
        for (auto end = text.find(kind); end != std::string::npos; end = text.find(kind, end + 1)) {
            size_t begin = end;
            while (begin > 0 && allowed(text[begin - 1]))
                --begin;
            if (begin == end || begin == 0 || text[begin - 1] != '"' || text[begin] == '.') continue;
            names.insert(text.substr(begin, end - begin + kind.size() - 1));
        }
    }
    return names;
}

// Names the code writes at run time rather than reads from the assets.
inline bool isWrittenAtRunTime(const std::string& name)
{
    // The shared screenshot, and the last frame the desktop program saves after a headless run.
    return name == "screenshot.jpg" || name == "headless.png";
}

// File names that the sources ask for, with the source file that names each first.
inline std::map<std::string, fs::path> namesInSources()
{
    std::map<std::string, fs::path> names;
    for (const auto& file : sourceFiles()) {
        for (const auto& n : quotedAssetNames(readFile(file))) {
            if (!isWrittenAtRunTime(n)) names.emplace(n, file);
        }
    }
    return names;
}

// The folders the engine searches for a bare name: the asset root, its kind folders and the
// language folders (the text loader adds the device language's folder).
inline std::vector<fs::path> searchPaths()
{
    std::vector<fs::path> paths = {assetDir(), assetDir() / "images", assetDir() / "sounds", assetDir() / "fonts",
                                   assetDir() / "particles"};
    for (const auto& lang : languages())
        paths.push_back(assetDir() / (lang + ".lproj"));
    return paths;
}

// The files a name resolves to (a name may be found in several language folders).
inline std::vector<fs::path> resolve(const std::string& name)
{
    std::vector<fs::path> found;
    for (const auto& dir : searchPaths()) {
        const fs::path p = dir / name;
        if (fs::is_regular_file(p)) found.push_back(fs::weakly_canonical(p));
    }
    return found;
}

// --- localisation files, read the way the game reads them ---------------------------------------------

inline std::string trimQuotesAndSpace(const std::string& text)
{
    static const std::string junk = " \t\v\r\n\"'";
    const auto first = text.find_first_not_of(junk);
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(junk);
    return text.substr(first, last - first + 1);
}

inline std::vector<std::string> splitAt(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string rest = text;
    for (auto p = rest.find(sep); p != std::string::npos; p = rest.find(sep)) {
        if (p > 0) parts.push_back(trimQuotesAndSpace(rest.substr(0, p)));
        rest = rest.substr(p + 1);
    }
    if (!rest.empty()) parts.push_back(trimQuotesAndSpace(rest));
    return parts;
}

inline fs::path stringsPath(const std::string& lang)
{
    return assetDir() / (lang + ".lproj") / "Localizable.strings";
}

// Key to text; the first text of a key wins, entries without "=" or with an empty text are skipped.
inline std::map<std::string, std::string> readStrings(const std::string& lang)
{
    std::map<std::string, std::string> table;
    for (const auto& entry : splitAt(readFile(stringsPath(lang)), ';')) {
        const auto parts = splitAt(entry, '=');
        if (parts.size() >= 2 && !parts[0].empty() && !parts[1].empty()) table.emplace(parts[0], parts[1]);
    }
    return table;
}

// Unicode code points of a UTF-8 text; an invalid sequence yields 0xFFFD.
inline std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            ok = ok && (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

} // namespace assettree
