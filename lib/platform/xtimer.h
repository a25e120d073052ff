// XTIMER: the timer interrupt at about 250 ticks a second and the frame
// pacer.
//
// While installed, counter 0 of the interval timer runs with the divisor
// 4773 (0x12A5) and the handler on interrupt 8 counts ticks, grows the byte
// clock by the drive's bytes per tick while a callback is installed, calls
// the callback on every tick (with interrupts disabled: it must be short)
// and passes every 14th tick on to the handler that was in place at
// install (the BIOS clock), sending end of interrupt itself on the others.
//
// The pacer: a frame lasts the frame period in ticks (1 to 240, default 20)
// less one tick for every bytes-per-tick bytes the read-ahead reads during
// the frame; `XTimerWaitFrame` waits for its end, stepping the read-ahead
// and the pointer meanwhile.
#pragma once

#include <cstdint>

#include "pc/pc.h"

// A routine called on every tick in interrupt time; null for none.
using XTimerCallback = pc::Handler;

// Check 12 when installed.
void XTimerInstall(XTimerCallback callback);
// Back to the standard 18.2 Hz and the saved vector; nothing when not installed.
void XTimerRemove();
// 1 while the handler is installed (ticks are being counted).
int16_t XTimerInstalled();
// As XTimerInstall (check 12 when installed), keeping the callback, the tick
// count and the chain countdown.
void XTimerReinstall();

// The ticks counted since the last call (at most 32767; more are lost),
// set back to 0.
int16_t XTimerTakeTicks();
// Moves the pending ticks into frame ticks and total ticks; returns them.
int32_t XTimerAccountTicks();
// One pacing step: 1 while the current frame is not over, 0 when it is.
int16_t XTimerFrameStep();
// XTimerFrameStep, then the input module's pointer update.
int16_t XTimerUpdate();
// Calls XTimerUpdate until the frame is over (letting time pass meanwhile),
// then starts the next frame.
void XTimerWaitFrame();
int32_t XTimerTotalTicks();
uint16_t XTimerFrameTicks();
// 1 to 240 ticks (check 7).
void XTimerSetFramePeriod(int16_t ticks);
int16_t XTimerGetFramePeriod();
void XTimerPacingOn();
void XTimerPacingOff();
void XTimerPacingToggle();

// The streaming time base, shared with the interrupt handler, the timer
// callback (which consumes it) and the read-ahead. Changes from the
// foreground are made in one step, never split by the handler.
int32_t& XTimerByteClock();

// Test hook: the read-ahead step the pacer calls (XStreamStep when null),
// so that pacing can be checked with reads of known sizes.
using XTimerStreamStep = int32_t (*)(int32_t* totalTicks, uint16_t* frameTicks);
void XTimerSetStreamStepForTest(XTimerStreamStep step);

// Puts the timer's state (not installed, default frame period) back as the program starts (tests call it first).
void XTimerResetState();
