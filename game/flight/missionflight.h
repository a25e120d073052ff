// Mission flight: set-up, frame loop and teardown; the flight-start state
// that the renderer reads.
#pragma once

#include <cstdint>

// 256 entries filled at flight start: byte 0 a star grid index 0..124, byte 1
// a brightness 0..3.
extern uint8_t StarFieldTable[256][2];

// 1 while the flight loads its data (and while the disk-error box shows):
// the timer callback then steps palette entries 248 to 250 every 36 ticks.
extern uint8_t FlightLoading;
