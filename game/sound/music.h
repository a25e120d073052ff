// The flight music director: moods, transitions and stings over the music
// store.
#pragma once

#include <cstdint>

// Starts the flight music state after the music store is loaded.
void InitMusicDirector();
// Starts the music sting of a flight event (1..17) when flight music plays
// and it outranks the sting playing.
void PlayMusicSting(int16_t event);
// Switches the flight music to mood 0..11; the current mood.
int16_t RequestMusicMood(int16_t mood);
// Index 0: a value of 0 or more sets the intensity; the value held.
int16_t MusicIntensity(int16_t index, int16_t value);
// Loads the next piece of the current mood when none is loaded.
void ServiceFlightMusic();
