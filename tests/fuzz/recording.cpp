// A stored run's recording, read back from score.db (a file anyone may have changed): any bytes
// read as a recording (a single game's or a Play-All run's) or are refused with a reason, and a
// recording that is read writes back to the same length and reads again to the same run.
#include "history/Recording.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void readAsPlayAll(const uint8_t* data, size_t size)
{
    std::string why;
    const std::optional<Recording::PlayAll> run = Recording::readPlayAll(data, size, &why);
    if (!run) {
        if (why.empty()) std::abort();
        return;
    }
    if (!Recording::problemOf(*run).empty()) std::abort();
    const std::vector<uint8_t> again = Recording::writePlayAll(*run);
    if (again.size() != size) std::abort();
    const std::optional<Recording::PlayAll> reread = Recording::readPlayAll(again);
    if (!reread || !(*reread == *run)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readAsPlayAll(data, size);
    std::string why;
    const std::optional<Recording::Run> run = Recording::read(data, size, &why);
    if (!run) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!Recording::problemOf(*run).empty()) std::abort();
    const std::vector<uint8_t> again = Recording::write(*run);
    if (again.size() != size) std::abort();
    const std::optional<Recording::Run> reread = Recording::read(again);
    if (!reread || !(*reread == *run)) std::abort();
    return 0;
}
