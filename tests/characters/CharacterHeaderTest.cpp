// The header both character screens share: the star count keeps a gap before the star icon
// whatever its length, white on a header of any colour.
#include "CharacterTestSupport.h"

#include "base/UtilitiesColor.h"
#include "characters/CharacterHeader.h"

#include "engine/Scene.h"

namespace {

class CharacterHeaderTest : public chartest::CharacterTest, public ::testing::WithParamInterface<int> {};

TEST_P(CharacterHeaderTest, TheStarCountEndsBeforeTheStarIcon)
{
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<engine::Layer> layer = engine::Layer::create();
    scene->addChild(layer);
    const CharacterHeader::Parts parts =
        CharacterHeader::add(layer.get(), {UtilitiesColor::rainbowYellow(), "OptionCharacterTitle", "option_home.png",
                                           nullptr, nullptr, GetParam()});
    runScene(scene);

    engine::Label* count = parts.starCount;
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), std::to_string(GetParam()));
    EXPECT_FALSE(count->overflowsBox());
    // The text is drawn against the right edge of its box, which stays a gap short of the icon's.
    ASSERT_EQ(count->hAlign(), engine::HAlign::Right);
    const float textRight = count->bounds().maxX();
    const float textLeft = textRight - count->textSize().width;
    const engine::Rect icon = parts.starIcon->bounds();
    EXPECT_LT(textRight, icon.minX()) << "the count runs into the star";
    EXPECT_GT(textLeft, 0);
    // Both sit on the same line through the header.
    EXPECT_NEAR(count->bounds().midY(), icon.midY(), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CharacterHeaderTest, ::testing::Values(0, 10, 85, 100, 9999));

} // namespace
