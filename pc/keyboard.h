// The keyboard and everything the BIOS and DOS do with it.
//
// Keyboard and controller: keys are pressed and released by the script or
// the window back end (set-1 scan codes; 0xE0nn for the extended keys, sent
// as an E0 prefix and the code). Each code byte raises IRQ1; just before
// interrupt 09h is delivered the next byte is latched into port 0x60 (port
// 0x64 bit 0 tells that it has not been read yet). A key held down repeats
// its make code after 500 ms and then every 100 ms (only the key pressed
// last repeats), so several equal keys can wait in the BIOS queue.
//
// The stand-in BIOS keyboard handler (the default vector 09h, so a
// program's hook can chain to it) reads port 0x60 and keeps its state where
// the BIOS keeps it: the flag bytes at 0040:0017 (Insert, Caps, Num and
// Scroll Lock active, Alt, Ctrl, left and right Shift) and 0040:0018 (the
// lock keys and left Ctrl/Alt held), the right Ctrl/Alt and E0 flags at
// 0040:0096, and the key queue of 16 word slots at 0040:001E with its head
// and tail offsets at 0040:001A/001C (15 keys at most, as the BIOS). A key
// is translated with the flag bytes as they stand when the handler runs,
// so a hook that clears the Ctrl bit before chaining turns Ctrl+C into "c".
// Ctrl+Break (E0 46, or Scroll Lock with Ctrl) empties the queue, sets bit 7
// of 0040:0071, calls vector 1Bh and queues the word 0000h.
//
// Services: int 16h 00h/10h (wait and read), 01h/11h (look: zero flag, bit
// 6 of Regs::flags, set when no key waits), 02h/12h (the flags). The queue
// holds the words of the enhanced functions 10h/11h (E0 as the character
// of the grey keys); 00h/01h give 0 in place of that E0 and the plain scan
// codes of the keypad's Enter and slash. The waiting functions let
// interrupts in while they wait, as the BIOS does.
// int 21h 0Bh (AL FFh when a key waits, else 00h) and 08h (wait and read
// without echo; an extended key gives 0 and then its scan code on the next
// call). Both take Ctrl-C (and the Ctrl+Break word) out of the queue and
// call vector 23h, as DOS does; 08h then goes on waiting.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "pc/clock.h"
#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

class Machine;

class Keyboard {
public:
    static constexpr int64_t kRepeatDelay = 500'000'000;   // typematic delay
    static constexpr int64_t kRepeatPeriod = 100'000'000;  // then 10 a second
    static constexpr size_t kMaxQueuedCodes = 256;          // bytes not yet delivered

    explicit Keyboard(Machine& machine);
    uint8_t inp(uint16_t port);
    void outp(uint16_t port, uint8_t value);
    void int16(Regs& regs);
    // int 21h functions 08h (read without echo) and 0Bh (key waiting).
    void dosInput(Regs& regs);
    void scriptEvent(const ScriptEvent& event);
    // A key from the host (the window back end): a set-1 make code
    // 0x01..0x7F or 0xE001..0xE07F for the extended keys. The host's own
    // repeats of a held key are ignored: the keyboard repeats by itself.
    void hostKey(int32_t code, bool down);
    // Time of the next typematic repeat, or kNever.
    int64_t nextEvent() const;
    void update(int64_t now);
    // Interrupt 09h is about to be delivered: latch its scan code.
    void beforeInterrupt();
    static void biosHandler(Regs& regs);

    // Pressing and releasing a key (what the script and the host do).
    void press(int32_t code);
    void release(int32_t code);
    // Types a text: each character as its key, with Shift where needed
    // (characters without a key are skipped; Caps Lock is assumed off).
    void type(const std::string& text);

private:
    void sendCode(int32_t code, bool make);
    void biosScanCode(uint8_t code);
    void ctrlBreak();
    bool queuePut(uint16_t word);
    bool queuePeek(uint16_t& word);
    bool queueGet(uint16_t& word);
    void queueClear();
    uint16_t waitKey();
    void callCtrlC(Regs& regs);
    bool takeCtrlC(Regs& regs);

    Machine& machine_;
    std::deque<uint8_t> codes_;  // code bytes waiting for their interrupt
    uint8_t data_ = 0;           // port 0x60
    bool outputFull_ = false;    // port 0x64 bit 0
    bool held_[256] = {};        // by code: low 7 bits, bit 7 for E0
    int32_t repeatCode_ = 0;
    int64_t repeatDue_ = kNever;
    int biosSkip_ = 0;            // bytes of an E1 sequence (Pause) still to skip
    int32_t dosPendingScan_ = -1;  // second byte of an extended key for int 21h 08h
};

}  // namespace pc
