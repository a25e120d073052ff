// The keyboard controller (ports 0x60, 0x61 bit 7, 0x64), interrupt 09h per
// scan code, the stand-in BIOS keyboard handler with its key queue and the
// flag byte at 0040:0017, and the keyboard services of int 16h and of
// int 21h 08h/0Bh.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

class Machine;

class Keyboard {
public:
    explicit Keyboard(Machine& machine);
    uint8_t inp(uint16_t port);
    void outp(uint16_t port, uint8_t value);
    void int16(Regs& regs);
    // int 21h functions 08h (read without echo) and 0Bh (key waiting).
    void dosInput(Regs& regs);
    void scriptEvent(const ScriptEvent& event);
    // A scan code from the host (the window back end); 0xE0nn for extended keys.
    void hostKey(int32_t code, bool down);
    int64_t nextEvent() const;
    void update(int64_t now);
    // Interrupt 09h is about to be delivered: latch its scan code.
    void beforeInterrupt();
    static void biosHandler(Regs& regs);

private:
    Machine& machine_;
    uint8_t data_ = 0;
};

}  // namespace pc
