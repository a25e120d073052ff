// XUPCALL: the platform library's few calls up into the presentation
// library.
//
// The lower library never links the upper one. Instead the presentation
// modules fill this one table: each fills its own entries in its init and
// clears them in its shutdown, nowhere else (XCursorInit the three cursor
// entries, XCanvasInit canvasGetRect and screenshot, XViewInit viewPause
// and viewStep, XDialogInit dialogIsOpen and joyCalRun). The platform
// modules call through the small functions below, which give the "not set
// up" answer for an entry that is still null:
//
//   entry            filled with                          not set up
//   cursorIsEnabled  XCursorIsEnabled                      0: no cursor enabled
//   cursorMoveTo     XCursorMoveTo                         nothing happens
//   cursorSetShape   XCursorSetShape                       nothing happens
//   canvasGetRect    XCanvasGetRect                        0, the rectangle untouched
//   screenshot       calls the canvas's screenshot hook,   nothing happens (no hook)
//                    when it has one, with the active
//                    bitmap's pixels, width and height
//                    and XPalGetCurrent
//   dialogIsOpen     XDialogIsOpen                         0: no dialog open
//   joyCalRun        XJoyCalRun                            nothing happens, answers 0
//   viewPause        the view loop's pause flag            no flag
//   viewStep         the view loop's single-step counter   no counter (counts as 0)
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XUpcallTable {
    int16_t (*cursorIsEnabled)() = nullptr;
    void (*cursorMoveTo)(int16_t x, int16_t y) = nullptr;
    void (*cursorSetShape)(int16_t shape) = nullptr;
    void (*canvasGetRect)(XRect* out) = nullptr;
    void (*screenshot)() = nullptr;
    int16_t (*dialogIsOpen)() = nullptr;
    int16_t (*joyCalRun)(int16_t unused) = nullptr;
    int16_t* viewPause = nullptr;
    int16_t* viewStep = nullptr;
};

// The one table, all null until the presentation library starts.
extern XUpcallTable XUpcalls;

int16_t XUpcallCursorIsEnabled();
void XUpcallCursorMoveTo(int16_t x, int16_t y);
void XUpcallCursorSetShape(int16_t shape);
// 1 with the current canvas's rectangle in `out`; 0 when there is no canvas.
int16_t XUpcallCanvasGetRect(XRect* out);
void XUpcallScreenshot();
int16_t XUpcallDialogIsOpen();
int16_t XUpcallJoyCalRun(int16_t unused);

// Puts the upcall table (every entry null) back as the program starts (tests call it first).
void XUpcallResetState();
