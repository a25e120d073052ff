// XSTREAM: CD read-ahead streaming and drive calibration.
#pragma once

#include <cstdint>

// One background step of the read-ahead, from the timer's frame pacer:
// returns the bytes the step adds to the byte clock.
int32_t XStreamStep(int32_t* totalTicks, uint16_t* frameTicks);

// A foreground read of n bytes (the file layer reports chunks of 4096 bytes
// and more): returns the part the counted ticks do not cover, which goes to
// the byte clock.
int32_t XStreamAccountRead(int32_t n);

// The drive's measured speed: bytes it delivers per timer tick (8192 until
// the drive is measured). The timer's interrupt handler adds it to the byte
// clock on every tick; the pacer divides the bytes read by it.
int32_t& XStreamBytesPerTick();
