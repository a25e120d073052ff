// Helpers of the stand-in PC's tests.
#pragma once

#include <cstdint>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pctest {

// A machine configuration that keeps the program's standard output to itself.
inline pc::MachineConfig quiet() {
    pc::MachineConfig c;
    c.echoStdout = false;
    return c;
}

// Software interrupt n with AX, BX, CX and DX; returns the registers afterwards.
inline pc::Regs interrupt(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.setAx(ax);
    r.setBx(bx);
    r.setCx(cx);
    r.setDx(dx);
    pc::int86(n, r);
    return r;
}

// The video BIOS (interrupt 10h).
inline pc::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return interrupt(0x10, ax, bx, cx, dx);
}

}  // namespace pctest
