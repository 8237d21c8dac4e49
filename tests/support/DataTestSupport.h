// A fresh, private world for each test: its own writable directory and settings file in a new
// temporary directory, a seeded random source and a clock that stands still.
#pragma once

#include "support/ScratchDir.h"

#include "engine/Files.h"
#include "engine/SettingsStore.h"
#include "toolkit/UtilitiesFunc.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>
#include <unistd.h>

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScratch = std::make_unique<testsupport::ScratchDir>("qv-data");
        mDir = mScratch->path();
        engine::Files::instance()->setWritableDir(mDir.string());
        engine::SettingsStore::instance()->useFile((mDir / "settings.json").string());
        UtilitiesFunc::setRandomSeed(20160305);
        UtilitiesFunc::setNowOverride(1457161449); // 2016-03-05 07:04:09 UTC
    }

    void TearDown() override
    {
        UtilitiesFunc::setClockOverride(nullptr);
        UtilitiesFunc::useSystemRandom();
        mScratch.reset();
    }

    std::filesystem::path mDir;

private:
    std::unique_ptr<testsupport::ScratchDir> mScratch;
};
