// The main menu (state 110): the hangar deck with the doors to the front
// end's screens.
#pragma once

#include "game/front/shell.h"

// Runs the menu; the next state (180, the briefing room, in this edition).
ScreenId RunMainMenuScreen(ShellRecord* shell);
