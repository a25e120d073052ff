// The flight music director: moods, transitions and stings over the music
// store.
#pragma once

#include <cstdint>

// Starts the flight music state after the music store is loaded.
void InitMusicDirector();
// Starts the music sting of a flight event (1..17) when flight music plays
// and it outranks the sting playing.
void PlayMusicSting(int16_t event);
