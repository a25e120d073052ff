// XMOUSE: the mouse driver's functions (int 33h), one operation each.
// Output pointers may be null when the value is not wanted.
#pragma once

#include <cstdint>

// Function 0: non-zero (FFFFh as -1) when a driver is installed.
int16_t XMouseReset();
void XMouseShow();  // function 1
void XMouseHide();  // function 2
// Function 3: buttons (bit 0 left, bit 1 right) and position.
void XMouseGetState(uint16_t* buttons, int16_t* x, int16_t* y);
void XMouseSetPosition(int16_t x, int16_t y);  // function 4
// Functions 5 and 6: for button 0 (left), 1 (right) or 2 (middle), the
// buttons now, the presses (releases) since the last call and where the
// last one was.
void XMouseGetPress(int16_t button, uint16_t* status, uint16_t* count, int16_t* x, int16_t* y);
void XMouseGetRelease(int16_t button, uint16_t* status, uint16_t* count, int16_t* x, int16_t* y);
void XMouseSetRangeX(int16_t min, int16_t max);  // function 7
void XMouseSetRangeY(int16_t min, int16_t max);  // function 8
// Function 9: the screen and cursor masks (32 words) and the hot spot.
void XMouseSetCursorShape(const uint16_t* masks, int16_t hotX, int16_t hotY);
// Function 0Bh: the motion counters (mickeys) since the last call.
void XMouseGetMotion(int16_t* dx, int16_t* dy);
// Function 0Fh: mickeys per 8 pixels.
void XMouseSetRatio(int16_t horizontal, int16_t vertical);
