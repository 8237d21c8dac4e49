// The desktop host's JSON files: any leaderboard or schedule file is used or moved aside, and the
// next score or reminder is stored in a file of our shape. The first byte chooses the file.
#include "FuzzSupport.h"

#include "host/DesktopHost.h"

#include "engine/Files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DesktopHost* host = [] {
        engine::Files::instance()->setWritableDir(fuzz::scratchDir().string());
        return new DesktopHost(); // lives for the process, like the game's host
    }();
    if (size == 0) return 0;
    const bool schedule = data[0] & 1;
    const std::filesystem::path file =
        fuzz::scratchDir() / (schedule ? DesktopHost::kScheduleFile : DesktopHost::kLeaderboardFile);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDir(), ignored))
        std::filesystem::remove(entry.path(), ignored);
    fuzz::writeFile(file, data + 1, size - 1);
    if (schedule) {
        host->setNotification("message", "NOTIKEY_FUZZ", 60, 1);
        host->cancelNotification("NOTIKEY_FUZZ", 2);
    } else {
        host->sendLearderBoard("board", 5);
        host->showLearderBoard("board");
    }
    const std::string written = engine::Files::instance()->readText(file.string());
    if (nlohmann::json::parse(written, nullptr, false).is_discarded()) std::abort();
    return 0;
}
