// The mouse driver (int 33h) and the mouse it reads.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

class Machine;

class Mouse {
public:
    explicit Mouse(Machine& machine);
    void int33(Regs& regs);
    void scriptEvent(const ScriptEvent& event);
    // Motion in mickeys and button changes from the host (the window back end).
    void hostMotion(int32_t dx, int32_t dy);
    void hostButton(int button, bool down);
    bool present = true;

private:
    Machine& machine_;
};

}  // namespace pc
