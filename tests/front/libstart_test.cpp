// The game's library start-up and shut-down: every module up after
// StartLibrary and down again after StopLibrary (a second start-up finds
// none of them running), the vectors put back exactly, Ctrl+C read as "c";
// memory that cannot be set up starts nothing; a check failing later runs
// the fatal shutdown once, before the report, with the sound engine stopped
// while the hooks are still in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/front/hooks.h"
#include "game/sound/kalix.h"
#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xview.h"
#include "pc/vga.h"
#include "tests/front/library_fixture.h"

namespace {

constexpr const char* kReport =
    "An unrecoverable error has occurred.  Please reboot your computer\nand rerun Vornax CD.\n";

// The machine's vectors of the timer and the three hooks.
std::vector<pc::Handler> Vectors(pc::Machine& m) {
    return {m.vector(0x08), m.vector(0x09), m.vector(0x1B), m.vector(0x23)};
}

std::vector<pc::Handler> BiosVectors() {
    return {pc::Machine::biosHandler(0x08), pc::Machine::biosHandler(0x09), pc::Machine::biosHandler(0x1B),
            pc::Machine::biosHandler(0x23)};
}

// A music engine that notes its terminate call and what the program looked
// like at that moment.
struct EngineAtTerminate {
    int calls = 0;
    bool hooksIn = false;
    bool memoryDown = false;
    bool poolsGiven = false;
    bool textMode = false;
    bool reported = false;
};
EngineAtTerminate engineSaw;
XMemPools* watchedPools = nullptr;

intptr_t WatchingEngine(int32_t op, const intptr_t*, int32_t) {
    if (op == pc::KX_OP_TERMINATE) {
        pc::Machine& m = pc::Machine::current();
        ++engineSaw.calls;
        engineSaw.hooksIn = m.vector(0x09) == KeyboardInterrupt && m.vector(0x23) == CtrlCInterrupt;
        engineSaw.memoryDown = XMemActiveHeader == nullptr;
        engineSaw.poolsGiven = watchedPools != nullptr && watchedPools->blocks[0] == nullptr;
        engineSaw.textMode = m.vga().textMode();
        engineSaw.reported = m.stdoutText().find("unrecoverable") != std::string::npos;
    }
    return 0;
}

class LibraryStart : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        engineSaw = EngineAtTerminate{};
        watchedPools = &pools;
        KxSetEntry(WatchingEngine);
    }
};

TEST_F(LibraryStart, BringsEveryModuleUpAndTakesThemAllDownAgain) {
    const std::vector<pc::Handler> before = Vectors(*machine);
    ASSERT_EQ(before, BiosVectors());
    Start();
    ASSERT_TRUE(Runs([&] {
        EXPECT_EQ(machine->vector(0x09), KeyboardInterrupt);
        EXPECT_EQ(machine->vector(0x1B), CtrlBreakInterrupt);
        EXPECT_EQ(machine->vector(0x23), CtrlCInterrupt);
        EXPECT_NE(machine->vector(0x08), pc::Machine::biosHandler(0x08)) << "the timer";
        EXPECT_EQ(XTimerInstalled(), 1);
        EXPECT_EQ(machine->vga().mode(), 0x13);
        XRect canvas{};
        XCanvasGetRect(&canvas);
        EXPECT_EQ(canvas.right, 320);
        EXPECT_EQ(canvas.bottom, 200);
        EXPECT_EQ(XCanvasIsDoubleBuffered(), 1);
        uint16_t scratch = 0;
        EXPECT_NE(XCanvasGetScratch(&scratch), 0u);
        EXPECT_EQ(scratch, 8192);
        EXPECT_NE(XViewGetCurrent(), nullptr);
        EXPECT_EQ(XDirtyIsTwoPage(), 1) << "the first frame is shown on both pages";

        StopLibrary();
        EXPECT_EQ(Vectors(*machine), before) << "vectors 08h, 09h, 1Bh and 23h as they were";
        EXPECT_EQ(XTimerInstalled(), 0);
        EXPECT_TRUE(machine->vga().textMode());
        EXPECT_EQ(XMemActiveHeader, nullptr);

        // Every module went down: starting them all again trips none of
        // their checks against a second start.
        EXPECT_TRUE(StartLibrary(&pools));
        StopLibrary();
        EXPECT_EQ(Vectors(*machine), before);
    }));
    started = false;
    EXPECT_EQ(XLibLastFailure().code, 0);
    EXPECT_EQ(machine->stdoutText(), "") << "the leak report";
    EXPECT_EQ(engineSaw.calls, 0) << "the engine is the driver's to stop";
}

TEST_F(LibraryStart, CtrlCReachesTheProgramAsC) {
    Start();
    ScriptFromNow({{20, "key down Ctrl"}, {40, "key press C"}, {60, "key up Ctrl"}});
    uint16_t key = 0;
    ASSERT_TRUE(Runs([&] {
        for (int frame = 0; frame < 100 && key == 0; ++frame) {
            XTimerWaitFrame();
            XIoPoll();
            key = XIoTakeKey();
        }
    }));
    EXPECT_EQ(key, 'c');
}

TEST_F(LibraryStart, MemoryThatCannotBeSetUpStartsNothing) {
    XMemPools none{};
    ASSERT_TRUE(Runs([&] {
        XLibStart();
        EXPECT_FALSE(StartLibrary(&none));
        EXPECT_EQ(machine->vector(0x09), KeyboardInterrupt) << "the hooks stay in";
        EXPECT_EQ(machine->vector(0x08), pc::Machine::biosHandler(0x08));
        EXPECT_TRUE(machine->vga().textMode());
        EXPECT_EQ(XMemActiveHeader, nullptr);
    }));
    // The next library call fails its check; the fatal shutdown it runs
    // finds no module to take down and puts the vectors back.
    EXPECT_TRUE(EndsWithCheck(XERR_NOT_CREATED, [] { XResOpenFile("resource\\dravon.pqd"); }));
    EXPECT_EQ(Vectors(*machine), BiosVectors());
    EXPECT_EQ(engineSaw.calls, 1);
    EXPECT_TRUE(engineSaw.hooksIn);
    EXPECT_EQ(machine->stdoutText(), kReport) << "the report alone";
}

TEST_F(LibraryStart, ACheckFailingAfterStartUpRunsTheFatalShutdownOnceBeforeTheReport) {
    Start();
    EXPECT_TRUE(EndsWithCheck(XERR_POINTER, [] { XResCloseFile(nullptr); }));
    EXPECT_EQ(engineSaw.calls, 1);
    EXPECT_TRUE(engineSaw.memoryDown) << "every module was down when the engine stopped";
    EXPECT_TRUE(engineSaw.textMode);
    EXPECT_TRUE(engineSaw.poolsGiven) << "the pools were given back first";
    EXPECT_TRUE(engineSaw.hooksIn) << "the engine stops before the vectors are restored";
    EXPECT_FALSE(engineSaw.reported) << "the shutdown runs before the report";
    EXPECT_EQ(Vectors(*machine), BiosVectors());
    EXPECT_EQ(pools.pointerPool, nullptr);
    EXPECT_EQ(machine->stdoutText(), kReport);

    // Nothing of the library is left running: it starts again whole.
    XLibClearFailure();
    MakePools();
    ASSERT_TRUE(Runs([&] {
        EXPECT_TRUE(StartLibrary(&pools));
        StopLibrary();
    }));
    EXPECT_EQ(XLibLastFailure().code, 0);
}

}  // namespace
