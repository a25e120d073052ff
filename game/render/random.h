// The one random generator of the flight: a 16-bit shift register.
//
// Films replay a flight from a saved register, so every random decision of
// the simulation draws from GetRandom, one draw per statement, in a fixed
// order (game/FLIGHT_RULES.md).
#pragma once

#include <cstdint>

// The generator's shift register: 0x2357 at program start. Whoever needs a
// repeatable sequence (films, mission set-up, hyperspace) saves it, sets it
// and restores it; the flight itself never resets it. State 0 is a fixed
// point (every call answers 0); every other state lies on a cycle of 63457,
// 2047 or 31 calls.
extern uint16_t RandomState;

// The next random value: the register as it was, after which the register is
// shifted 16 times, each new bit being bit 15 XOR bit 6.
uint16_t GetRandom();

// Puts the generator's register (0x2357) back as the program starts (tests call it first).
void ResetRandomState();
