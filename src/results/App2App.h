// The cross-promotion choice behind the small button in the corner of every result card: which
// other app of the maker to show, read from the document "a2a_percent.json" that comes from the
// maker's web site, or the maker's own button when there is nothing to show.
//
// Everything in the document is untrusted: it is read with a bounded nesting depth, weights that are
// negative count as nothing and add up in 64 bits, a store identifier is handed on only when it looks
// like a package name, an icon is fetched only over http or https, and what is logged of it is cut
// short; a downloaded icon is decoded within limits of its own. These rules live here, apart from the overlay that
// draws the button, so that they can be tested without a running scene.
#pragma once

#include "engine/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One promoted app, as the document lists it.
struct App2AppItems {
    std::string iconImage;  // the middle of its icon's address; also names it as "shown last"
    std::string appStore;   // its identifier in another platform's store (kept, not used)
    std::string googlePlay; // its identifier in the Android store, opened when the button is pressed
    std::string appTitle;   // logged only
    std::string appDesc;    // logged only
    std::string badgeTitle; // the badge's text; "" for no badge
    int percent = 0;        // its weight in the draw
};

namespace App2App {

// The document's address, a setting of the build; the desktop program may point it elsewhere.
const std::string& documentUrl();
void setDocumentUrl(const std::string& url);

// The cached document is used for this long after a fetch, then fetched again.
inline constexpr int kCacheSeconds = 14400;
// Documents nested deeper than this are not read (nothing the maker sends comes close).
inline constexpr int kMaxDepth = 16;
// What of a document's text reaches the log.
inline constexpr size_t kMaxLoggedBytes = 512;

struct Document {
    bool enable = false; // false: show the maker's button
    std::string updateStart;
    std::string updateEnd;
    std::string iconDomain; // "app_icon_domain"
    std::string iconExt;    // "app_icon_ext"
    std::vector<App2AppItems> items;
};

// Reads a document. Members that are missing (or of another type) read as "" or 0; a text that is
// not a JSON object, or is nested too deeply, reads as a document with "enable" 0.
Document parse(const std::string& text);

// Whether the cached document is still fresh at `now`, for a fetch stored at `fetchedAt` (whole
// seconds; the stored float read back truncated).
bool isCacheFresh(int now, float fetchedAt);

// Removes the first item whose store identifier is `ownId` (the app never advertises itself), then,
// if any is left, the first whose icon is `shownLast`.
void removeOwnAndShownLast(std::vector<App2AppItems>& items, const std::string& ownId, const std::string& shownLast);

// The sum of the weights, negative ones counting as 0, in 64 bits so no document overflows it.
int64_t totalWeight(const std::vector<App2AppItems>& items);

// The index drawn with the random number `r`: r modulo the total weight, then the first item at which
// the running sum of weights reaches it (the first item when none does). Nothing when the items are
// empty or their weights do not add up to more than 0.
std::optional<size_t> draw(const std::vector<App2AppItems>& items, uint32_t r);

// A store identifier that may be handed to the host: letters, digits, dots and underscores, starting
// with a letter, at most 255 bytes.
bool isPackageName(const std::string& id);

// The icon's address ("app_icon_domain" + icon + "app_icon_ext"), or "" when it is not http or https.
std::string iconUrl(const Document& document, const App2AppItems& item);

// At most kMaxLoggedBytes of `text`, marked when cut.
std::string forLog(const std::string& text);

// An icon is drawn 120 design units wide: its body is fetched up to kMaxIconBytes and a picture of
// more than kMaxIconPixels is refused, far more than it needs either way.
inline constexpr size_t kMaxIconBytes = 512 * 1024;
inline constexpr long long kMaxIconPixels = 512LL * 512LL;

// The downloaded icon's picture, within the icon's limits and the decoder's (a JPEG of too many
// scans is refused), or null. Safe on any thread; it runs on a worker.
engine::Ptr<engine::Image> decodeIcon(const unsigned char* data, size_t size, const std::string& name);

// The badge's font size: 36 for a one-byte text, 24 otherwise.
float badgeFontSize(const std::string& badge);

} // namespace App2App
