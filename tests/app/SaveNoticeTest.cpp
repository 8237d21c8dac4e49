// A disk that refuses the player's results: the game says so on screen, once a run, above the
// screen that runs, and keeps what it could not write until the disk takes it.
#include "AppTestSupport.h"
#include "support/Assets.h"

#include "app/GameApp.h"
#include "app/SaveNotice.h"
#include "base/LocalizedString.h"

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/UnsavedWork.h"

#include <atomic>

namespace {

class SaveNoticeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        testsupport::addAssetSearchDirs();
        LocalizedText::resetForTesting();
        SaveNotice::forget();
        engine::UnsavedWork::forget();
        engine::Files::setWriteCheck([this](const std::string&) { return !mDiskFull.load(); });
        director()->runFirstScene(engine::Scene::create());
        SaveNotice::watchTheDisk();
    }
    void TearDown() override
    {
        engine::Files::setWriteCheck(nullptr);
        engine::UnsavedWork::whenFirstRefused(nullptr);
        engine::SettingsStore::instance()->waitUntilWritten();
        engine::UnsavedWork::forget();
        SaveNotice::forget();
        AppTest::TearDown();
    }

    // A frame that saves a setting, as a game over does, then the frame that follows.
    static void saveInAFrame(int value)
    {
        {
            const engine::SettingsBatch frame;
            engine::SettingsStore::instance()->setInt("stars", value);
        }
        engine::SettingsStore::instance()->waitUntilWritten();
        step(2);
    }

    // The notices on the running screen now.
    static int noticesShown()
    {
        const std::string text = LocalizedString("SaveFailedNotice", "");
        EXPECT_NE(text, "") << "the notice's text is among the game's texts";
        int shown = 0;
        for (const auto& child : director()->runningScene()->children())
            for (const auto& grandchild : child->children())
                if (const auto* label = dynamic_cast<const engine::Label*>(grandchild.get()))
                    shown += label->text() == text;
        return shown;
    }

    std::atomic<bool> mDiskFull{false};
};

TEST_F(SaveNoticeTest, TheFirstRefusedWriteShowsTheNoticeOnceAndItGoesAway)
{
    saveInAFrame(1);
    EXPECT_EQ(noticesShown(), 0) << "a disk that takes the write shows nothing";

    mDiskFull = true;
    saveInAFrame(2);
    EXPECT_EQ(noticesShown(), 1);
    EXPECT_TRUE(engine::UnsavedWork::any());
    saveInAFrame(3);
    EXPECT_EQ(noticesShown(), 1) << "a disk that stays full does not bring another";

    stepSeconds(6);
    EXPECT_EQ(noticesShown(), 0) << "the notice leaves after a few seconds";
    mDiskFull = false;
    saveInAFrame(4);
    mDiskFull = true;
    saveInAFrame(5);
    stepSeconds(0.5f);
    EXPECT_EQ(noticesShown(), 0) << "once a run";
}

// Nothing saved since the refusal: waiting for the store (going to the background, leaving) tries
// the whole store again, and what the disk then takes is all of it.
TEST_F(SaveNoticeTest, WhatTheDiskRefusedIsKeptAndWrittenOnceItTakesIt)
{
    mDiskFull = true;
    saveInAFrame(7);
    EXPECT_TRUE(engine::UnsavedWork::any());
    EXPECT_EQ(engine::SettingsStore::instance()->getInt("stars"), 7) << "kept in memory";

    mDiskFull = false;
    engine::SettingsStore::instance()->waitUntilWritten(); // no save of its own: the drain writes
    EXPECT_FALSE(engine::UnsavedWork::any());
    EXPECT_TRUE(engine::UnsavedWork::refusedSinceStart());
    engine::SettingsStore::instance()->useFile(dir + "/settings.json");
    EXPECT_EQ(engine::SettingsStore::instance()->getInt("stars"), 7) << "on the disk";
}

} // namespace
