#include "pc/cdex.h"

#include "pc/machine.h"

namespace pc {

CdExtension::CdExtension(Machine& machine) : machine_(machine) {}
void CdExtension::int2f(Regs&) {}

}  // namespace pc
