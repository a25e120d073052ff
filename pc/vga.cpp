#include "pc/vga.h"

#include "pc/machine.h"

namespace pc {

Vga::Vga(Machine& machine) : machine_(machine) {}
uint8_t Vga::inp(uint16_t) { return 0; }
void Vga::outp(uint16_t, uint8_t) {}
void Vga::int10(Regs& regs) { regs.setAx(regs.ax()); }
int64_t Vga::nextEvent() const { return kNever; }
void Vga::update(int64_t) {}

}  // namespace pc
