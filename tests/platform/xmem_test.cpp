/*
 * Exercises the memory manager's life cycle. XMemStartup takes its tables and blocks from a heap
 * that may be capped. XMemInit refuses incomplete pools or a second start. XMemShutdown reports
 * leaked pointers, handles and locks, then clears the active header. Tests that call XMemStartup
 * directly make their own pools and must XMemRelease them; the rest use the fixture's started
 * manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/xmem_fixture.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace {

// Output is not echoed, so printed reports are read back through stdoutText.
pc::MachineConfig QuietMachine() {
    pc::MachineConfig config;
    config.echoStdout = false;
    return config;
}

// Each test builds its own pools, so it takes only the program-state reset and not the fixture's
// started manager.
class XMemStartupTest : public ProgramStateTest {};

TEST_F(XMemStartupTest, BlocksAreTakenSmallerInSixteenthsWhenTheHeapIsShort) {
    pc::Machine machine(QuietMachine());
    // The two 4096-byte table requests together; each limit below is this plus what is left over
    // for blocks.
    constexpr int32_t kTables = 4096 + 4096;
    struct Row {
        int64_t limit;  // bytes the heap gives in all, -1 for no limit
        int32_t blockBytes;
        int16_t result;
        int32_t first, second;
    };
    // With 0x10000 + 0x8000 left after the tables, the first block gets 0x10000 and the second the
    // 0x8000 that remain. With 0x3000 left, the first gets three sixteenths and the second
    // nothing. With 0xFFF left, not even one sixteenth (0x1000) fits, so start-up fails. A request
    // of 8 bytes has no whole sixteenth to step down by.
    const Row rows[] = {
        {-1, 0x10000, 1, 0x10000, 0x10000},
        {kTables + 0x10000 + 0x8000, 0x10000, 1, 0x10000, 0x8000},
        {kTables + 0x3000, 0x10000, 1, 0x3000, 0},
        {kTables + 0xFFF, 0x10000, 0, 0, 0},
        {4096, 0x10000, 0, 0, 0},  // the pointer pool can't be had
        {0, 0x10000, 0, 0, 0},     // nor the link table
        {kTables + 4, 8, 0, 0, 0}, // too small to take sixteenths of
    };
    for (const Row& row : rows) {
        XMemSetHeapLimit(row.limit);
        XMemPools pools;
        const std::string name = std::to_string(row.limit);
        EXPECT_EQ(XMemStartup(&pools, 4096, 4096, row.blockBytes, 2), row.result) << name;
        EXPECT_EQ(pools.blockSizes[0], row.first) << name;
        EXPECT_EQ(pools.blockSizes[1], row.second) << name;
        EXPECT_EQ(pools.blocks[1] != nullptr, row.second != 0) << name;
        // A failed start must give back everything it took.
        if (row.result == 0) {
            EXPECT_EQ(pools.linkTable, nullptr) << name;
            EXPECT_EQ(pools.pointerPool, nullptr) << name;
            EXPECT_EQ(pools.blocks[0], nullptr) << name;
        }
        // Release clears the pools even after a failed start, so the next row starts empty.
        XMemRelease(&pools);
        EXPECT_EQ(pools.blocks[0], nullptr);
        EXPECT_EQ(pools.linkTableSize, 0);
    }
    XMemSetHeapLimit(-1);

    XMemPools pools;
    // A count of 9 blocks is refused by a bounds check that ends the program.
    EXPECT_TRUE(checktest::EndsWithCheck(machine, XERR_BOUNDS, [&] { XMemStartup(&pools, 4096, 4096, 0x1000, 9); }));
}

TEST_F(XMemStartupTest, InitRegistersEveryBlockAsPoolOneMemory) {
    pc::Machine machine(QuietMachine());
    XMemPools pools;
    ASSERT_EQ(XMemStartup(&pools, 4096, 2048, 0x8000, 3), 1);
    using Drop = void (*)(XMemPools&);
    // Each of these removes one part Init needs, and Init must refuse the copy that lacks it.
    const Drop drops[] = {
        [](XMemPools& p) { p.pointerPool = nullptr; },
        [](XMemPools& p) { p.linkTable = nullptr; },
        [](XMemPools& p) { p.blocks[0] = nullptr; },
    };
    for (Drop drop : drops) {
        // Breaks a copy, so the started pools stay whole for the real Init below.
        XMemPools broken = pools;
        drop(broken);
        EXPECT_EQ(XMemInit(&broken), 0);
    }
    EXPECT_EQ(XMemInit(nullptr), 0);

    ASSERT_EQ(XMemInit(&pools), 1);
    EXPECT_EQ(XMemActiveHeader->blockCount, 3);
    // The 2048-byte link table holds 256 records of 8 bytes, and each of the three blocks takes
    // one for its single free piece.
    EXPECT_EQ(XMemActiveHeader->spareLinks, 256 - 3);
    EXPECT_EQ(XMemActiveHeader->pageCount, 16);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(XMemActiveHeader->blocks[b].type, XMEM_TYPE_POOL1);
    EXPECT_EQ(XMemHdlTotalSize(), 3 * 0x8000);
    // No block is of type POOL2, so a POOL2 request gets no handle.
    EXPECT_EQ(XMemHdlAlloc(16, XMEM_TYPE_POOL2), 0);
    const XHandle h = XMemHdlAlloc(16, XMEM_TYPE_POOL1);
    EXPECT_NE(h, 0);
    XMemHdlFree(h);
    // Shutdown clears the active header but not the pools, which still need releasing.
    XMemShutdown();
    EXPECT_EQ(XMemActiveHeader, nullptr);
    XMemRelease(&pools);
}

using XMemInitTest = XMemFixture;

// A second start would drop every live handle and small pointer.
TEST_F(XMemInitTest, ASecondInitFailsItsCheckAndKeepsWhatIsLive) {
    const XHandle h = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    XMemHdlFill(h, 0x5A);
    void* p = XMemPtrAlloc(8);
    // At check level 1 the second Init ends the program with XERR_CREATE_MODULE; at level 0 it
    // only returns 0.
    EXPECT_TRUE(FailsCheck(XERR_CREATE_MODULE, [&] { XMemInit(&pools); }));
    XLibSetCheckLevel(0);
    EXPECT_EQ(XMemInit(&pools), 0);
    XLibSetCheckLevel(1);
    // Unchanged counts and intact contents show the refused Init reset nothing.
    EXPECT_EQ(XMemHandleCount, 1);
    EXPECT_EQ(XMemPointerCount, 1);
    EXPECT_TRUE(Holds(h, 0x5A));
    EXPECT_EQ(XMemPtrIsValid(p), 1);
    // The next allocation does not land on the live piece.
    const XHandle next = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    EXPECT_NE(next, h);
    EXPECT_TRUE(Holds(h, 0x5A));
    XMemHdlFree(next);
    XMemHdlFree(h);
    XMemPtrFree(p);
}

using XMemShutdownTest = XMemFixture;

TEST_F(XMemShutdownTest, LeaksAreReportedInOrderWithTheirCounts) {
    const XHandle h = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    XMemHdlAlloc(32, XMEM_TYPE_ANY);
    XMemPtrAlloc(8);
    XMemHdlLock(h);
    machine->clearStdout();
    // Reports come in the order pointers, handles, locks; both handles count, and the lock left on
    // h counts once.
    XMemShutdown();
    EXPECT_EQ(machine->stdoutText(),
              "Exiting with non-zero pointer count 1\n"
              "Exiting with non-zero handle count 2\n"
              "Exiting with non-zero lock count 1\n");
    EXPECT_EQ(XMemActiveHeader, nullptr);
}

TEST_F(XMemShutdownTest, CleanRunReportsNothingAndTheManagerIsGoneAfterwards) {
    const XHandle h = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    void* p = XMemPtrAlloc(8);
    XMemHdlLock(h);
    XMemHdlUnlock(h);
    XMemHdlFree(h);
    XMemPtrFree(p);
    machine->clearStdout();
    XMemShutdown();
    EXPECT_EQ(machine->stdoutText(), "");
    XMemShutdown();  // a second shut-down does nothing
    EXPECT_EQ(machine->stdoutText(), "");
    // After shutdown, allocations fail with XERR_NOT_CREATED at level 1 and return 0 or null at
    // level 0.
    EXPECT_TRUE(FailsCheck(XERR_NOT_CREATED, [] { XMemHdlAlloc(16, XMEM_TYPE_ANY); }));
    EXPECT_TRUE(FailsCheck(XERR_NOT_CREATED, [] { XMemPtrAlloc(16); }));
    XLibSetCheckLevel(0);
    EXPECT_EQ(XMemHdlAlloc(16, XMEM_TYPE_ANY), 0);
    EXPECT_EQ(XMemPtrAlloc(16), nullptr);
    EXPECT_EQ(XMemHdlTotalSize(), 0);
}

}  // namespace
