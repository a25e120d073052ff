/*
 * Answers the CD extension's int 2Fh queries (AH = 15h) from the DOS drive table, counting the
 * calls it handles; a CD drive is any mounted drive of the CD kind.
 */
#include "pc/cdex.h"

#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

namespace {
bool isCdDrive(Machine& m, int number) {
    const DosDrive* d = m.dos().drive(number);
    return d != nullptr && d->mounted && d->kind == DriveKind::Cd;
}
}  // namespace

CdExtension::CdExtension(Machine& machine) : machine_(machine) {}

void CdExtension::int2f(Regs& regs) {
    // Calls are counted only when the extension is present and AH is 15h.
    if (!present || regs.ah() != 0x15) return;
    ++calls;
    switch (regs.al()) {
    case 0x00: {
        int count = 0, first = 0;
        // Scanning down from 25 leaves first at the lowest CD drive: CDs on drives 3 and 4 give BX
        // = 2 and CX = 3.
        for (int n = 25; n >= 0; --n) {
            if (isCdDrive(machine_, n)) {
                ++count;
                first = n;
            }
        }
        regs.setBx(static_cast<uint16_t>(count));
        // With no CD drive, CX keeps what the caller passed.
        if (count > 0) regs.setCx(static_cast<uint16_t>(first));
        return;
    }
    case 0x0B:
        regs.setBx(0xADAD);
        regs.setAx(isCdDrive(machine_, regs.cx()) ? 0x5AD8 : 0);
        return;
    case 0x0C:
        regs.setBx(0x0217);
        return;
    default:
        return;
    }
}

}  // namespace pc
