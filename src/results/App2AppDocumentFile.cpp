#include "results/App2AppDocumentFile.h"

#include "base/StoredKeys.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/WorkQueue.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// What the file holds, kept after the first read or the last write so that a card reads no file.
struct Cached {
    std::string path;
    std::string text;
};

Cached& cached()
{
    static Cached c;
    return c;
}

std::string readCapped(const std::string& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return "";
    if (size > App2AppDocumentFile::kMaxBytes) {
        engine::log("app2app: %s is larger than %zu bytes; it is read as no document", file.c_str(),
                    App2AppDocumentFile::kMaxBytes);
        return "";
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > App2AppDocumentFile::kMaxBytes ? std::string() : text;
}

// On the settings' lane, so no frame waits for the disk, and the file is written before a change of
// the settings made after it (the dropped key of an older settings file).
void write(const std::string& file, const std::string& text)
{
    engine::WorkQueue::instance()->post(engine::Lane::Settings, [file, text] {
        if (!engine::Files::instance()->writeText(text, file))
            engine::log("app2app: the document could not be cached in %s", file.c_str());
    });
}

} // namespace

std::string App2AppDocumentFile::path()
{
    const std::string settings = engine::SettingsStore::instance()->filePath();
    const std::filesystem::path dir = std::filesystem::path(settings).parent_path();
    return (dir / "app2app.json").string();
}

std::string App2AppDocumentFile::load()
{
    engine::SettingsStore* settings = engine::SettingsStore::instance();
    if (settings->has(UDKEY_APP2APP_JSON)) {
        // The document stored in an older settings file moves out, then the key goes.
        const std::string old = settings->getString(UDKEY_APP2APP_JSON);
        const std::string text = store(old);
        settings->remove(UDKEY_APP2APP_JSON);
        settings->flush();
        return text;
    }
    Cached& c = cached();
    const std::string file = path();
    if (c.path != file) c = {file, readCapped(file)};
    return c.text;
}

std::string App2AppDocumentFile::store(const std::string& text)
{
    const std::string kept = text.size() > kMaxBytes ? std::string() : text;
    if (kept.size() != text.size())
        engine::log("app2app: a document of %zu bytes is larger than %zu; it is cached as a failed fetch", text.size(),
                    kMaxBytes);
    const std::string file = path();
    cached() = {file, kept};
    write(file, kept);
    return kept;
}
