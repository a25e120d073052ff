#include "game/flight/filmplay.h"

uint16_t FilmPlayback = 0;

void ResetFilmState() { FilmPlayback = 0; }
