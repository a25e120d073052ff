// Film playback and the film viewer: the playback state the flight reads.
#pragma once

#include <cstdint>

// Set while the viewer runs a film.
extern uint16_t FilmPlayback;

// The playback state as at program start (tests call it first).
void ResetFilmState();
