/*
 * Wraps the mouse driver's int 33h services: each public function puts the function number in AX
 * and its arguments in BX, CX and DX through mouseCall, then copies the returned registers to the
 * caller's output pointers.
 */
#include "lib/platform/xmouse.h"

#include "pc/pc.h"

namespace {

// Registers not given go in as 0; the whole register set after the interrupt comes back for the
// caller to read.
pc::Regs mouseCall(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.setAx(function);
    r.setBx(bx);
    r.setCx(cx);
    r.setDx(dx);
    pc::int86(0x33, r);
    return r;
}

// Skips null outputs and converts the 16-bit register to the output's type, so coordinates come
// back signed.
template <typename T>
void put(T* out, uint16_t value) {
    if (out != nullptr) *out = static_cast<T>(value);
}

// Functions 5 and 6 share one layout: the button goes in BX, and AX, BX, CX and DX come back as
// status, count, x and y.
void buttonInfo(uint16_t function, int16_t button, uint16_t* status, uint16_t* count, int16_t* x, int16_t* y) {
    pc::Regs r = mouseCall(function, static_cast<uint16_t>(button));
    put(status, r.ax());
    put(count, r.bx());
    put(x, r.cx());
    put(y, r.dx());
}

}  // namespace

int16_t XMouseReset() { return static_cast<int16_t>(mouseCall(0x00).ax()); }
void XMouseShow() { mouseCall(0x01); }
void XMouseHide() { mouseCall(0x02); }

void XMouseGetState(uint16_t* buttons, int16_t* x, int16_t* y) {
    pc::Regs r = mouseCall(0x03);
    put(buttons, r.bx());
    put(x, r.cx());
    put(y, r.dx());
}

void XMouseSetPosition(int16_t x, int16_t y) {
    mouseCall(0x04, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void XMouseGetPress(int16_t button, uint16_t* status, uint16_t* count, int16_t* x, int16_t* y) {
    buttonInfo(0x05, button, status, count, x, y);
}

void XMouseGetRelease(int16_t button, uint16_t* status, uint16_t* count, int16_t* x, int16_t* y) {
    buttonInfo(0x06, button, status, count, x, y);
}

void XMouseSetRangeX(int16_t min, int16_t max) {
    mouseCall(0x07, 0, static_cast<uint16_t>(min), static_cast<uint16_t>(max));
}

void XMouseSetRangeY(int16_t min, int16_t max) {
    mouseCall(0x08, 0, static_cast<uint16_t>(min), static_cast<uint16_t>(max));
}

// Builds its own registers because the mask address goes through the pointer field rather than DX.
void XMouseSetCursorShape(const uint16_t* masks, int16_t hotX, int16_t hotY) {
    pc::Regs r;
    r.setAx(0x09);
    r.setBx(static_cast<uint16_t>(hotX));
    r.setCx(static_cast<uint16_t>(hotY));
    r.ptr = const_cast<uint16_t*>(masks);  // ES:DX in the program's data segment
    pc::int86(0x33, r);
}

void XMouseGetMotion(int16_t* dx, int16_t* dy) {
    pc::Regs r = mouseCall(0x0B);
    put(dx, r.cx());
    put(dy, r.dx());
}

void XMouseSetRatio(int16_t horizontal, int16_t vertical) {
    mouseCall(0x0F, 0, static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical));
}
