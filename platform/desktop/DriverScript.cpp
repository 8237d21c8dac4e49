/*
 * Turns a text script into a flat list of commands and plays it against the running engine, one
 * call of runFrame() a frame. parseDriverScript() checks every line before anything runs, so the
 * player can cast numbers without checking them again. runFrame() carries out commands in a row
 * until one needs frames to pass, and keeps its place in mNext, mWaitFrames, mSettleFrames and
 * mGamesBefore between calls. It returns false once the script has ended, and mFailed tells a
 * failed run from a finished one.
 */
#include "platform/desktop/DriverScript.h"

#include "base/Navigation.h"
#include "history/RunRecorder.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace desktop {

namespace {

// A wait longer than an hour is a typing slip, and its frame count must fit an int.
constexpr double kMaxWaitSeconds = 3600;
// Waits are counted at 60 frames a second, so the longest is 216000 frames.
constexpr int kMaxWaitFrames = static_cast<int>(kMaxWaitSeconds) * 60;
// Points far outside any window are a slip as well; the bound keeps the pixel arithmetic finite.
constexpr double kMaxCoordinate = 100000;
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;
// The largest 32-bit unsigned value, so the seed survives its cast to uint32_t in runFrame().
constexpr double kMaxSeed = 4294967295.0;
constexpr double kMaxScore = 2147483647.0;
// A game's scene is made within a fade; a "game" line that sees none made in this long fails.
constexpr int kMaxFramesForAGame = 600;

// A whole number in digits within [lo, hi].
bool parseWhole(const std::string& word, double lo, double hi, long long& value)
{
    double v = 0;
    // The digit test comes first because parseNumber() also takes signs, points and exponents:
    // "1e3" is a number there but is refused here.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || !parseNumber(word, lo, hi, v))
        return false;
    value = static_cast<long long>(v);
    return true;
}

bool parseWindow(const std::string& word, int& width, int& height)
{
    // The split is at the first x, so "1280x720x2" fails on its second half, "720x2". The outputs
    // are written only when both sides are good.
    const size_t x = word.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseWhole(word.substr(0, x), kMinWindowSide, kMaxWindowSide, w) ||
        !parseWhole(word.substr(x + 1), kMinWindowSide, kMaxWindowSide, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string rangeText(double lo, double hi)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g to %g", lo, hi);
    return buffer;
}

// A point's coordinate: a number, or a number with "px". Explains itself in `why` when bad.
bool parseCoordinate(const std::string& word, float& value, bool& pixels, std::string& why)
{
    std::string number = word;
    // "120px" becomes "120" with pixels set. A bare "px" is too short to be cut and then fails as
    // a number.
    pixels = number.size() > 2 && number.compare(number.size() - 2, 2, "px") == 0;
    if (pixels) number.resize(number.size() - 2);
    double v = 0;
    if (!parseNumber(number, -kMaxCoordinate, kMaxCoordinate, v)) {
        why = "wants coordinates from " + rangeText(-kMaxCoordinate, kMaxCoordinate) +
              " (\"px\" after both for window pixels), got \"" + word + "\"";
        return false;
    }
    value = static_cast<float>(v);
    return true;
}

bool parsePoint(std::istringstream& in, ScriptCommand& cmd, std::string& why)
{
    std::string xs, ys;
    if (!(in >> xs >> ys)) {
        why = "needs X Y";
        return false;
    }
    bool px = false, py = false;
    if (!parseCoordinate(xs, cmd.point.x, px, why) || !parseCoordinate(ys, cmd.point.y, py, why)) return false;
    // A command has one pixels flag for both coordinates, so "10px 20" cannot be represented and
    // is refused.
    if (px != py) {
        why = "wants both coordinates in design units or both in px";
        return false;
    }
    cmd.pixels = px;
    return true;
}

// SECONDS, or Nf for frames.
bool parseWait(const std::string& word, int& frames, std::string& why)
{
    // The message is filled in before any check so that each failing return below can use it;
    // after a success it means nothing.
    why = "wants seconds from " + rangeText(0, kMaxWaitSeconds) + " or frames from 0f to " +
          std::to_string(kMaxWaitFrames) + "f, got \"" + word + "\"";
    if (word.empty()) return false;
    double v = 0;
    if (word.back() == 'f') {
        const std::string count = word.substr(0, word.size() - 1);
        // Frames are whole numbers written in digits.
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
        if (!parseNumber(count, 0, kMaxWaitFrames, v)) return false;
        frames = static_cast<int>(v);
        return true;
    }
    if (!parseNumber(word, 0, kMaxWaitSeconds, v)) return false;
    // Seconds round to the nearest frame: 1.5 gives 90 and 0.01 gives 1, while 0.005 gives 0,
    // which is no wait at all.
    frames = static_cast<int>(std::lround(v * 60));
    return true;
}

} // namespace

// The word must be a number from end to end and lie in [lo, hi]; `value` is left alone otherwise.
bool parseNumber(const std::string& word, double lo, double hi, double& value)
{
    // strtod would skip leading spaces and read "inf", "nan" and hex; none of them is a number here.
    if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The end check refuses words strtod reads only in part, such as "1e" or "1-2". ERANGE also
    // refuses numbers too small for a double, not just those too large.
    if (end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
    value = v;
    return true;
}

// One bad line rejects the whole script: the list comes back empty and `error` names the line. A
// script with no commands also gives an empty list, so callers must look at `error` to tell the
// two apart.
std::vector<ScriptCommand> parseDriverScript(const std::string& text, std::string& error)
{
    std::vector<ScriptCommand> out;
    error.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the text.
        ++number;
        // The cut is made before the verb is known, so a log text or a screenshot name cannot
        // contain '#'.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string verb;
        if (!(in >> verb)) continue;
        ScriptCommand cmd;
        cmd.line = number;
        bool ok = true;
        if (verb == "tap" || verb == "press" || verb == "move" || verb == "release" || verb == "hold") {
            std::string why;
            ok = parsePoint(in, cmd, why);
            if (verb == "move")
                cmd.kind = ScriptCommand::Kind::Move;
            else if (verb == "release")
                cmd.kind = ScriptCommand::Kind::Release;
            else
                cmd.kind = ScriptCommand::Kind::Press;
            std::string holdSeconds;
            if (ok && verb == "hold") {
                // A missing duration is caught here so that the message can show the full form;
                // its value is checked further down, once the point is known to be good.
                if (!(in >> holdSeconds)) {
                    ok = false;
                    why = "needs X Y SECONDS";
                }
            }
            if (!ok) {
                error = "line " + std::to_string(number) + ": " + verb + " " + why;
                return {};
            }
            if (verb == "tap" || verb == "hold") {
                // A tap is a hold of one frame: the press goes out in one frame and the release in
                // the next, so the game sees a frame with the finger down. "hold 10 20 0.5"
                // becomes a press, a wait of 30 frames and a release.
                int frames = 1;
                if (verb == "hold") {
                    if (!parseWait(holdSeconds, frames, why)) {
                        error = "line " + std::to_string(number) + ": hold " + why;
                        return {};
                    }
                }
                ScriptCommand wait;
                wait.kind = ScriptCommand::Kind::Wait;
                wait.frames = frames;
                wait.line = number;
                // Copying the press gives the release the same point, unit and line number.
                ScriptCommand release = cmd;
                release.kind = ScriptCommand::Kind::Release;
                out.push_back(cmd);
                out.push_back(wait);
                out.push_back(release);
                continue;
            }
        } else if (verb == "back") {
            cmd.kind = ScriptCommand::Kind::Back;
        } else if (verb == "wait") {
            std::string amount, why;
            cmd.kind = ScriptCommand::Kind::Wait;
            if (in >> amount && !parseWait(amount, cmd.frames, why)) {
                error = "line " + std::to_string(number) + ": wait " + why;
                return {};
            }
            // With no amount parseWait() is never asked, and the line falls through to the general
            // "cannot read" message.
            ok = !amount.empty();
        } else if (verb == "settle") {
            cmd.kind = ScriptCommand::Kind::Settle;
        } else if (verb == "screenshot") {
            cmd.kind = ScriptCommand::Kind::Screenshot;
            ok = static_cast<bool>(in >> cmd.text);
        } else if (verb == "draw") {
            cmd.kind = ScriptCommand::Kind::Draw;
        } else if (verb == "log") {
            cmd.kind = ScriptCommand::Kind::Log;
            // The rest of the line is taken, spaces included; a log without text is accepted.
            std::getline(in >> std::ws, cmd.text);
        } else if (verb == "exit") {
            cmd.kind = ScriptCommand::Kind::Exit;
        } else if (verb == "window") {
            cmd.kind = ScriptCommand::Kind::Window;
            std::string size;
            if (!(in >> size) || !parseWindow(size, cmd.width, cmd.height)) {
                error = "line " + std::to_string(number) + ": window wants WxH, each from " +
                        std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + " pixels";
                return {};
            }
            // The size is read by windowSize() before the script plays, so a window line after a
            // played command would come too late. An empty list passes the test, which lets window
            // open the script.
            const bool first = std::all_of(out.begin(), out.end(), [](const ScriptCommand& c) {
                return c.kind == ScriptCommand::Kind::Window || c.kind == ScriptCommand::Kind::Seed;
            });
            if (!first) {
                error = "line " + std::to_string(number) + ": window comes before every command but seed";
                return {};
            }
        } else if (verb == "seed" || verb == "game" || verb == "score") {
            cmd.kind = verb == "seed"   ? ScriptCommand::Kind::Seed
                       : verb == "game" ? ScriptCommand::Kind::Game
                                        : ScriptCommand::Kind::Score;
            // The bounds are what make the later casts hold: a game number from 1 to kGameCount
            // becomes a GameId, and a score stays within an int.
            const double hi = verb == "seed" ? kMaxSeed : verb == "game" ? kGameCount : kMaxScore;
            const double lo = verb == "game" ? 1 : 0;
            std::string value;
            if (!(in >> value) || !parseWhole(value, lo, hi, cmd.number)) {
                error =
                    "line " + std::to_string(number) + ": " + verb + " wants a whole number from " + rangeText(lo, hi);
                return {};
            }
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return {};
        }
        out.push_back(cmd);
    }
    return out;
}

std::string DriverScript::screenshotPath(const std::string& name)
{
    if (!name.empty() && name.front() == '/') return name;
    // The name is appended directly, with no separator added between it and the directory.
    return engine::Files::instance()->writableDir() + name;
}

bool DriverScript::windowSize(int& width, int& height) const
{
    // The first window command decides. Without one the arguments keep what the caller put in
    // them.
    for (const ScriptCommand& cmd : mCommands)
        if (cmd.kind == ScriptCommand::Kind::Window) {
            width = cmd.width;
            height = cmd.height;
            return true;
        }
    return false;
}

// Returns true while the script needs another frame. Commands that do not wait run in the same
// call, so a press, a move and a release on successive lines all reach the engine before the next
// frame.
bool DriverScript::runFrame()
{
    if (mExit) return false;
    if (mWaitFrames > 0) {
        --mWaitFrames;
        return true;
    }
    // A value of -1 means that no game is awaited. Otherwise nothing further runs until the count
    // of started games has changed, so the commands after "game" act on the new scene and not on
    // the one being left.
    if (mGamesBefore >= 0) {
        if (RunRecorder::gamesStarted() == mGamesBefore) {
            // The first 599 fruitless calls ask for another frame; the 600th ends the run as
            // failed.
            if (++mFramesWaitedForGame < kMaxFramesForAGame) return true;
            engine::log("game: no game scene was made within %d frames", kMaxFramesForAGame);
            mFailed = true;
            mExit = true;
            return false;
        }
        mGamesBefore = -1;
    }
    engine::Director* director = engine::Director::instance();
    engine::InputDispatcher* events = director->events();
    const float winWidth = director->windowSize().width;
    while (mNext < mCommands.size()) {
        // The index moves on before the command runs, so a return from inside the switch resumes
        // at the next command.
        const ScriptCommand& cmd = mCommands[mNext++];
        // Design points are converted with the window width of this frame, while points in px are
        // used as they are.
        const engine::Vec2 at = cmd.pixels ? cmd.point : designToPixels(cmd.point, winWidth);
        switch (cmd.kind) {
        case ScriptCommand::Kind::Press:
            events->sendTouchBegan(at);
            break;
        case ScriptCommand::Kind::Move:
            events->sendTouchMoved(at);
            break;
        case ScriptCommand::Kind::Release:
            events->sendTouchEnded(at);
            break;
        case ScriptCommand::Kind::Back:
            events->sendKeyPressed(engine::Key::Escape);
            events->sendKeyReleased(engine::Key::Escape);
            break;
        case ScriptCommand::Kind::Wait:
            // This frame counts as the first of the wait.
            if (cmd.frames > 0) {
                // For "wait 3" this call is the first frame and the counter is set to 2; two more
                // calls use it up, and the fourth goes on with the script. A wait of 0 lets the
                // script go on within this call.
                mWaitFrames = cmd.frames - 1;
                return true;
            }
            break;
        case ScriptCommand::Kind::Settle:
            // When kMaxSettleFrames have passed with pictures still pending, the script goes on
            // without failing.
            if (engine::TextureCache::instance()->pendingPreloads() > 0 && mSettleFrames < kMaxSettleFrames) {
                ++mSettleFrames;
                --mNext; // this frame waits; the next one asks again
                // The short sleep keeps quickly passing frames from using up the bound before the
                // loading gets time to finish.
                SDL_Delay(1);
                return true;
            }
            // Clearing the count gives the next settle its full allowance.
            mSettleFrames = 0;
            break;
        case ScriptCommand::Kind::Screenshot: {
            const std::string path = screenshotPath(cmd.text);
            if (!director->saveFramePng(path)) {
                // A script's screenshots are what it is run for: a missing one ends the run as failed.
                engine::log("screenshot: could not save %s (line %d)", path.c_str(), cmd.line);
                mFailed = true;
                mExit = true;
                return false;
            }
            ++mScreenshots;
            engine::log("screenshot: %s", path.c_str());
            break;
        }
        case ScriptCommand::Kind::Draw: {
            // The frame is drawn inside this call and the script carries on after it. Unlike a
            // screenshot, a failure here is only logged.
            director->drawFrame();
            // Reading one pixel back returns once everything queued has been drawn.
            uint32_t pixel = 0;
            const SDL_Rect one{0, 0, 1, 1};
            // hasView() is asked first, so without a view the renderer is not used for the read.
            if (!director->hasView() ||
                SDL_RenderReadPixels(director->renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4) != 0)
                engine::log("draw: the frame could not be drawn");
            break;
        }
        case ScriptCommand::Kind::Log:
            engine::log("checkpoint: %s", cmd.text.c_str());
            break;
        case ScriptCommand::Kind::Exit:
            mExit = true;
            return false;
        case ScriptCommand::Kind::Window: // taken before the window is made
            break;
        case ScriptCommand::Kind::Seed:
            RunRecorder::setNextSeed(static_cast<uint32_t>(cmd.number));
            break;
        case ScriptCommand::Kind::Game:
            // The count is taken before startGame(), so a scene made during that very call is
            // noticed too.
            mGamesBefore = RunRecorder::gamesStarted();
            mFramesWaitedForGame = 0;
            if (!Navigation::startGame(static_cast<GameId>(cmd.number))) {
                engine::log("game: game %lld cannot be started (line %d)", cmd.number, cmd.line);
                mFailed = true;
                mExit = true;
                return false;
            }
            return true;
        case ScriptCommand::Kind::Score: {
            const std::optional<int> reached = RunRecorder::lastScore();
            // Having no result at all fails the check just as a different score does.
            if (!reached || *reached != cmd.number) {
                engine::log("score: the last game reached %s, the script expects %lld (line %d)",
                            reached ? std::to_string(*reached).c_str() : "no result", cmd.number, cmd.line);
                mFailed = true;
                mExit = true;
                return false;
            }
            break;
        }
        }
    }
    // The list is used up: the run ends here with mFailed as it was, and later calls return false
    // as well.
    return false;
}

} // namespace desktop
