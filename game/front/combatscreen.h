// The combat screen (states 131 and 132).
#pragma once

#include "game/front/shell.h"

// Runs the screen; the next state: 133 (the mission map before the flight)
// or 110.
ScreenId RunCombatScreen(ShellRecord* shell);
