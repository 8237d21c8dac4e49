// The run being played now: either recorded as it goes, or a recorded run being played back.
//
// Every game's scene asks here for the seed its random source starts from when it is made
// (startGame). Normally that is a fresh draw, and the run's touches are recorded from then on; the
// result overlay takes the finished recording (finish) and stores it with the run's history row.
// While a recorded run plays back (play), the scene gets the recording's seed instead, and its
// touches are fed in at their frames from the director's frame start hook, the place input between
// two frames arrives at. The player's own touches do not reach the game then, and nothing of the
// run is stored: the overlay asks isPlayingBack().
//
// Main thread only, like the scenes that call it.
#pragma once

#include "history/Recording.h"

#include "engine/Math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace RunRecorder {

// The scene of `game` is being made at a visible size: returns its seed, and recording (or the
// playback's feeding) starts at this frame.
uint32_t startGame(GameId game, engine::Size visible);
// A touch the game takes, in scene units. Ignored while playing back.
void touch(Recording::Phase phase, engine::Vec2 location);
// The recorded run with the score it reached; nothing when no game was started since the last
// finish, or when a touch fell outside the screen (a driver may tap anywhere).
std::optional<Recording::Run> finish(int score);

// The next game scene made (not played back) starts from `seed` instead of a fresh draw: a driver
// script's "seed" line, so that a script plays a recorded run's game.
void setNextSeed(uint32_t seed);
// How many game scenes have been made so far, and the score of the last result recorded or played
// back (nothing before the first).
int gamesStarted();
std::optional<int> lastScore();

// Plays `run` back in the next game scene made; `ended(score)` runs when that game's result comes
// (endPlayback()). The caller shows the game's scene with a fade, which lays it out at the size
// the run was recorded at, drawn scaled into the view between bars; the scene a fade makes after
// the playback's end (or stop) is laid out at the view's own size.
void play(Recording::Run run, std::function<void(int score)> ended);
// Plays a Play-All run back: its games in their scenes one after the other, in its order;
// `ended(score)` runs with the sum of their scores once the last one's result comes.
void playAll(Recording::PlayAll run, std::function<void(int score)> ended);
bool isPlayingBack();
// While a Play-All run plays back: the position (1..5) of the game playing and the run's order;
// 0 and "" for a single game.
int playbackPosition();
std::string playbackOrder();
// A played-back game's result came: a Play-All run goes on to its next game (the caller shows
// it), and the last game (or a single one) ends the playback with the score of all its games.
void gameEnded(int score);
// True only while a played-back touch is being handed to the game (the game takes no other then).
bool isFeeding();
// The played-back run reached its end: the ended callback runs with the score, once.
void endPlayback(int score);

// A game of a Play-All run being recorded ended at `position` (1..5) of `order`: its run is kept
// for the run's recording, which finishPlayAll() gives with the run's total (nothing, logged,
// when a game is missing or the total is not the games' sum).
void keepForPlayAll(int position, const std::string& order, Recording::Run run);
std::optional<Recording::PlayAll> finishPlayAll(int total);
// Stops a playback without an end (the player went back); no callback runs.
void stopPlayback();

// Design units and scene units at a visible width.
engine::Vec2 toDesign(engine::Vec2 scene, float visibleWidth);
engine::Vec2 toScene(engine::Vec2 design, float visibleWidth);

} // namespace RunRecorder
