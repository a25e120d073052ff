// The blueprint screen (state 150): craft and other species with their
// models and their technical data.
#pragma once

#include "game/front/shell.h"

// Runs the screen; the next state: 110.
ScreenId RunBlueprintScreen(ShellRecord* shell);
