// The keyboard: scan codes and IRQ1, the BIOS handler with its flag bytes
// and key queue, typematic repeat, int 16h and the DOS key input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;

// Codes above 0xFF carry the E0 prefix in their high byte, as 0xE048 for Up.
constexpr int32_t kLShift = 0x2A, kCtrl = 0x1D, kAlt = 0x38, kCaps = 0x3A, kNum = 0x45;
constexpr int32_t kA = 0x1E, kC = 0x2E, kF1 = 0x3B, kF10 = 0x44, kEnter = 0x1C, kEsc = 0x01;
constexpr int32_t kUp = 0xE048, kDown = 0xE050, kLeft = 0xE04B, kRight = 0xE04D;
constexpr int32_t kInsert = 0xE052, kDelete = 0xE053, kPad8 = 0x48, kPadEnter = 0xE01C;

// Lets the pending interrupts in (a cheap safe point that keeps the time).
void deliver() { pc::enable(); }

// Calls int 16h with the function number in AH and returns AX, with the scan code in the high byte
// and the character in the low byte.
uint16_t int16(uint8_t function) {
    pc::Regs r;
    r.setAh(function);
    pc::int86(0x16, r);
    return r.ax();
}

// Function 01h reports a waiting key by clearing the zero flag, which is bit 0x40 of the flags.
bool int16KeyWaiting() {
    pc::Regs r;
    r.setAh(0x01);
    pc::int86(0x16, r);
    return (r.flags & 0x40) == 0;
}

// Calls int 21h with the function number in AH and returns AL.
uint8_t dos(uint8_t function) {
    pc::Regs r;
    r.setAh(function);
    pc::int86(0x21, r);
    return r.al();
}

// Reads the queue head (0x41A) and tail (0x41C) from their low bytes and counts two-byte entries
// in a 32-byte ring; for example, head 0x1E and tail 0x24 gives 6 / 2 = 3 keys.
int waitingKeys() {
    const uint8_t* bda = pc::linear(0x400, 0x100);
    int head = bda[0x1A], tail = bda[0x1C];
    return ((tail - head + 32) % 32) / 2;
}

// g_bios must be saved from vector 9 before the hook is installed; the hook records port 0x60 and
// then chains to it, so the BIOS still handles each key.
std::vector<uint8_t> g_codes;
pc::Handler g_bios = nullptr;
void recordingHook(pc::Regs& regs) {
    g_codes.push_back(pc::inp(0x60));
    g_bios(regs);
}

TEST(Keyboard, EachScanCodeRaisesIrq1WithTheCodeInPort60) {
    pc::Machine m(quiet());
    g_codes.clear();
    m.run([&] {
        g_bios = pc::getVector(0x09);
        EXPECT_EQ(g_bios, pc::Machine::biosHandler(0x09));
        pc::setVector(0x09, recordingHook);
        m.keyboard().press(kA);
        m.keyboard().release(kA);
        m.keyboard().press(kUp);
        m.keyboard().release(kUp);
        deliver();
        return 0;
    });
    // A release sets bit 7 (0x1E becomes 0x9E), and each byte of the E0-prefixed Up comes as its
    // own interrupt, six in all.
    EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8}));
    EXPECT_EQ(m.counters.keyboardInterrupts, 6u);
    // The BIOS handler acknowledges the controller itself, so the eoi counter stays at 0.
    EXPECT_EQ(m.counters.eoi, 0u) << "the BIOS acknowledges the controller directly";
}

TEST(Keyboard, TranslatesWithTheShiftStateAsTheBiosDoes) {
    // Gray keys keep E0 in the low byte under function 10h, but function 00h turns it into 00;
    // keypad Enter shows the same split in its high byte, E0 against 1C.
    struct Row {
        const char* name;
        std::vector<int32_t> held;  // pressed first, in order, and held
        int32_t key;
        uint16_t enhanced;    // int 16h 10h
        uint16_t compatible;  // int 16h 00h
    };
    const Row rows[] = {
        {"a", {}, kA, 0x1E61, 0x1E61},
        {"Shift+a", {kLShift}, kA, 0x1E41, 0x1E41},
        {"Ctrl+a", {kCtrl}, kA, 0x1E01, 0x1E01},
        {"Alt+a", {kAlt}, kA, 0x1E00, 0x1E00},
        {"Alt+o", {kAlt}, 0x18, 0x1800, 0x1800},
        {"Alt+c", {kAlt}, kC, 0x2E00, 0x2E00},
        {"Caps a", {kCaps}, kA, 0x1E41, 0x1E41},
        {"Caps Shift+a", {kCaps, kLShift}, kA, 0x1E61, 0x1E61},
        {"Caps 1", {kCaps}, 0x02, 0x0231, 0x0231},
        {"Shift+1", {kLShift}, 0x02, 0x0221, 0x0221},
        {"Enter", {}, kEnter, 0x1C0D, 0x1C0D},
        {"Esc", {}, kEsc, 0x011B, 0x011B},
        {"F1", {}, kF1, 0x3B00, 0x3B00},
        {"Shift+F1", {kLShift}, kF1, 0x5400, 0x5400},
        {"Ctrl+F1", {kCtrl}, kF1, 0x5E00, 0x5E00},
        {"Alt+F10", {kAlt}, kF10, 0x7100, 0x7100},
        {"F12", {}, 0x58, 0x8600, 0x8600},
        {"Up", {}, kUp, 0x48E0, 0x4800},
        {"Down", {}, kDown, 0x50E0, 0x5000},
        {"Ctrl+Left", {kCtrl}, kLeft, 0x73E0, 0x7300},
        {"Ctrl+Right", {kCtrl}, kRight, 0x74E0, 0x7400},
        {"Ctrl+Up", {kCtrl}, kUp, 0x8DE0, 0x8D00},
        {"Ctrl+Down", {kCtrl}, kDown, 0x91E0, 0x9100},
        {"Insert", {}, kInsert, 0x52E0, 0x5200},
        {"Delete", {}, kDelete, 0x53E0, 0x5300},
        {"keypad 8", {}, kPad8, 0x4800, 0x4800},
        {"Num keypad 8", {kNum}, kPad8, 0x4838, 0x4838},
        {"Num Shift keypad 8", {kNum, kLShift}, kPad8, 0x4800, 0x4800},
        {"Ctrl+keypad 8", {kCtrl}, kPad8, 0x8D00, 0x8D00},
        {"keypad Enter", {}, kPadEnter, 0xE00D, 0x1C0D},
        {"right Ctrl+a", {0xE01D}, kA, 0x1E01, 0x1E01},
        {"Alt+Ctrl+a", {kCtrl, kAlt}, kA, 0x1E00, 0x1E00},
    };
    // Each row and function gets a fresh machine, so no shift or lock state from one row carries
    // into the next.
    for (const Row& row : rows) {
        for (uint8_t function : {uint8_t(0x10), uint8_t(0x00)}) {
            pc::Machine m(quiet());
            m.run([&] {
                pc::Keyboard& k = m.keyboard();
                for (int32_t h : row.held) {
                    k.press(h);
                    // Lock keys toggle on the press; let go of them again.
                    if (h == kCaps || h == kNum) k.release(h);
                }
                // Lock keys were released after toggling, while Shift, Ctrl and Alt are still held
                // when the key goes down.
                k.press(row.key);
                k.release(row.key);
                deliver();
                EXPECT_EQ(int16(function), function == 0x10 ? row.enhanced : row.compatible)
                    << row.name << " with function " << int(function);
                // Only the press queues an entry, so after that one word is read the queue is
                // empty.
                EXPECT_EQ(waitingKeys(), 0) << row.name;
                return 0;
            });
        }
    }
}

TEST(Keyboard, FlagBytesFollowTheKeysAndProgramWrites) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::Keyboard& k = m.keyboard();
        uint8_t* flags = pc::linear(0x417, 2);
        k.press(kLShift);
        k.press(0xE01D);  // right Ctrl
        k.press(kAlt);
        deliver();
        // At 0x417, 0x02 is left Shift, 0x04 is either Ctrl and 0x08 is either Alt; right Ctrl
        // sets the same Ctrl bit as left Ctrl.
        EXPECT_EQ(flags[0], 0x02 | 0x04 | 0x08);
        EXPECT_EQ(int16(0x02) & 0xFF, 0x0E);
        EXPECT_EQ(int16(0x12), 0x060E) << "left Alt and right Ctrl held";
        k.release(kLShift);
        k.release(0xE01D);
        k.release(kAlt);
        deliver();
        EXPECT_EQ(flags[0], 0);

        // Caps Lock toggles once per press, however long it is held.
        k.press(kCaps);
        // The held key's make codes repeat and raise interrupts, but Caps Lock's state bit (0x40
        // at 0x417) toggles only on the first press, while its held bit (0x40 at 0x418) stays set
        // until the release.
        pc::Machine& mm = m;
        while (pc::nowNanos() < 900'000'000) pc::idle();  // several repeats of the held key
        EXPECT_GT(mm.counters.keyboardInterrupts, 5u);
        EXPECT_EQ(flags[0], 0x40);
        EXPECT_EQ(flags[1], 0x40) << "Caps Lock held";
        k.release(kCaps);
        // A second full press toggles Caps Lock back off, and the release clears the held bit.
        k.press(kCaps);
        k.release(kCaps);
        deliver();
        EXPECT_EQ(flags[0], 0x00);
        EXPECT_EQ(flags[1], 0x00);

        // Insert toggles its flag and still gives its key.
        k.press(kInsert);
        // Insert toggles bit 0x80 at 0x417 and also queues 0x5200.
        k.release(kInsert);
        deliver();
        EXPECT_EQ(flags[0], 0x80);
        EXPECT_EQ(int16(0x00), 0x5200);

        // The handler translates with the bytes as the program left them.
        flags[0] = 0x20;  // Num Lock on
        // The results show each key translated with the flag byte as written just before it:
        // keypad 8 under Num Lock gives 0x4838, and 'a' under the right Shift bit (0x01) gives
        // 0x1E41.
        k.press(kPad8);
        k.release(kPad8);
        flags[0] = 0x01;  // right Shift, set by the program alone
        k.press(kA);
        k.release(kA);
        deliver();
        EXPECT_EQ(int16(0x00), 0x4838);
        EXPECT_EQ(int16(0x00), 0x1E41);
        return 0;
    });
}

// g_ctrlC counts calls to vector 23h; g_biosKeyboard holds the saved vector 9 that clearCtrlHook
// chains to.
int g_ctrlC = 0;
void countCtrlC(pc::Regs&) { ++g_ctrlC; }
pc::Handler g_biosKeyboard = nullptr;
// Clearing the Ctrl bit before the BIOS handler runs makes it translate Ctrl+C as a plain 'c'.
void clearCtrlHook(pc::Regs& regs) {
    uint8_t* flags = pc::linear(0x417, 1);
    flags[0] = static_cast<uint8_t>(flags[0] & ~0x04);
    g_biosKeyboard(regs);
}

// A key pressed and released while a modifier is held.
void chord(pc::Keyboard& k, int32_t modifier, int32_t key) {
    // The modifier goes down before the key and comes up after it, so it is held while the key is
    // translated.
    k.press(modifier);
    k.press(key);
    k.release(key);
    k.release(modifier);
}

void pressCtrlCThenX(pc::Keyboard& k) {
    chord(k, kCtrl, kC);
    k.type("x");
}

TEST(Keyboard, CtrlCCallsVector23UnlessAHookClearsCtrl) {
    {
        // Case 1: the DOS read finds the Ctrl-C word, calls vector 23h once and goes on to return
        // 'x'. Case 2: the hook makes the key a plain 'c', so both characters are read and 23h is
        // never called.
        pc::Machine m(quiet());
        g_ctrlC = 0;
        m.run([&] {
            pc::setVector(0x23, countCtrlC);
            pressCtrlCThenX(m.keyboard());
            deliver();
            EXPECT_EQ(dos(0x08), 'x') << "DOS takes the Ctrl-C out and reads on";
            EXPECT_EQ(g_ctrlC, 1);
            return 0;
        });
    }
    {
        pc::Machine m(quiet());
        g_ctrlC = 0;
        m.run([&] {
            pc::setVector(0x23, countCtrlC);
            g_biosKeyboard = pc::getVector(0x09);
            pc::setVector(0x09, clearCtrlHook);
            pressCtrlCThenX(m.keyboard());
            deliver();
            EXPECT_EQ(dos(0x0B), 0xFF);
            EXPECT_EQ(dos(0x08), 'c');
            EXPECT_EQ(dos(0x08), 'x');
            EXPECT_EQ(dos(0x0B), 0x00);
            EXPECT_EQ(g_ctrlC, 0);
            return 0;
        });
    }
    {
        // Key waiting (0Bh) also takes a Ctrl-C out, as DOS does.
        pc::Machine m(quiet());
        // Here the queue holds only the Ctrl-C: function 0Bh removes it, calls 23h and reports no
        // key waiting.
        g_ctrlC = 0;
        m.run([&] {
            pc::setVector(0x23, countCtrlC);
            chord(m.keyboard(), kCtrl, kC);
            deliver();
            EXPECT_EQ(dos(0x0B), 0x00);
            EXPECT_EQ(g_ctrlC, 1);
            return 0;
        });
    }
}

int g_break = 0;
void countBreak(pc::Regs&) { ++g_break; }

TEST(Keyboard, CtrlBreakEmptiesTheQueueAndCallsVector1B) {
    pc::Machine m(quiet());
    // g_ctrlC is reset as well because the break word later reaches DOS and calls vector 23h.
    g_break = 0;
    g_ctrlC = 0;
    m.run([&] {
        pc::setVector(0x1B, countBreak);
        pc::setVector(0x23, countCtrlC);
        pc::Keyboard& k = m.keyboard();
        k.type("abc");
        chord(k, kCtrl, 0xE046);
        k.type("d");
        deliver();
        // Ctrl with the E0 46 key empties "abc" from the queue, calls vector 1Bh, sets bit 0x80 at
        // 0x471 and queues a break word; 'd' follows it.
        EXPECT_EQ(g_break, 1);
        EXPECT_EQ(pc::linear(0x471, 1)[0] & 0x80, 0x80);
        EXPECT_EQ(waitingKeys(), 2) << "the break word and d";
        EXPECT_EQ(dos(0x08), 'd');
        EXPECT_EQ(g_ctrlC, 1) << "DOS sees the break word as Ctrl-C";
        return 0;
    });
}

std::vector<int64_t> g_makeTimes;
void timingHook(pc::Regs& regs) {
    // Records when each make code of 'a' arrives, so the repeat timing can be checked.
    if (pc::inp(0x60) == 0x1E) g_makeTimes.push_back(pc::nowNanos());
    g_bios(regs);
}

TEST(Keyboard, HeldKeyRepeatsAfterTheDelayAtTheRate) {
    pc::Machine m(quiet());
    g_makeTimes.clear();
    m.run([&] {
        g_bios = pc::getVector(0x09);
        pc::setVector(0x09, timingHook);
        pc::Keyboard& k = m.keyboard();
        // With no key held there is no event; a press schedules the first repeat 500 ms later.
        EXPECT_EQ(k.nextEvent(), pc::kNever);
        int64_t start = pc::nowNanos();
        k.press(kA);
        EXPECT_EQ(k.nextEvent(), start + 500'000'000);
        while (pc::nowNanos() < start + 750'000'000) pc::idle();
        k.release(kA);
        EXPECT_EQ(k.nextEvent(), pc::kNever);
        while (pc::nowNanos() < start + 2 * pc::kNanosPerSecond) pc::idle();
        // The press comes at 0, repeats at 500, 600 and 700 ms (the 100 ms rate), and the release
        // at 750 ms stops them; each must arrive within 10 µs of its time.
        const int64_t expected[] = {0, 500'000'000, 600'000'000, 700'000'000};
        EXPECT_EQ(g_makeTimes.size(), 4u);
        for (size_t i = 0; i < 4 && i < g_makeTimes.size(); ++i) {
            EXPECT_GE(g_makeTimes[i], start + expected[i]) << "make " << i;
            EXPECT_LT(g_makeTimes[i], start + expected[i] + 10'000) << "make " << i;
        }
        EXPECT_EQ(waitingKeys(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(int16(0x00), 0x1E61);
        EXPECT_FALSE(int16KeyWaiting());

        // Only the key pressed last repeats; the host's own repeats are ignored.
        k.hostKey(kA, true);
        // The second 'a' is a host repeat and is dropped; pressing b stops 'a' repeating, and 500
        // ms later b repeats once, so the queue holds a, b, b.
        k.hostKey(kA, true);
        k.hostKey(0x30, true);  // b
        int64_t t = pc::nowNanos();
        while (pc::nowNanos() < t + 500'000'000) pc::idle();  // up to b's first repeat
        k.hostKey(kA, false);
        k.hostKey(0x30, false);
        deliver();
        EXPECT_EQ(int16(0x00), 0x1E61);
        EXPECT_EQ(int16(0x00), 0x3062);
        EXPECT_EQ(int16(0x00), 0x3062);
        EXPECT_FALSE(int16KeyWaiting());
        return 0;
    });
}

TEST(Keyboard, QueueHoldsFifteenKeys) {
    pc::Machine m(quiet());
    m.run([&] {
        m.keyboard().type("abcdefghijklmnopqrst");
        deliver();
        // Of the 20 keys typed, the queue keeps the first 15 and drops the rest.
        EXPECT_EQ(waitingKeys(), 15);
        std::string got;
        while (int16KeyWaiting()) got += static_cast<char>(int16(0x00) & 0xFF);
        EXPECT_EQ(got, "abcdefghijklmno");
        // A program that clears the queue by moving the head.
        m.keyboard().type("xy");
        // Setting the head equal to the tail empties the queue with no call to int 16h.
        deliver();
        uint8_t* bda = pc::linear(0x400, 0x100);
        bda[0x1A] = bda[0x1C];
        EXPECT_FALSE(int16KeyWaiting());
        // Offsets a program broke count as an empty queue.
        bda[0x1A] = 0x99;
        // A head of 0x99 counts as an empty queue, and a key typed afterwards is still queued and
        // read as 'z' (0x2C7A).
        EXPECT_FALSE(int16KeyWaiting());
        m.keyboard().type("z");
        deliver();
        EXPECT_EQ(int16(0x00), 0x2C7A);
        return 0;
    });
}

TEST(Keyboard, DosReadGivesZeroThenTheScanCodeOfExtendedKeys) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::Keyboard& k = m.keyboard();
        EXPECT_EQ(dos(0x0B), 0x00);
        chord(k, kCtrl, kUp);
        k.press(kF1);
        k.release(kF1);
        k.type("Hi!");
        deliver();
        EXPECT_EQ(dos(0x0B), 0xFF);
        // DOS function 08h returns 0 and then the scan code for keys with no character: Ctrl+Up
        // gives 0x8D and F1 gives 0x3B.
        const uint8_t expected[] = {0, 0x8D, 0, 0x3B, 'H', 'i', '!'};
        for (uint8_t e : expected) {
            EXPECT_EQ(dos(0x0B), 0xFF);
            EXPECT_EQ(dos(0x08), e);
        }
        EXPECT_EQ(dos(0x0B), 0x00);
        // type presses Shift for 'H' and lets go of it afterwards, so bits 0x01 and 0x03 at 0x417
        // end clear.
        EXPECT_EQ(pc::linear(0x417, 1)[0] & 0x03, 0) << "type lets go of Shift again";
        return 0;
    });
}

TEST(Keyboard, ReadsWaitForScriptedKeys) {
    pc::Machine m(quiet());
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("100ms key down Enter\n+10ms key up Enter\n+1s type ok\n+10ms key press Esc\n",
                                script, error))
        << error;
    m.setScript(script);
    m.run([&] {
        // With interrupts disabled the reads still see the scripted keys, because they let the
        // keyboard in while waiting and restore the caller's flag afterwards.
        pc::disable();  // the reads let the keyboard in while they wait
        EXPECT_EQ(int16(0x00), 0x1C0D);
        EXPECT_GE(pc::nowNanos(), 100'000'000);
        EXPECT_EQ(dos(0x08), 'o');
        // 'o' comes no earlier than 100 ms + 10 ms + 1 s = 1.11 s, the time of the scripted
        // "type".
        EXPECT_GE(pc::nowNanos(), 1'110'000'000);
        EXPECT_EQ(dos(0x08), 'k');
        EXPECT_EQ(int16(0x10), 0x011B);
        EXPECT_FALSE(pc::interruptsEnabled()) << "the caller's interrupt flag is given back";
        return 0;
    });
}

}  // namespace
