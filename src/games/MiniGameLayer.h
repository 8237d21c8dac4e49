// The frame all five mini-games stand in: one-touch input, the score, the small state machine's
// shared states, the result overlay on top, and the fixed hand-off to that overlay at the start,
// on every point and star, and at the end of a run.
//
// A game derives from Screen<Itself, MiniGameLayer>, names its id (and whether it listens for
// physics contacts), and fills in buildGame() and the touch hooks. This class
// does the creation steps every game takes in the same order, so a game only builds its own
// objects and plays its own rules:
//
//     touch listener -> contact listener (if asked) -> sound switch -> overlay (tag 0, z 100)
//     -> visible size and origin -> background (z 0) -> buildGame()
//
// Touches while the run is lost or over never reach the game. The scene's seed comes from the run
// recorder first of all, and every touch the game takes is recorded there (or, while a recorded run
// plays back, only its recorded touches reach the game).
#pragma once

#include "base/Constants.h"
#include "results/GameLayerResult.h"

#include "engine/Events.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

#include <functional>
#include <utility>
#include <vector>

class MiniGameLayer : public engine::Layer {
public:
    // mGameStatus values every game shares; 2 and 3 are each game's own moments of play.
    static constexpr int kStateReady = 0;
    static constexpr int kStatePlaying = 1;
    static constexpr int kStateLost = 4;
    static constexpr int kStateOver = 5;

    // Layering shared by all games; a game's own objects sit between 1 and 5.
    static constexpr int kZBackground = 0;
    static constexpr int kZParticle = 6;
    static constexpr int kZResult = 100;
    static constexpr int kTagResult = 0;

    // Every game speeds up along a straight line with its score until this many points.
    static constexpr int kSpeedCapScore = 20;

    // How far a value has moved from `start` towards `cap` at `score` points: a straight line that
    // reaches the cap at kSpeedCapScore and stays there. Works rising and falling.
    static float speedUp(float start, float cap, int score);

    // A physics scene with the world set to `gravity` (scene units per world second squared) and
    // `speed` (world seconds per real second), holding `layer` as its only child.
    static engine::Ptr<engine::Scene> physicsSceneWith(engine::Ptr<engine::Node> layer, engine::Vec2 gravity,
                                                       float speed);

    // What a game tells its overlay, as the overlay listener hears it.
    enum class OverlayCall { SetGameStart, ShowScore, AddStar, SetGameOver, ShowResultView };
    using OverlayListener = std::function<void(const MiniGameLayer& game, OverlayCall call)>;
    // Hears every hand-off of every game to its overlay, on the main thread, whether or not the
    // overlay is there. For tests; nullptr removes it.
    static void setOverlayListener(OverlayListener listener);

    bool init() override;
    void onShown() override;

    // The child with tag 0: the result overlay.
    GameLayerResult* resultLayer() const;

    // The game's id, told to the overlay.
    virtual GameId gameId() const = 0;
    int score() const { return mScore; }
    int gameStatus() const { return mGameStatus; }
    engine::Node* hero() const { return mHero.get(); }
    bool isReplay() const { return mReplay; }
    // The node the Replay tag and the touch rings are drawn in while a run plays back; else null.
    engine::Node* replayMarks() const { return mReplayMarks; }

protected:
    // --- what each game fills in ---
    // Whether contactBegan hears the physics world.
    virtual bool listensForContacts() const { return false; }
    // Builds the game's objects and hero; runs last in init(), after the background.
    virtual void buildGame() = 0;
    // Touch callbacks; never called while the run is lost or over. The touch is always taken.
    virtual void touchBegan(engine::Touch* touch) = 0;
    virtual void touchMoved(engine::Touch*) {}
    virtual void touchEnded(engine::Touch*) {}
    // Two bodies begin to touch (only for games that listen); the contact always proceeds.
    virtual void contactBegan(engine::Contact&) {}
    // The contact's two nodes with the one tagged `tag` first, whichever order the world reports
    // them in; {null, null} when neither node has the tag.
    static std::pair<engine::Node*, engine::Node*> taggedAndOther(const engine::Contact& contact, int tag);
    // Runs once the entering transition has finished and the overlay shows the score.
    virtual void entered() {}
    // The heroes the ending bursts at and removes; by default the one in mHero.
    virtual std::vector<engine::Node*> heroes() const;

    // --- the hand-off to the overlay ---
    void startRun();
    void showScore();
    // One more point, shown at once.
    void scorePoint();
    // A perfect move: the star sound, the coin burst at `at` and one star for the overlay.
    void earnStar(engine::Vec2 at);
    // The run is lost: state 4, and the overlay captures the screen before the ending plays.
    void loseRun();
    // The ending has played: a burst and the over sound at every hero, the heroes go (unless the
    // game keeps them), state 5, and the overlay shows the result.
    void finishRun(bool removeHeroes = true);

    int mScore = 0;
    int mGameStatus = kStateReady;
    bool mPlaySe = false;
    engine::Size mVisibleSize;
    engine::Vec2 mVisibleOrigin;
    engine::Ptr<engine::Node> mHero;

private:
    bool acceptsTouches() const { return mGameStatus != kStateLost && mGameStatus != kStateOver; }
    bool takesTouch() const;
    void addReplayTag();
    void showTouchRing(engine::Vec2 at);
    // The scene plays a recorded run back (its touches come from the recording).
    bool mReplay = false;
    engine::Node* mReplayMarks = nullptr; // a child of this layer
    void tellOverlayListener(OverlayCall call) const;
};
