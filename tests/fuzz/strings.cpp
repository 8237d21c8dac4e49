// The localisation reader: any "Localizable.strings" is read into the table or left out, and every
// lookup gives a text or the fallback.
#include "FuzzSupport.h"

#include "base/LocalizedString.h"

#include "engine/Device.h"
#include "engine/Files.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        engine::Device::setLanguageOverride("en");
        engine::Files::instance()->setSearchDirs({fuzz::scratchDir().string()});
        return true;
    }();
    (void)ready;
    fuzz::writeFile(fuzz::scratchDir() / "en.lproj" / "Localizable.strings", data, size);
    LocalizedText::resetForTesting();
    LocalizedString("MenuPlayAll", "MenuPlayAll");
    if (LocalizedString("no such key", "fallback") == nullptr) std::abort();
    return 0;
}
