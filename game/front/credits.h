// The credits (states 90 and 91): the credit groups rising over a star
// field.
#pragma once

#include "game/front/shell.h"

// Plays the credits; the next state: 100 after 90, the queued state after 91.
ScreenId RunCredits(ShellRecord* shell);
