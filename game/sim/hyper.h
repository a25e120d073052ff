// The hyperspace sequence: its phase, which much of the flight tests.
#pragma once

#include <cstdint>

// 0 in normal flight, 1..6 while the hyperspace sequence runs.
extern uint8_t HyperspacePhase;

// Puts the phase back as the program starts (tests call it first).
void ResetHyperspaceState();
