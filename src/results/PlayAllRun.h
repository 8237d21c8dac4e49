// The Play-All run: the five games once each in a random order, then the run's chart. The run lives
// in the settings store (its order and the position of the game now played), so each game's result
// overlay knows where the run stands.
//
// Every way of starting a run (the main menu's card, the new-character screen, retry after a run)
// goes through start().
#pragma once

#include "app/Navigation.h"

namespace PlayAllRun {

// Stores position 1 and a new order, then shows the order's first game the given way.
void start(Navigation::Transition how);

} // namespace PlayAllRun
