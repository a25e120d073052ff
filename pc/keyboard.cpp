#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

uint8_t Keyboard::inp(uint16_t port) { return port == 0x60 ? data_ : 0; }
void Keyboard::outp(uint16_t, uint8_t) {}
void Keyboard::int16(Regs& regs) { regs.setAx(0); }
void Keyboard::dosInput(Regs& regs) { regs.setAl(0); }
void Keyboard::scriptEvent(const ScriptEvent&) {}
void Keyboard::hostKey(int32_t, bool) {}
int64_t Keyboard::nextEvent() const { return kNever; }
void Keyboard::update(int64_t) {}
void Keyboard::beforeInterrupt() {}

void Keyboard::biosHandler(Regs&) {
    Machine& m = Machine::current();
    (void)m.keyboard().inp(0x60);
    m.pic.endOfInterrupt();
}

}  // namespace pc
