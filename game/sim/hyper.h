// The hyperspace sequence: its phase, which much of the flight tests.
#pragma once

#include <cstdint>

// 0 in normal flight, 1..6 while the hyperspace sequence runs.
extern uint8_t HyperspacePhase;

// One step of the current phase; called once per frame while the phase is
// nonzero.
void RunHyperspaceSequence();

// Puts the phase back as the program starts (tests call it first).
void ResetHyperspaceState();
