#include "app/SaveNotice.h"

#include "base/LocalizedString.h"
#include "results/GameLayerResult.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UnsavedWork.h"

#include <atomic>

namespace {

// Above every layer a screen builds.
constexpr int kZNotice = 100000;
// Design units. The band fits the free strip of a result card, where the first refusal mostly
// comes (a result is stored): the top of the card holds its game icon, promotion button and star
// counter, so there it stands just above the card's buttons instead. Elsewhere it stands at the top.
constexpr float kBandHeight = 88;
constexpr float kTopGap = 40;
constexpr float kFontSize = 34;
constexpr float kTextInset = 30;
constexpr float kFadeSeconds = 0.3f;
constexpr float kShownSeconds = 4.0f;
const engine::Rgb kBandColour{32, 32, 40};
constexpr uint8_t kBandOpacity = 225;
const engine::Rgba kTextColour{255, 255, 255, 255};

std::atomic<bool> gShown{false};

// The result card of the running game, found among the screen layer's children, or null.
const GameLayerResult* shownResultCard(const engine::Scene* scene)
{
    for (const engine::Ptr<engine::Node>& layer : scene->children())
        for (const engine::Ptr<engine::Node>& child : layer->children())
            if (const auto* card = dynamic_cast<const GameLayerResult*>(child.get())) return card;
    return nullptr;
}

} // namespace

void SaveNotice::watchTheDisk()
{
    engine::UnsavedWork::whenFirstRefused(
        [] { engine::Director::instance()->scheduler()->runOnMainThread([] { showOnce(); }); });
}

engine::Node* SaveNotice::showOnce()
{
    engine::Scene* scene = engine::Director::instance()->runningScene();
    if (!scene || gShown.exchange(true)) return nullptr;

    const engine::Size screen = engine::Director::instance()->visibleSize();
    const float height = fit(kBandHeight);
    engine::Ptr<engine::Sprite> band = UtilitiesObject::createResizeSprite(kBandColour, screen.width, height);
    const GameLayerResult* card = shownResultCard(scene);
    const float cardStrip = card ? card->freeStripCentreY(height) : -1;
    band->setPosition(screen.width / 2, cardStrip >= 0 ? cardStrip : screen.height - fit(kTopGap) - height / 2);
    band->setOpacityCascades(true);
    band->setOpacity(0);

    engine::Ptr<engine::Label> line = engine::Label::create(
        LocalizedString("SaveFailedNotice", "Your results cannot be saved: the storage is full."),
        UtilitiesView::getCustomFont(), fit(kFontSize), engine::Size(screen.width - 2 * fit(kTextInset), height),
        engine::HAlign::Center, engine::VAlign::Center);
    line->setShrinkToFit(2);
    line->setTextColor(kTextColour);
    line->setPosition(screen.width / 2, height / 2);
    band->addChild(line);

    band->run(engine::Sequence::create(engine::Fade::to(kFadeSeconds, kBandOpacity),
                                       engine::Delay::create(kShownSeconds), engine::Fade::out(kFadeSeconds),
                                       engine::Remove::create()));
    scene->addChild(band, kZNotice);
    return band.get();
}

void SaveNotice::forget()
{
    gShown = false;
}
