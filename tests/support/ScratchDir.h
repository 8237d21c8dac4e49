// A fresh private directory for one test (or one test program), removed with everything in it when
// the object goes (once the settings store has written what it was given).
#pragma once

#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace testsupport {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "qv-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) mPath = pattern;
        EXPECT_FALSE(mPath.empty()) << "no scratch directory could be made";
    }
    ~ScratchDir()
    {
        // A settings file in here may still be on its way to the disk.
        engine::SettingsStore::instance()->waitUntilWritten();
        std::error_code ec;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string string() const { return mPath.string(); }
    // A file inside it.
    std::string file(const std::string& name) const { return (mPath / name).string(); }
    std::string operator/(const std::string& name) const { return file(name); }
    operator std::filesystem::path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

} // namespace testsupport
