// The notice that the player's results cannot be saved: a dark band with one line across the
// screen (on a result card just above its buttons, elsewhere at the top), shown for a few seconds
// above whatever screen runs when a durable writer (the settings, the score history, the reminders, the
// leaderboards) first reports work the disk refused. Once a run: a disk that stays full does not
// bring it back on every write.
#pragma once

namespace engine {
class Node;
}

namespace SaveNotice {

// From now on the first refused write shows the notice on the main thread (launching calls it).
void watchTheDisk();
// Shows the notice in the running scene unless it was shown this run; the notice's node, or null
// when it was shown before or no scene runs.
engine::Node* showOnce();
// Lets the notice show again (tests).
void forget();

} // namespace SaveNotice
