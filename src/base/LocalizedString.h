// Every text the player reads, looked up by key in "Localizable.strings" of the device language's
// folder ("ja.lproj", "zh-Hant.lproj", "zh-Hans.lproj", else "en.lproj").
//
// The file is read once, on the first lookup, into a table that lives for the process; a missing
// or empty file (or one with no usable entry) leaves the table empty and is tried again on the
// next lookup. The reader is deliberately simple: entries end at ";", key and text are split at
// "=", quotes, apostrophes and white space around them are dropped, and there are neither
// comments nor escapes, so a "//" line becomes part of the next key.
#pragma once

#include "engine/Device.h"

#include <string>
#include <vector>

// The text for key, or fallback when there is none. The pointer stays valid for the whole run.
const char* LocalizedString(const char* key, const char* fallback);

// Pieces of text between single-character separators, each trimmed of kLocalizedTrimSet; empty
// pieces before a separator are dropped, trimmed-empty ones are kept.
std::vector<std::string> split(const std::string& text, const std::string& separator);
// Text without the leading and trailing characters of set.
std::string trim(const std::string& text, const char* set);

inline constexpr const char* kLocalizedTrimSet = " \t\v\r\n\"'";

namespace LocalizedText {

// The folder holding the texts for a device language.
const char* languageFolder(engine::Language language);

// A localised text filled in with texts and numbers. The format comes from a text file, so it is
// never handed to printf: each "%s" takes the next text and each "%d" the next number, "%%" is a
// percent sign, and anything else (a placeholder with nothing left for it included) stays as written.
std::string fillFormat(const std::string& format, const std::vector<std::string>& texts,
                       const std::vector<int>& numbers);
// The same with one number.
std::string formatWithOneInt(const std::string& format, int value);

// Empties the table so that the next lookup reads the file again (tests, and the driver when it
// switches language before the first screen). Not safe while another thread looks texts up.
void resetForTesting();

} // namespace LocalizedText
