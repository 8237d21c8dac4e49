// The cross-promotion document, fetched from the maker's web site: any text reads as a document,
// and the choice made from it (own app and last shown left out, the weighted draw, the icon's
// address, the logged text) never fails or picks outside the list. The same bytes, taken as the
// downloaded icon, decode within the icon's limits or to nothing, and never for long.
#include "results/App2App.h"

#include "engine/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    App2App::Document document = App2App::parse(text);
    App2App::removeOwnAndShownLast(document.items, "com.zemplar.quorvale", "icon_1");
    if (App2App::totalWeight(document.items) < 0) std::abort();
    for (uint32_t r : {0u, 1u, 0x7fffffffu, 0xffffffffu}) {
        const std::optional<size_t> chosen = App2App::draw(document.items, r);
        if (chosen && *chosen >= document.items.size()) std::abort();
        if (chosen) {
            const App2AppItems& item = document.items[*chosen];
            App2App::iconUrl(document, item);
            App2App::isPackageName(item.googlePlay);
            App2App::badgeFontSize(item.badgeTitle);
        }
    }
    if (App2App::forLog(text).size() > App2App::kMaxLoggedBytes + 32) std::abort();

    static const bool quiet = (engine::setLogToStderr(false), true);
    (void)quiet;
    const engine::Ptr<engine::Image> icon = App2App::decodeIcon(data, size, "fuzz icon");
    if (icon && static_cast<long long>(icon->width()) * icon->height() > App2App::kMaxIconPixels) std::abort();
    return 0;
}
