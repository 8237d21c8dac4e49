// Pictures from memory, the path of every downloaded icon: any bytes decode to a picture within
// the size limit or to nothing, and never make the decoder allocate more than a few pictures' worth.
#include "engine/Image.h"
#include "engine/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (engine::setLogToStderr(false), true);
    (void)quiet;
    engine::Ptr<engine::Image> image = engine::Image::decode(data, size, "fuzz input");
    if (image && (image->width() <= 0 || image->height() <= 0 ||
                  static_cast<long long>(image->width()) * image->height() > engine::Image::kMaxPixels))
        std::abort();
    return 0;
}
