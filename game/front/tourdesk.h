// The tour desk (state 160): the tours of the career and the start of the
// next mission.
#pragma once

#include "game/front/shell.h"

// Runs the desk; the next state: 110, 170, or what StartTourMission gives.
ScreenId RunTourDesk(ShellRecord* shell);
