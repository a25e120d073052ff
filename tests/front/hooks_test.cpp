// The break hooks: Ctrl+C reaches the program's input as a plain "c",
// Ctrl+Break and Ctrl+C do nothing while the hooks are in, and the three
// vectors come back exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/front/hooks.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "tests/support/programstate.h"

namespace {

pc::MachineConfig Quiet() {
    pc::MachineConfig config;
    config.echoStdout = false;
    return config;
}

void UseScript(pc::Machine& m, const std::string& text) {
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript(text, script, error)) << error;
    m.setScript(script);
}

// Ctrl held over the letter C, then X on its own.
const char* const kCtrlCThenX =
    "10ms key down Ctrl\n"
    "+10ms key press C\n"
    "+10ms key up Ctrl\n"
    "+10ms key press X\n";

// Ctrl+Break, then X on its own.
const char* const kCtrlBreakThenX =
    "10ms key down Ctrl\n"
    "+10ms key press 0xE046\n"
    "+10ms key up Ctrl\n"
    "+10ms key press X\n";

uint16_t ReadKey(uint8_t interrupt) {
    pc::Regs r;
    r.setAh(interrupt == 0x16 ? 0x00 : 0x08);
    pc::int86(interrupt, r);
    return interrupt == 0x16 ? r.ax() : r.al();
}

class BreakHooks : public ProgramStateTest {};

TEST_F(BreakHooks, CtrlCArrivesAsPlainC) {
    struct Row {
        const char* name;
        bool hooked;
        uint8_t interrupt;  // 16h 00h or 21h 08h
        uint16_t key;
    };
    const Row rows[] = {
        {"BIOS read, hooked", true, 0x16, 0x2E63},
        {"DOS read, hooked", true, 0x21, 0x63},
        {"BIOS read without the hooks: Ctrl-C", false, 0x16, 0x2E03},
        {"DOS read without the hooks: Ctrl-C is taken as a break", false, 0x21, 0x78},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pc::Machine m(Quiet());
        UseScript(m, kCtrlCThenX);
        m.run([&] {
            if (row.hooked) HookBreakVectors();
            EXPECT_EQ(ReadKey(row.interrupt), row.key);
            if (row.hooked) RestoreBreakVectors();
            return 0;
        });
    }
}

int breakCalls = 0;
int ctrlCCalls = 0;
int keyboardCalls = 0;
void BreakSpy(pc::Regs&) { ++breakCalls; }
void CtrlCSpy(pc::Regs&) { ++ctrlCCalls; }
void KeyboardSpy(pc::Regs& regs) {
    ++keyboardCalls;
    pc::Machine::biosHandler(0x09)(regs);
}

// With the hooks in, a Ctrl+Break reaches neither the program's earlier
// handlers nor ends anything: the next key is read as usual. Once they are
// out, the same keys reach the earlier handlers again.
TEST_F(BreakHooks, CtrlBreakDoesNothing) {
    for (bool hooked : {true, false}) {
        SCOPED_TRACE(hooked ? "hooked" : "restored");
        breakCalls = ctrlCCalls = 0;
        pc::Machine m(Quiet());
        UseScript(m, kCtrlBreakThenX);
        const int code = m.run([&] {
            pc::setVector(0x1B, BreakSpy);
            pc::setVector(0x23, CtrlCSpy);
            HookBreakVectors();
            if (!hooked) RestoreBreakVectors();
            EXPECT_EQ(ReadKey(0x21), 0x78);
            if (hooked) RestoreBreakVectors();
            return 7;
        });
        EXPECT_EQ(code, 7);
        EXPECT_EQ(breakCalls, hooked ? 0 : 1);
        EXPECT_EQ(ctrlCCalls, hooked ? 0 : 1);
    }
}

// The spies as the program's earlier handlers of 09h, 1Bh and 23h.
void InstallSpies() {
    pc::setVector(0x09, KeyboardSpy);
    pc::setVector(0x1B, BreakSpy);
    pc::setVector(0x23, CtrlCSpy);
}

void ExpectVectors(pc::Handler keyboard, pc::Handler ctrlBreak, pc::Handler ctrlC) {
    EXPECT_EQ(pc::getVector(0x09), keyboard);
    EXPECT_EQ(pc::getVector(0x1B), ctrlBreak);
    EXPECT_EQ(pc::getVector(0x23), ctrlC);
}

// The hooks chain to the keyboard handler they found and put back exactly
// the three vectors they found.
TEST_F(BreakHooks, VectorsRestoredExactly) {
    pc::Machine m(Quiet());
    UseScript(m, "10ms key press X\n");
    keyboardCalls = 0;
    m.run([&] {
        InstallSpies();
        HookBreakVectors();
        ExpectVectors(KeyboardInterrupt, CtrlBreakInterrupt, CtrlCInterrupt);
        EXPECT_EQ(ReadKey(0x16), 0x2D78);
        EXPECT_GE(keyboardCalls, 1) << "the hook chains to the handler it found";
        RestoreBreakVectors();
        ExpectVectors(KeyboardSpy, BreakSpy, CtrlCSpy);
        return 0;
    });
}

// A second install keeps the vectors of the first (the keyboard hook does
// not chain to itself, which would never end), and a removal without an
// install leaves the vectors alone.
TEST_F(BreakHooks, InstalledAndRemovedOnceEach) {
    pc::Machine m(Quiet());
    UseScript(m, "10ms key press X\n");
    keyboardCalls = 0;
    m.run([&] {
        InstallSpies();
        RestoreBreakVectors();
        ExpectVectors(KeyboardSpy, BreakSpy, CtrlCSpy);
        HookBreakVectors();
        HookBreakVectors();
        EXPECT_EQ(ReadKey(0x16), 0x2D78);
        EXPECT_GE(keyboardCalls, 1);
        RestoreBreakVectors();
        ExpectVectors(KeyboardSpy, BreakSpy, CtrlCSpy);
        RestoreBreakVectors();
        ExpectVectors(KeyboardSpy, BreakSpy, CtrlCSpy);
        return 0;
    });
}

TEST_F(BreakHooks, BiosHandlersRestored) {
    pc::Machine m(Quiet());
    m.run([&] {
        HookBreakVectors();
        RestoreBreakVectors();
        for (uint8_t n : {uint8_t{0x09}, uint8_t{0x1B}, uint8_t{0x23}})
            EXPECT_EQ(pc::getVector(n), pc::Machine::biosHandler(n)) << int(n);
        return 0;
    });
}

}  // namespace
