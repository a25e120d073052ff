// The CD extension (int 2Fh, functions 15xxh): presence and the CD drives.
#pragma once

#include "pc/pc.h"

namespace pc {

class Machine;

class CdExtension {
public:
    explicit CdExtension(Machine& machine);
    void int2f(Regs& regs);

private:
    Machine& machine_;
};

}  // namespace pc
