// Facts about the device the game runs on.
#pragma once

#include <string>

namespace engine {

enum class Language { English, Chinese, TraditionalChinese, Japanese, Korean, French, German, Spanish, Other };

class Device {
public:
    // The device language, from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) unless overridden.
    static Language language();
    // The language code as the system reports it, e.g. "ja", "zh-Hant", "en".
    static std::string languageCode();
    // Forces the language (driver flag, tests); "" returns to the environment.
    static void setLanguageOverride(const std::string& code);
};

} // namespace engine
