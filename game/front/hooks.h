// The interrupt hooks every program installs first and removes last: the
// keyboard hook that takes Ctrl off Ctrl+C, so that it reaches the program
// as a plain "c" and never as a break, and handlers that make Ctrl+Break
// and Ctrl+C do nothing.
#pragma once

#include "pc/pc.h"

// Saves the vectors of 09h, 1Bh and 23h (in that order) and installs the
// three handlers; nothing while they are installed already.
void HookBreakVectors();
// Writes the saved vectors back in the order 09h, 1Bh, 23h; nothing while
// the handlers are not installed.
void RestoreBreakVectors();

// Interrupt 09h: reads the scan code from port 60h (without acknowledging
// the key); for the make code of C (2Eh) while Ctrl is held it clears the
// Ctrl bit of the BIOS flag byte at 0040:0017, then chains to the saved
// handler, which reads and queues the key.
void KeyboardInterrupt(pc::Regs& regs);
// Interrupts 1Bh and 23h: nothing.
void CtrlBreakInterrupt(pc::Regs& regs);
void CtrlCInterrupt(pc::Regs& regs);

// Puts the saved interrupt handlers (none) back as the program starts (tests call it first).
void ResetHooksState();
