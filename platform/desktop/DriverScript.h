// A script of timed input for driving the game without a person: taps, presses, holds and
// releases at points, the back key, waits, screenshots, drawn frames, log checkpoints and exit. It runs at
// fixed 1/60 s steps, so the same script and seed give the same frames.
//
// One command per line; '#' starts a comment. Points are in design units of a 1280-wide screen
// (y up, like the game's own layout), or in window pixels with a "px" suffix ("360px 640px").
//   tap X Y            press and release at once (the release comes one frame later)
//   press X Y | move X Y | release X Y
//   hold X Y SECONDS   press, wait, release
//   back               the back key (pressed and released)
//   wait SECONDS | wait Nf
//   settle             waits, a frame at a time, until the pictures decoded in the background are
//                      uploaded (each such frame rests a millisecond, so the decoding threads get
//                      their turn; at most kMaxSettleFrames)
//   screenshot FILE    draws the frame and saves it as a PNG (a relative FILE in the data directory)
//   draw               draws the frame and waits until it is drawn (nothing saved: for timing)
//   log TEXT           writes "checkpoint: TEXT" to the log
//   exit
// and the lines a recorded run is written with (--export-replay):
//   window WxH         the window size, as --window gives it (only before every other command; it
//                      wins over the flag, since the game follows the window's shape)
//   seed N             the next game started plays from seed N (0 to 4294967295)
//   game N             starts game N (1 to 5) at once, fading to it as its menu card does, and holds
//                      the script until its scene is made: the waits after it count from there
//   score N            the last game's result must have been N points, else the script fails
#pragma once

#include "engine/Math.h"

#include <string>
#include <vector>

namespace desktop {

struct ScriptCommand {
    enum class Kind {
        Press,
        Move,
        Release,
        Back,
        Wait,
        Settle,
        Screenshot,
        Draw,
        Log,
        Exit,
        Window,
        Seed,
        Game,
        Score
    };
    Kind kind = Kind::Wait;
    engine::Vec2 point;        // in window pixels, y up, once resolved
    bool pixels = false;       // the point was given in pixels
    int frames = 0;            // for Wait
    long long number = 0;      // for Seed, Game, Score
    int width = 0, height = 0; // for Window
    std::string text;          // file name or log text
    int line = 0;
};

// Parses a script; `error` names the first bad line and why ("" when all is well). Numbers out
// of range are errors too: a wait is at most an hour, so its frame count always fits.
std::vector<ScriptCommand> parseDriverScript(const std::string& text, std::string& error);

// Reads `word` as a plain decimal number (no spaces, "inf", "nan" or hex) within [lo, hi].
// The command line reads its numbers with it too.
bool parseNumber(const std::string& word, double lo, double hi, double& value);

class DriverScript {
public:
    // Ten minutes of frames: far more than decoding the game's pictures takes, even under valgrind.
    static constexpr int kMaxSettleFrames = 36000;

    explicit DriverScript(std::vector<ScriptCommand> commands) : mCommands(std::move(commands)) {}
    // Runs the commands due at this frame (a wait holds the script for its frames).
    // Returns false once the script has ended (after exit, or after its last command).
    bool runFrame();
    bool isFinished() const { return mNext >= mCommands.size() && mWaitFrames == 0; }
    int screenshotsTaken() const { return mScreenshots; }
    // The window size a "window" line asks for; false when the script has none.
    bool windowSize(int& width, int& height) const;
    // A screenshot could not be written; the script stopped there.
    bool failed() const { return mFailed; }
    // Where "screenshot NAME" writes: a relative NAME goes into the data directory.
    static std::string screenshotPath(const std::string& name);
    // Design units → window pixels for a window `winWidth` pixels wide.
    static engine::Vec2 designToPixels(engine::Vec2 design, float winWidth) { return design * (winWidth / 1280.0f); }

private:
    std::vector<ScriptCommand> mCommands;
    size_t mNext = 0;
    int mWaitFrames = 0;
    int mSettleFrames = 0; // frames the current settle has waited
    bool mExit = false;
    bool mFailed = false;
    int mScreenshots = 0;
    // While a "game" line waits for its scene: the count of games made when it was run.
    int mGamesBefore = -1;
    int mFramesWaitedForGame = 0;
};

} // namespace desktop
