// The game port (0x201): two analogue sticks with two buttons each.
#pragma once

#include <cstdint>

#include "pc/script.h"

namespace pc {

class Machine;

class GamePort {
public:
    explicit GamePort(Machine& machine);
    uint8_t inp();
    void outp(uint8_t value);
    void scriptEvent(const ScriptEvent& event);

private:
    Machine& machine_;
};

}  // namespace pc
