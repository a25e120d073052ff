// The film screen (state 140): the recorded films and the way to the film
// viewer.
#pragma once

#include "game/front/shell.h"

// Runs the screen; the next state: 290 (the film viewer) or 110.
ScreenId RunFilmScreen(ShellRecord* shell);
