/*
 * Lays out the score, best, star counter, game icon and tutorial hand as children of one node, and
 * animates them on request. create builds everything but the game icon, which exists only after
 * showGameIcon. The show methods change a label or sprite in place, so the pointers the getters
 * give out stay the same, except for the game icon, which is replaced. The hand's visible flag is
 * the state that showTutorialView and hideTutorialView share.
 */
#include "results/ScoreBoard.h"

#include "base/LocalizedString.h"
#include "base/UtilitiesColor.h"
#include "toolkit/UtilitiesObject.h"
#include "toolkit/UtilitiesView.h"

#include "engine/Actions.h"
#include "engine/Director.h"

using engine::Ptr;

namespace {

// Drawing order.
constexpr int kStarsZ = 200;
constexpr int kLabelZ = 201; // also the hand
constexpr int kGameIconZ = 211;

// Design lengths (1280-wide units).
constexpr float kIconSize = 200;
// Half of kIconSize, so a corner icon's box just touches both edges of its corner.
constexpr float kCornerInset = 100; // centre of the corner icons from the screen's edges
constexpr float kStarsBoxWidth = 320;
constexpr float kStarsBoxHeight = 200;
constexpr float kStarsFontSize = 80;
constexpr float kStarsGap = 12; // between the counter's right end and the star icon's box
constexpr float kLabelBoxWidth = 1280;
constexpr float kScoreFontSize = 192;
constexpr float kScoreBoxHeight = 256;
constexpr float kBestFontSize = 64;
constexpr float kBestBoxHeight = 128;

// Proportions of the screen.
constexpr float kScoreHeight = 0.85f;
// Taken of the score's and the best's box heights added together, not of the screen.
constexpr float kBestGapFactor = 0.382f;
constexpr float kHandHeight = 0.382f;

// The hand's pulse.
constexpr uint8_t kShownOpacity = 255;
// Each pulse ends at this opacity, so a pulse started right after it brightens from here and not
// from nothing.
constexpr uint8_t kHandDimOpacity = 128;
// Also the time of the pulse's last step and of the hand's exit.
constexpr float kHandGrowSeconds = 0.25f;
constexpr float kHandGrowScale = 1.382f;
constexpr float kHandSwellSeconds = 1.0f;
constexpr float kHandSwellScale = 1.618f;
constexpr float kHandShrinkScale = 0.1f;
constexpr float kHandEaseRate = 3;

std::string bestText(int best)
{
    // The format comes from a text file, so it is filled in, never handed to printf.
    return LocalizedText::fillFormat(LocalizedString("GameBest", "GameBest"), {}, {best});
}

Ptr<engine::Label> makeNumberLabel(const std::string& text, float fontSize, float boxWidth, float boxHeight,
                                   engine::HAlign align, engine::Rgb color)
{
    Ptr<engine::Label> label =
        engine::Label::create(text, UtilitiesView::getNumberFont(), fit(fontSize),
                              engine::Size(fit(boxWidth), fit(boxHeight)), align, engine::VAlign::Center);
    // A long score or best text is made smaller to stay inside its box instead of running out of
    // it.
    label->setShrinkToFit(1);
    label->setTextColor(engine::Rgba(color));
    return label;
}

// Runs both changes side by side as one action, so that a single easing can shape them together.
Ptr<engine::TimedAction> scaleAndFade(float seconds, float scale, uint8_t opacity)
{
    return engine::Together::create(engine::Scale::to(seconds, scale), engine::Fade::to(seconds, opacity));
}

} // namespace

Ptr<ScoreBoard> ScoreBoard::create(int stars, int score, int best)
{
    Ptr<ScoreBoard> board = engine::make<ScoreBoard>();
    board->build(stars, score, best);
    return board;
}

void ScoreBoard::build(int stars, int score, int best)
{
    const engine::Size visible = engine::Director::instance()->visibleSize();
    const float w = visible.width;
    const float h = visible.height;

    mStarsIcon = UtilitiesObject::createResizeSprite("game_stars_icon.png", fit(kIconSize), fit(kIconSize));
    mStarsIcon->setPosition(w - fit(kCornerInset), h - fit(kCornerInset));
    addChild(mStarsIcon, kStarsZ);

    mStarsLabel = makeNumberLabel(std::to_string(stars), kStarsFontSize, kStarsBoxWidth, kStarsBoxHeight,
                                  engine::HAlign::Right, UtilitiesColor::menuBlack());
    // Right-aligned against the star with a small gap, so a count of any length grows leftwards
    // and never reaches into the star's arm.
    mStarsLabel->setAnchor(engine::Vec2(1, 0.5f));
    // The label's right end stands 100 + 100 + 12 = 212 design units from the screen's right edge:
    // the inset to the star's centre, half the star, then the gap.
    mStarsLabel->setPosition(w - fit(kCornerInset + kIconSize / 2 + kStarsGap), h - fit(kCornerInset));
    addChild(mStarsLabel, kStarsZ);

    const float scoreY = h * kScoreHeight;
    mScoreLabel = makeNumberLabel(std::to_string(score), kScoreFontSize, kLabelBoxWidth, kScoreBoxHeight,
                                  engine::HAlign::Center, UtilitiesColor::textScore());
    mScoreLabel->setPosition(w / 2, scoreY);
    mScoreLabel->setOpacity(0);
    addChild(mScoreLabel, kLabelZ);

    mBestLabel = makeNumberLabel(bestText(best), kBestFontSize, kLabelBoxWidth, kBestBoxHeight, engine::HAlign::Center,
                                 UtilitiesColor::textScore());
    // The best's centre lies (256 + 128) * 0.382, about 147 design units, below the score's
    // centre.
    mBestLabel->setPosition(w / 2, scoreY - fit((kScoreBoxHeight + kBestBoxHeight) * kBestGapFactor));
    mBestLabel->setOpacity(0);
    addChild(mBestLabel, kLabelZ);

    mTutorialHand = UtilitiesObject::createResizeSprite("game_tutorial_hand.png", fit(kIconSize), fit(kIconSize));
    mTutorialHand->setPosition(w / 2, h * kHandHeight);
    mTutorialHand->setOpacity(0);
    // Hidden as well as transparent: hideTutorialView goes by visibility, so it leaves a hand that
    // was never shown alone.
    mTutorialHand->setVisible(false);
    addChild(mTutorialHand, kLabelZ);

    UtilitiesView::starRote(mStarsIcon);
}

void ScoreBoard::showScore(int score)
{
    mScoreLabel->setText(std::to_string(score));
    UtilitiesView::popupOnAnime(mScoreLabel.get());
}

// Changes the text without any animation; popBest plays that separately, so the caller can time
// the two apart.
void ScoreBoard::showBest(int best)
{
    mBestLabel->setText(bestText(best));
}

void ScoreBoard::showStars(int stars)
{
    mStarsLabel->setText(std::to_string(stars));
    UtilitiesView::popupOnAnime(mStarsLabel.get());
}

void ScoreBoard::popBest()
{
    UtilitiesView::popupOnAnime(mBestLabel.get());
}

void ScoreBoard::showGameIcon(const std::string& file)
{
    const float h = engine::Director::instance()->visibleSize().height;
    // The old icon has to leave the node before its pointer is overwritten, or it would stay on
    // screen under the new one. On the first call there is none.
    if (mGameIcon) mGameIcon->detach();
    mGameIcon = UtilitiesObject::createResizeSprite(file, fit(kIconSize), fit(kIconSize));
    mGameIcon->setPosition(fit(kCornerInset), h - fit(kCornerInset));
    addChild(mGameIcon, kGameIconZ);
    UtilitiesView::popupOnAnime(mGameIcon.get(), 1.0f);
}

// The steps take 0.25 + 1 + 0.25 = 1.5 seconds and end at scale 1 and opacity 128. Nothing repeats
// by itself: for a steady pulse the caller starts the next one from `then`, which runs as the last
// step. A pulse already running is not stopped here.
void ScoreBoard::showTutorialView(std::function<void()> then)
{
    mTutorialHand->setVisible(true);
    mTutorialHand->run(engine::Sequence::create(
        engine::Ease::out(scaleAndFade(kHandGrowSeconds, kHandGrowScale, kShownOpacity), kHandEaseRate),
        engine::Scale::to(kHandSwellSeconds, kHandSwellScale),
        engine::Ease::in(scaleAndFade(kHandGrowSeconds, 1.0f, kHandDimOpacity), kHandEaseRate),
        engine::Call::create(std::move(then))));
}

// Stopping the actions also drops the pulse's final call, so a hand sent away in mid-pulse never
// runs its `then` and a chain of pulses ends here.
void ScoreBoard::hideTutorialView()
{
    if (!mTutorialHand->isVisible()) return;
    // The pulse would keep scaling the hand while it leaves.
    mTutorialHand->stopActions();
    // Hiding comes last so that the shrinking can be seen. The hand is left at scale 0.1 and
    // opacity 0, and the next pulse grows it from there.
    mTutorialHand->run(engine::Sequence::create(
        engine::Ease::in(scaleAndFade(kHandGrowSeconds, kHandShrinkScale, 0), kHandEaseRate), engine::Hide::create()));
}
