// What a result overlay shows of a Play-All run: the run's five icons along the top in every game
// of the run, and in the fifth game the star places above, the run's total under them and the
// five-cornered chart of the run's scores, with the stars the run earned flying in.
//
// It is one node in the overlay's veil, at the veil's origin, so its children stand in the veil's
// coordinates; their z-orders among themselves are the ones the chart's pieces keep on the card.
// The chart's rules (its geometry, the rating) are PlayAllRun's; this node builds and animates.
// What a landing star sets off on the card (its sound, its burst in the veil) is the overlay's,
// told through onStarLanded.
#pragma once

#include "base/Constants.h"
#include "results/PlayAllRun.h"

#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class PlayAllChart : public engine::Node {
public:
    // The icons of `order` with the game at `position` (1..5) popping in and the others dim; at
    // the last position also the star places, hidden until the chart is drawn.
    static engine::Ptr<PlayAllChart> create(const std::string& order, int position);

    // Builds star place i (0..4), hidden.
    void addPlayAllStar(int i);

    // Draws the chart between 0.85 of the height and `bottom` (the centre of the highest row of
    // buttons), moves the icons around it and lets the labels, star places and earned stars
    // arrive; returns the run's rating.
    PlayAllRun::Rating drawPolygon(float bottom);

    // The chart's motions, each on the piece it is given.
    static void movePlayAllIcon(engine::Sprite* icon, float x, float y);
    static void movePolygon(engine::DrawNode* layer);
    static void showPolygonScore(engine::Label* label, int i);
    static void showResultStarBase(engine::Sprite* base, int i, float duration, float delay);
    // The star of place i drops in from above its place and lands there after delay + duration.
    void showResultStarIcon(engine::Sprite* star, int i, float duration, float delay);

    // Called with the star and its place when it has landed.
    std::function<void(engine::Node* star, engine::Vec2 place)> onStarLanded;

    const std::vector<engine::Ptr<engine::Sprite>>& icons() const { return mPlayAllIcons; }
    engine::Sprite* starBase(int i) const { return mPlayAllStarBases[static_cast<size_t>(i)].get(); }
    engine::Sprite* star(int i) const { return mPlayAllStars[static_cast<size_t>(i)].get(); }
    // The pieces of the drawn chart; null before drawPolygon.
    engine::Label* scoreLabel(int k) const { return mPolygonScores[static_cast<size_t>(k)].get(); }
    // The run's total under the rating's stars; null before drawPolygon.
    engine::Label* totalLabel() const { return mTotal.get(); }
    engine::DrawNode* outline() const { return mChartOutline.get(); }
    engine::DrawNode* scores() const { return mChartScores.get(); }

private:
    void createPlayAllIcons();
    void addTotal(int total);

    std::string mPlayAllOrder;
    int mPlayAllIndex = PlayAllRun::kNotInRun;
    std::vector<engine::Ptr<engine::Sprite>> mPlayAllIcons;
    std::array<engine::Ptr<engine::Sprite>, kGameCount> mPlayAllStarBases;
    std::array<engine::Ptr<engine::Sprite>, kGameCount> mPlayAllStars;
    std::array<float, kGameCount> mPlayAllStarX{};
    float mPlayAllStarY = 0;
    std::array<engine::Ptr<engine::Label>, kGameCount> mPolygonScores;
    engine::Ptr<engine::DrawNode> mChartOutline, mChartScores;
    engine::Ptr<engine::Label> mTotal;
};
