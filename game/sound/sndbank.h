// Front-end sound banks and the sound-object driver: the banks the screens'
// sound objects come from, and the engine callbacks of the front-end sound
// mode.
#pragma once

#include <cstdint>

// Opens the front-end sound banks (and with the music flag the music
// states and the cue object); closes them again.
void OpenFrontSoundBanks(int16_t musicFlag);
void CloseFrontSoundBanks();

// The front-end sound mode's engine callbacks: loads the music sequence of
// that name as a sound object held by the game (the object's address; 0
// when it cannot be loaded), and frees such an object again (1).
intptr_t LoadFrontMusic(const char* name);
int32_t FreeFrontMusic(intptr_t sound);
