// A recorded run as a driver script, and back: --export-replay writes a stored run in the script
// language (its window, seed and game, the touches at their frames, the score it reached), and
// --replay reads such a script back into a run to play through the same playback as the ranking
// screen's. Played with --script instead, the same file drives an ordinary game to the same end.
#pragma once

#include "history/Recording.h"
#include "platform/desktop/DriverScript.h"

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The script of a run stored under history row `rowId`.
std::string scriptOfRun(const Recording::Run& run, int rowId);
// The run a script describes: window, seed, game, waits and touches after it, then score. Anything
// else (or a run that could not have been played) is refused, with the reason in `why`.
std::optional<Recording::Run> runOfScript(const std::vector<ScriptCommand>& commands, std::string& why);

} // namespace desktop
