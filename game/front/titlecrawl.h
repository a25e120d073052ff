// The title crawl (state 8): the title text receding into the distance
// over a star field.
#pragma once

#include "game/front/shell.h"

// Plays the crawl; the next state: 10, or 100 when the player skips.
ScreenId RunTitleCrawl(ShellRecord* shell);
