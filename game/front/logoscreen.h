// The logo screen (state 80): the game's logo drawn and the fighters
// stamped into it.
#pragma once

#include "game/front/shell.h"

// Plays the logo; the next state: 90 (the credits), or 100 when the player
// skips.
ScreenId RunLogoScreen(ShellRecord* shell);
