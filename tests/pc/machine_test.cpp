// The stand-in PC's core: clock, interval timer, interrupt delivery,
// process, child programs, DPMI real-mode calls.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;

// Command 0x36 selects counter 0, low byte then high byte, mode 3; a divisor of 0 is loaded as 0
// 0, which counts as 65536.
void programDivisor(uint32_t divisor) {
    pc::outp(0x43, 0x36);
    pc::outp(0x40, static_cast<uint8_t>(divisor));
    pc::outp(0x40, static_cast<uint8_t>(divisor >> 8));
}

// Idling moves virtual time forward until t.
void runUntil(int64_t t) {
    while (pc::nowNanos() < t) pc::idle();
}

std::vector<int64_t> g_times;
// Records each tick's time and sends a non-specific end of interrupt (0x20) to the controller at
// port 0x20.
void recordingHandler(pc::Regs&) {
    g_times.push_back(pc::nowNanos());
    pc::outp(0x20, 0x20);
}

TEST(Pit, DivisorGivesTickRate) {
    struct Row {
        uint32_t divisor;
        int64_t milliHz;
        uint64_t perSecond;
    };
    // The rate is about 1,193,182 Hz divided by the divisor: 4773 gives 249.985 Hz, so milliHz is
    // 249985 and 249 ticks land in the first second; divisors 0 and 65535 both give 18206.
    const Row rows[] = {
        {4773, 249985, 249}, {0, 18206, 18}, {65535, 18206, 18}, {1193, 1000152, 1000}, {11932, 99998, 99},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        g_times.clear();
        m.run([&] {
            pc::setVector(0x08, recordingHandler);
            programDivisor(row.divisor);
            int64_t start = pc::nowNanos();
            runUntil(start + 2 * pc::kNanosPerSecond);
            size_t inFirstSecond = 0;
            for (int64_t t : g_times) inFirstSecond += t <= start + pc::kNanosPerSecond;
            EXPECT_EQ(m.pit.milliHz(), row.milliHz) << "divisor " << row.divisor;
            EXPECT_EQ(inFirstSecond, row.perSecond) << "divisor " << row.divisor;
            return 0;
        });
    }
}

pc::Handler g_previous = nullptr;
int g_ticks = 0;

// Thirteen ticks out of fourteen are acknowledged here; the fourteenth goes to the BIOS handler,
// which acknowledges the controller itself without adding to the eoi counter.
void chainingHandler(pc::Regs& regs) {
    if (++g_ticks % 14 == 0) {
        g_previous(regs);  // the BIOS acknowledges the controller itself
        return;
    }
    pc::outp(0x20, 0x20);
}

TEST(Interrupts, ChainingEveryFourteenthTick) {
    pc::Machine m(quiet());
    g_ticks = 0;
    m.run([&] {
        g_previous = pc::getVector(0x08);
        EXPECT_EQ(g_previous, pc::Machine::biosHandler(0x08));
        pc::setVector(0x08, chainingHandler);
        programDivisor(4773);
        uint64_t eoi = m.counters.eoi, bios = m.counters.biosTimerTicks;
        while (g_ticks < 14) pc::idle();
        // Over 14 ticks that gives 13 acknowledgements and 1 BIOS tick.
        EXPECT_EQ(m.counters.eoi - eoi, 13u);
        EXPECT_EQ(m.counters.biosTimerTicks - bios, 1u);
        pc::setVector(0x08, g_previous);
        return 0;
    });
}

TEST(Interrupts, HeldOffAreDeliveredLaterAndNoneLost) {
    pc::Machine m(quiet());
    g_times.clear();
    m.run([&] {
        pc::setVector(0x08, recordingHandler);
        programDivisor(4773);
        pc::disable();
        int64_t start = pc::nowNanos();
        // One tick at divisor 4773 lasts about 4.00024 ms, so 20.0025 ms covers five of them.
        m.clock().charge(5 * 4'000'500);  // a little over five ticks
        (void)pc::inp(0x61);
        // The port read is a point where interrupts could be delivered, but the flag is clear, so
        // nothing arrives until enable, when all five ticks arrive at once, each no earlier than
        // start + 20 ms.
        EXPECT_TRUE(g_times.empty());
        pc::enable();
        EXPECT_EQ(g_times.size(), 5u);
        for (int64_t t : g_times) EXPECT_GE(t, start + 5 * 4'000'000);
        return 0;
    });
}

void silentHandler(pc::Regs&) { ++g_ticks; }

TEST(Interrupts, NoEndOfInterruptBlocksTheLine) {
    pc::Machine m(quiet());
    m.run([&] {
        g_ticks = 0;
        pc::setVector(0x08, silentHandler);
        programDivisor(4773);
        // About five ticks fall due in 20 ms, but with no acknowledgement the line stays in
        // service after the first.
        runUntil(pc::nowNanos() + 20'000'000);
        EXPECT_EQ(g_ticks, 1);  // in service until acknowledged
        pc::outp(0x20, 0x20);   // the pending ticks follow, one per acknowledgement
        EXPECT_EQ(g_ticks, 2);
        return 0;
    });
}

// Command 0x80 latches counter 2, so the low and high bytes read from port 0x42 belong to the same
// count.
uint16_t readCounter2() {
    pc::outp(0x43, 0x80);
    uint8_t lo = pc::inp(0x42);
    uint8_t hi = pc::inp(0x42);
    return static_cast<uint16_t>(lo | (hi << 8));
}

TEST(Pit, StopwatchMeasuresVirtualTime) {
    pc::MachineConfig c = quiet();
    // Each pc call costs 1 µs of virtual time, so the port calls inside the gated window add a few
    // counts.
    c.callCostNanos = 1000;
    pc::Machine m(c);
    m.run([&] {
        // Bit 0 of port 0x61 gates counter 2; 0xB0 selects counter 2, low then high byte, mode 0,
        // loaded here with 0xFFFF while the gate is off.
        pc::outp(0x61, pc::inp(0x61) & 0xFE);
        pc::outp(0x43, 0xB0);
        pc::outp(0x42, 0xFF);
        pc::outp(0x42, 0xFF);
        pc::disable();
        pc::outp(0x61, pc::inp(0x61) | 1);
        m.clock().charge(10'000'000);  // 10 ms
        pc::outp(0x61, pc::inp(0x61) & 0xFE);
        pc::enable();
        uint32_t elapsed = 0xFFFFu - readCounter2();
        // 10 ms is 11931.8 counts; the port calls inside the window add a few.
        EXPECT_GE(elapsed, 11931u);
        // 10 ms at about 1.193 MHz is 11931.8 counts; the port calls inside the window can add at
        // most 12 more.
        EXPECT_LE(elapsed, 11931u + 12u);
        // The gate is off: the count stands still.
        m.clock().charge(5'000'000);
        EXPECT_EQ(0xFFFFu - readCounter2(), elapsed);
        return 0;
    });
}

// A small workload whose trace must be the same on every run.
std::vector<int64_t> tracedRun() {
    // A workload whose trace is the time of each tick, followed by the final time and the number
    // of port reads; the loop never returns and only the scripted stop at 200 ms, with code 5,
    // ends it.
    pc::Machine m(quiet());
    pc::Script script;
    std::string error;
    EXPECT_TRUE(pc::parseScript("10ms key press Enter\n+30ms key press Esc\n200ms stop 5\n", script, error)) << error;
    m.setScript(script);
    g_times.clear();
    int code = m.run([&] {
        pc::setVector(0x08, recordingHandler);
        programDivisor(4773);
        for (;;) {
            for (int i = 0; i < 37; ++i) (void)pc::inp(0x3DA);
            pc::idle();
        }
        return 0;
    });
    EXPECT_EQ(code, 5);
    std::vector<int64_t> trace = g_times;
    trace.push_back(m.now());
    trace.push_back(static_cast<int64_t>(m.counters.portReads));
    return trace;
}

TEST(Clock, VirtualRunIsBitIdenticalTwice) {
    std::vector<int64_t> first = tracedRun();
    std::vector<int64_t> second = tracedRun();
    // At about 250 Hz, 200 ms gives roughly 50 ticks, so the trace is well over 40 entries.
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, second);
}

TEST(Machine, StopAfterTicksEndsTheProgram) {
    pc::Machine m(quiet());
    // The run ends with exit code 9 once 30 timer interrupts have been delivered.
    m.stopAfterTicks(30, 9);
    int code = m.run([] {
        for (;;) pc::idle();
        return 0;
    });
    EXPECT_EQ(code, 9);
    EXPECT_EQ(m.counters.timerInterrupts, 30u);
}

TEST(Machine, AStopEndsTheWholeProgramFromInsideAChildOrAHandler) {
    {
        pc::Machine m(quiet());
        pc::Script script;
        std::string error;
        ASSERT_TRUE(pc::parseScript("10ms stop 6\n", script, error)) << error;
        m.setScript(script);
        // The child never returns; the stop at 10 ms ends the whole run with code 6, and the
        // parent's return of 99 is never reached.
        m.registerProgram("child", [](int, const char* const*) {
            for (;;) pc::idle();
            return 0;
        });
        int code = m.run([] {
            pc::spawn("CHILD.EXE", 0, nullptr);
            for (int i = 0; i < 1000; ++i) pc::idle();
            return 99;  // the stop was lost with the child
        });
        EXPECT_EQ(code, 6);
    }
    {
        pc::Machine m(quiet());
        m.stopAfterTicks(3, 4);
        int code = m.run([] {
            // The stop takes effect at the handler's port write, and the interrupt flag is enabled
            // again once the run has ended.
            pc::setVector(0x08, recordingHandler);  // ends inside the handler, at its port write
            for (;;) pc::idle();
            return 0;
        });
        EXPECT_EQ(code, 4);
        EXPECT_TRUE(m.interruptsEnabled());
    }
    {
        // A destructor that calls DOS (a file closed on the way out) while
        // the stop unwinds the program: the stop is not thrown again.
        struct ClosesOnTheWayOut {
            // pc::idle runs inside a destructor while the stop unwinds the program, and the run
            // still returns 5.
            ~ClosesOnTheWayOut() { pc::idle(); }
        };
        pc::Machine m(quiet());
        m.stopAfterTicks(3, 5);
        int code = m.run([] {
            ClosesOnTheWayOut file;
            for (;;) pc::idle();
            return 0;
        });
        EXPECT_EQ(code, 5);
    }
}

// Each level is a call through g_deeper; at depth 0, pc::exit ends the program with 3 from 21
// frames down.
int deepExit(int depth);
int (*volatile g_deeper)(int) = deepExit;
int deepExit(int depth) {
    if (depth <= 0) pc::exit(3);
    return g_deeper(depth - 1) + 1;
}

TEST(Process, ExitCodeAndStandardOutput) {
    pc::Machine m(quiet());
    int code = m.run([] {
        pc::printf("line %d\n", 1);
        pc::puts("two");
        pc::putchar('!');
        return deepExit(20);
    });
    EXPECT_EQ(code, 3);
    // Output from printf, puts and putchar is gathered in order, with puts adding its newline.
    EXPECT_EQ(m.stdoutText(), "line 1\ntwo\n!");
    // The same machine can run a second program, and run returns that program's value.
    EXPECT_EQ(m.run([] { return 42; }), 42);
}

TEST(Process, ChildProgramsAndTheCommandInterpreter) {
    pc::Machine m(quiet());
    // The path C:\KX\SETUP.EXE reaches the program registered as "setup"; its pc::exit(7) ends
    // only the child, and spawn returns 7.
    m.registerProgram("setup", [](int argc, const char* const* argv) {
        EXPECT_EQ(argc, 1);
        EXPECT_STREQ(argv[0], "C:\\KX\\KALIX.INI");
        pc::exit(7);  // ends the child only
        return 0;
    });
    int code = m.run([] {
        const char* args[] = {"C:\\KX\\KALIX.INI"};
        EXPECT_EQ(pc::spawn("C:\\KX\\SETUP.EXE", 1, args), 7);
        // An unregistered program gives -1; system accepts "cls", counted in clsCount, and refuses
        // any other command with -1.
        EXPECT_EQ(pc::spawn("C:\\KX\\OTHER.EXE", 0, nullptr), -1);
        EXPECT_EQ(pc::system("cls"), 0);
        EXPECT_EQ(pc::system("format c:"), -1);
        return 1;
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(m.clsCount, 1);
    ASSERT_EQ(m.spawnLog.size(), 2u);
    // Both spawns are logged, the failed one included, each entry being the path followed by its
    // arguments.
    EXPECT_EQ(m.spawnLog[0], "C:\\KX\\SETUP.EXE C:\\KX\\KALIX.INI");
}

// The real-mode service returns BX + 1 in AX, marks DI if a pointer came with the call, and sets
// the carry flag.
void realModeService(pc::Regs& regs) {
    regs.setAx(static_cast<uint16_t>(regs.bx() + 1));
    regs.setDi(static_cast<uint16_t>(regs.ptr != nullptr ? 0x1234 : 0));
    regs.setCarry(true);
}

// DPMI function 0300h, with the interrupt number in BL, runs the real-mode interrupt with the
// registers in the structure and writes them back there; the caller's clear carry flag means the
// call itself succeeded.
TEST(Dpmi, SimulatedRealModeInterruptPassesRegisters) {
    pc::Machine m(quiet());
    m.run([] {
        pc::setVector(0x60, realModeService);
        pc::RealModeCall rmc{};
        rmc.ebx = 41;
        rmc.es = 0x2000;
        pc::Regs regs;
        regs.setAx(0x0300);
        regs.setBl(0x60);
        regs.ptr = &rmc;
        pc::int86(0x31, regs);
        EXPECT_FALSE(regs.carry());
        EXPECT_EQ(rmc.eax & 0xFFFF, 42u);
        EXPECT_EQ(rmc.edi & 0xFFFF, 0x1234u);
        // The carry flag set by the service comes back as bit 0 of the structure's flags.
        EXPECT_EQ(rmc.flags & 1, 1);
        return 0;
    });
}

// A range is accepted only if it fits below kLowMemorySize: 0xA0000 with 0x10000 bytes fits, while
// a start at the limit or a start plus size that overflows gives nullptr.
TEST(Memory, LinearAddressesStayInsideTheFirstMegabyte) {
    pc::Machine m(quiet());
    EXPECT_NE(m.linear(0x417, 1), nullptr);
    EXPECT_NE(m.linear(0xA0000, 0x10000), nullptr);
    EXPECT_EQ(m.linear(pc::Machine::kLowMemorySize, 1), nullptr);
    EXPECT_EQ(m.linear(0xFFFFFFFFu, 2), nullptr);
    EXPECT_EQ(m.linear(0x100, 0xFFFFFFFFu), nullptr);
}

}  // namespace
