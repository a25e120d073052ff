/*
 * Swaps the keyboard, Ctrl+Break and Ctrl+C interrupt vectors for this file's handlers, and later
 * puts the saved ones back. The hooked flag pairs each install with one restore. KeyboardInterrupt
 * chains through savedKeyboard, so that vector must be read before the new handler goes in.
 */
#include "game/front/hooks.h"

#include <cstdint>

namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint32_t kBiosFlags = 0x417;  // 0040:0017
constexpr uint8_t kCtrlHeld = 0x04;
constexpr uint8_t kScanC = 0x2E;

pc::Handler savedKeyboard = nullptr;
pc::Handler savedCtrlBreak = nullptr;
pc::Handler savedCtrlC = nullptr;
// A second install would save our own handlers as the previous ones (the
// keyboard hook would chain to itself), so the hooks go in and out once.
bool hooked = false;

}  // namespace

void HookBreakVectors() {
    if (hooked) return;
    hooked = true;
    // The old vectors are read before any handler is installed, because once KeyboardInterrupt is
    // in, it chains to this value.
    savedKeyboard = pc::getVector(kKeyboardVector);
    savedCtrlBreak = pc::getVector(kCtrlBreakVector);
    savedCtrlC = pc::getVector(kCtrlCVector);
    pc::setVector(kKeyboardVector, KeyboardInterrupt);
    pc::setVector(kCtrlBreakVector, CtrlBreakInterrupt);
    pc::setVector(kCtrlCVector, CtrlCInterrupt);
}

void RestoreBreakVectors() {
    if (!hooked) return;
    hooked = false;
    pc::setVector(kKeyboardVector, savedKeyboard);
    pc::setVector(kCtrlBreakVector, savedCtrlBreak);
    pc::setVector(kCtrlCVector, savedCtrlC);
}

void KeyboardInterrupt(pc::Regs& regs) {
    pc::disable();
    const uint8_t scan = pc::inp(kKeyboardData);
    uint8_t* flags = pc::linear(kBiosFlags);
    // Only the C make code matches. Its release code has the top bit set, so a release leaves the
    // flag alone.
    if (flags != nullptr && (*flags & kCtrlHeld) != 0 && scan == kScanC)
        *flags = static_cast<uint8_t>(*flags & ~kCtrlHeld);
    if (savedKeyboard != nullptr) savedKeyboard(regs);
}

void CtrlBreakInterrupt(pc::Regs&) {}

void CtrlCInterrupt(pc::Regs&) {}

// Clears the record without touching the vectors, so a RestoreBreakVectors that follows does
// nothing.
void ResetHooksState() {
    savedKeyboard = nullptr;
    savedCtrlBreak = nullptr;
    savedCtrlC = nullptr;
    hooked = false;
}
