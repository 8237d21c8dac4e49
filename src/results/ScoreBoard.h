// What the result overlay shows around the game while it is played: the score at the top with the
// best below it, the star counter in the top right corner, the game's icon in the top left one,
// and the tutorial hand that pulses until the first touch. The card reuses the score and the best.
//
// It is one node in the overlay's veil, at the veil's origin, so its pieces stand in the veil's
// coordinates; their z-orders among themselves are the ones they keep on the card. When the hand
// shows and what a new best is are the overlay's rules; this node shows what it is told.
#pragma once

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <functional>
#include <string>

class ScoreBoard : public engine::Node {
public:
    // The counter at `stars`, the score at `score` and the best text for `best`; the score, the
    // best and the hand start transparent, and the star in the corner turns.
    static engine::Ptr<ScoreBoard> create(int stars, int score, int best);

    // Each sets its label's text; all but the best pop it in.
    void showScore(int score);
    void showBest(int best);
    void showStars(int stars);
    void popBest();
    // Puts the game's icon in the top left corner, popping in, in place of any earlier one.
    void showGameIcon(const std::string& file);

    // One pulse of the hand, shown if hidden: it grows in, swells, dims, then `then` runs.
    void showTutorialView(std::function<void()> then);
    // A hand that shows stops pulsing, shrinks away and hides.
    void hideTutorialView();

    engine::Label* scoreLabel() const { return mScoreLabel.get(); }
    engine::Label* bestLabel() const { return mBestLabel.get(); }
    engine::Label* starsLabel() const { return mStarsLabel.get(); }
    engine::Sprite* starsIcon() const { return mStarsIcon.get(); }
    engine::Sprite* tutorialHand() const { return mTutorialHand.get(); }
    engine::Sprite* gameIcon() const { return mGameIcon.get(); }

private:
    void build(int stars, int score, int best);

    engine::Ptr<engine::Label> mScoreLabel, mBestLabel, mStarsLabel;
    engine::Ptr<engine::Sprite> mStarsIcon, mTutorialHand, mGameIcon;
};
