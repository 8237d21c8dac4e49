// Sharing from the result card and from the other screens: the texts in two languages, the
// capture taken at the loss (and a fresh one of the chart after a run), share before the buttons
// work, the thumbnail's start, place and flight into the share button with and without the extra
// button, and a failed capture.
#include "support/ResultTestSupport.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "characters/OptionCharacter.h"
#include "engine/FrameWriter.h"
#include "engine/Image.h"
#include "games/GameStickBridge.h"
#include "menu/MainMenu.h"
#include "ranking/ScoreRank.h"
#include "results/PlayAllRun.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesView.h"

#include <filesystem>

namespace {

using engine::Vec2;

class SharingTest : public gametest::ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        mSavedDirs = engine::Files::instance()->searchDirs();
    }
    void TearDown() override
    {
        ResultTest::TearDown();
        // The texts are read once per language: the next test starts from the default again.
        engine::Files::instance()->setSearchDirs(mSavedDirs);
        LocalizedText::resetForTesting();
    }

    // The device language from now on. A language folder found earlier would still come first on
    // the search path, so those are dropped.
    void useLanguage(const std::string& code)
    {
        std::vector<std::string> dirs;
        for (const std::string& dir : mSavedDirs)
            if (dir.find(".lproj") == std::string::npos) dirs.push_back(dir);
        engine::Files::instance()->setSearchDirs(dirs);
        engine::Device::setLanguageOverride(code);
        LocalizedText::resetForTesting();
    }

    // A game that ends with `score`: the capture is taken the instant the hero fails, then the card.
    GameLayerResult* loseWith(int score, GameId id)
    {
        GameLayerResult* overlay = startGame(id);
        overlay->showScore(0);
        overlay->setGameStart();
        overlay->showScore(score);
        overlay->setGameOver();
        // Drawn, written by the capture's worker, and answered on the main thread.
        EXPECT_TRUE(stepUntil([&] { return !overlay->screenShotPath().empty() || logged("screen capture into"); }));
        overlay->showResultView(true);
        return overlay;
    }

    // Makes every capture fail: a folder stands where the picture would be written.
    void breakCaptures() { std::filesystem::create_directory(path("screenshot.jpg")); }

    std::string shareCall(const std::string& text, const std::string& picture) const
    {
        return "openShareDialog " + text + " " + picture;
    }

    std::vector<std::string> mSavedDirs;
};

struct LanguageCase {
    const char* language;
    const char* text;
};

class ShareTextTest : public SharingTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(ShareTextTest, AMoveFloorGameSharesItsTitleScoreAndBestWithTheCaptureFromTheLoss)
{
    useLanguage(GetParam().language);
    SaveData::saveInt(UDKEY_BEST_MOVEFLOOR, 30);
    GameLayerResult* overlay = loseWith(12, kGameMoveFloor);
    ASSERT_EQ(overlay->screenShotPath(), path("screenshot.jpg"));
    const auto capturedAt = std::filesystem::last_write_time(path("screenshot.jpg"));

    stepSeconds(1.1f);
    tap(centreOf(overlay->shareMenu()));
    EXPECT_EQ(overlay->shareText(), GetParam().text);
    EXPECT_EQ(host->calls.back(), shareCall(GetParam().text, path("screenshot.jpg")));
    step(3);
    EXPECT_EQ(std::filesystem::last_write_time(path("screenshot.jpg")), capturedAt)
        << "a single game shares the picture of its loss, without the card";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ShareTextTest,
    testing::Values(LanguageCase{"en", "Move Floor: I scored 12! My best is 30. Can you beat me on Quorvale?"},
                    LanguageCase{"ja", "ムーブフロアで12点を取ったよ！ベストは30点。きみは超えられるかな？ #Quorvale"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.language); });

TEST_F(SharingTest, AfterARunTheTextHoldsTheRunsTotalAndBestAndTheChartIsCapturedAfresh)
{
    SaveData::saveString(UDKEY_PLAYALL_ORDER, "12345");
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, PlayAllRun::kLastPosition);
    SaveData::saveInt(UDKEY_BEST_PLAYALL, 500);
    for (GameId id = kGameStickBridge; id < kGameJumpWall; ++id)
        SaveData::saveInt(findGame(id)->lastKey, 10);
    GameLayerResult* overlay = loseWith(7, kGameJumpWall);
    stepSeconds(1.1f);
    std::filesystem::remove(path("screenshot.jpg"));

    tap(centreOf(overlay->shareMenu()));
    const std::string text = "Play All: I scored 47! My best is 500. Can you beat me on Quorvale?";
    EXPECT_EQ(host->calls.back(), shareCall(text, path("screenshot.jpg"))) << "shared at once, same file";
    EXPECT_TRUE(stepUntil([&] { return std::filesystem::exists(path("screenshot.jpg")); }))
        << "a fresh capture of the chart";
}

TEST_F(SharingTest, ShareDuringTheFirstSecondOnlyPlaysTheCardSound)
{
    GameLayerResult* overlay = loseWith(3, kGameStickBridge);
    stepSeconds(0.9f);
    host->calls.clear();
    const int sounds = effectsPlayed("se_card.mp3");
    tap(centreOf(overlay->shareMenu()));
    EXPECT_EQ(effectsPlayed("se_card.mp3"), sounds + 1);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(overlay->shareText(), "");
}

// --- the thumbnail ---------------------------------------------------------------------------------

struct ThumbnailCase {
    const char* what;
    bool extraButton;
    float startsAt;
    int rowsBelow;
};

class ThumbnailTest : public SharingTest, public testing::WithParamInterface<ThumbnailCase> {};

TEST_P(ThumbnailTest, TheThumbnailStartsOnTimeFitsAboveTheButtonsAndEndsInTheShareButton)
{
    const ThumbnailCase& c = GetParam();
    if (c.extraButton) SaveData::saveString(UDKEY_RATE_VERSION, "");
    GameLayerResult* overlay = loseWith(3, kGameStickBridge);
    ASSERT_EQ(overlay->actionType() != GameLayerResult::kActionNone, c.extraButton);
    EXPECT_FLOAT_EQ(Sharing::thumbnailDelay(c.extraButton), c.startsAt);
    const int shutters = effectsPlayed("se_shutter.mp3");

    stepSeconds(c.startsAt - 0.05f);
    EXPECT_EQ(overlay->screenShot(), nullptr);
    stepSeconds(0.1f);
    engine::Sprite* shot = overlay->screenShot();
    engine::Sprite* frame = overlay->screenShotFrame();
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(effectsPlayed("se_shutter.mp3"), shutters + 1);
    EXPECT_EQ(shot->parent(), overlay) << "above the veil, in the overlay itself";
    // The capture's own picture, as large as a picture loaded from its file.
    engine::Ptr<engine::Image> written = engine::Image::load(path("screenshot.jpg"));
    ASSERT_TRUE(written);
    EXPECT_FLOAT_EQ(shot->size().height, written->height() / engine::Director::instance()->contentScale());
    EXPECT_EQ(frame->parent(), overlay);

    // Settled: 0.85 of the free height above one or two rows of buttons, centred in it.
    stepSeconds(0.6f);
    const float free = kHeight - fit(200) - static_cast<float>(c.rowsBelow) * fit(200);
    EXPECT_NEAR(shot->size().height * shot->scale(), free * 0.85f, 0.01f);
    EXPECT_NEAR(shot->x(), kWidth / 2, 0.01f);
    EXPECT_NEAR(shot->y(), kHeight - free / 2, 0.01f);
    EXPECT_FLOAT_EQ(frame->scale(), shot->scale());
    EXPECT_FLOAT_EQ(frame->size().height, shot->size().height + 16);
    EXPECT_EQ(shot->opacity(), 255);
    EXPECT_EQ(frame->opacity(), 128);

    // After the wait it flies into the share button's centre, shrinking, and is gone at 2 s.
    stepSeconds(1.2f); // 1.85 s into the thumbnail
    const float small = kWidth / 2 * 0.382f;
    const float large = kWidth / 2 * 0.618f;
    EXPECT_NEAR(shot->x(), small + large / 2, 0.01f);
    EXPECT_NEAR(shot->y(), fit(200) + fit(100), 0.01f);
    EXPECT_LT(shot->scale(), 0.1f);
    stepSeconds(0.25f);
    EXPECT_EQ(shot->parent(), nullptr);
    EXPECT_EQ(frame->parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ThumbnailTest,
                         testing::Values(ThumbnailCase{"withTheExtraButton", true, 1.5f, 2},
                                         ThumbnailCase{"withoutTheExtraButton", false, 1.25f, 1}),
                         [](const testing::TestParamInfo<ThumbnailCase>& info) { return info.param.what; });

// --- failed captures -------------------------------------------------------------------------------

TEST_F(SharingTest, AFailedCaptureShowsNoThumbnailAndSharesTheTextWithoutAPicture)
{
    breakCaptures();
    SaveData::saveInt(UDKEY_BEST_STICKBRIDGE, 9);
    GameLayerResult* overlay = loseWith(4, kGameStickBridge);
    EXPECT_EQ(overlay->screenShotPath(), "");
    EXPECT_TRUE(logged("screen capture into"));
    stepSeconds(2);
    EXPECT_EQ(overlay->screenShot(), nullptr);

    tap(centreOf(overlay->shareMenu()));
    EXPECT_EQ(host->calls.back(),
              shareCall("Stick Bridge: I scored 4! My best is 9. Can you beat me on Quorvale?", ""));
}

TEST_F(SharingTest, TheOtherScreensShareOnlyOnceTheirCaptureHasSucceeded)
{
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "failed capture" : "capture");
        host->calls.clear();
        if (broken) {
            std::filesystem::remove(path("screenshot.jpg"));
            breakCaptures();
        }
        runScene(engine::Scene::create());
        const int shutters = effectsPlayed("se_shutter.mp3");
        Sharing::captureThenShare("look at this", true);
        EXPECT_EQ(effectsPlayed("se_shutter.mp3"), shutters + 1);
        EXPECT_TRUE(host->calls.empty()) << "nothing before the capture answers";
        if (broken) {
            EXPECT_TRUE(stepUntil([&] { return logged("nothing shared"); }));
            EXPECT_TRUE(host->calls.empty());
        } else {
            EXPECT_TRUE(stepUntil([&] { return !host->calls.empty(); }));
            EXPECT_EQ(host->calls, (std::vector<std::string>{shareCall("look at this", path("screenshot.jpg"))}));
        }
        director()->reset();
    }
}

// While the window loop draws, a capture is drawn into a texture that is then copied to the window
// and read back over the next frames: on each screen that shares, the picture must be the frame
// the window showed.
enum class Shown { MainMenu, Ranking, Characters, StickBridge, ResultCard };

class CapturedScreenTest : public SharingTest, public ::testing::WithParamInterface<Shown> {
protected:
    void show()
    {
        switch (GetParam()) {
        case Shown::MainMenu:
            runScene(MainMenu::createScene());
            break;
        case Shown::Ranking:
            runScene(ScoreRank::createScene());
            break;
        case Shown::Characters:
            runScene(OptionCharacter::createScene());
            break;
        case Shown::StickBridge:
            runScene(GameStickBridge::createScene());
            break;
        case Shown::ResultCard:
            playToResult(7);
            break;
        }
    }
    void TearDown() override
    {
        engine::FrameWriter::waitUntilIdle();
        director()->setLoopDrawsFrames(false);
        SharingTest::TearDown();
    }
};

TEST_P(CapturedScreenTest, ThePictureIsTheFrameTheWindowShowed)
{
    show();
    stepSeconds(3); // settled: the entrances are over
    director()->setLoopDrawsFrames(true);
    bool answered = false, written = false;
    director()->captureFrame(
        [&](bool ok, const std::string&) {
            answered = true;
            written = ok;
        },
        path("screenshot.jpg"));
    director()->advance(1.0f / 60);
    director()->drawFrame();
    std::vector<uint8_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(director()->readFrame(shown, width, height));
    for (int i = 0; i < 300 && !answered; ++i) {
        engine::FrameWriter::waitUntilIdle();
        director()->advance(1.0f / 60);
        director()->drawFrame();
    }
    ASSERT_TRUE(answered && written);

    engine::Ptr<engine::Image> picture = engine::Image::load(path("screenshot.jpg"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), width);
    ASSERT_EQ(picture->height(), height);
    // A JPEG of quality 90 moves a channel by a few steps, more at sharp edges; a texture or a
    // mask drawn wrongly moves whole areas.
    long long total = 0;
    int farOff = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* a = shown.data() + (static_cast<size_t>(y) * width + x) * 4;
            const uint8_t* b = picture->pixels() + static_cast<size_t>(y) * picture->pitch() + x * 4;
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[c] - b[c]);
                total += d;
                worst = std::max(worst, d);
            }
            if (worst > 32) ++farOff;
        }
    }
    const double pixels = static_cast<double>(width) * height;
    EXPECT_LT(static_cast<double>(total) / (pixels * 3), 2.0);
    EXPECT_LT(farOff, pixels / 200) << farOff << " pixels far from the frame";
}

std::string shownName(const ::testing::TestParamInfo<Shown>& info)
{
    static const char* const names[] = {"MainMenu", "Ranking", "Characters", "StickBridge", "ResultCard"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Screens, CapturedScreenTest,
                         ::testing::Values(Shown::MainMenu, Shown::Ranking, Shown::Characters, Shown::StickBridge,
                                           Shown::ResultCard),
                         shownName);

TEST(ShareFormat, PlacesAreFilledInOrderAndAnythingElseStaysAsWritten)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"%s: %d / %d", "Ping Pong: 12 / 30"},
        {"%d%% of %s", "12% of Ping Pong"},
        {"%s %s", "Ping Pong %s"}, // no second text
        {"%d %d %d", "12 30 %d"},  // no third number
        {"%n%x%", "%n%x%"},        // nothing printf would read
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedText::fillFormat(c.format, {"Ping Pong"}, {12, 30}), c.expected) << c.format;
    EXPECT_EQ(LocalizedText::fillFormat("%s", {"100%d"}, {1}), "100%d") << "a text is not read as a format";
}

} // namespace
