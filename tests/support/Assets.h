// The game's assets on the search path, the way the desktop program finds them.
#pragma once

#include "engine/Files.h"

#include <string>

namespace testsupport {

inline void addAssetSearchDirs()
{
    engine::Files* files = engine::Files::instance();
    const std::string assets = QV_ASSET_DIR;
    for (const char* sub : {"", "/images", "/sounds", "/fonts", "/particles"})
        files->addSearchDir(assets + sub);
}

} // namespace testsupport
