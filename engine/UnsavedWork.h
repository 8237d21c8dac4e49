// What the game's durable writers hold that the disk refused. The settings store, the score
// history, the reminders and the leaderboards each keep what they could not write and try again with their next
// write and when the app goes to the background or leaves; after every attempt each says here
// whether it still holds such work. The game reads this to tell the player, once a run, that
// results cannot be saved, and the desktop program to end with a status that says work was lost.
// All calls are thread-safe: the writers report from their own threads.
#pragma once

#include <functional>

namespace engine {

enum class DurableWriter { Settings, ScoreHistory, Reminders, Leaderboards };

namespace UnsavedWork {

// `writer` holds work the disk refused (true) or has written everything it was given (false).
void report(DurableWriter writer, bool unsaved);
// Whether any writer holds refused work now.
bool any();
// Whether any write was refused since the process started (or since `forget`), written since or not.
bool refusedSinceStart();
// `listener` is called, on the reporting thread, at the first refusal since the start (or since
// `forget`); null removes it.
void whenFirstRefused(std::function<void()> listener);
// Clears what was reported (tests); the listener stays.
void forget();

} // namespace UnsavedWork

} // namespace engine
