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
    // A host joystick (the window back end): axis 0 x, 1 y, value -32768..32767;
    // button 0 or 1; a stick plugged in or out.
    void hostAxis(int stick, int axis, int32_t value);
    void hostButton(int stick, int button, bool down);
    void hostConnected(int stick, bool present);

private:
    Machine& machine_;
};

}  // namespace pc
