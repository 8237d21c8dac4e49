// The host on a web page: the desktop's stand-ins (ads drawn as quiet panels that say what they are,
// leaderboards and reminders kept as files in the data directory, store links logged), with
// sharing handed to the browser: the Web Share API where the browser has it, otherwise a download
// of the screenshot. A page cannot close itself, so leaving the app leaves the page as it is.
#pragma once

#include "host/DesktopHost.h"

class WebHost : public DesktopHost {
public:
    void openShareDialog(const std::string& text, const std::string& imagePath) override;
    void androidExit() override;
};
