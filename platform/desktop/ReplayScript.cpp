/*
 * Turns a recorded run into driver script text and turns parsed script commands back into a run.
 * Both directions count frames from the same first step, so the gaps between touches become waits
 * on the way out and add up to the same steps on the way in. Reading goes through the commands
 * once, in order, and stops at the first one that doesn't fit, with the reason in `why`. What
 * remains must still pass the recording's own check before it is returned.
 */
#include "platform/desktop/ReplayScript.h"

#include <cstdio>

namespace desktop {

namespace {

// Nine significant digits read back as the same float.
std::string coordinate(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

const char* verbOf(Recording::Phase phase)
{
    switch (phase) {
    case Recording::Phase::Began:
        return "press";
    case Recording::Phase::Moved:
        return "move";
    case Recording::Phase::Ended:
        return "release";
    }
    // Reached only by a value outside the three phases, which is written as a release.
    return "release";
}

// After a "game" line the script goes on in the frame after the scene was made: step 1.
constexpr uint32_t kFirstScriptStep = 1;

} // namespace

std::string scriptOfRun(const Recording::Run& run, int rowId)
{
    std::string out = "# A recorded run of game " + std::to_string(run.game) + " (score history row " +
                      std::to_string(rowId) + "), " + std::to_string(run.score) + " points.\n" +
                      "# quorvale --replay FILE plays it back; --script FILE plays it as a game.\n";
    // The order matters: a window line must precede every other command, and the seed applies to
    // the next game started.
    out += "window " + std::to_string(run.width) + "x" + std::to_string(run.height) + "\n";
    out += "seed " + std::to_string(run.seed) + "\n";
    out += "game " + std::to_string(run.game) + "\n";
    uint32_t step = kFirstScriptStep;
    // Writes only the gap since the last step, and nothing when there is none. Touches at steps 1,
    // 5 and 5 with end 9 give no wait, "wait 4f", no wait, then "wait 5f" before the score.
    auto waitUntil = [&](uint32_t target) {
        if (target > step) out += "wait " + std::to_string(target - step) + "f\n";
        if (target > step) step = target;
    };
    for (const Recording::Touch& touch : run.touches) {
        waitUntil(touch.step);
        out += std::string(verbOf(touch.phase)) + " " + coordinate(touch.x) + " " + coordinate(touch.y) + "\n";
    }
    // The result came in the frame `end`; the script looks at it in the frame after.
    waitUntil(run.end + 1);
    out += "score " + std::to_string(run.score) + "\n";
    return out;
}

std::optional<Recording::Run> runOfScript(const std::vector<ScriptCommand>& commands, std::string& why)
{
    using Kind = ScriptCommand::Kind;
    Recording::Run run;
    bool hasWindow = false, hasSeed = false, hasGame = false, hasScore = false;
    uint32_t step = kFirstScriptStep;
    for (const ScriptCommand& cmd : commands) {
        const std::string line = "line " + std::to_string(cmd.line) + ": ";
        // Tested before the switch, so even a wait or a second score is refused here.
        if (hasScore) {
            why = line + "nothing comes after the score";
            return std::nullopt;
        }
        switch (cmd.kind) {
        case Kind::Window:
            run.width = cmd.width;
            run.height = cmd.height;
            hasWindow = true;
            break;
        case Kind::Seed:
            run.seed = static_cast<uint32_t>(cmd.number);
            hasSeed = true;
            break;
        case Kind::Game:
            // Requiring the window first also means run.width is set before a pixel touch divides
            // by it.
            if (hasGame || !hasWindow || !hasSeed) {
                why = line + "a replay starts one game, after its window and seed";
                return std::nullopt;
            }
            run.game = static_cast<GameId>(cmd.number);
            hasGame = true;
            break;
        case Kind::Wait:
            if (cmd.frames > 0) step += static_cast<uint32_t>(cmd.frames);
            break;
        case Kind::Press:
        case Kind::Move:
        case Kind::Release: {
            if (!hasGame) {
                why = line + "a touch before the game";
                return std::nullopt;
            }
            // Both axes scale by the width alone, as the design does: with a design 1280 wide,
            // 360px in a 640-pixel window becomes 720.
            const engine::Vec2 at =
                cmd.pixels ? cmd.point * (Recording::kDesignWidth / static_cast<float>(run.width)) : cmd.point;
            const Recording::Phase phase = cmd.kind == Kind::Press  ? Recording::Phase::Began
                                           : cmd.kind == Kind::Move ? Recording::Phase::Moved
                                                                    : Recording::Phase::Ended;
            run.touches.push_back({step, phase, at.x, at.y});
            break;
        }
        case Kind::Score:
            run.score = static_cast<int>(cmd.number);
            // Undoes the extra frame added on writing: a score reached at step 10 gives end 9.
            run.end = step > 0 ? step - 1 : 0;
            hasScore = true;
            break;
        default:
            why = line + "a replay holds only window, seed, game, waits, touches and score";
            return std::nullopt;
        }
    }
    // A game is accepted only after its window and seed, so hasGame stands for all three.
    if (!hasGame || !hasScore) {
        why = "a replay needs its window, seed, game and score";
        return std::nullopt;
    }
    // An empty answer means the run is accepted, which also leaves `why` empty on success.
    why = Recording::problemOf(run);
    if (!why.empty()) return std::nullopt;
    return run;
}

} // namespace desktop
