// The mission map and results screen (states 123, 133, 134 and 181).
#pragma once

#include "game/front/shell.h"

// Runs the map of the current state; the next state: 122 after 123, 132
// after 133 and 134, 180 after 181.
ScreenId RunMissionMap(ShellRecord* shell);
