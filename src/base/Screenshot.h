// Where the captured screen that is shared lives: "screenshot.jpg" in the writable directory, which
// every capture overwrites.
#pragma once

#include "base/Constants.h"

#include "engine/Files.h"

#include <string>

inline std::string screenshotPath()
{
    return engine::Files::instance()->writableDir() + SCREENSHOT_FILE;
}
