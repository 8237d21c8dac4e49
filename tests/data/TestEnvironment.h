// A fresh, private world for each test: its own writable directory and settings file in a new
// temporary directory, a seeded random source and a clock that stands still.
#pragma once

#include "engine/Files.h"
#include "engine/SettingsStore.h"
#include "toolkit/UtilitiesFunc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_data_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        engine::Files::instance()->setWritableDir(mDir.string());
        engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());
        UtilitiesFunc::setRandomSeed(20160305);
        UtilitiesFunc::setNowOverride(1457161449); // 2016-03-05 07:04:09 UTC
    }

    void TearDown() override
    {
        UtilitiesFunc::setClockOverride(nullptr);
        UtilitiesFunc::useSystemRandom();
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }

    std::filesystem::path mDir;
};
