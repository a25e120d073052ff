#include "pc/mouse.h"

#include "pc/machine.h"

namespace pc {

Mouse::Mouse(Machine& machine) : machine_(machine) {}
void Mouse::int33(Regs& regs) { regs.setAx(0); }
void Mouse::scriptEvent(const ScriptEvent&) {}
void Mouse::hostMotion(int32_t, int32_t) {}
void Mouse::hostButton(int, bool) {}

}  // namespace pc
