// The front end's own random numbers, for the blinks, idle animations, door
// sounds and preview stars of its screens. The flight draws from a source of
// its own (game/render/random.h), which the front end never touches, so
// that what the front end shows does not change a flight.
#pragma once

#include <cstdint>

// 0..32767 from a linear congruential generator (x := x * 1103515245 +
// 12345, bits 16..30 answered).
int16_t FrontRandom();
// Starts the sequence again from `seed`. The front end's start-up seeds it
// from the BIOS tick count; tests set their own.
void SetFrontRandomSeed(uint32_t seed);
// The seed the start-up takes: the BIOS tick count (0040:006C).
uint32_t BiosTickCount();

// Seed 1, as the program starts (tests call it first).
void ResetFrontRandomState();
