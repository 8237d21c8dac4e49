/*
 * Records the touches of a game as it is played, and feeds recorded touches back in place of the
 * player's. startGame opens each scene: it takes the next played-back game if one of that kind is
 * waiting, and otherwise starts a new recording; either way it seeds the random source. While
 * recording, touch() collects and finish() hands the run over. While playing back, a hook at each
 * frame start sends the touches that are due, and gameEnded moves on to the next game or ends the
 * playback. All of it shares one state object.
 */
#include "history/RunRecorder.h"

#include "base/RandomSource.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Recording and playback exclude each other: play() and playAll() drop the recording, and
// startGame sets only one of the two.
struct Current {
    // The run being recorded, from its scene's making to its result.
    std::optional<Recording::Run> recording;
    // Noted here and acted on in finish(), so the game itself goes on undisturbed.
    bool offScreen = false; // a touch fell outside the screen: the run cannot be stored
    uint64_t startFrame = 0;
    // Used up by the next game that is played anew; a played-back game leaves it in place.
    std::optional<uint32_t> nextSeed;
    int gamesStarted = 0;
    std::optional<int> lastScore;

    // The games of a run played back (one, or a Play-All run's five), and the one in its scene.
    std::vector<Recording::Run> playbackGames;
    // Empty for a single run, which is how the functions below tell it from a Play-All run.
    std::string playbackOrder;
    std::optional<Recording::Run> playback; // the game being played back
    // Raised as a scene starts, so it is also the index of the game to come.
    size_t gamesPlayed = 0;                 // how many of the games have had their scene
    int scoreSoFar = 0;                     // the played-back games' scores before this one
    std::function<void(int)> ended;
    bool playbackStarted = false;
    size_t nextTouch = 0;
    // True only while feedTouches sends; the touch gate reads it to tell recorded touches from the
    // player's.
    bool feeding = false;

    // The games of a Play-All run recorded so far, in the run's order.
    std::string playAllOrder;
    std::vector<Recording::Run> playAllGames;
};

Current& current()
{
    static Current state;
    return state;
}

uint32_t framesSinceStart()
{
    // Steps count from the frame in which startGame ran, for recording and playback alike, so a
    // touch returns at the step it was noted with.
    return static_cast<uint32_t>(engine::Director::instance()->frameCount() - current().startFrame);
}

void send(const Recording::Touch& touch, float visibleWidth)
{
    engine::InputDispatcher* events = engine::Director::instance()->events();
    const engine::Vec2 at = RunRecorder::toScene({touch.x, touch.y}, visibleWidth);
    switch (touch.phase) {
    case Recording::Phase::Began:
        events->sendTouchBegan(at);
        break;
    case Recording::Phase::Moved:
        events->sendTouchMoved(at);
        break;
    case Recording::Phase::Ended:
        events->sendTouchEnded(at);
        break;
    }
}

// The director's frame start hook while a run plays back: the touches of this frame go in.
void feedTouches()
{
    Current& state = current();
    if (!state.playback) return;
    const uint32_t now = framesSinceStart();
    const float width = engine::Director::instance()->visibleSize().width;
    state.feeding = true;
    // Sends everything due by now, including touches of a frame that was passed over. The playback
    // is looked at again each time round, because a touch can set off game code that reaches
    // stopPlayback.
    while (state.playback && state.nextTouch < state.playback->touches.size() &&
           state.playback->touches[state.nextTouch].step <= now) {
        // Taken by value, with the index already moved on: stopPlayback, if reached during the
        // send, empties the list this touch came from.
        const Recording::Touch touch = state.playback->touches[state.nextTouch++];
        send(touch, width);
    }
    state.feeding = false;
}

// The next scene a fade makes is laid out at the size the next played-back game was recorded at
// (shown scaled into the window between bars), or, with none left, at the player's own size.
void layOutNextScene()
{
    const Current& state = current();
    engine::Director* director = engine::Director::instance();
    // Depends on gamesPlayed and playbackGames being up to date, so callers change them first.
    if (state.gamesPlayed < state.playbackGames.size()) {
        const Recording::Run& next = state.playbackGames[state.gamesPlayed];
        director->layOutNextSceneAt(engine::Size(static_cast<float>(next.width), static_cast<float>(next.height)));
    } else {
        director->layOutNextSceneAt(director->viewSize());
    }
}

} // namespace

engine::Vec2 RunRecorder::toDesign(engine::Vec2 scene, float visibleWidth)
{
    // One scale serves both axes, since the design height follows the window's shape. In a scene
    // 1920 wide, x = 960 becomes 640.
    const float scale = Recording::kDesignWidth / visibleWidth;
    return {scene.x * scale, scene.y * scale};
}

engine::Vec2 RunRecorder::toScene(engine::Vec2 design, float visibleWidth)
{
    const float scale = visibleWidth / Recording::kDesignWidth;
    return {design.x * scale, design.y * scale};
}

uint32_t RunRecorder::startGame(GameId game, engine::Size visible)
{
    Current& state = current();
    state.startFrame = engine::Director::instance()->frameCount();
    ++state.gamesStarted;
    // A run left before its result is dropped here.
    state.recording.reset();
    state.offScreen = false;
    uint32_t seed = 0;
    // The game must match as well: a scene of another kind falls to the branch below, which gives
    // up the whole playback.
    if (!state.playbackGames.empty() && state.gamesPlayed < state.playbackGames.size() &&
        state.playbackGames[state.gamesPlayed].game == game) {
        state.playback = state.playbackGames[state.gamesPlayed++];
        state.playbackStarted = true;
        state.nextTouch = 0;
        seed = state.playback->seed;
        engine::Director::instance()->setFrameStartHook(feedTouches);
        // Only touches sent from feedTouches get through while a run plays back.
        engine::Director::instance()->events()->setTouchGate([] { return current().feeding; });
    } else {
        // A scene made after the played-back ones (or of another game) is played anew.
        if (!state.playbackGames.empty()) stopPlayback();
        // Drawn before setRandomSeed below, so the run's own seed is the start of its sequence.
        seed = state.nextSeed ? *state.nextSeed : UtilitiesFunc::random32();
        state.nextSeed.reset();
        Recording::Run run;
        run.game = game;
        run.seed = seed;
        // touch() later scales by this rounded width, the same one the blob stores.
        run.width = static_cast<int>(std::lround(visible.width));
        run.height = static_cast<int>(std::lround(visible.height));
        state.recording = std::move(run);
    }
    // Both branches end here, so a replay draws the same random numbers as the recorded run.
    UtilitiesFunc::setRandomSeed(seed);
    return seed;
}

void RunRecorder::touch(Recording::Phase phase, engine::Vec2 location)
{
    Current& state = current();
    // Nothing is being recorded during playback or after finish(), so such touches are ignored.
    if (!state.recording) return;
    const engine::Vec2 design = toDesign(location, static_cast<float>(state.recording->width));
    const float height = Recording::designHeight(state.recording->width, state.recording->height);
    // Negated so that NaN counts as off screen too. The touch is still added below, but finish()
    // throws the run away.
    if (!(design.x >= 0 && design.x <= Recording::kDesignWidth && design.y >= 0 && design.y <= height))
        state.offScreen = true;
    state.recording->touches.push_back({framesSinceStart(), phase, design.x, design.y});
}

std::optional<Recording::Run> RunRecorder::finish(int score)
{
    Current& state = current();
    // Set first, so the score is known even when no run is returned.
    state.lastScore = score;
    std::optional<Recording::Run> run = std::move(state.recording);
    // Moving from an optional leaves it holding an emptied run, so it has to be reset for touch()
    // to stop adding.
    state.recording.reset();
    if (!run) return std::nullopt;
    if (state.offScreen) {
        engine::log("RunRecorder: a touch of this run fell outside the screen; the run is not recorded");
        return std::nullopt;
    }
    run->score = score;
    run->end = framesSinceStart();
    return run;
}

void RunRecorder::play(Recording::Run run, std::function<void(int score)> ended)
{
    // Comes first because it clears everything set below. An earlier playback is dropped without
    // its ended callback being called.
    stopPlayback();
    Current& state = current();
    state.recording.reset();
    state.playbackGames = {std::move(run)};
    state.ended = std::move(ended);
    // stopPlayback has just asked for the player's own size; with the run in place this asks for
    // the recorded one.
    layOutNextScene();
}

void RunRecorder::playAll(Recording::PlayAll run, std::function<void(int score)> ended)
{
    stopPlayback();
    Current& state = current();
    state.recording.reset();
    state.playbackGames = std::move(run.games);
    state.playbackOrder = std::move(run.order);
    state.ended = std::move(ended);
    layOutNextScene();
}

void RunRecorder::setNextSeed(uint32_t seed)
{
    current().nextSeed = seed;
}

int RunRecorder::gamesStarted()
{
    return current().gamesStarted;
}

std::optional<int> RunRecorder::lastScore()
{
    return current().lastScore;
}

bool RunRecorder::isPlayingBack()
{
    return current().playback.has_value() && current().playbackStarted;
}

int RunRecorder::playbackPosition()
{
    const Current& state = current();
    // Counts from 1, because startGame has already raised gamesPlayed for the scene on show; 0
    // stands for no Play-All run.
    return state.playbackOrder.empty() ? 0 : static_cast<int>(state.gamesPlayed);
}

std::string RunRecorder::playbackOrder()
{
    return current().playbackOrder;
}

void RunRecorder::gameEnded(int score)
{
    Current& state = current();
    // Adds up over a Play-All run: games ending with 3 and then 5 give 8, and the last total goes
    // to endPlayback.
    state.scoreSoFar += score;
    if (state.gamesPlayed >= state.playbackGames.size())
        endPlayback(state.scoreSoFar);
    else
        layOutNextScene();
}

void RunRecorder::keepForPlayAll(int position, const std::string& order, Recording::Run run)
{
    Current& state = current();
    // The first game always starts a fresh collection, whatever an earlier run left behind.
    if (position == 1) {
        state.playAllGames.clear();
        state.playAllOrder = order;
    }
    // A game missing from the run (not recorded) leaves the run unrecorded.
    if (order != state.playAllOrder || static_cast<int>(state.playAllGames.size()) != position - 1) {
        // Once cleared, the later games fail the same test: game 4 expects three kept runs and
        // finds none. Only a new first game starts again.
        state.playAllGames.clear();
        state.playAllOrder.clear();
        return;
    }
    state.playAllGames.push_back(std::move(run));
}

std::optional<Recording::PlayAll> RunRecorder::finishPlayAll(int total)
{
    Current& state = current();
    Recording::PlayAll run{std::move(state.playAllOrder), std::move(state.playAllGames), total};
    // A moved-from string or vector has no promised content, so both are emptied explicitly.
    state.playAllOrder.clear();
    state.playAllGames.clear();
    // Catches a run with missing games as well as a total that differs from the sum.
    const std::string problem = Recording::problemOf(run);
    if (!problem.empty()) {
        engine::log("RunRecorder: the Play-All run is not recorded: %s", problem.c_str());
        return std::nullopt;
    }
    return run;
}

bool RunRecorder::isFeeding()
{
    return current().feeding;
}

void RunRecorder::endPlayback(int score)
{
    Current& state = current();
    state.lastScore = score;
    // With games of a Play-All run still to come, only the last score is noted and the playback
    // goes on.
    if (!state.playbackOrder.empty() && state.gamesPlayed < state.playbackGames.size()) return;
    // Moved out before stopPlayback, which would discard it, and called last, so that the callback
    // may start another playback without having it wiped.
    std::function<void(int)> ended = std::move(state.ended);
    stopPlayback();
    if (ended) ended(score);
}

void RunRecorder::stopPlayback()
{
    Current& state = current();
    state.playback.reset();
    state.playbackGames.clear();
    state.playbackOrder.clear();
    state.gamesPlayed = 0;
    state.scoreSoFar = 0;
    // Dropped without a call; endPlayback is the one place that reports a score through it.
    state.ended = nullptr;
    state.playbackStarted = false;
    state.nextTouch = 0;
    state.feeding = false;
    engine::Director::instance()->setFrameStartHook(nullptr);
    engine::Director::instance()->events()->setTouchGate(nullptr);
    // Runs after the games are cleared, so it picks the player's own size.
    layOutNextScene();
}
