/*
 * Shows the captured screen as a framed thumbnail that flies into the share button.
 * createScreenShot has to succeed first: it places both sprites and leaves their resting scale on
 * the picture, from which showScreenShot works out its steps. Both sprites then run sequences of
 * equal timing and scale that differ only in opacity, so they stay together until each removes
 * itself from the layer.
 */
#include "results/ResultThumbnail.h"

#include "base/UtilitiesColor.h"
#include "results/Sharing.h"
#include "toolkit/UtilitiesObject.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {

constexpr uint8_t kShownOpacity = 255;

} // namespace

bool ResultThumbnail::createScreenShot(engine::Node* layer, int z, engine::Ptr<engine::Texture> picture,
                                       float bannerHeight, float buttonHeight, bool extraButton)
{
    mShot = engine::Sprite::createFromTexture(std::move(picture));
    if (!mShot || mShot->size().height <= 0) {
        engine::log("GameLayerResult: the captured screen cannot be shown");
        // With mShot null, a later showScreenShot returns at once.
        mShot = nullptr;
        return false;
    }

    const engine::Size shot = mShot->size();
    // With a visible height of 1000, a banner of 100 and one button row of 200, 700 is free: a
    // capture 1400 high gets scale 700 * 0.85 / 1400 = 0.425 and its centre at 1000 - 350 = 650.
    const Sharing::ThumbnailPlace place = Sharing::thumbnailPlace(engine::Director::instance()->visibleSize(),
                                                                  bannerHeight, buttonHeight, extraButton, shot.height);
    mFrame = UtilitiesObject::createResizeSprite(UtilitiesColor::menuBlack(), shot.width + Sharing::kFrameMargin,
                                                 shot.height + Sharing::kFrameMargin);
    // Both share one z-order, so the frame goes in first and the picture after it.
    for (engine::Sprite* sprite : {mFrame.get(), mShot.get()}) {
        sprite->setPosition(place.centre);
        sprite->setScale(place.scale);
        sprite->setOpacity(0);
        layer->addChild(sprite, z);
    }
    return true;
}

void ResultThumbnail::showScreenShot(engine::Vec2 shareButton)
{
    if (!mShot || !mFrame) return;
    // Read before the actions start changing it: the growth overshoots to 1.05 of this scale and
    // the settling returns to it.
    const float s = mShot->scale();
    auto sequence = [&](uint8_t grownOpacity, uint8_t settledOpacity) {
        using namespace Sharing;
        return engine::Sequence::create(
            engine::Together::create(engine::Fade::to(kThumbnailGrowSeconds, grownOpacity),
                                     engine::Scale::to(kThumbnailGrowSeconds, s * kThumbnailGrowScale)),
            engine::Together::create(engine::Fade::to(kThumbnailSettleSeconds, settledOpacity),
                                     engine::Scale::to(kThumbnailSettleSeconds, s)),
            engine::Delay::create(kThumbnailHoldSeconds),
            engine::Together::create(engine::Move::to(kThumbnailFlySeconds, shareButton),
                                     engine::Scale::to(kThumbnailFlySeconds, kThumbnailFlyScale)),
            engine::Together::create(engine::Fade::to(kThumbnailVanishSeconds, 0),
                                     engine::Scale::to(kThumbnailVanishSeconds, 0.0f)),
            engine::Remove::create());
    };
    mFrame->run(sequence(Sharing::kFrameGrownOpacity, Sharing::kFrameSettledOpacity));
    mShot->run(sequence(kShownOpacity, kShownOpacity));
}
