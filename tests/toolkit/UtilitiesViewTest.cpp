// Design units, fixed heights, fonts by language, the pop-up, fade and idle animations driven at
// 1/60 s steps, and the four particle effects.
#include "ToolkitTestSupport.h"

#include "base/Constants.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "toolkit/UtilitiesView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

using namespace engine;
using toolkittest::ToolkitTest;

namespace {

// Slack for float rounding, which builds up when an animation is advanced frame by frame.
constexpr float kTol = 1e-3f;

void expectColor(RgbaF actual, RgbaF expected)
{
    EXPECT_NEAR(actual.r, expected.r, kTol);
    EXPECT_NEAR(actual.g, expected.g, kTol);
    EXPECT_NEAR(actual.b, expected.b, kTol);
    EXPECT_NEAR(actual.a, expected.a, kTol);
}

} // namespace

// --- design units --------------------------------------------------------------------------------

struct UnitCase {
    const char* name;
    float windowWidth;
    // A callable rather than a number, because the value has to be computed after the test has set
    // the window width, not when the table is built.
    std::function<float()> measure;
    float expected;
};
// GoogleTest finds this by argument type and prints the case name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DesignUnits : public ToolkitTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(DesignUnits, ScaleWithTheWindowWidth)
{
    // The height stays at 1920 in all cases, so the width is the one thing that varies between
    // them.
    director()->setWindowSizeForTests({GetParam().windowWidth, 1920});
    EXPECT_FLOAT_EQ(GetParam().measure(), GetParam().expected);
}

// A design unit is 1/1280 of the window width, so 200 units on 720 are 200 x 720 / 1280 = 112.5.
// The banner and title heights match 200 units (168.75 on 1080), the page indicator 80 units (45
// on 720). Without a banner the height is 0 at both widths.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DesignUnits,
    ::testing::Values(UnitCase{"fit200_on720", 720, [] { return UtilitiesView::fitSize1280(200); }, 112.5f},
                      UnitCase{"fit64_on1080", 1080, [] { return UtilitiesView::fitSize1280(64); }, 54},
                      UnitCase{"fit1280_on1080", 1080, [] { return UtilitiesView::fitSize1280(1280); }, 1080},
                      UnitCase{"banner_on1080", 1080, [] { return UtilitiesView::bannerAdHeight(true); }, 168.75f},
                      UnitCase{"banner_on720", 720, [] { return UtilitiesView::bannerAdHeight(true); }, 112.5f},
                      UnitCase{"no_banner_on1080", 1080, [] { return UtilitiesView::bannerAdHeight(false); }, 0},
                      UnitCase{"no_banner_on720", 720, [] { return UtilitiesView::bannerAdHeight(false); }, 0},
                      UnitCase{"page_indicator_on720", 720, [] { return UtilitiesView::pageIndicatorHeight(); }, 45},
                      UnitCase{"title_on1080", 1080, [] { return UtilitiesView::gameTitleHeight(); }, 168.75f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeRect, IsTheContentBoxAroundTheCentre)
{
    Ptr<Node> node = Node::create();
    node->setSize(Size(100, 40));
    node->setPosition(300, 200);
    // The position is the centre, so the origin is (300 - 100/2, 200 - 40/2) = (250, 180).
    EXPECT_EQ(UtilitiesView::getRect(node), Rect(250, 180, 100, 40));
}

// --- fonts ---------------------------------------------------------------------------------------

struct FontCase {
    const char* language;
    const char* customFont;
};
void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.language;
}

class FontsByLanguage : public ToolkitTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontsByLanguage, TextFontFollowsTheLanguageAndNumbersDoNot)
{
    // Set before the font is asked for, since getCustomFont picks its file by the current
    // language.
    Device::setLanguageOverride(GetParam().language);
    EXPECT_EQ(UtilitiesView::getCustomFont(), GetParam().customFont);
    EXPECT_EQ(UtilitiesView::getNumberFont(), "fonts/ArialRoundedBold.ttf");
    EXPECT_EQ(UtilitiesView::getSystemFont(), "Arial");
    // The names are found among the game's files.
    EXPECT_TRUE(Files::instance()->exists(UtilitiesView::getCustomFont()));
    EXPECT_TRUE(Files::instance()->exists(UtilitiesView::getNumberFont()));
}

// Both Chinese scripts share one font, and Korean, English and French share another.
INSTANTIATE_TEST_SUITE_P(Languages, FontsByLanguage,
                         ::testing::Values(FontCase{"ja", "fonts/MTLmr3m.ttf"},
                                           FontCase{"zh-Hans", "fonts/youyuan.ttf"},
                                           FontCase{"zh-Hant", "fonts/youyuan.ttf"}, FontCase{"ko", "fonts/Skia.ttf"},
                                           FontCase{"en", "fonts/Skia.ttf"}, FontCase{"fr", "fonts/Skia.ttf"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "zh-Hans" becomes "zh_Hans".
                             std::string name = info.param.language;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// --- pop-up and fade -----------------------------------------------------------------------------

class Animations : public ToolkitTest {
protected:
    // The label joins the scene so that stepping the scene also advances the actions run on it.
    Ptr<Label> addLabel()
    {
        Ptr<Label> label = Label::create("128", UtilitiesView::getNumberFont(), 40);
        scene->addChild(label);
        return label;
    }
    Ptr<Sprite> addSprite()
    {
        Ptr<Sprite> sprite = Sprite::create();
        // The picture rectangle gives the sprite a 50 x 50 size without loading an image.
        sprite->setPictureRect(Rect(0, 0, 50, 50));
        scene->addChild(sprite);
        return sprite;
    }
    // Both axes must match the one scale, so a stretched node fails. Opacity is a whole number and
    // may be off by 1 from rounding.
    static void expectState(const Node& node, float scale, int opacity, float tolerance = kTol)
    {
        EXPECT_NEAR(node.scaleX(), scale, tolerance);
        EXPECT_NEAR(node.scaleY(), scale, tolerance);
        EXPECT_NEAR(node.opacity(), opacity, 1);
    }
};

TEST_F(Animations, PopupRestartsAVisibleNodeFromTransparentAndSettlesAtFullSize)
{
    Ptr<Label> label = addLabel();
    label->setScale(3);
    ASSERT_EQ(label->opacity(), 255);

    // The call itself resets scale and opacity, before a frame has run: the label drops from scale
    // 3 to 1 and from opaque to transparent.
    UtilitiesView::popupOnAnime(label);
    expectState(*label, 1, 0);
    // Whole frames straddle the end of the 0.125 s grow: frame 8 is 1/120 s into the settle.
    step(8);
    expectState(*label, 1.2f - 0.2f / 30, 255, 0.005f);
    // Growing takes 0.125 s and settling 0.25 s, 22.5 frames in all, so the 23rd frame is the
    // first one past the end. The action is then gone from the node.
    step(15);
    expectState(*label, 1, 255);
    EXPECT_EQ(label->actionCount(), 0);
}

TEST_F(Animations, PopupToAScaleLeavesTheOpacityAloneAtFirst)
{
    Ptr<Sprite> sprite = addSprite();
    sprite->setOpacity(100);

    // Unlike the form without a scale, this one keeps the node's opacity at the call and raises it
    // to 255 by the end.
    UtilitiesView::popupOnAnime(sprite, 1.618f);
    expectState(*sprite, 1, 100);
    // Frame 7 is at 0.117 s, just before the 0.125 s peak, so the scale is close to the requested
    // maximum without having turned back.
    step(7);
    EXPECT_GT(sprite->scaleX(), 1.5f);
    step(16);
    expectState(*sprite, 1, 255);

    Ptr<Sprite> other = addSprite();
    other->setOpacity(60);
    UtilitiesView::popupOnNoAlphaAnime(other);
    EXPECT_EQ(other->opacity(), 60);
    step(23);
    expectState(*other, 1, 255);

    Ptr<Sprite> twoScales = addSprite();
    // The first number is the peak and the second the scale it settles at, so the node ends at 0.8
    // and not at full size.
    UtilitiesView::popupOnAnime(twoScales.get(), 1.5f, 0.8f);
    step(7);
    EXPECT_GT(twoScales->scaleX(), 1.4f);
    step(16);
    expectState(*twoScales, 0.8f, 255);
}

TEST_F(Animations, PopupOfAMenuFadesItsItemsIn)
{
    Ptr<Sprite> picture = Sprite::create();
    picture->setPictureRect(Rect(0, 0, 80, 40));
    Ptr<PictureItem> item = PictureItem::create(picture, nullptr, nullptr);
    Ptr<Menu> menu = Menu::create({item});
    scene->addChild(menu);

    UtilitiesView::popupOnAnime(menu);
    // The menu is what gets popped up, but the check is on the picture inside its item, so the
    // fade has to reach what is drawn.
    EXPECT_EQ(picture->drawnOpacity(), 0);
    step(23);
    EXPECT_EQ(picture->drawnOpacity(), 255);
    expectState(*menu, 1, 255);
}

TEST_F(Animations, PopupAndAwayStopsWhatRanShowsTheNodeThenHidesIt)
{
    Ptr<Sprite> button = addSprite();
    button->setVisible(false);
    // A turn that would never end by itself. The single action counted after the call shows that
    // it was replaced, not joined.
    button->run(Forever::create(Rotate::by(1, 90)));

    UtilitiesView::popupOn2OffAnime(button);
    EXPECT_EQ(button->actionCount(), 1);
    expectState(*button, 1, 0);
    // The node is shown by the running action, so it takes a frame before it becomes visible.
    step();
    EXPECT_TRUE(button->isVisible());
    step(22); // 0.375 s: popped in
    expectState(*button, 1, 255);
    step(127); // 2.5 s: dimmed a little, about to leave
    EXPECT_NEAR(button->opacity(), 240, 1);
    EXPECT_TRUE(button->isVisible());
    // Frame 180, or 3 s after the call: the fade has finished and the node has been hidden.
    step(30);
    EXPECT_EQ(button->opacity(), 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FLOAT_EQ(button->rotation(), 0); // the turn was stopped before it began
    EXPECT_EQ(button->actionCount(), 0);
}

TEST_F(Animations, FadeOutShrinksToTransparentAndLeavesTheNodeInPlace)
{
    Ptr<Label> label = addLabel();
    label->setOpacity(30);
    label->setScale(2);

    // Starts from full size and full opacity whatever the node had before, here scale 2 and
    // opacity 30.
    UtilitiesView::fadeOutAnime(label, 0.5f);
    expectState(*label, 1, 255);
    step(15);
    expectState(*label, 0.5f, 0);
    // The node ends transparent but still visible and still in the scene, so a caller who wants it
    // gone has to remove it.
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->parent(), scene.get());
    EXPECT_EQ(label->actionCount(), 0);
}

TEST_F(Animations, FadeInGrowsFromTheGivenScaleToFullSize)
{
    Ptr<Sprite> ground = addSprite();

    UtilitiesView::fadeInAnime(ground, 0.2f);
    expectState(*ground, 0.2f, 0);
    step(6); // 0.1 s of 0.25 s
    // At 0.1 / 0.25 = 40% of the way the scale is 0.2 + 0.8 x 0.4 = 0.52 and the opacity 255 x 0.4
    // = 102.
    expectState(*ground, 0.52f, 102);
    step(9);
    expectState(*ground, 1, 255);
}

// --- idle motions --------------------------------------------------------------------------------

TEST_F(Animations, IdleMotionsRepeatInTheirRhythm)
{
    Ptr<Sprite> star = addSprite();
    UtilitiesView::starRote(star);

    Ptr<Menu> hero = Menu::create();
    hero->setPosition(100, 200);
    scene->addChild(hero);
    UtilitiesView::characterJump(hero);

    Ptr<Sprite> shadow = addSprite();
    UtilitiesView::shadowJump(shadow);

    // One round takes 2 s. After the odd second the star is half turned, the hero is at the top
    // and the shadow at its smallest; after the even one all are back. Three rounds would expose a
    // drift that adds up.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        stepSeconds(1);
        EXPECT_NEAR(std::fmod(star->rotation(), 360.0f), 180, 0.1f);
        EXPECT_NEAR(hero->x(), 100, kTol);
        // On a 720-wide window the hop is 64 x 720 / 1280 = 36.
        EXPECT_NEAR(hero->y(), 200 + 36, 0.1f); // the top of a fitSize1280(64) hop
        EXPECT_NEAR(shadow->scaleX(), 0.85f, kTol);
        stepSeconds(1);
        EXPECT_NEAR(std::fmod(star->rotation(), 360.0f), 0, 0.1f);
        EXPECT_NEAR(hero->y(), 200, 0.1f);
        EXPECT_NEAR(shadow->scaleX(), 1, kTol);
    }
    // The loop stays one action on the node, rather than a new one for each round.
    EXPECT_EQ(star->actionCount(), 1);
    EXPECT_EQ(hero->actionCount(), 1);
}

TEST_F(Animations, UpDownSwingsAroundThePositionAtTheCall)
{
    Ptr<Label> label = addLabel();
    label->setPosition(50, 500);
    UtilitiesView::upDownAnime(label, 20);
    float highest = 500, lowest = 500;
    // Two passes, because the second starts from the low point. Moves relative to the current
    // place would go down to 460 there, while the swing has to stay within 480 and 520.
    for (int frame = 0; frame < 120; ++frame) {
        step();
        highest = std::max(highest, label->y());
        lowest = std::min(lowest, label->y());
    }
    // One pass is 1 s: up to y + 20 by 0.618 s, down to y - 20 by 1 s.
    EXPECT_NEAR(highest, 520, 0.5f);
    // The low point falls on a whole frame (frame 60) and can be checked closely. The top comes at
    // frame 37.08, between two frames, and needs the wider tolerance.
    EXPECT_NEAR(lowest, 480, 0.01f);
    EXPECT_NEAR(label->y(), 480, 0.01f);
    EXPECT_NEAR(label->x(), 50, kTol);
}

TEST_F(Animations, BlinkAndMoveFadeRunOnce)
{
    Ptr<Sprite> sprite = addSprite();
    UtilitiesView::blinkAnime(sprite, 1, 4);
    bool hidden = false;
    // One frame more than the 1 s blink, so that rounding in the summed steps can't leave it
    // unfinished.
    for (int frame = 0; frame < 61; ++frame) {
        step();
        // Remembers whether the sprite was hidden in some frame, as it is visible again by the
        // end.
        hidden = hidden || !sprite->isVisible();
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->actionCount(), 0);

    Ptr<Sprite> moving = addSprite();
    moving->setVisible(false);
    moving->setPosition(0, 0);
    // The helper only builds the action; the caller runs it. Its arguments are the time, the final
    // opacity and the target x and y.
    moving->run(UtilitiesView::setMoveFadeAnime(0.5f, 100, 200, 300));
    EXPECT_FALSE(moving->isVisible()); // nothing runs until the action does
    step();
    EXPECT_TRUE(moving->isVisible());
    stepSeconds(0.5f);
    EXPECT_NEAR(moving->x(), 200, 0.01f);
    EXPECT_NEAR(moving->y(), 300, 0.01f);
    EXPECT_EQ(moving->opacity(), 100);
}

// --- particle effects ----------------------------------------------------------------------------

// Settings in scene units on a 720-wide window (design units x 0.5625); a negative total, life or
// duration means "as the file says".
struct EffectCase {
    const char* name;
    // Takes the position at which the effect is to be placed.
    std::function<Ptr<ParticleSystem>(Vec2)> make;
    const char* file;
    // Sizes are compared as they stand, so an endSize of -1 is the expected setting itself and not
    // a request for the file's value.
    float startSize, startSizeVar, endSize, endSizeVar;
    float speed, speedVar;
    // A negative lifeVar also stands for the file's value, independently of life.
    float life, lifeVar;
    int total;
    float duration;
    Vec2 positionVar; // (-1, -1): the file's
    RgbaF startColor, startColorVar, endColor, endColorVar;
};
void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr RgbaF kGold{0.988f, 0.784f, 0.361f, 1};
// The same colour as kGold with alpha 0, so particles fade out without changing hue.
constexpr RgbaF kGoldOut{0.988f, 0.784f, 0.361f, 0};
constexpr RgbaF kZero{0, 0, 0, 0};
// A marker compared as a whole; both parts must be -1 for the file's variance to be used.
constexpr Vec2 kFromFile{-1, -1};

// For the coin, a start size of 36 is 64 design units and a speed of 288 is 512. Times, particle
// totals and colours are not scaled.
const EffectCase kEffects[] = {
    {"coin", UtilitiesView::particleGetCoin, PARTICLE_GET_COIN, 36, 9, -1, 0, 288, 72, 0.382f, 0, -1, -1, kFromFile,
     kGold, kZero, kGoldOut, kZero},
    {"hero_over", UtilitiesView::particleHeroOver, PARTICLE_HERO_OVER, 72, 18, 9, 9, 720, 144, 0.25f, 0.125f, 25,
     0.382f, Vec2(9, 9), RgbaF(1, 1, 1, 0.75f), RgbaF(1, 1, 1, 0), RgbaF(1, 1, 1, 0.25f), RgbaF(1, 1, 1, 0)},
    {"best_fire", UtilitiesView::particleBestFire, PARTICLE_BEST_FIRE, 36, 9, 18, 4.5f, 288, 144, 1, 0.25f, 512, 0.1f,
     Vec2(9, 9), RgbaF(1, 1, 1, 1), RgbaF(1, 1, 1, 0), RgbaF(1, 1, 1, 0.5f), RgbaF(1, 1, 1, 0.5f)},
    {"playall_star", UtilitiesView::particlPlayAllStar, PARTICLE_PLAYALL_STAR, 45, 11.25f, -1, 0, 360, 90, -1, -1, -1,
     -1, kFromFile, kGold, kZero, kGoldOut, kZero},
};

class ParticleEffect : public ToolkitTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(ParticleEffect, TakesItsSettingsOverTheFileAndRemovesItselfWhenDone)
{
    const EffectCase& c = GetParam();
    // A second system loaded straight from the file serves as the reference for settings that the
    // effect leaves alone. It must stay alive for the whole test, since file refers to its config.
    Ptr<ParticleSystem> fromFile = ParticleSystem::create(c.file);
    ASSERT_TRUE(fromFile);
    const ParticleConfig& file = fromFile->config();

    // Fixes the particles' random variation, so that each run sees the same lives and positions.
    ParticleSystem::setRandomSeed(7);
    Ptr<ParticleSystem> effect = c.make(Vec2(120, 340));
    ASSERT_TRUE(effect);
    const ParticleConfig& got = effect->config();
    EXPECT_NEAR(got.startSize, c.startSize, kTol);
    EXPECT_NEAR(got.startSizeVariance, c.startSizeVar, kTol);
    EXPECT_NEAR(got.endSize, c.endSize, kTol);
    EXPECT_NEAR(got.endSizeVariance, c.endSizeVar, kTol);
    EXPECT_NEAR(got.speed, c.speed, kTol);
    EXPECT_NEAR(got.speedVariance, c.speedVar, kTol);
    EXPECT_NEAR(got.life, c.life < 0 ? file.life : c.life, kTol);
    EXPECT_NEAR(got.lifeVariance, c.lifeVar < 0 ? file.lifeVariance : c.lifeVar, kTol);
    EXPECT_EQ(got.maxParticles, c.total < 0 ? file.maxParticles : c.total);
    EXPECT_NEAR(got.duration, c.duration < 0 ? file.duration : c.duration, kTol);
    const Vec2 positionVar = c.positionVar == kFromFile ? file.positionVariance : c.positionVar;
    EXPECT_NEAR(got.positionVariance.x, positionVar.x, kTol);
    EXPECT_NEAR(got.positionVariance.y, positionVar.y, kTol);
    expectColor(got.startColor, c.startColor);
    expectColor(got.startColorVariance, c.startColorVar);
    expectColor(got.endColor, c.endColor);
    expectColor(got.endColorVariance, c.endColorVar);
    // What the table does not set stays as the file has it.
    EXPECT_EQ(got.texture, file.texture);
    EXPECT_NEAR(got.angleVariance, file.angleVariance, kTol);
    EXPECT_EQ(got.gravity, file.gravity);
    EXPECT_NE(effect->texture(), nullptr);

    EXPECT_EQ(effect->position(), Vec2(120, 340));
    EXPECT_TRUE(effect->removesWhenDone());
    scene->addChild(effect);
    step(3);
    EXPECT_GT(effect->liveCount(), 0);
    // Emission ends after the duration, and the last particle lives at most life plus variance.
    // For hero_over that is 0.382 + 0.25 + 0.125 s, with 0.1 s to spare for the removal.
    stepSeconds(got.duration + got.life + got.lifeVariance + 0.1f);
    // The scene has let go of the effect, but the Ptr held here keeps it alive to be asked.
    EXPECT_EQ(effect->parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Effects, ParticleEffect, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, MissingParticleFileLogsAndGivesAnEffectThatLeavesAtOnce)
{
    Files* files = Files::instance();
    const std::vector<std::string> saved = files->searchDirs();
    // Points the file search at a scratch folder, so the effect's file isn't found.
    files->setSearchDirs({toolkittest::scratchDir()});

    Ptr<ParticleSystem> effect = UtilitiesView::particleBestFire(Vec2(10, 10));
    // Restored before the first fatal check, because a failing ASSERT returns at once and would
    // leave later tests without their files.
    files->setSearchDirs(saved);

    // Callers get a usable object even when the load fails, so they can add it to the scene as
    // usual. It emits nothing and takes itself out within two frames.
    ASSERT_TRUE(effect);
    EXPECT_TRUE(logMentions(PARTICLE_BEST_FIRE));
    scene->addChild(effect);
    step(2);
    EXPECT_EQ(effect->emittedCount(), 0);
    EXPECT_EQ(effect->parent(), nullptr);
}
