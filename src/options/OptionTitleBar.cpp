#include "options/OptionTitleBar.h"

#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Label.h"

namespace {

constexpr float kTitleFont = 72; // design units

} // namespace

namespace OptionTitleBar {

float add(engine::Node* layer, engine::Size visible, engine::Rgb color, const std::string& title)
{
    const float w = visible.width;
    const float barY = visible.height - fit(kHeight) / 2;
    layer->addChild(UtilitiesObject::createColorRectSprite(color, w, fit(kHeight), w / 2, barY, false), kZBar);

    engine::Ptr<engine::Label> label =
        engine::Label::create(title, UtilitiesView::getCustomFont(), fit(kTitleFont), engine::Size(w, fit(kHeight)),
                              engine::HAlign::Center, engine::VAlign::Center);
    label->setShrinkToFit(1);
    label->setColor(engine::Rgb::kWhite);
    label->setPosition(w / 2, barY);
    layer->addChild(label, kZTitle);
    return barY;
}

} // namespace OptionTitleBar
