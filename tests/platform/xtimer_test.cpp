// XTIMER: the interrupt handler (ticks, chaining, byte clock, callback),
// taking ticks, the frame pacer and the checks.
#include <gtest/gtest.h>

#include <string>

#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "pc/machine.h"
#include "tests/platform/xio_fixture.h"
#include "tests/support/programstate.h"

namespace {

using xiotest::quiet;

// Lets the machine run until `n` more timer interrupts have been delivered.
void runTicks(pc::Machine& m, uint64_t n) {
    // The target is taken from the current count, so interrupts delivered before the call are not
    // counted; each idle lets the machine advance until enough ticks have arrived.
    uint64_t end = m.counters.timerInterrupts + n;
    while (m.counters.timerInterrupts < end) pc::idle();
}

// The read-ahead as the pacer sees it: `g_readBytes` is read by the next step.
int32_t g_readBytes = 0;
// Counts calls of the fake step, so a row can check how often the pacer stepped the stream.
int g_steps = 0;
// Hands the pending read-ahead to the first step after a row sets it and then clears it, so later
// steps in the same wait read nothing.
int32_t fakeStreamStep(int32_t*, uint16_t*) {
    ++g_steps;
    int32_t bytes = g_readBytes;
    g_readBytes = 0;
    return bytes;
}

class XTimer : public ProgramStateTest {};

TEST_F(XTimer, FrameLastsThePeriodLessTheTicksReadAhead) {
    struct Row {
        const char* what;
        bool pacing;
        int16_t period;
        int32_t bytesRead;  // by the first step of the measured frame
        int32_t bytesPerTick;
        uint64_t ticks;     // timer interrupts the frame lasts
    };
    // Worked rows: 16384 bytes at 8192 a tick is 2 ticks read ahead, so the frame lasts 20 - 2 =
    // 18; 8191 bytes is 0 whole ticks, so the frame stays 20; 40000 bytes at 1 a tick is more than
    // the period, so the frame ends at once.
    const Row rows[] = {
        {"period 20", true, 20, 0, 8192, 20},
        {"16384 bytes at 8192 a tick", true, 20, 16384, 8192, 18},
        {"8191 bytes: less than a tick", true, 20, 8191, 8192, 20},
        {"period 1", true, 1, 0, 8192, 1},
        {"period 240", true, 240, 0, 8192, 240},
        {"pacing off", false, 20, 0, 8192, 0},
        {"bytes per tick 0: no correction", true, 20, 16384, 0, 20},
        {"bytes per tick below 0: no correction", true, 20, 16384, -5, 20},
        {"a huge read ends the frame at once", true, 20, 40000, 1, 0},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        m.run([&] {
            // The fake step is set before installing, so the pacer steps it and not the real
            // stream.
            XTimerSetStreamStepForTest(fakeStreamStep);
            XStreamBytesPerTick() = row.bytesPerTick;
            XTimerByteClock() = 0;
            XTimerInstall(nullptr);
            XTimerSetFramePeriod(row.period);
            if (row.pacing) XTimerPacingOn();
            else XTimerPacingOff();
            // This first wait lines the frame up on a tick, so the measured frame starts counting
            // from a clean boundary.
            XTimerWaitFrame();  // ends on a tick
            uint64_t start = m.counters.timerInterrupts;
            g_readBytes = row.bytesRead;
            g_steps = 0;
            XTimerWaitFrame();
            EXPECT_EQ(m.counters.timerInterrupts - start, row.ticks) << row.what;
            // A finished wait leaves no frame ticks pending, whatever the row.
            EXPECT_EQ(XTimerFrameTicks(), 0) << row.what;
            // The bytes read by the step are added to the byte clock, which was zeroed above, even
            // when pacing is off.
            EXPECT_EQ(XTimerByteClock(), row.bytesRead) << row.what << ": the read counts in the byte clock";
            if (!row.pacing) {
                // Without pacing the wait steps the stream once and returns after no ticks.
                EXPECT_EQ(g_steps, 1) << row.what;
            }
            // The next frame has the full period again.
            if (row.pacing) {
                // The read-ahead was used up by one frame only, so the following frame runs for
                // the whole period.
                start = m.counters.timerInterrupts;
                XTimerWaitFrame();
                EXPECT_EQ(m.counters.timerInterrupts - start, static_cast<uint64_t>(row.period)) << row.what;
            }
            XTimerRemove();
            return 0;
        });
    }
}

TEST_F(XTimer, EveryFourteenthTickGoesToTheBiosClock) {
    pc::Machine m(quiet());
    m.run([&] {
        // The PIT starts at the BIOS divisor of 65536 and installing reprograms it to 4773.
        EXPECT_EQ(m.pit.divisor(), 65536u);
        XTimerInstall(nullptr);
        EXPECT_EQ(m.pit.divisor(), 4773u);
        EXPECT_NE(pc::getVector(0x08), pc::Machine::biosHandler(0x08));
        uint64_t eoi = m.counters.eoi, bios = m.counters.biosTimerTicks;
        // Of 14 ticks, one is chained to the BIOS handler and the other 13 are acknowledged with
        // an EOI.
        runTicks(m, 14);
        EXPECT_EQ(m.counters.biosTimerTicks - bios, 1u);
        EXPECT_EQ(m.counters.eoi - eoi, 13u);
        // After 42 ticks in all, 3 have been chained (at ticks 14, 28 and 42) and the other 39
        // acknowledged.
        runTicks(m, 28);
        EXPECT_EQ(m.counters.biosTimerTicks - bios, 3u);
        EXPECT_EQ(m.counters.eoi - eoi, 39u);
        // Taking returns every tick since install and clears the count, so a second take gives 0.
        EXPECT_EQ(XTimerTakeTicks(), 42);
        EXPECT_EQ(XTimerTakeTicks(), 0);

        XTimerRemove();
        EXPECT_EQ(m.pit.divisor(), 65536u);
        EXPECT_EQ(pc::getVector(0x08), pc::Machine::biosHandler(0x08));
        // Removing again must not overwrite the restored BIOS vector.
        XTimerRemove();  // a second time changes nothing
        EXPECT_EQ(pc::getVector(0x08), pc::Machine::biosHandler(0x08));
        runTicks(m, 3);
        EXPECT_EQ(XTimerTakeTicks(), 0) << "nothing counts once removed";
        return 0;
    });
}

void OwnTimerHandler(pc::Regs&) {}

// Another program's timer set-up survives a removal of a timer that was
// never installed.
TEST_F(XTimer, RemoveBeforeInstallChangesNothing) {
    pc::Machine m(quiet());
    m.run([&] {
        // Command 36h programs PIT channel 0 for a low byte then a high byte, so E8h then 03h load
        // the divisor 03E8h, that is 1000.
        pc::outp(0x43, 0x36);
        pc::outp(0x40, 0xE8);
        pc::outp(0x40, 0x03);  // 1000
        pc::setVector(0x08, OwnTimerHandler);
        XTimerRemove();
        EXPECT_EQ(m.pit.divisor(), 1000u);
        EXPECT_EQ(pc::getVector(0x08), &OwnTimerHandler);
        return 0;
    });
}

int g_callbacks = 0;
bool g_callbackWithInterrupts = false;
// The flag is ORed, so a single call made with interrupts enabled sets it for good.
void countingCallback(pc::Regs&) {
    ++g_callbacks;
    g_callbackWithInterrupts |= pc::interruptsEnabled();
}

TEST_F(XTimer, ByteClockGrowsInInterruptTimeOnlyWithACallback) {
    pc::Machine m(quiet());
    m.run([&] {
        XTimerInstall(nullptr);
        runTicks(m, 30);
        // Without a callback the byte clock stays at 0 however many ticks pass.
        EXPECT_EQ(XTimerByteClock(), 0);
        XTimerRemove();

        g_callbacks = 0;
        XStreamBytesPerTick() = 3000;
        XTimerInstall(countingCallback);
        runTicks(m, 30);
        EXPECT_EQ(g_callbacks, 30);
        EXPECT_FALSE(g_callbackWithInterrupts);
        // 30 ticks at 3000 bytes a tick give 90000 in the byte clock.
        EXPECT_EQ(XTimerByteClock(), 90000);
        XTimerByteClock() -= 90000;  // the callback's owner consumes it

        // Reinstalling keeps the callback, the tick count and the countdown.
        XTimerRemove();
        // Reinstalling brings back the earlier callback without naming it.
        XTimerReinstall();
        uint64_t bios = m.counters.biosTimerTicks;
        runTicks(m, 12);
        // The chaining countdown carried over from 30 ticks, so the next chained tick is tick 42,
        // inside these 12.
        EXPECT_EQ(m.counters.biosTimerTicks - bios, 1u) << "30 + 12 ticks: the third chained tick";
        EXPECT_EQ(g_callbacks, 42);
        // 12 more ticks at 3000 bytes give 36000, added to the zero left after the 90000 was taken
        // off.
        EXPECT_EQ(XTimerByteClock(), 36000);
        EXPECT_EQ(XTimerTakeTicks(), 42);
        XTimerRemove();
        return 0;
    });
}

TEST_F(XTimer, TakingAndAccountingTicks) {
    pc::Machine m(quiet());
    m.run([&] {
        XTimerInstall(nullptr);
        runTicks(m, 5);
        // Accounting returns the pending ticks and also adds them to both the frame and total
        // counts.
        EXPECT_EQ(XTimerAccountTicks(), 5);
        EXPECT_EQ(XTimerFrameTicks(), 5);
        EXPECT_EQ(XTimerTotalTicks(), 5);
        runTicks(m, 3);
        // The 3 ticks taken here never reach the total, and taking leaves nothing for accounting.
        EXPECT_EQ(XTimerTakeTicks(), 3) << "taken, not accounted";
        EXPECT_EQ(XTimerTotalTicks(), 5);
        EXPECT_EQ(XTimerAccountTicks(), 0);

        // More than 32767 pending ticks give 32767, not a negative count.
        runTicks(m, 40000);
        // 40000 pending ticks are clamped to 32767 so the 16-bit result stays positive; the excess
        // is dropped, not kept.
        EXPECT_EQ(XTimerTakeTicks(), 32767);
        EXPECT_EQ(XTimerTakeTicks(), 0);
        XTimerRemove();
        return 0;
    });
}

// Each entry runs its code and expects the named check code, or 0 when the call must pass; periods
// 1 to 240 are accepted.
TEST_F(XTimer, MisuseEndsTheProgramWithItsCheck) {
    xiotest::expectChecks({
        {"install twice", [] { XTimerInstall(nullptr); XTimerInstall(nullptr); }, XERR_CREATE_MODULE},
        {"reinstall while installed", [] { XTimerInstall(nullptr); XTimerReinstall(); }, XERR_CREATE_MODULE},
        {"remove before install", [] { XTimerRemove(); }, 0},
        {"period 0", [] { XTimerSetFramePeriod(0); }, XERR_BOUNDS},
        {"period 241", [] { XTimerSetFramePeriod(241); }, XERR_BOUNDS},
        {"period -1", [] { XTimerSetFramePeriod(-1); }, XERR_BOUNDS},
        {"period 240", [] { XTimerSetFramePeriod(240); }, 0},
        {"period 1", [] { XTimerSetFramePeriod(1); }, 0},
    });
}

TEST_F(XTimer, WithTheCheckOffABadPeriodIsIgnored) {
    pc::Machine m(quiet());
    m.run([&] {
        XTimerSetStreamStepForTest(fakeStreamStep);
        // With the check level at 0, bad periods and a second install are ignored instead of
        // ending the program.
        XLibSetCheckLevel(0);
        XTimerInstall(nullptr);
        XTimerSetFramePeriod(5);
        XTimerSetFramePeriod(0);
        XTimerSetFramePeriod(300);
        XTimerInstall(countingCallback);  // ignored: still installed once
        XTimerWaitFrame();
        uint64_t start = m.counters.timerInterrupts;
        XTimerWaitFrame();
        // Periods 0 and 300 were ignored, so the frame still lasts the 5 ticks set before them.
        EXPECT_EQ(m.counters.timerInterrupts - start, 5u);
        XTimerRemove();
        EXPECT_EQ(pc::getVector(0x08), pc::Machine::biosHandler(0x08));
        // The check level is set back to 1 before the program ends.
        XLibSetCheckLevel(1);
        return 0;
    });
}

}  // namespace
