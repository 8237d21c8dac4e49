/*
 * Checks how the device picks its language by running one table of environments through it. For
 * each row the test sets or clears the four locale variables, installs the override, and compares
 * both the enum and the code string with the row. The override is process-wide state and is reset
 * once after the loop, while the variables are put back by their guards at the end of each pass.
 */
#include "PlatformTestSupport.h"

#include "engine/Device.h"

#include <memory>

using engine::Device;
using engine::Language;
using platform_test::ScopedEnv;

namespace {

// A variable can be unset or set to an empty string, and the table uses both: an empty LANGUAGE
// has to be passed over just like a missing one.
struct LanguageCase {
    const char* language; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; nullptr leaves the variable unset
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // Must not be null: the trace appends it without the check the four variables get.
    const char* override;
    Language expected;
    // Tells more than the enum: ru_RU gives Language::Other but still the code ru.
    const char* code;
};

// For Chinese a script tag outranks the region, so zh-Hans-HK is simplified though zh_HK alone is
// traditional. C and POSIX name no language: LC_ALL=C is skipped in favour of LC_MESSAGES=es_ES,
// and English is the result when nothing else is left.
const LanguageCase kLanguageCases[] = {
    {nullptr, nullptr, nullptr, nullptr, "", Language::English, "en"},
    {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "", Language::Japanese, "ja"},
    {nullptr, nullptr, nullptr, "ko_KR.UTF-8", "", Language::Korean, "ko"},
    {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "", Language::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh_SG", "", Language::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh", "", Language::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "", Language::TraditionalChinese, "zh-Hant"},
    {nullptr, nullptr, nullptr, "zh_HK", "", Language::TraditionalChinese, "zh-Hant"},
    {nullptr, nullptr, nullptr, "zh_MO.UTF-8", "", Language::TraditionalChinese, "zh-Hant"},
    {"zh-Hant", nullptr, nullptr, nullptr, "", Language::TraditionalChinese, "zh-Hant"},
    {"zh-Hans-HK", nullptr, nullptr, nullptr, "", Language::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "en_GB.UTF-8", "", Language::English, "en"},
    {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "", Language::French, "fr"},
    {nullptr, nullptr, nullptr, "de_DE@euro", "", Language::German, "de"},
    {nullptr, nullptr, nullptr, "es_ES", "", Language::Spanish, "es"},
    {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "", Language::Other, "ru"},
    {nullptr, nullptr, nullptr, "C", "", Language::English, "en"},
    {nullptr, "POSIX", nullptr, "C.UTF-8", "", Language::English, "en"},
    // The first variable that names a language wins, in this order.
    {"fr", "de_DE", "es_ES", "ja_JP", "", Language::French, "fr"},
    {"", "de_DE", "es_ES", "ja_JP", "", Language::German, "de"},
    {nullptr, "C", "es_ES", "ja_JP", "", Language::Spanish, "es"},
    {nullptr, nullptr, nullptr, "ja_JP", "", Language::Japanese, "ja"},
    {":ko:en", nullptr, nullptr, "ja_JP", "", Language::Korean, "ko"}, // LANGUAGE is a list
    // An override beats the environment.
    {nullptr, nullptr, nullptr, "ja_JP", "ko", Language::Korean, "ko"},
    {nullptr, nullptr, nullptr, "ja_JP", "zh_TW", Language::TraditionalChinese, "zh-Hant"},
};

TEST(DeviceLanguage, ComesFromOverrideThenEnvironment)
{
    for (const LanguageCase& c : kLanguageCases) {
        // All four variables are controlled in every row, so the locale of the machine running the
        // tests cannot leak into a result.
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        Device::setLanguageOverride(c.override);
        // Unset variables print as a dash, because appending a null pointer to a string is
        // undefined behaviour.
        const std::string trace = std::string("LANGUAGE=") + (c.language ? c.language : "-") +
                                  " LC_ALL=" + (c.lcAll ? c.lcAll : "-") +
                                  " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "-") +
                                  " LANG=" + (c.lang ? c.lang : "-") + " override=" + c.override;
        EXPECT_EQ(Device::language(), c.expected) << trace;
        EXPECT_EQ(Device::languageCode(), c.code) << trace;
    }
    Device::setLanguageOverride("");
}

} // namespace
