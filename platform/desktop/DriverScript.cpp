#include "platform/desktop/DriverScript.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <cmath>
#include <sstream>

namespace desktop {

namespace {

bool parseCoordinate(const std::string& word, float& value, bool& pixels)
{
    std::string number = word;
    pixels = number.size() > 2 && number.compare(number.size() - 2, 2, "px") == 0;
    if (pixels) number.resize(number.size() - 2);
    try {
        size_t used = 0;
        value = std::stof(number, &used);
        return used == number.size();
    } catch (...) {
        return false;
    }
}

bool parsePoint(std::istringstream& in, ScriptCommand& cmd)
{
    std::string xs, ys;
    if (!(in >> xs >> ys)) return false;
    bool px = false, py = false;
    if (!parseCoordinate(xs, cmd.point.x, px) || !parseCoordinate(ys, cmd.point.y, py) || px != py) return false;
    cmd.pixels = px;
    return true;
}

int framesFor(float seconds)
{
    return static_cast<int>(std::lround(seconds * 60.0f));
}

bool parseWait(const std::string& word, int& frames)
{
    if (word.empty()) return false;
    try {
        size_t used = 0;
        if (word.back() == 'f') {
            frames = std::stoi(word.substr(0, word.size() - 1), &used);
            return used == word.size() - 1 && frames >= 0;
        }
        const float seconds = std::stof(word, &used);
        frames = framesFor(seconds);
        return used == word.size() && seconds >= 0;
    } catch (...) {
        return false;
    }
}

} // namespace

std::vector<ScriptCommand> parseDriverScript(const std::string& text, std::string& error)
{
    std::vector<ScriptCommand> out;
    error.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string verb;
        if (!(in >> verb)) continue;
        ScriptCommand cmd;
        cmd.line = number;
        bool ok = true;
        if (verb == "tap" || verb == "press" || verb == "move" || verb == "release" || verb == "hold") {
            ok = parsePoint(in, cmd);
            if (verb == "move")
                cmd.kind = ScriptCommand::Kind::Move;
            else if (verb == "release")
                cmd.kind = ScriptCommand::Kind::Release;
            else
                cmd.kind = ScriptCommand::Kind::Press;
            if (ok && (verb == "tap" || verb == "hold")) {
                int frames = 1;
                if (verb == "hold") {
                    std::string seconds;
                    ok = static_cast<bool>(in >> seconds) && parseWait(seconds, frames);
                }
                ScriptCommand wait;
                wait.kind = ScriptCommand::Kind::Wait;
                wait.frames = frames;
                wait.line = number;
                ScriptCommand release = cmd;
                release.kind = ScriptCommand::Kind::Release;
                if (ok) {
                    out.push_back(cmd);
                    out.push_back(wait);
                    out.push_back(release);
                }
                if (!ok)
                    error = "line " + std::to_string(number) + ": " + verb + " needs X Y" +
                            (verb == "hold" ? " SECONDS" : "");
                if (!ok) return {};
                continue;
            }
        } else if (verb == "back") {
            cmd.kind = ScriptCommand::Kind::Back;
        } else if (verb == "wait") {
            std::string amount;
            cmd.kind = ScriptCommand::Kind::Wait;
            ok = static_cast<bool>(in >> amount) && parseWait(amount, cmd.frames);
        } else if (verb == "screenshot") {
            cmd.kind = ScriptCommand::Kind::Screenshot;
            ok = static_cast<bool>(in >> cmd.text);
        } else if (verb == "log") {
            cmd.kind = ScriptCommand::Kind::Log;
            std::getline(in >> std::ws, cmd.text);
        } else if (verb == "exit") {
            cmd.kind = ScriptCommand::Kind::Exit;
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

bool DriverScript::runFrame()
{
    if (mExit) return false;
    if (mWaitFrames > 0) {
        --mWaitFrames;
        return true;
    }
    engine::Director* director = engine::Director::instance();
    engine::EventDispatcher* events = director->events();
    const float winWidth = director->windowSize().width;
    while (mNext < mCommands.size()) {
        const ScriptCommand& cmd = mCommands[mNext++];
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
                mWaitFrames = cmd.frames - 1;
                return true;
            }
            break;
        case ScriptCommand::Kind::Screenshot:
            if (director->saveFramePng(cmd.text)) {
                ++mScreenshots;
                engine::log("screenshot: %s", cmd.text.c_str());
            } else {
                engine::log("screenshot: could not save %s", cmd.text.c_str());
            }
            break;
        case ScriptCommand::Kind::Log:
            engine::log("checkpoint: %s", cmd.text.c_str());
            break;
        case ScriptCommand::Kind::Exit:
            mExit = true;
            return false;
        }
    }
    return false;
}

} // namespace desktop
