/*
 * Reads a promotion document into a list of apps and supplies the rules for choosing and showing
 * one of them. parse refuses deep nesting before it builds any tree, then copies what it can use
 * into a Document, so later steps meet no JSON. The caller then prunes the list, draws an item by
 * weight and tests its package name and icon address before use. Apart from the document's
 * address, which is one string shared by its getter and setter, nothing is remembered between
 * calls.
 */
#include "results/App2App.h"

#include "base/BuildSettings.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace App2App {

namespace {

using json = nlohmann::json;

constexpr size_t kMaxPackageName = 255;
constexpr float kBadgeFontOneByte = 36;
constexpr float kBadgeFontLonger = 24;

std::string& urlSetting()
{
    static std::string url = BuildSettings::kApp2AppJsonUrl;
    return url;
}

// The deepest nesting of objects and arrays in a JSON text, counted outside strings, without parsing
// it: the reader and the tree it builds recurse with the depth, so a hostile text is refused first.
int nestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}

std::string textOf(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An integer member; one out of int's range is clamped, and anything else reads as 0.
int intOf(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    // The unsigned case comes first because a value above INT64_MAX would turn negative if read as
    // int64_t. So 3000000000 becomes 2147483647, while 12.5 or a quoted "30" falls through to 0.
    if (it->is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(it->get<uint64_t>(), INT32_MAX));
    if (it->is_number_integer()) return static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), INT32_MIN, INT32_MAX));
    return 0;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

const std::string& documentUrl()
{
    return urlSetting();
}

void setDocumentUrl(const std::string& url)
{
    urlSetting() = url;
}

Document parse(const std::string& text)
{
    Document doc;
    if (nestingDepth(text) > kMaxDepth) return doc;
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so fails the next test.
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object()) return doc;
    // Only a nonzero integer enables the document; a JSON true is not a number and reads as 0.
    doc.enable = intOf(root, "enable") != 0;
    doc.updateStart = textOf(root, "update_start");
    doc.updateEnd = textOf(root, "update_end");
    doc.iconDomain = textOf(root, "app_icon_domain");
    doc.iconExt = textOf(root, "app_icon_ext");
    const auto info = root.find("app_info");
    if (info == root.end() || !info->is_array()) return doc;
    for (const json& entry : *info) {
        if (!entry.is_object()) continue;
        // The order must follow the fields of App2AppItems: the first six are all strings, so a
        // swapped pair would still compile.
        doc.items.push_back({textOf(entry, "icon_image"), textOf(entry, "app_store"), textOf(entry, "google_play"),
                             textOf(entry, "app_title"), textOf(entry, "app_desc"), textOf(entry, "badge_title"),
                             intOf(entry, "percent")});
    }
    return doc;
}

bool isCacheFresh(int now, float fetchedAt)
{
    // The stored float is read back truncated; a damaged value far out of range counts as long ago.
    if (!(fetchedAt > 0) || fetchedAt > 4.0e9f) return false;
    // An age of 14399 seconds is fresh and 14400 is not. Near 1.7e9 a float moves in steps of 128,
    // so the stored time can be about a minute off.
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(fetchedAt);
    return elapsed < kCacheSeconds;
}

void removeOwnAndShownLast(std::vector<App2AppItems>& items, const std::string& ownId, const std::string& shownLast)
{
    const auto own =
        std::find_if(items.begin(), items.end(), [&](const App2AppItems& i) { return i.googlePlay == ownId; });
    if (own != items.end()) items.erase(own);
    if (items.empty()) return;
    const auto last =
        std::find_if(items.begin(), items.end(), [&](const App2AppItems& i) { return i.iconImage == shownLast; });
    if (last != items.end()) items.erase(last);
}

int64_t totalWeight(const std::vector<App2AppItems>& items)
{
    int64_t total = 0;
    for (const App2AppItems& item : items)
        total += std::max(item.percent, 0);
    return total;
}

std::optional<size_t> draw(const std::vector<App2AppItems>& items, uint32_t r)
{
    const int64_t total = totalWeight(items);
    // This has to come before the modulo, which would divide by zero on a total of 0.
    if (items.empty() || total <= 0) return std::nullopt;
    // For weights 20, -5 and 30 the total is 50. With r = 75 the pick is 25, the running sums are
    // 20, 20 and 50, and index 2 is returned.
    const int64_t pick = static_cast<int64_t>(r) % total;
    int64_t sum = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        sum += std::max(items[i].percent, 0);
        if (sum >= pick) return i;
    }
    return 0;
}

bool isPackageName(const std::string& id)
{
    // The empty test protects id[0]. The casts matter because passing a negative char to the ctype
    // functions is undefined.
    if (id.empty() || id.size() > kMaxPackageName || !std::isalpha(static_cast<unsigned char>(id[0]))) return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; });
}

std::string iconUrl(const Document& document, const App2AppItems& item)
{
    const std::string url = document.iconDomain + item.iconImage + document.iconExt;
    // The joined text is tested, not the domain alone, and case counts: one that starts with
    // "HTTPS" gives an empty result.
    return startsWith(url, "http://") || startsWith(url, "https://") ? url : std::string();
}

std::string forLog(const std::string& text)
{
    if (text.size() <= kMaxLoggedBytes) return text;
    return engine::clipForLog(text, kMaxLoggedBytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

float badgeFontSize(const std::string& badge)
{
    // Bytes are counted, not characters, so a single accented letter of two UTF-8 bytes gets the
    // smaller font.
    return badge.size() == 1 ? kBadgeFontOneByte : kBadgeFontLonger;
}

} // namespace App2App

engine::Ptr<engine::Image> App2App::decodeIcon(const unsigned char* data, size_t size, const std::string& name)
{
    // The byte limit is applied before decoding. The pixel limit goes to the decoder, since a
    // small file can describe a very large picture.
    if (size > kMaxIconBytes) {
        engine::log("app2app: the icon from %s is larger than %zu bytes", forLog(name).c_str(), kMaxIconBytes);
        return nullptr;
    }
    return engine::Image::decode(data, size, forLog(name), kMaxIconPixels);
}
