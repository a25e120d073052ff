#include "game/front/highscore.h"

#include "lib/platform/notyet.h"

void UpdateHighScores() { NOT_YET_BUILT(); }
