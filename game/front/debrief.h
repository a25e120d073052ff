// The debrief screen (state 190): the room after a mission.
#pragma once

#include "game/front/shell.h"

// Runs the room; the next state: 180 or 110 (continue), 191 or 192 (the
// talking heads), 275, 270 or 4 (fly the mission again).
ScreenId RunDebrief(ShellRecord* shell);
