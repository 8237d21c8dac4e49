#include "history/RunRecorder.h"

#include "base/RandomSource.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

struct Current {
    // The run being recorded, from its scene's making to its result.
    std::optional<Recording::Run> recording;
    bool offScreen = false; // a touch fell outside the screen: the run cannot be stored
    uint64_t startFrame = 0;
    std::optional<uint32_t> nextSeed;
    int gamesStarted = 0;
    std::optional<int> lastScore;

    // The run waiting for its scene, or playing back in it.
    std::optional<Recording::Run> playback;
    std::function<void(int)> ended;
    bool playbackStarted = false;
    size_t nextTouch = 0;
    bool feeding = false;
};

Current& current()
{
    static Current state;
    return state;
}

uint32_t framesSinceStart()
{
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
    while (state.playback && state.nextTouch < state.playback->touches.size() &&
           state.playback->touches[state.nextTouch].step <= now) {
        const Recording::Touch touch = state.playback->touches[state.nextTouch++];
        send(touch, width);
    }
    state.feeding = false;
}

} // namespace

engine::Vec2 RunRecorder::toDesign(engine::Vec2 scene, float visibleWidth)
{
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
    state.recording.reset();
    state.offScreen = false;
    uint32_t seed = 0;
    if (state.playback && !state.playbackStarted) {
        state.playbackStarted = true;
        state.nextTouch = 0;
        seed = state.playback->seed;
        engine::Director::instance()->setFrameStartHook(feedTouches);
        engine::Director::instance()->events()->setTouchGate([] { return current().feeding; });
    } else {
        if (state.playback) stopPlayback(); // a scene made after the played-back one is played anew
        seed = state.nextSeed ? *state.nextSeed : UtilitiesFunc::random32();
        state.nextSeed.reset();
        Recording::Run run;
        run.game = game;
        run.seed = seed;
        run.width = static_cast<int>(std::lround(visible.width));
        run.height = static_cast<int>(std::lround(visible.height));
        state.recording = std::move(run);
    }
    UtilitiesFunc::setRandomSeed(seed);
    return seed;
}

void RunRecorder::touch(Recording::Phase phase, engine::Vec2 location)
{
    Current& state = current();
    if (!state.recording) return;
    const engine::Vec2 design = toDesign(location, static_cast<float>(state.recording->width));
    const float height = Recording::designHeight(state.recording->width, state.recording->height);
    if (!(design.x >= 0 && design.x <= Recording::kDesignWidth && design.y >= 0 && design.y <= height))
        state.offScreen = true;
    state.recording->touches.push_back({framesSinceStart(), phase, design.x, design.y});
}

std::optional<Recording::Run> RunRecorder::finish(int score)
{
    Current& state = current();
    state.lastScore = score;
    std::optional<Recording::Run> run = std::move(state.recording);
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
    Current& state = current();
    state.recording.reset();
    state.playback = std::move(run);
    state.ended = std::move(ended);
    state.playbackStarted = false;
    state.nextTouch = 0;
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

bool RunRecorder::isFeeding()
{
    return current().feeding;
}

void RunRecorder::endPlayback(int score)
{
    Current& state = current();
    state.lastScore = score;
    std::function<void(int)> ended = std::move(state.ended);
    stopPlayback();
    if (ended) ended(score);
}

void RunRecorder::stopPlayback()
{
    Current& state = current();
    state.playback.reset();
    state.ended = nullptr;
    state.playbackStarted = false;
    state.nextTouch = 0;
    state.feeding = false;
    engine::Director::instance()->setFrameStartHook(nullptr);
    engine::Director::instance()->events()->setTouchGate(nullptr);
}
