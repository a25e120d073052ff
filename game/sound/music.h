// The flight music director: moods, transitions and stings over the music
// store.
#pragma once

// Starts the flight music state after the music store is loaded.
void InitMusicDirector();
