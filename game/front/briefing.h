// The briefing screen (states 179 and 180): the briefing room, the hub of
// the front end.
#pragma once

#include "game/front/shell.h"

// Runs the room; the next state: 110 (the opening again), 181 (the mission
// map), 182 and 183 (the talking heads), 275 (the launch screen), 270 (the
// launch scene) or 4 (the mission flight).
ScreenId RunBriefingScreen(ShellRecord* shell);
