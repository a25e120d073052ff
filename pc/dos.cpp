#include "pc/dos.h"

#include "pc/machine.h"

namespace pc {

Dos::Dos(Machine& machine) : machine_(machine) {}
Dos::~Dos() = default;
void Dos::int21(Regs& regs) { regs.setCarry(true); }
void Dos::mount(char, const std::string&, DriveKind) {}
void Dos::setMedium(char, bool) {}

}  // namespace pc
