// The cached cross-promotion document: a file of its own ("app2app.json") beside the settings
// file, written the durable way (a temporary file, synced, renamed over the old one) on the
// settings' lane of the work queue; what was last stored or read is kept in memory. The settings
// keep only the time of the fetch (UDKEY_APP2APP_TIME) and the app shown last, so the settings
// file, which every save rewrites, stays small whatever the server sends.
//
// A text longer than kMaxBytes is not a document the maker sends (a real one is a few kilobytes):
// it is cached as a failed fetch, "". A file that has grown past it reads as "".
//
// An older settings file may hold the document itself under UDKEY_APP2APP_JSON: the first load
// moves it into the file and drops the key.
#pragma once

#include <cstddef>
#include <string>

namespace App2AppDocumentFile {

inline constexpr size_t kMaxBytes = 64 * 1024;

// The file beside the settings store's file.
std::string path();
// The cached text, "" when there is none.
std::string load();
// Caches `text` ("" when it is longer than kMaxBytes) and returns what was cached.
std::string store(const std::string& text);

} // namespace App2AppDocumentFile
