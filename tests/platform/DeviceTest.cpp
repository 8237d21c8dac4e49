#include "PlatformTestSupport.h"

#include "engine/Device.h"

#include <memory>

using engine::Device;
using engine::LanguageType;
using platform_test::ScopedEnv;

namespace {

struct LanguageCase {
    const char* language; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; nullptr leaves the variable unset
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* override;
    LanguageType expected;
    const char* code;
};

const LanguageCase kLanguageCases[] = {
    {nullptr, nullptr, nullptr, nullptr, "", LanguageType::English, "en"},
    {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "", LanguageType::Japanese, "ja"},
    {nullptr, nullptr, nullptr, "ko_KR.UTF-8", "", LanguageType::Korean, "ko"},
    {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "", LanguageType::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh_SG", "", LanguageType::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh", "", LanguageType::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "", LanguageType::TraditionalChinese, "zh-Hant"},
    {nullptr, nullptr, nullptr, "zh_HK", "", LanguageType::TraditionalChinese, "zh-Hant"},
    {nullptr, nullptr, nullptr, "zh_MO.UTF-8", "", LanguageType::TraditionalChinese, "zh-Hant"},
    {"zh-Hant", nullptr, nullptr, nullptr, "", LanguageType::TraditionalChinese, "zh-Hant"},
    {"zh-Hans-HK", nullptr, nullptr, nullptr, "", LanguageType::Chinese, "zh-Hans"},
    {nullptr, nullptr, nullptr, "en_GB.UTF-8", "", LanguageType::English, "en"},
    {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "", LanguageType::French, "fr"},
    {nullptr, nullptr, nullptr, "de_DE@euro", "", LanguageType::German, "de"},
    {nullptr, nullptr, nullptr, "es_ES", "", LanguageType::Spanish, "es"},
    {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "", LanguageType::Other, "ru"},
    {nullptr, nullptr, nullptr, "C", "", LanguageType::English, "en"},
    {nullptr, "POSIX", nullptr, "C.UTF-8", "", LanguageType::English, "en"},
    // The first variable that names a language wins, in this order.
    {"fr", "de_DE", "es_ES", "ja_JP", "", LanguageType::French, "fr"},
    {"", "de_DE", "es_ES", "ja_JP", "", LanguageType::German, "de"},
    {nullptr, "C", "es_ES", "ja_JP", "", LanguageType::Spanish, "es"},
    {nullptr, nullptr, nullptr, "ja_JP", "", LanguageType::Japanese, "ja"},
    {":ko:en", nullptr, nullptr, "ja_JP", "", LanguageType::Korean, "ko"}, // LANGUAGE is a list
    // An override beats the environment.
    {nullptr, nullptr, nullptr, "ja_JP", "ko", LanguageType::Korean, "ko"},
    {nullptr, nullptr, nullptr, "ja_JP", "zh_TW", LanguageType::TraditionalChinese, "zh-Hant"},
};

TEST(DeviceLanguage, ComesFromOverrideThenEnvironment)
{
    for (const LanguageCase& c : kLanguageCases) {
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        Device::setLanguageOverride(c.override);
        const std::string trace = std::string("LANGUAGE=") + (c.language ? c.language : "-") +
                                  " LC_ALL=" + (c.lcAll ? c.lcAll : "-") +
                                  " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "-") +
                                  " LANG=" + (c.lang ? c.lang : "-") + " override=" + c.override;
        EXPECT_EQ(Device::getCurrentLanguage(), c.expected) << trace;
        EXPECT_EQ(Device::getCurrentLanguageCode(), c.code) << trace;
    }
    Device::setLanguageOverride("");
}

} // namespace
