// XIO: the mouse, the joystick and the keyboard merged into one input
// state, polled once per frame: one pointer inside the screen, two buttons
// held and released, one pending key and the keyboard's shift flags.
//
// Key codes: a key that gives a character gives its code (1 to 255), any
// other key its scan code shifted left by 8. In the poll, Enter (13) can
// stand for the second button, Esc (27) asks the library's quit hook for
// the loop's result, Alt+C (0x2E00) opens the joystick calibration; the
// game build's Alt+O (0x1800) calls the canvas's screenshot hook, the probe
// build's Insert (0x5200) and Delete (0x5300) pause and single-step the
// view loop.
//
// Pointer buttons: bit 0 the first (left), bit 1 the second (right); the
// joystick's buttons are merged into the same bits.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

// Key codes with a meaning in the poll.
constexpr uint16_t XIO_KEY_ENTER = 13;
constexpr uint16_t XIO_KEY_ESC = 27;
constexpr uint16_t XIO_KEY_ALT_O = 0x1800;
constexpr uint16_t XIO_KEY_ALT_C = 0x2E00;
constexpr uint16_t XIO_KEY_INSERT = 0x5200;
constexpr uint16_t XIO_KEY_DELETE = 0x5300;

// Module. XIoInit: check 12 when created.
void XIoInit();
void XIoShutdown();
int16_t XIoMousePresent();     // the mouse driver's answer at init (-1 when installed)
int16_t XIoJoystickPresent();  // sticks found at init, 0 to 2
int16_t XIoJoystickMode();     // 1: the joystick moves the pointer
// Turns joystick mode on when a joystick is present and the mode is off:
// 1, else 0. Nothing turns it off again.
int16_t XIoEnableJoystick();

// Per frame. XIoPoll: check 14 when not created.
void XIoPoll();
// Updates and reads the pointer, then clears current and released buttons.
void XIoFlush();
// Device motion between polls (the timer's pacing steps call it): the mouse
// on every call, the joystick and the cursor image at most every 8 ticks.
void XIoUpdatePointer();
void XIoReadMouse();
void XIoReadJoystick();
void XIoReadPointer(int16_t* x, int16_t* y, uint16_t* buttons);

// Buttons of this frame, and the clicks (released since the previous frame).
uint16_t XIoButtons();
int16_t XIoButton1();
int16_t XIoButton2();
uint16_t XIoReleased();
int16_t XIoReleased1();
int16_t XIoReleased2();
int16_t XIoButtonsChanged();

// Pointer.
int16_t XIoPointerX();
int16_t XIoPointerY();
int16_t XIoPointerMoved();
int16_t XIoAnyInput();  // buttons changed, pointer moved or a key pending
// Sets the internal pointer (not clamped). The mouse driver is told the
// point (function 04h), so that a host pointer standing for the mouse can
// follow; the pointer itself still moves by the motion counters alone.
void XIoSetPointer(int16_t x, int16_t y);
// The pointer bounds, right and bottom exclusive as given (the video module
// sets them on every mode change); with a mouse they are also the driver's
// ranges (functions 07h and 08h), so that its position is a screen pixel.
void XIoSetBounds(const XRect* bounds);
void XIoGetBounds(XRect* bounds);

// Keys.
uint16_t XIoTakeKey();   // the pending key, marked consumed
uint16_t XIoPeekKey();   // the pending key
// A new key from the keyboard (waiting for one) when none is pending or it
// was consumed; marked consumed.
uint16_t XIoGetKey();
void XIoClearKey();
void XIoEnterAsButtonOn();
void XIoEnterAsButtonOff();
int16_t XIoEnterAsButton();

// Keyboard access.
// One key through the run-time's character input: the character code, or
// for an extended key (first code 0) the following scan code shifted left by 8.
uint16_t XIoReadKey();
int16_t XIoKeyWaiting();
uint16_t XIoBiosShiftState();  // int 16h function 02h

// Shift state of this frame.
int16_t XIoInsertOn();
int16_t XIoCapsLockOn();
int16_t XIoNumLockOn();
int16_t XIoScrollLockOn();
int16_t XIoAltDown();
int16_t XIoCtrlDown();
int16_t XIoShiftDown();
int16_t XIoLeftShiftDown();
int16_t XIoRightShiftDown();

// Caret blink: on and off every 64 (slow) or 16 (fast) ticks.
int16_t XIoBlinkSlow();
int16_t XIoBlinkFast();

// Machine class 0 to 3 (2 at start); class and n below 4 (check 7).
void XIoSetMachineClass(int16_t machineClass);
int16_t XIoMachineClassAtLeast(int16_t n);
int16_t XIoMachineClassBelow(int16_t n);

// Calibration of the active stick, one step per button press.
void XIoCalibCentre();
void XIoCalibTopLeft();
void XIoCalibBottomRight();

// The poll's keys of this build (xio_game.cpp, xio_probe.cpp): called by
// XIoPoll with every key it reads.
void XIoBuildKey(uint16_t key);

// Puts the input module's state (not created) back as the program starts (tests call it first).
void XIoResetState();
