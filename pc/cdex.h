// The CD extension (int 2Fh, functions 15xxh): whether it is loaded, and
// which drives are CD drives. The CD drives are the drives mounted as CDs
// (pc/dos.h), with or without a disc; a drive without a disc is a CD drive
// whose medium is out.
//
//   150Bh (CX = drive, 0 = A:): BX = ADADh when the extension is loaded;
//          AX non-zero when the drive is a CD drive.
//   1500h: BX = number of CD drives, CX = the first CD drive (0 = A:).
//   150Ch: BX = version 2.23 (0217h).
// Without the extension every call returns the registers unchanged.
#pragma once

#include "pc/pc.h"

namespace pc {

class Machine;

class CdExtension {
public:
    explicit CdExtension(Machine& machine);
    void int2f(Regs& regs);
    bool present = true;
    int calls = 0;

private:
    Machine& machine_;
};

}  // namespace pc
