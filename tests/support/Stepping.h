// Game time moves in fixed 1/60 s frames, as on the device and in the script driver.
#pragma once

#include "engine/Director.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline constexpr float kStep = 1.0f / 60;

inline void step(int frames = 1)
{
    for (int i = 0; i < frames; ++i)
        engine::Director::instance()->advance(kStep);
}

inline void stepSeconds(float seconds)
{
    step(static_cast<int>(seconds * 60 + 0.5f));
}

// Steps until no transition runs (at most `maxSeconds`), then one frame more.
inline void finishTransition(float maxSeconds = 2)
{
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && engine::Director::instance()->inTransition(); ++i)
        step();
    step();
}

// Steps frames until `done` holds, for answers that a worker thread prepares (a screen capture's
// file), letting the worker run a little between frames; at most `maxFrames` frames.
inline bool stepUntil(const std::function<bool()>& done, int maxFrames = 300)
{
    for (int i = 0; i < maxFrames && !done(); ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

} // namespace testsupport
