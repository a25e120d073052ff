// XCURSOR: the mouse pointer drawn in software: a transparent image that
// follows the pointer, with the pixels under it saved and restored.
//
// The cursor is drawn two ways, sharing one save-under: directly on the
// screen while the pointer moves (the input module's pointer update calls
// XCursorMoveTo through XUpcalls, also in the middle of long frames), and
// into the front canvas around each canvas show, so that a shown area that
// covers the cursor shows it too; the canvas is restored after the show and
// the screen shadow never holds the cursor.
//
// The image and the save-under are 32 x 32; the drawn part is their clip,
// (0, 0)-(16, 16). The image's top-left corner lies at the position minus
// the hot spot. The cursor is visible only while the hide count is 0.
// Built-in shapes: 0 the arrow, 1 busy, any other blank (palette indices 2
// outline, 15 body, 1 the busy hands).
//
// The module fills the three cursor entries of XUpcalls.
#pragma once

#include <cstdint>

constexpr int16_t XCURSOR_SCREEN = 0;
constexpr int16_t XCURSOR_CANVAS = 1;
constexpr int16_t XCURSOR_ARROW = 0;
constexpr int16_t XCURSOR_BUSY = 1;

// Check 12 when started, 10 when a bitmap cannot be had.
void XCursorInit();
void XCursorShutdown();
// For tests: forgets the module's state without freeing anything.
void XCursorReset();

// Check 14 before init.
void XCursorSetShape(int16_t shape);
void XCursorSetHotSpot(int16_t x, int16_t y);
void XCursorGetHotSpot(int16_t* x, int16_t* y);
// The image as the current canvas, to draw a custom shape into it.
void XCursorPushImage();
void XCursorPopImage();

// Erases the cursor from the screen and draws it at (x, y), unless it is
// there already and no redraw is pending.
void XCursorMoveTo(int16_t x, int16_t y);
// target XCURSOR_SCREEN or XCURSOR_CANVAS. A draw is refused while hidden;
// an erase restores the save-under where the cursor was drawn on that
// target (even when the hot spot changed since).
void XCursorDraw(int16_t x, int16_t y, int16_t target);
void XCursorErase(int16_t target);

// The brackets of the canvas show.
void XCursorBeginShow();
void XCursorEndShow();
void XCursorEndShowHidden();

int16_t XCursorIsEnabled();
int16_t XCursorIsVisible();
void XCursorEnable();
void XCursorDisable();
void XCursorForceRedraw();
// Hide count down (visible at 0) or up; callers pair them.
void XCursorShow();
void XCursorHide();
