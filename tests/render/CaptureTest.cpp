// Screen captures: the main thread reads the frame back and a worker writes the JPEG; the answer
// comes on the main thread once the file is complete, a later capture to the same path is the one
// that stays, and a capture that cannot be written says so.
#include "RenderTestSupport.h"

#include "engine/FrameWriter.h"
#include "engine/Image.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace engine;
using namespace rendertest;

class CaptureTest : public RenderTest {
protected:
    // Steps frames until `answered` (bounded: a few seconds).
    static void stepUntil(const std::function<bool()>& answered)
    {
        for (int i = 0; i < 500 && !answered(); ++i) {
            Director::instance()->advance(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The colour at the middle of a written picture.
    static Pixel middleOf(const std::string& path)
    {
        Ptr<Image> image = Image::load(path);
        if (!image) return {0, 0, 0, 0};
        const uint8_t* p = image->pixels() + (image->height() / 2) * image->pitch() + (image->width() / 2) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(CaptureTest, TheAnswerComesOnceTheFileIsCompleteAndTheLaterOfTwoCapturesStays)
{
    const std::string path = scratchDir() + "capture_twice.jpg";
    std::filesystem::remove(path);
    runScene({255, 0, 0});
    std::vector<std::pair<bool, Pixel>> answers;
    auto record = [&](bool ok, const std::string& file) { answers.push_back({ok, middleOf(file)}); };
    Director::instance()->captureFrame(record, path);
    Director::instance()->advance(1.0f / 60);
    runScene({0, 0, 255}); // the next frame is blue
    Director::instance()->captureFrame(record, path);
    Director::instance()->advance(1.0f / 60);
    stepUntil([&] { return answers.size() == 2; });

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].first);
    EXPECT_TRUE(answers[1].first);
    // Each answer finds a whole picture (it decodes); the file that stays is the later, blue one.
    EXPECT_GT(answers[0].second.a, 0);
    EXPECT_PRED3(nearWithin, middleOf(path), (Pixel{0, 0, 255, 255}), 12);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(CaptureTest, ACaptureIntoAMissingDirectoryAnswersFalseAndLeavesNothingBehind)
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
    Director::instance()->advance(1.0f / 60);
    stepUntil([&] { return answers == 1; });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(okSeen);
    EXPECT_TRUE(logMentions("could not write"));
    EXPECT_FALSE(std::filesystem::exists(dir));
}

} // namespace
