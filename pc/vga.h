// The VGA/VESA display: video memory behind the windows at 0xA0000, the
// DAC, the input status register with its retrace, the CRTC, and the video
// BIOS (int 10h) with the VBE functions.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

class Machine;

class Vga {
public:
    explicit Vga(Machine& machine);
    uint8_t inp(uint16_t port);
    void outp(uint16_t port, uint8_t value);
    void int10(Regs& regs);
    int64_t nextEvent() const;
    void update(int64_t now);

private:
    Machine& machine_;
};

}  // namespace pc
