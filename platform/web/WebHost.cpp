#include "platform/web/WebHost.h"

#include "platform/web/WebBrowser.h"

#include "engine/Log.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A picture larger than this is shared as text only.
constexpr size_t kMaxSharedPicture = 8u << 20;

} // namespace

void WebHost::openShareDialog(const std::string& text, const std::string& imagePath)
{
    // The desktop's copy in the data directory stays, so a share can be looked at again.
    DesktopHost::openShareDialog(text, imagePath);
    std::vector<unsigned char> picture;
    if (!imagePath.empty()) {
        std::ifstream in(imagePath, std::ios::binary);
        picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (picture.size() > kMaxSharedPicture) picture.clear();
    }
    engine::log("WebHost: sharing through the browser%s", picture.empty() ? " (text only)" : " with the screenshot");
    qvShareOnPage(text.c_str(), picture.data(), static_cast<int>(picture.size()));
}

void WebHost::androidExit()
{
    engine::log("WebHost: a page cannot close itself; the game stays on its menu");
}
