// The launch screen (state 275): the launch bay and the loadout.
#pragma once

#include "game/front/shell.h"

// Runs the screen; the next state: 270 (the launch scene) or 4 (the flight)
// on launch, 190 or 180 on back.
ScreenId RunLaunchScreen(ShellRecord* shell);
