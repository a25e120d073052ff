// The game port (0x201): two analogue sticks with two buttons each.
//
// A write to the port starts the four one-shots. Axis bits: 0 stick 0 x,
// 1 stick 0 y, 2 stick 1 x, 3 stick 1 y. The bit of a connected stick's
// axis with count n reads 1 on the first read after the write and on the n
// reads after that, then 0 (so a program that counts the reads that come
// back unchanged measures n). An absent stick's axis bits never drop.
// Buttons, active low: bit 4 stick 0 button 1, bit 5 stick 0 button 2,
// bit 6 stick 1 button 1, bit 7 stick 1 button 2 (an absent stick's read up).
//
// Counts are set directly by the script ("stick n pos x y"); a connected
// stick reads about 8 to 1000. The host joystick's axes, -32768..32767,
// become 20..491 around 256 (256 + value x 236 / 32768): symmetric about
// the library's default centre of 256, so that an uncalibrated stick reads
// its full deflection at both ends. Both sticks start absent, centred.
#pragma once

#include <cstdint>

#include "pc/script.h"

namespace pc {

class Machine;

class GamePort {
public:
    static constexpr int32_t kCentre = 256;
    static constexpr int32_t kHostSpan = 236;
    static constexpr int32_t kMaxCount = 1'000'000;

    explicit GamePort(Machine& machine);
    uint8_t inp();
    void outp(uint8_t value);
    void scriptEvent(const ScriptEvent& event);
    // A host joystick (the window back end): axis 0 x, 1 y, value -32768..32767;
    // button 0 or 1; a stick plugged in or out.
    void hostAxis(int stick, int axis, int32_t value);
    void hostButton(int stick, int button, bool down);
    void hostConnected(int stick, bool present);
    // The one-shot counts of a stick's axes (clamped to 0..kMaxCount).
    void setCounts(int stick, int32_t x, int32_t y);

private:
    struct Stick {
        bool present = false;
        int32_t count[2] = {kCentre, kCentre};
        bool button[2] = {};
    };
    Machine& machine_;
    Stick sticks_[2];
    int32_t remaining_[4] = {-1, -1, -1, -1};  // reads left with the bit set, per axis bit
};

}  // namespace pc
