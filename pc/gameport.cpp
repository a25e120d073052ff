/*
 * Emulates the game port's one-shot timing by counting reads. outp loads each axis bit's counter
 * from its stick's count; each inp reports the bit high while the counter is still at or above
 * zero, then decrements it. Script events and host joystick calls change counts, buttons and
 * presence. A new count takes effect at the next write to the port, while buttons and presence
 * show on the next read.
 */
#include "pc/gameport.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

namespace {
bool validStick(int stick) { return stick == 0 || stick == 1; }
}  // namespace

GamePort::GamePort(Machine& machine) : machine_(machine) {}

uint8_t GamePort::inp() {
    // The button nibble starts at all ones; held buttons of present sticks are cleared below.
    uint8_t v = 0xF0;  // buttons up
    for (int bit = 0; bit < 4; ++bit) {
        const Stick& s = sticks_[bit / 2];
        // Example: count 2 loads remaining 2; reads see 2, 1, 0 (bit 1, three times), then -1 (bit
        // 0), which is the first read plus n. Before any write every counter is -1, so a present
        // stick's axis bits read 0.
        if (!s.present || remaining_[bit] >= 0) v = static_cast<uint8_t>(v | (1u << bit));
        if (remaining_[bit] >= 0) --remaining_[bit];
    }
    for (int stick = 0; stick < 2; ++stick)
        for (int b = 0; b < 2; ++b)
            if (sticks_[stick].present && sticks_[stick].button[b])
                v = static_cast<uint8_t>(v & ~(1u << (4 + 2 * stick + b)));
    return v;
}

void GamePort::outp(uint8_t) {
    // The written value is ignored; any write restarts all four counters from the current counts.
    for (int bit = 0; bit < 4; ++bit) remaining_[bit] = sticks_[bit / 2].count[bit % 2];
}

void GamePort::setCounts(int stick, int32_t x, int32_t y) {
    if (!validStick(stick)) return;
    sticks_[stick].count[0] = std::clamp<int32_t>(x, 0, kMaxCount);
    sticks_[stick].count[1] = std::clamp<int32_t>(y, 0, kMaxCount);
}

void GamePort::scriptEvent(const ScriptEvent& event) {
    switch (event.kind) {
    case ScriptKind::StickPos: setCounts(event.a, event.b, event.c); break;
    // Script events number buttons from 1, the host calls from 0, hence the subtraction.
    case ScriptKind::StickDown: hostButton(event.a, event.b - 1, true); break;
    case ScriptKind::StickUp: hostButton(event.a, event.b - 1, false); break;
    case ScriptKind::StickPresent: hostConnected(event.a, true); break;
    case ScriptKind::StickAbsent: hostConnected(event.a, false); break;
    default: break;
    }
}

void GamePort::hostAxis(int stick, int axis, int32_t value) {
    if (!validStick(stick) || (axis != 0 && axis != 1)) return;
    int32_t v = std::clamp<int32_t>(value, -32768, 32767);
    // Example: 32767 gives 256 + 32767*236/32768 = 256 + 235 = 491, and -32768 gives 256 - 236 =
    // 20; the product stays well inside int32.
    sticks_[stick].count[axis] = kCentre + v * kHostSpan / 32768;
}

void GamePort::hostButton(int stick, int button, bool down) {
    if (!validStick(stick) || (button != 0 && button != 1)) return;
    sticks_[stick].button[button] = down;
}

void GamePort::hostConnected(int stick, bool present) {
    if (!validStick(stick)) return;
    sticks_[stick].present = present;
}

}  // namespace pc
