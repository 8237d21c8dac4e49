// A stored run's recording, read back from score.db (a file anyone may have changed): any bytes
// read as a recording or are refused with a reason, and a recording that is read writes back to
// the same bytes and reads again to the same run.
#include "history/Recording.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
