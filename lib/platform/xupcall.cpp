/*
 * Forwards each call to a function pointer in the global XUpcalls table; a null slot does nothing
 * or answers 0, so callers never need to check whether the upper layer registered it.
 */
#include "lib/platform/xupcall.h"

XUpcallTable XUpcalls;

int16_t XUpcallCursorIsEnabled() { return XUpcalls.cursorIsEnabled != nullptr ? XUpcalls.cursorIsEnabled() : 0; }

void XUpcallCursorMoveTo(int16_t x, int16_t y) {
    if (XUpcalls.cursorMoveTo != nullptr) XUpcalls.cursorMoveTo(x, y);
}

void XUpcallCursorSetShape(int16_t shape) {
    if (XUpcalls.cursorSetShape != nullptr) XUpcalls.cursorSetShape(shape);
}

int16_t XUpcallCanvasGetRect(XRect* out) {
    // A null out answers 0 without calling, so the registered routine never receives a null
    // rectangle.
    if (XUpcalls.canvasGetRect == nullptr || out == nullptr) return 0;
    XUpcalls.canvasGetRect(out);
    return 1;
}

void XUpcallScreenshot() {
    if (XUpcalls.screenshot != nullptr) XUpcalls.screenshot();
}

int16_t XUpcallDialogIsOpen() { return XUpcalls.dialogIsOpen != nullptr ? XUpcalls.dialogIsOpen() : 0; }

int16_t XUpcallJoyCalRun(int16_t unused) {
    return XUpcalls.joyCalRun != nullptr ? XUpcalls.joyCalRun(unused) : 0;
}

void XUpcallResetState() { XUpcalls = XUpcallTable{}; }
