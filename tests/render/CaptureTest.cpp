// Screen captures: the captured frame is drawn into a texture that the window then shows; while
// the window loop draws, its pixels are read back a band a frame, and headless stepping reads them
// at once. A worker writes the JPEG; the answer comes on the main thread once the file is
// complete (written the durable way), the picture is the frame the capture was asked in, a later
// capture to the same path is the one that stays, the captured picture handed out shows its frame
// for as long as it is held, and a capture that cannot be written says so. Each case runs both
// ways of drawing frames.
#include "RenderTestSupport.h"

#include "engine/Files.h"
#include "engine/FrameWriter.h"
#include "engine/Image.h"
#include "engine/Sprite.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using namespace engine;
using namespace rendertest;

// How the frames are drawn: by the window loop after every step, or only for captures.
enum class Drawing { WindowLoop, HeadlessStepping };

class CaptureTest : public RenderTest, public ::testing::WithParamInterface<Drawing> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Director::instance()->setLoopDrawsFrames(GetParam() == Drawing::WindowLoop);
    }
    void TearDown() override
    {
        RenderTest::TearDown();
        FrameWriter::waitUntilIdle();
        Director::instance()->setLoopDrawsFrames(false);
    }

    // One frame: a step, then drawing it where the window loop would.
    static void frame()
    {
        Director::instance()->advance(1.0f / 60);
        if (GetParam() == Drawing::WindowLoop) Director::instance()->drawFrame();
    }
    // Steps frames until `answered` (bounded: a few seconds).
    static void stepUntil(const std::function<bool()>& answered)
    {
        for (int i = 0; i < 500 && !answered(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The colour of a written picture at a point given in fractions of its size from the top left.
    static Pixel colourOf(const std::string& path, float fromLeft, float fromTop)
    {
        Ptr<Image> image = Image::load(path);
        if (!image) return {0, 0, 0, 0};
        const int x = static_cast<int>(fromLeft * static_cast<float>(image->width() - 1));
        const int y = static_cast<int>(fromTop * static_cast<float>(image->height() - 1));
        const uint8_t* p = image->pixels() + y * image->pitch() + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static Pixel middleOf(const std::string& path) { return colourOf(path, 0.5f, 0.5f); }

    // Captures the next frame into `path` and steps until the answer; the captured picture it
    // handed out, or null when the capture failed.
    static Ptr<Texture> captureAndTakePicture(const std::string& path)
    {
        bool answered = false;
        Ptr<Texture> picture;
        Director::instance()->captureFrame(
            [&](bool ok, const std::string&) {
                answered = true;
                if (ok) picture = Director::instance()->capturedPicture();
            },
            path);
        frame();
        stepUntil([&] { return answered; });
        return picture;
    }

    // Draws `picture` as a sprite over the whole window of a fresh green scene and keeps the pixels.
    void drawAsSprite(Ptr<Texture> picture)
    {
        Ptr<Scene> scene = runScene({0, 255, 0});
        Ptr<Sprite> sprite = Sprite::createFromTexture(std::move(picture));
        ASSERT_TRUE(sprite);
        sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        sprite->setScale(kWidth / sprite->size().width);
        scene->addChild(sprite);
        Director::instance()->advance(1.0f / 60); // the scene comes in with the next step
        drawFrame();
    }

    // A scene whose upper half is `upper` and lower half `lower`.
    void runSplitScene(Rgb upper, Rgb lower)
    {
        Ptr<Scene> scene = runScene(lower);
        Ptr<ColorLayer> top = ColorLayer::create(Rgba(upper, 255), kWidth, kHeight / 2.0f);
        top->setPosition(0, kHeight / 2.0f);
        scene->addChild(top);
    }
};

TEST_P(CaptureTest, TheAnswerComesOnceTheFileIsCompleteAndTheLaterOfTwoCapturesStays)
{
    const std::string path = scratchDir() + "capture_twice.jpg";
    std::filesystem::remove(path);
    runScene({255, 0, 0});
    std::vector<std::pair<bool, Pixel>> answers;
    auto record = [&](bool ok, const std::string& file) { answers.push_back({ok, middleOf(file)}); };
    Director::instance()->captureFrame(record, path);
    frame();
    // The next frame is blue and captured while the red one may still be being read back.
    runScene({0, 0, 255});
    Director::instance()->captureFrame(record, path);
    frame();
    stepUntil([&] { return answers.size() == 2; });

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_TRUE(answers[1].first);
    // Each answer finds a whole picture (it decodes); the file that stays is the later, blue one.
    EXPECT_GT(answers[0].second.a, 0);
    EXPECT_PRED3(nearWithin, middleOf(path), kBlue, 12);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// The picture goes to the disk the durable way (a temporary file of its own, synced, renamed over
// the old one) before its path is handed out; a disk that refuses it fails the capture.
TEST_P(CaptureTest, ThePictureIsWrittenTheDurableWayBeforeItsPathIsHandedOut)
{
    const std::string path = scratchDir() + "capture_durable.jpg";
    std::filesystem::remove(path);
    runScene({255, 0, 0});
    std::vector<std::string> durableWrites;
    std::mutex mutex;
    bool refuse = false;
    Files::setWriteCheck([&](const std::string& target) {
        std::lock_guard lock(mutex);
        durableWrites.push_back(target);
        return !refuse;
    });
    std::vector<std::pair<bool, size_t>> answers; // each answer, and the durable writes seen by then
    auto record = [&](bool ok, const std::string&) {
        std::lock_guard lock(mutex);
        answers.push_back({ok, durableWrites.size()});
    };
    Director::instance()->captureFrame(record, path);
    frame();
    stepUntil([&] { return answers.size() == 1; });
    {
        std::lock_guard lock(mutex);
        refuse = true;
    }
    Director::instance()->captureFrame(record, path);
    frame();
    stepUntil([&] { return answers.size() == 2; });
    Files::setWriteCheck(nullptr);

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].second, 1u) << "the picture was written the durable way before the answer";
    EXPECT_EQ(durableWrites.front(), path);
    EXPECT_FALSE(answers[1].first) << "a picture the disk refused is no capture";
    EXPECT_PRED3(nearWithin, middleOf(path), kRed, 12);
}

TEST_P(CaptureTest, ThePictureIsTheFrameTheCaptureWasAskedInTopRowFirst)
{
    const std::string path = scratchDir() + "capture_split.jpg";
    std::filesystem::remove(path);
    runSplitScene({255, 0, 0}, {0, 0, 255});
    bool answered = false;
    bool okSeen = false;
    Director::instance()->captureFrame(
        [&](bool ok, const std::string&) {
            answered = true;
            okSeen = ok;
        },
        path);
    frame();
    if (GetParam() == Drawing::WindowLoop) {
        // The window shows the captured frame as it is, and its picture is read and written meanwhile.
        ASSERT_TRUE(Director::instance()->readFrame(mPixels, mFrameWidth, mFrameHeight));
        EXPECT_PIXEL(kWidth / 2, kHeight * 3 / 4, kRed);
        EXPECT_PIXEL(kWidth / 2, kHeight / 4, kBlue);
        EXPECT_FALSE(answered) << "answers come in a later frame";
    }
    // What is drawn after the capture frame is not in its picture.
    runScene({0, 255, 0});
    stepUntil([&] { return answered; });

    ASSERT_TRUE(answered);
    EXPECT_TRUE(okSeen);
    for (const float fromTop : {0.02f, 0.2f, 0.45f})
        EXPECT_PRED3(nearWithin, colourOf(path, 0.5f, fromTop), kRed, 12) << fromTop << " from the top";
    for (const float fromTop : {0.55f, 0.8f, 0.98f})
        EXPECT_PRED3(nearWithin, colourOf(path, 0.5f, fromTop), kBlue, 12) << fromTop << " from the top";
}

TEST_P(CaptureTest, TheCapturedPictureShowsItsFrameAtTheWrittenSizeForAsLongAsItIsHeld)
{
    Director::instance()->setContentScale(2);
    const std::string path = scratchDir() + "capture_picture.jpg";
    runSplitScene({255, 0, 0}, {0, 0, 255});
    Ptr<Texture> first = captureAndTakePicture(path);
    ASSERT_TRUE(first);
    // Sized as a picture loaded from the written file would be.
    Ptr<Image> written = Image::load(path);
    ASSERT_TRUE(written);
    EXPECT_FLOAT_EQ(first->size().width, written->width() / 2.0f);
    EXPECT_FLOAT_EQ(first->size().height, written->height() / 2.0f);

    // Later captures, one of them while nothing else holds its picture, do not draw into the held one.
    runScene({255, 255, 0});
    Ptr<Texture> second = captureAndTakePicture(path);
    ASSERT_TRUE(second);
    runScene({0, 255, 255});
    captureAndTakePicture(path);

    drawAsSprite(first);
    EXPECT_PIXEL(kWidth / 2, kHeight * 3 / 4, kRed);
    EXPECT_PIXEL(kWidth / 2, kHeight / 4, kBlue);
    drawAsSprite(second);
    EXPECT_PIXEL(kWidth / 2, kHeight / 2, kYellow);
}

TEST_P(CaptureTest, AFrameCapturedBeforeTheDirectorIsClearedStillGetsItsFile)
{
    const std::string path = scratchDir() + "capture_reset.jpg";
    std::filesystem::remove(path);
    runScene({255, 0, 0});
    Director::instance()->captureFrame(nullptr, path);
    frame();
    Director::instance()->reset();
    FrameWriter::waitUntilIdle();
    EXPECT_FALSE(Director::instance()->captureInFlight());
    EXPECT_PRED3(nearWithin, middleOf(path), kRed, 12);
}

TEST_P(CaptureTest, ACaptureIntoAMissingDirectoryAnswersFalseAndLeavesNothingBehind)
{
    const std::string dir = scratchDir() + "gone";
    std::filesystem::remove_all(dir);
    runScene();
    int answers = 0;
    bool okSeen = true;
    Director::instance()->captureFrame(
        [&](bool ok, const std::string&) {
            ++answers;
            okSeen = ok;
        },
        dir + "/screenshot.jpg");
    frame();
    stepUntil([&] { return answers == 1; });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(okSeen);
    EXPECT_TRUE(logMentions("cannot create " + dir + "/screenshot.jpg")) << "the log names the file";
    EXPECT_FALSE(std::filesystem::exists(dir));
}

INSTANTIATE_TEST_SUITE_P(Drawings, CaptureTest, ::testing::Values(Drawing::WindowLoop, Drawing::HeadlessStepping),
                         [](const ::testing::TestParamInfo<Drawing>& info) {
                             return info.param == Drawing::WindowLoop ? "WindowLoop" : "HeadlessStepping";
                         });

} // namespace
