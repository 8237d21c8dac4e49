/*
 * Builds and animates a run's icon row and, for the last game, its rating chart. create sets the
 * order and position before it builds the icons, because that step reads both; at the last
 * position it also lays out the star places. drawPolygon later passes the stored scores through
 * the rules in PlayAllRun, adds the two polygon layers, the labels and the total, and reuses the
 * icons and star sprites built earlier. Its motions are queued together and staggered by their
 * delays, and a landing star is reported through onStarLanded.
 */
#include "results/PlayAllChart.h"

#include "base/LocalizedString.h"
#include "base/UtilitiesColor.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"

using engine::Ptr;
using engine::Vec2;

namespace {

// Drawing order inside the chart.
constexpr int kOutlineZ = 209;
constexpr int kScoresZ = 210;
constexpr int kIconZ = 211; // also the score labels
constexpr int kStarBaseZ = 212;
constexpr int kStarZ = 213;

// The run's icons along the top: their side and centre below the top edge (design units), their
// pitch (in icon sides) and how dim the others are.
constexpr float kIconSize = 200;
constexpr float kIconInset = 100;
constexpr float kIconPitch = 0.667f;
constexpr float kIconFirst = 0.5f;
constexpr float kIconPopScale = 2.0f;
constexpr uint8_t kIconDimOpacity = 32;

// How the chart's pieces arrive.
constexpr float kMoveSeconds = 1.0f;
constexpr uint8_t kChartIconOpacity = 192;
constexpr uint8_t kShownOpacity = 255;
constexpr float kEaseRate = 2;
constexpr float kStartHeight = 0.618f; // the layers slide down from this share of H
constexpr float kLabelFontSize = 64;
constexpr float kLabelBox = 128;
constexpr float kLabelDelay = 1.0f;
constexpr float kLabelPitch = 0.1f;
constexpr float kLabelFadeSeconds = 1.0f;
constexpr float kLineRadius = 1;
constexpr float kBorderWidth = 2;
constexpr engine::RgbaF kGrey(0.75f, 0.75f, 0.75f, 0.75f);
constexpr engine::RgbaF kScoreFill(1.0f, 0.3f, 0.58f, 0.75f);
constexpr engine::RgbaF kOutlineFill(0, 0, 0, 0);

// The rating's stars above the chart.
constexpr float kStarHeight = 0.888f;
constexpr float kStarSize = 256;
constexpr float kStarPitch = 0.618f; // of a star's side
constexpr float kStarFlyFrom = 0.2f; // of a star's side, above and outwards
constexpr float kStarFlyScale = 2.0f;
constexpr float kStarBaseSeconds = 0.25f;
constexpr float kStarBaseDelay = 1.382f;
constexpr float kStarFlySeconds = 0.382f;
// About 0.528 s, longer than the 0.382 s flight, so one star has landed before the next sets off.
constexpr float kStarPitchSeconds = 0.382f * 1.382f;

// The run's total, under the rating's stars and above the chart.
constexpr float kTotalFontSize = 80;
constexpr float kTotalBoxWidth = 640;
constexpr float kTotalBoxHeight = 100;

// With five places this is 2, so subtracting it from a place index gives -2, -1, 0, 1, 2: the
// stars spread evenly about the centre.
constexpr float kMiddlePlace = (kGameCount - 1) / 2.0f;

} // namespace

Ptr<PlayAllChart> PlayAllChart::create(const std::string& order, int position)
{
    Ptr<PlayAllChart> chart = engine::make<PlayAllChart>();
    chart->mPlayAllOrder = order;
    chart->mPlayAllIndex = position;
    chart->createPlayAllIcons();
    return chart;
}

void PlayAllChart::createPlayAllIcons()
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    for (int i = 0; i < kGameCount; ++i) {
        Ptr<engine::Sprite> icon =
            UtilitiesObject::createResizeSprite(PlayAllRun::iconAt(mPlayAllOrder, i), fit(kIconSize), fit(kIconSize));
        // The centres stand 200 * 0.667 = 133.4 design units apart, less than an icon's side, so
        // neighbours overlap: 100, 233.4, 366.8 and so on from the left edge.
        icon->setPosition(fit(kIconSize * (kIconPitch * static_cast<float>(i) + kIconFirst)),
                          visible.height - fit(kIconInset));
        addChild(icon, kIconZ);
        // The run's position counts from 1 and the icons from 0: position 3 pops icon 2. At
        // kNotInRun the comparison is with -1, so no icon pops and the whole row is dim.
        if (i == mPlayAllIndex - 1)
            UtilitiesView::popupOnAnime(icon.get(), kIconPopScale);
        else
            icon->setOpacity(kIconDimOpacity);
        mPlayAllIcons.push_back(icon);
    }
    // Before the last game the star pointers stay null and mPlayAllStarY stays 0, which is why
    // drawPolygon tests the stars before it shows them.
    if (mPlayAllIndex != PlayAllRun::kLastPosition) return;
    // Has to be set before the loop, since addPlayAllStar places its sprites at this height;
    // addTotal measures from it too.
    mPlayAllStarY = visible.height * kStarHeight;
    for (int i = 0; i < kGameCount; ++i)
        addPlayAllStar(i);
}

void PlayAllChart::addPlayAllStar(int i)
{
    const float w = engine::Director::instance()->visibleSize().width;
    const size_t at = static_cast<size_t>(i);
    // The step is 256 * 0.618 = 158.2 design units, so place 0 stands 316.4 left of the middle and
    // place 4 as far to the right. The x is kept because showResultStarIcon needs it as the
    // landing point.
    mPlayAllStarX[at] = w / 2 + fit(kStarSize * kStarPitch) * (static_cast<float>(i) - kMiddlePlace);

    mPlayAllStarBases[at] =
        UtilitiesObject::createResizeSprite("game_playall_star_base.png", fit(kStarSize), fit(kStarSize));
    mPlayAllStars[at] =
        UtilitiesObject::createResizeSprite("game_playall_star_icon.png", fit(kStarSize), fit(kStarSize));
    // Base and star share one spot, the star one z step higher, so an earned star covers its base
    // and an unearned one leaves the base in view.
    for (auto [sprite, z] : {std::pair{mPlayAllStarBases[at].get(), kStarBaseZ}, {mPlayAllStars[at].get(), kStarZ}}) {
        sprite->setPosition(mPlayAllStarX[at], mPlayAllStarY);
        sprite->setVisible(false);
        addChild(sprite, z);
    }
}

// Index k is a place in the run's order, not a game id, and it ties together the score, corner,
// icon and label of one game. Call it once per chart: it adds new layers and labels and removes
// none.
PlayAllRun::Rating PlayAllChart::drawPolygon(float bottom)
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    // The icon side goes in already fitted, so the ring is worked out in the same scene units as
    // the visible size and the sprites.
    const PlayAllRun::ChartGeometry chart = PlayAllRun::chartGeometry(visible, bottom, fit(kIconSize));

    mChartOutline = engine::DrawNode::create();
    mChartScores = engine::DrawNode::create();

    std::array<int, kGameCount> scores{};
    std::vector<Vec2> outer, inner;
    for (int k = 0; k < kGameCount; ++k) {
        const size_t at = static_cast<size_t>(k);
        scores[at] = PlayAllRun::lastScoreAt(mPlayAllOrder, k);
        outer.push_back(chart.corner(k));
        // Only the polygon uses the clamped value; the label shows the stored one. A score of 130
        // reads "130" while its corner sits on the outer corner, as for 100.
        inner.push_back(chart.scoreCorner(k, PlayAllRun::clampedValue(scores[at])));
        mChartOutline->addSegment(Vec2(chart.cx, chart.cy), outer.back(), kLineRadius, kGrey);

        // The row's own sprites travel to the ring, so the chart has no second set of icons; the
        // bound keeps the index inside the vector.
        if (k < static_cast<int>(mPlayAllIcons.size())) {
            const Vec2 icon = chart.icon(k);
            movePlayAllIcon(mPlayAllIcons[at].get(), icon.x, icon.y);
        }

        mPolygonScores[at] = engine::Label::create(std::to_string(scores[at]), UtilitiesView::getNumberFont(),
                                                   fit(kLabelFontSize), engine::Size(fit(kLabelBox), fit(kLabelBox)),
                                                   engine::HAlign::Center, engine::VAlign::Center);
        mPolygonScores[at]->setShrinkToFit(1);
        mPolygonScores[at]->setTextColor(engine::Rgba(UtilitiesColor::textScore()));
        mPolygonScores[at]->setPosition(chart.label(k));
        // Starts transparent, as showPolygonScore only fades the label in after its delay.
        mPolygonScores[at]->setOpacity(0);
    }
    const PlayAllRun::Rating rating = PlayAllRun::rate(scores);

    // The fill has zero alpha, so just the grey border shows, together with the spokes added
    // above.
    mChartOutline->addPolygon(outer, kOutlineFill, kBorderWidth, kGrey);
    mChartScores->addPolygon(inner, kScoreFill, kBorderWidth, engine::RgbaF(UtilitiesColor::rainbowPink(), 1.0f));
    addChild(mChartOutline, kOutlineZ);
    addChild(mChartScores, kScoresZ);
    movePolygon(mChartOutline.get());
    movePolygon(mChartScores.get());

    for (int k = 0; k < kGameCount; ++k) {
        addChild(mPolygonScores[static_cast<size_t>(k)], kIconZ);
        showPolygonScore(mPolygonScores[static_cast<size_t>(k)].get(), k);
    }

    addTotal(rating.total);

    // The bases appear whatever the rating is, all at the same moment.
    for (int i = 0; i < kGameCount; ++i)
        if (mPlayAllStarBases[static_cast<size_t>(i)])
            showResultStarBase(mPlayAllStarBases[static_cast<size_t>(i)].get(), i, kStarBaseSeconds, kStarBaseDelay);
    // Only the earned stars fly, from the left; the others stay invisible. Star 0 sets off at
    // 1.382 + 0.528 = 1.91 s, after the bases are fully shown at 1.632 s, and star 4 lands at
    // about 4.4 s.
    for (int i = 0; i < rating.stars; ++i)
        if (mPlayAllStars[static_cast<size_t>(i)])
            showResultStarIcon(mPlayAllStars[static_cast<size_t>(i)].get(), i, kStarFlySeconds,
                               kStarBaseDelay + static_cast<float>(i + 1) * kStarPitchSeconds);
    return rating;
}

void PlayAllChart::addTotal(int total)
{
    const float w = engine::Director::instance()->visibleSize().width;
    // The format comes from a text file, so it is filled in, never handed to printf.
    const std::string text = LocalizedText::fillFormat(LocalizedString("PlayAllTotal", "PlayAllTotal"), {}, {total});
    mTotal = engine::Label::create(text, UtilitiesView::getNumberFont(), fit(kTotalFontSize),
                                   engine::Size(fit(kTotalBoxWidth), fit(kTotalBoxHeight)), engine::HAlign::Center,
                                   engine::VAlign::Center);
    mTotal->setShrinkToFit(1);
    mTotal->setTextColor(engine::Rgba(UtilitiesColor::textScore()));
    // Half a star plus half the box, 128 + 50 = 178 design units, puts the box's top edge at the
    // stars' bottom edge.
    mTotal->setPosition(w / 2, mPlayAllStarY - fit(kStarSize + kTotalBoxHeight) / 2);
    addChild(mTotal, kIconZ);
    // It arrives with the star places.
    mTotal->setOpacity(0);
    mTotal->run(engine::Sequence::create(engine::Delay::create(kStarBaseDelay),
                                         engine::Fade::to(kStarBaseSeconds, kShownOpacity)));
}

// Move and fade sit inside one ease, so they slow down together and end at the same time. The fade
// runs to 192, which brightens the dim icons from 32 but leaves them short of full opacity.
void PlayAllChart::movePlayAllIcon(engine::Sprite* icon, float x, float y)
{
    icon->run(engine::Ease::out(engine::Together::create(engine::Move::to(kMoveSeconds, Vec2(x, y)),
                                                         engine::Fade::to(kMoveSeconds, kChartIconOpacity)),
                                kEaseRate));
}

// The layer's points are already in final coordinates, so it has to come to rest at (0, 0) for the
// corners to meet the icons and labels. With a height of 1000 it starts 618 too high.
void PlayAllChart::movePolygon(engine::DrawNode* layer)
{
    const float h = engine::Director::instance()->visibleSize().height;
    layer->setPosition(0, h * kStartHeight);
    layer->run(engine::Ease::out(engine::Move::to(kMoveSeconds, Vec2(0, 0)), kEaseRate));
}

void PlayAllChart::showPolygonScore(engine::Label* label, int i)
{
    // Label 0 starts at 1.0 s, just as the icons and layers come to rest, and each next one 0.1 s
    // later; label 4 is fully shown at 2.4 s.
    label->run(
        engine::Sequence::create(engine::Delay::create(kLabelDelay + kLabelPitch * static_cast<float>(i)),
                                 engine::Ease::out(engine::Fade::to(kLabelFadeSeconds, kShownOpacity), kEaseRate)));
}

void PlayAllChart::showResultStarBase(engine::Sprite* base, int, float duration, float delay)
{
    // Made visible but transparent, so nothing is seen until the delay has passed. The place index
    // has no name because the bases do not stagger.
    base->setVisible(true);
    base->setOpacity(0);
    base->run(engine::Sequence::create(engine::Delay::create(delay), engine::Fade::to(duration, kShownOpacity)));
}

// Pushed outwards and twice as large, the star falls into its place.
void PlayAllChart::showResultStarIcon(engine::Sprite* star, int i, float duration, float delay)
{
    const Vec2 place(mPlayAllStarX[static_cast<size_t>(i)], mPlayAllStarY);
    const float offset = fit(kStarSize * kStarFlyFrom);
    star->setVisible(true);
    star->setOpacity(0);
    star->setScale(kStarFlyScale);
    // The sideways push grows with the distance from the middle: 51.2 design units per place, so
    // star 0 starts 102.4 to the left and star 2 falls straight down. All start 51.2 above their
    // place.
    star->setPosition(place.x + offset * (static_cast<float>(i) - kMiddlePlace), place.y + offset);
    star->run(
        engine::Sequence::create(engine::Delay::create(delay),
                                 engine::Ease::out(engine::Together::create(engine::Fade::to(duration, kShownOpacity),
                                                                            engine::Scale::to(duration, 1.0f),
                                                                            engine::Move::to(duration, place)),
                                                   kEaseRate),
                                 engine::Call::create([this, star, place] {
                                     // Tested at landing and not when the motion is queued, so a
                                     // handler set after drawPolygon still gets the stars that
                                     // land later.
                                     if (onStarLanded) onStarLanded(star, place);
                                 })));
}
