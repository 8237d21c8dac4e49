// The device language, read from a locale name such as "ja_JP.UTF-8", "zh-Hant-TW" or "fr:en" (the
// LANGUAGE list form). Only the language, the script and the region matter: the encoding and any
// "@modifier" are dropped.
#include "engine/Device.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

std::mutex gOverrideMutex;
std::string gOverride;

std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "ja_JP.UTF-8@x" -> "ja-jp"; "" for the C locale, which names no language.
std::string canonicalLocale(const std::string& name)
{
    std::string s = name.substr(0, name.find_first_of(".@"));
    std::replace(s.begin(), s.end(), '_', '-');
    s = lowered(s);
    if (s == "c" || s == "posix") return {};
    return s;
}

// The first usable entry of a colon-separated list ("fr:en" -> "fr").
std::string firstLocaleIn(const std::string& list)
{
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        std::string locale = canonicalLocale(list.substr(start, end - start));
        if (!locale.empty()) return locale;
        start = end + 1;
    }
    return {};
}

std::string currentLocale()
{
    {
        std::lock_guard lock(gOverrideMutex);
        if (!gOverride.empty()) {
            std::string locale = firstLocaleIn(gOverride);
            if (!locale.empty()) return locale;
        }
    }
    // The variables in the order they win; read in one pass over the environment rather than a
    // search of it for each (every label asks for the language, and environments are long). All
    // four names begin with 'L', which passes over most entries at their first character.
    constexpr std::string_view kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[std::size(kVariables)] = {};
    for (char** entry = environ; entry && *entry; ++entry) {
        if ((*entry)[0] != 'L') continue;
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            const std::string_view name = kVariables[i];
            if (!values[i] && std::strncmp(*entry, name.data(), name.size()) == 0 && (*entry)[name.size()] == '=')
                values[i] = *entry + name.size() + 1;
        }
    }
    for (const char* value : values) {
        if (!value || !*value) continue;
        std::string locale = firstLocaleIn(value);
        if (!locale.empty()) return locale;
    }
    return {};
}

std::vector<std::string> subtagsOf(const std::string& locale)
{
    std::vector<std::string> subtags;
    size_t start = 0;
    while (start <= locale.size()) {
        const size_t end = std::min(locale.find('-', start), locale.size());
        subtags.push_back(locale.substr(start, end - start));
        start = end + 1;
    }
    return subtags;
}

bool isTraditionalChinese(const std::string& locale)
{
    // The script decides when present ("zh-hans-hk" is simplified); otherwise the region does.
    const std::vector<std::string> subtags = subtagsOf(locale);
    const auto has = [&](const char* tag) { return std::find(subtags.begin(), subtags.end(), tag) != subtags.end(); };
    if (has("hant")) return true;
    if (has("hans")) return false;
    return has("tw") || has("hk") || has("mo");
}

std::string primaryLanguage(const std::string& locale)
{
    return locale.substr(0, locale.find('-'));
}

Language languageOf(const std::string& locale)
{
    const std::string primary = primaryLanguage(locale);
    if (primary.empty() || primary == "en") return Language::English;
    if (primary == "ja") return Language::Japanese;
    if (primary == "ko") return Language::Korean;
    if (primary == "zh") return isTraditionalChinese(locale) ? Language::TraditionalChinese : Language::Chinese;
    if (primary == "fr") return Language::French;
    if (primary == "de") return Language::German;
    if (primary == "es") return Language::Spanish;
    return Language::Other;
}

} // namespace

Language Device::language()
{
    return languageOf(currentLocale());
}

std::string Device::languageCode()
{
    const std::string locale = currentLocale();
    switch (languageOf(locale)) {
    case Language::English:
        return "en";
    case Language::Chinese:
        return "zh-Hans";
    case Language::TraditionalChinese:
        return "zh-Hant";
    default:
        return primaryLanguage(locale);
    }
}

void Device::setLanguageOverride(const std::string& code)
{
    std::lock_guard lock(gOverrideMutex);
    gOverride = code;
}

} // namespace engine
