// The one check of an address before any HTTP client fetches it, shared by the libcurl client and
// the browser's: only http and https, and no longer than kMaxUrlLength.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

namespace engine {

inline constexpr size_t kMaxUrlLength = 8192;

// Why `url` is not fetched, or "" when it may be.
inline std::string refusalOfAddress(const std::string& url)
{
    if (url.size() > kMaxUrlLength) return "address longer than " + std::to_string(kMaxUrlLength) + " characters";
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return "";
    return "only http and https addresses are fetched";
}

} // namespace engine
