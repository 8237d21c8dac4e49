// The settings file: any file loads or is moved aside, reads give values of the asked type, and the
// next write leaves a file that loads again with that value.
#include "FuzzSupport.h"

#include "engine/SettingsStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path file = fuzz::scratchDir() / "settings.json";
    std::error_code ignored;
    fuzz::writeFile(file, data, size);
    engine::SettingsStore* store = engine::SettingsStore::instance();
    store->useFile(file.string());
    store->getInt("UDKEY_GAME_RESULT_COUNT");
    store->getFloat("UDKEY_NEW_HERO_TIME");
    store->getString("UDKEY_UNLOCK_HERO");
    store->getBool("UDKEY_PLAY_SE");
    store->setInt("UDKEY_GAME_STARS", 42);
    store->useFile(file.string());
    if (store->getInt("UDKEY_GAME_STARS") != 42) std::abort();
    // Each run starts from its own input, not from the files the last one moved aside.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDir(), ignored))
        if (entry.path().filename().string().starts_with("settings.json.corrupt"))
            std::filesystem::remove(entry.path(), ignored);
    return 0;
}
