// The training screen (states 121 and 122).
#pragma once

#include "game/front/shell.h"

// Runs the screen; the next state: 2 (a training flight) or 110.
ScreenId RunTrainingScreen(ShellRecord* shell);
