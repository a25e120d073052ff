// Video BIOS calls for the display tests.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace vgatest {

// Interrupt 10h with AX, BX, CX and DX; returns the registers afterwards.
inline pc::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.setAx(ax);
    r.setBx(bx);
    r.setCx(cx);
    r.setDx(dx);
    pc::int86(0x10, r);
    return r;
}

}  // namespace vgatest
