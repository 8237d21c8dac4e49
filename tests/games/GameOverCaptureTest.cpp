// The game-over capture of every game (the card's thumbnail and the shared picture) holds the game
// as the hero failed: neither the desktop's advert strip nor the card's cross-promotion button,
// which come with the card, are in it. Each is checked where it is drawn once the card is up: a
// capture that held it would match the later frame there.
#include "support/CarelessPlayer.h"
#include "support/GameTestSupport.h"

#include "base/Games.h"
#include "base/SaveData.h"
#include "games/MiniGameLayer.h"
#include "heroes/HeroCatalogue.h"
#include "host/DesktopHost.h"

#include "engine/Image.h"
#include "engine/Menu.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using gametest::GameTest;

using gametest::everyGame;

// A box of window pixels, top row first.
struct PixelBox {
    int left, top, right, bottom;
};

// The mean difference per channel between two RGBA pictures of the same size over `box`.
double meanDifference(const uint8_t* a, int aPitch, const uint8_t* b, int bPitch, PixelBox box)
{
    double sum = 0;
    long count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(a[y * aPitch + x * 4 + c] - b[y * bPitch + x * 4 + c]);
                ++count;
            }
    return count ? sum / static_cast<double>(count) : 0;
}

class GameOverCapture : public GameTest, public ::testing::WithParamInterface<GameId> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        SaveData::writeFirstLaunchValues();
        createScoreTable();
        // The desktop's own host, so the advert strip is really drawn.
        host = nullptr;
        NativeController::setHost(std::make_unique<DesktopHost>());
        runScene(findGame(GetParam())->createScene());
        finishTransition();
        game = runningLayer<MiniGameLayer>();
        ASSERT_NE(game, nullptr);
    }

    // Steps until the capture's file is written (its writer is a real thread).
    bool waitForCapture(const GameLayerResult* overlay)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (overlay->screenShotPath().empty()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return true;
    }

    MiniGameLayer* game = nullptr;
};

TEST_P(GameOverCapture, HoldsNeitherTheAdvertNorThePromotionButton)
{
    ASSERT_TRUE(testsupport::loseCarelessly(game, {kWidth / 2, kHeight / 2})) << "a careless player never lost";
    GameLayerResult* overlay = game->resultLayer();
    ASSERT_TRUE(waitForCapture(overlay));
    const engine::Ptr<engine::Image> capture = engine::Image::load(overlay->screenShotPath());
    ASSERT_NE(capture, nullptr);

    // The card is up: the advert along the bottom and the promotion button in its corner.
    stepSeconds(3);
    const engine::Menu* promotion = overlay->app2AppMenu();
    ASSERT_NE(promotion, nullptr);
    ASSERT_FALSE(promotion->children().empty());
    director()->drawFrame();
    std::vector<uint8_t> later;
    int width = 0, height = 0;
    ASSERT_TRUE(director()->readFrame(later, width, height));
    ASSERT_EQ(capture->width(), width);
    ASSERT_EQ(capture->height(), height);

    // The advert's grey "Ad" tag, its most telling part (the strip itself is a pale grey like some
    // games' backgrounds): a third of the strip's height high, left of its middle.
    const int strip = static_cast<int>(DesktopHost::kBannerDesignHeight * kWidth / 1280);
    const PixelBox banner{strip * 25 / 100, height - strip * 60 / 100, strip * 75 / 100, height - strip * 40 / 100};
    // The middle half of the button, clear of its rounded edges.
    const engine::Node* button = promotion->children().front().get();
    const engine::Vec2 low = button->toWorld({button->size().width / 4, button->size().height / 4});
    const engine::Vec2 high = button->toWorld({button->size().width * 3 / 4, button->size().height * 3 / 4});
    const PixelBox corner{static_cast<int>(low.x), height - static_cast<int>(high.y), static_cast<int>(high.x),
                          height - static_cast<int>(low.y)};

    // A JPEG of the same pixels differs by a few levels; the game's own pixels differ by far more.
    constexpr double kLeast = 12;
    const int pitch = width * 4;
    EXPECT_GT(meanDifference(capture->pixels(), capture->pitch(), later.data(), pitch, banner), kLeast)
        << "the advert strip is in the capture";
    EXPECT_GT(meanDifference(capture->pixels(), capture->pitch(), later.data(), pitch, corner), kLeast)
        << "the promotion button is in the capture";
}

INSTANTIATE_TEST_SUITE_P(EveryGame, GameOverCapture, ::testing::ValuesIn(everyGame()), gametest::gameTestName);

} // namespace
