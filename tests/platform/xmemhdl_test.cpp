/*
 * Tests the handle allocator over blocks laid out by the fixture. A handle carries its block index
 * in its top four bits and, in its low twelve, one more than its link record's index. Each block's
 * records chain its pieces in address order, each with an offset and in-use and scratch flags.
 * Allocation picks the fitting block with the fewest free bytes, compacting a block and telling
 * registered callbacks when its free bytes are split; freeing merges neighbouring free pieces and
 * returns records to the spare list. Failed checks end the program depending on the check level,
 * and at level 0 calls fail softly instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/xmem_fixture.h"
#include "tests/support/programstate.h"

namespace {

using XMemHdlTest = XMemFixture;

// Link records in the tables these tests lay out, so record indexes 0 to 63 are the usable ones.
constexpr int32_t kRecords = 64;

// Requests round up to a multiple of 16: 17 gives 32 and 1000 gives 1008, while 208 already is
// one. Alloc fills new pieces with 0xA3, AllocZero with zeros, and AllocRaw leaves the fixture's
// 0x77.
TEST_F(XMemHdlTest, SizesRoundUpToSixteenAndNewMemoryIsFilled) {
    struct Row {
        int32_t request;
        int32_t size;
    };
    for (Row row : {Row{1, 16}, Row{16, 16}, Row{17, 32}, Row{208, 208}, Row{1000, 1008}}) {
        const XHandle h = XMemHdlAlloc(row.request, XMEM_TYPE_ANY);
        ASSERT_NE(h, 0) << row.request;
        EXPECT_EQ(XMemHdlSize(h), row.size) << row.request;
        EXPECT_TRUE(Holds(h, 0xA3)) << row.request;
        XMemHdlFree(h);
    }
    const XHandle zero = XMemHdlAllocZero(40, XMEM_TYPE_ANY);
    EXPECT_TRUE(Holds(zero, 0x00));

    UseBlocks({256});
    const XHandle raw = XMemHdlAllocRaw(40, XMEM_TYPE_ANY);
    EXPECT_TRUE(Holds(raw, 0x77));  // left as it was
    XMemHdlFree(raw);
    // Freeing the 40-byte raw request writes 0x53 over its 48 rounded bytes and stops at byte 48.
    EXPECT_TRUE(std::all_of(buffers[0].begin(), buffers[0].begin() + 48, [](uint8_t b) { return b == 0x53; }));
    EXPECT_EQ(buffers[0][48], 0x77);
}

TEST_F(XMemHdlTest, BlockWithLeastFreeBytesThatFitsIsChosenLowerIndexOnTie) {
    struct Row {
        std::vector<int32_t> blocks;
        int expected;  // block index, -1 for no handle
    };
    // For 64 bytes: in {100, 80} both fit and block 1 has fewer free bytes; {80, 80} ties and
    // block 0 wins; 48 bytes can't hold 64, so {48, 48} gives no handle; in {100, 80, 64} the
    // exact fit wins.
    const Row rows[] = {
        {{100, 80}, 1}, {{80, 80}, 0}, {{80, 100}, 0}, {{48, 100}, 1}, {{48, 48}, -1}, {{100, 80, 64}, 2},
    };
    for (const Row& row : rows) {
        UseBlocks(row.blocks);
        const XHandle h = XMemHdlAlloc(64, XMEM_TYPE_ANY);
        const std::string name = ::testing::PrintToString(row.blocks);
        if (row.expected < 0) {
            EXPECT_EQ(h, 0) << name;
        } else {
            ASSERT_NE(h, 0) << name;
            // The top four bits of a handle name its block.
            EXPECT_EQ(h >> 12, row.expected) << name;
        }
    }
}

TEST_F(XMemHdlTest, MemoryTypeDecidesWhichBlocksServe) {
    struct Row {
        uint16_t blockType;
        uint16_t requestType;
        bool served;
    };
    // An ANY block serves ANY and SCRATCH requests but not POOL1 or POOL2; a POOL1 block serves
    // POOL1 and ANY but not POOL2; a POOL2 block serves POOL2.
    const Row rows[] = {
        {XMEM_TYPE_ANY, XMEM_TYPE_ANY, true},       {XMEM_TYPE_ANY, XMEM_TYPE_SCRATCH, true},
        {XMEM_TYPE_ANY, XMEM_TYPE_POOL1, false},    {XMEM_TYPE_ANY, XMEM_TYPE_POOL2, false},
        {XMEM_TYPE_POOL1, XMEM_TYPE_POOL1, true},   {XMEM_TYPE_POOL1, XMEM_TYPE_POOL2, false},
        {XMEM_TYPE_POOL1, XMEM_TYPE_ANY, true},     {XMEM_TYPE_POOL2, XMEM_TYPE_POOL2, true},
    };
    for (const Row& row : rows) {
        UseBlocks({256}, row.blockType);
        const XHandle h = XMemHdlAlloc(32, row.requestType);
        EXPECT_EQ(h != 0, row.served) << row.blockType << " " << row.requestType;
        if (h != 0) {
            // Scratch requests mark their link with the scratch flag as well as in-use.
            const uint16_t scratch = row.requestType == XMEM_TYPE_SCRATCH ? XMEM_LINK_SCRATCH : 0;
            EXPECT_EQ(LinkOf(h).flags, XMEM_LINK_IN_USE | scratch);
        }
    }
}

// A held lock makes allocation a failed check at level 1 and a 0 at level 0; a lock taken and
// released first does not.
TEST_F(XMemHdlTest, AllocatingWhileAnythingIsLockedEndsTheProgram) {
    const int16_t locks = XMemLockCount;
    const XHandle h = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    EXPECT_TRUE(FailsCheck(XERR_HANDLE_MEMORY, [&] {
        XMemHdlLock(h);
        XMemHdlAlloc(16, XMEM_TYPE_ANY);
    }));
    // The lock taken inside the ended program is still held and must be released here.
    XMemHdlUnlock(h);
    EXPECT_TRUE(Completes([&] {
        XMemHdlLock(h);
        XMemHdlUnlock(h);
        EXPECT_NE(XMemHdlAlloc(16, XMEM_TYPE_ANY), 0);
    }));
    XLibSetCheckLevel(0);
    XMemHdlLock(h);
    EXPECT_EQ(XMemHdlAlloc(16, XMEM_TYPE_ANY), 0);
    XMemHdlUnlock(h);
    // Every lock above was matched by an unlock.
    EXPECT_EQ(XMemLockCount, locks);
}

// Callbacks that log what they hear.
std::string heard;
// Each logs the phase a compaction reports, tagged by the type the callback was registered for.
void HearAny(int16_t phase) { heard += "any" + std::to_string(phase) + " "; }
void HearPool1(int16_t phase) { heard += "pool1:" + std::to_string(phase) + " "; }
void HearPool2(int16_t phase) { heard += "pool2:" + std::to_string(phase) + " "; }

TEST_F(XMemHdlTest, AllocationCompactsABlockWhoseFreeBytesAreSplit) {
    heard.clear();
    UseBlocks({256});
    XHandle h[4];
    // Leaves h[0] at 0 and h[2] at 128 in the 256-byte block, with free 64-byte pieces at 64 and
    // 192.
    EveryOtherFreed(64, h);
    ASSERT_EQ(XMemComRegister(HearAny, XMEM_TYPE_ANY), 1);
    ASSERT_EQ(XMemComRegister(HearPool1, XMEM_TYPE_POOL1), 1);
    ASSERT_EQ(XMemComRegister(HearPool2, XMEM_TYPE_POOL2), 1);

    const XHandle fits = XMemHdlAlloc(64, XMEM_TYPE_ANY);  // a free piece fits: nothing moves
    EXPECT_EQ(heard, "");
    XMemHdlFree(fits);

    // 128 bytes are free but in two pieces, so the block is compacted. The ANY callback and the
    // one for the block's type, POOL1, hear phase 0, then both hear phase 1, while POOL2 hears
    // nothing. Used pieces move to the end in their old order, and big takes the 128 free bytes at
    // 0.
    const XHandle big = XMemHdlAlloc(128, XMEM_TYPE_ANY);
    ASSERT_NE(big, 0);
    EXPECT_EQ(heard, "any0 pool1:0 any1 pool1:1 ");
    EXPECT_EQ(OffsetOf(big), 0);
    EXPECT_EQ(OffsetOf(h[0]), 128);
    EXPECT_EQ(OffsetOf(h[2]), 192);
    EXPECT_TRUE(Holds(h[0], 0x11));
    EXPECT_TRUE(Holds(h[2], 0x33));
    EXPECT_EQ(Header().blocks[0].mem_free, 0);
    EXPECT_EQ(Chain(0).size(), 3u);
}

TEST_F(XMemHdlTest, FreeingInAnyOrderLeavesOneFreePieceAndReturnsTheRecords) {
    std::array<int, 3> order = {0, 1, 2};
    do {
        // Three 16-byte pieces fill the 48-byte block exactly.
        UseBlocks({48}, XMEM_TYPE_POOL1, kRecords);
        XHandle h[3];
        for (XHandle& x : h) x = XMemHdlAlloc(16, XMEM_TYPE_ANY);
        ASSERT_EQ(Header().blocks[0].mem_free, 0);
        // All six orders must merge the pieces back into one free piece at 0; one record in use
        // shows the merged pieces' records were returned.
        for (int i : order) XMemHdlFree(h[i]);
        const std::string name = ::testing::PrintToString(order);
        EXPECT_EQ(Chain(0), (std::vector<std::pair<int32_t, uint16_t>>{{0, 0}})) << name;
        EXPECT_EQ(Header().blocks[0].mem_free, 48) << name;
        EXPECT_EQ(Header().linksInUse, 1) << name;
        EXPECT_EQ(Header().spareLinks, kRecords - 1) << name;
    } while (std::next_permutation(order.begin(), order.end()));
}

// A long churn of allocations and frees in mixed orders, with compactions
// between: after every step each chain runs from offset 0 without two free
// pieces side by side, its free bytes match the block's count, and every
// live handle still holds its own byte.
TEST_F(XMemHdlTest, ChurnKeepsEveryChainWhole) {
    // Two blocks of 4096 and 2048 bytes, with 256 records.
    UseBlocks({4096, 2048}, XMEM_TYPE_POOL1, 256);
    struct Live {
        XHandle handle;
        uint8_t value;
    };
    std::vector<Live> live;
    uint32_t seed = 12345;
    // A fixed linear congruential sequence, so every run takes the same steps.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t r = next();
        // Three steps in five allocate, and a step always allocates when nothing is live.
        if (live.empty() || r % 5 < 3) {
            const XHandle h = XMemHdlAlloc(static_cast<int32_t>(1 + next() % 300), XMEM_TYPE_ANY);
            if (h != 0) {
                // Values run from 1 to 250, so no live piece holds zero.
                const uint8_t value = static_cast<uint8_t>(1 + live.size() % 250);
                XMemHdlFill(h, value);
                live.push_back({h, value});
            }
        } else {
            const size_t k = next() % live.size();
            XMemHdlFree(live[k].handle);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        }
        // Compacts every block once in each 500 steps.
        if (step % 500 == 499) XMemComCompactAll();
        for (int b = 0; b < 2; ++b) {
            const auto chain = Chain(b);
            ASSERT_FALSE(chain.empty());
            ASSERT_EQ(chain.front().first, 0) << "step " << step;
            int32_t freeBytes = 0;
            for (size_t i = 0; i < chain.size(); ++i) {
                // A piece ends where the next begins, or at the block's size for the last.
                const int32_t end = i + 1 < chain.size() ? chain[i + 1].first : (b == 0 ? 4096 : 2048);
                ASSERT_LT(chain[i].first, end) << "step " << step;
                const bool isFree = (chain[i].second & XMEM_LINK_IN_USE) == 0;
                if (isFree) freeBytes += end - chain[i].first;
                if (isFree && i + 1 < chain.size()) {
                    // Two free pieces must never sit side by side, because freeing merges them.
                    ASSERT_NE(chain[i + 1].second & XMEM_LINK_IN_USE, 0) << "step " << step;
                }
            }
            ASSERT_EQ(freeBytes, Header().blocks[b].mem_free) << "step " << step;
        }
        if (step % 100 == 0) {
            for (const Live& l : live) ASSERT_TRUE(Holds(l.handle, l.value)) << "step " << step;
        }
    }
    for (const Live& l : live) EXPECT_TRUE(Holds(l.handle, l.value));
}

TEST_F(XMemHdlTest, ResizeMovesOnlyWhenItMustAndKeepsTheData) {
    const int16_t handles = XMemHandleCount;
    struct Row {
        int32_t from;
        int32_t to;
        bool moved;
        int32_t size;  // 0: the handle was freed
    };
    // In these rows, shrinking keeps the piece when it saves less than 64 bytes: 208 to 150 rounds
    // to 160 and stays at 208, while 208 to 144 moves to a 144-byte piece. A size of 0 likewise
    // keeps a 32-byte piece but frees a 64-byte one. Growing moves: 48 to 200 gives 208, and 208
    // to 209 gives 224.
    const Row rows[] = {
        {208, 150, false, 208}, {208, 144, true, 144}, {32, 0, false, 32}, {64, 0, true, 0},
        {48, 200, true, 208},   {208, 208, false, 208}, {208, 209, true, 224},
    };
    for (const Row& row : rows) {
        XHandle h = XMemHdlAlloc(row.from, XMEM_TYPE_ANY);
        auto* p = static_cast<uint8_t*>(XMemHdlLock(h));
        // Writes each byte's index, so the kept prefix can be checked after a move.
        for (int32_t i = 0; i < row.from; ++i) p[i] = static_cast<uint8_t>(i);
        XMemHdlUnlock(h);
        const XHandle old = h;
        const std::string name = std::to_string(row.from) + " to " + std::to_string(row.to);
        ASSERT_EQ(XMemHdlResize(&h, row.to, XMEM_TYPE_ANY), 1) << name;
        EXPECT_EQ(h != old, row.moved) << name;
        if (row.size == 0) {
            EXPECT_EQ(h, 0) << name;
            continue;
        }
        EXPECT_EQ(XMemHdlSize(h), row.size) << name;
        p = static_cast<uint8_t*>(XMemHdlLock(h));
        // Only the smaller of the two sizes is carried over.
        for (int32_t i = 0; i < std::min(row.from, row.to); ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i)) << name;
        XMemHdlUnlock(h);
        XMemHdlFree(h);
    }
    // No handle leaks across the rows, including the one freed by a resize to 0.
    EXPECT_EQ(XMemHandleCount, handles);

    XHandle none = 0;
    // Resizing handle 0 allocates a new one: 100 rounds to 112.
    EXPECT_EQ(XMemHdlResize(&none, 100, XMEM_TYPE_ANY), 1);
    EXPECT_EQ(XMemHdlSize(none), 112);

    UseBlocks({256});
    XHandle h = XMemHdlAlloc(128, XMEM_TYPE_ANY);
    const XHandle kept = h;
    // 512 bytes can't fit the 256-byte block, so resize returns 0 and the handle is left as it
    // was.
    EXPECT_EQ(XMemHdlResize(&h, 512, XMEM_TYPE_ANY), 0);
    EXPECT_EQ(h, kept);
}

TEST_F(XMemHdlTest, ValidityLooksAtBlockAndRecordIndexOnly) {
    UseBlocks({256}, XMEM_TYPE_POOL1, kRecords);
    struct Row {
        XHandle handle;
        int16_t valid;
    };
    // With one block and 64 records: 0 names record -1, 0x0041 names record 64 past the table,
    // 0x1000 names block 1 and record -1, and 0x1001 and 0xF001 name blocks that don't exist.
    // 0x0001 and 0x0040 are the first and last records.
    const Row rows[] = {{0x0000, 0}, {0x1000, 0}, {0x0001, 1}, {0x0040, 1},
                        {0x0041, 0}, {0x1001, 0}, {0xF001, 0}};
    for (Row row : rows) EXPECT_EQ(XMemHdlIsValid(row.handle), row.valid) << std::hex << row.handle;
    const XHandle freed = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    XMemHdlFree(freed);
    // A freed handle stays valid, since only its indexes are looked at.
    EXPECT_EQ(XMemHdlIsValid(freed), 1);
}

TEST_F(XMemHdlTest, HandleChecksByLevel) {
    UseBlocks({256}, XMEM_TYPE_POOL1, kRecords);
    // At level 1, a null handle, a size of 0, an unknown type and a scratch AllocCopy each end the
    // program.
    EXPECT_TRUE(FailsCheck(XERR_HANDLE, [] { XMemHdlLock(0); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [] { XMemHdlAlloc(0, XMEM_TYPE_ANY); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [] { XMemHdlAlloc(16, 0x4000); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [] { XMemHdlAllocCopy("abc", 3, XMEM_TYPE_SCRATCH); }));
    // An out-of-range record index fails its check only at level 3.
    XLibSetCheckLevel(3);
    EXPECT_TRUE(FailsCheck(XERR_HANDLE, [] { XMemHdlSize(0x0041); }));
    // At level 0 the same calls return 0 or null, and the free does nothing.
    XLibSetCheckLevel(0);
    EXPECT_EQ(XMemHdlLock(0), nullptr);
    EXPECT_EQ(XMemHdlSize(0), 0);
    XMemHdlFree(0);
    EXPECT_EQ(XMemHdlAlloc(-4, XMEM_TYPE_ANY), 0);
}

// Handles whose block or link index lies outside the tables: at the
// default level every operation takes its soft failure and touches no
// memory; at level 3 they fail check 10.
TEST_F(XMemHdlTest, HandlesOutsideTheTablesAreRefusedAtEveryLevel) {
    UseBlocks({256}, XMEM_TYPE_POOL1, kRecords);
    const XHandle live = XMemHdlAlloc(64, XMEM_TYPE_ANY);
    XMemHdlFill(live, 0x11);
    // A copy of the block's bytes, to show that no call below writes into it.
    const std::vector<uint8_t> block = buffers[0];
    const int16_t handles = XMemHandleCount;
    const int16_t locks = XMemLockCount;
    const uint16_t spare = Header().spareLinks;
    struct Row {
        const char* what;
        XHandle handle;
    };
    // 0x0FFF names record 4094 and kRecords + 1 names record 64, both past the 64 records; 0x1001
    // and 0xF001 name blocks that aren't there.
    const Row rows[] = {
        {"last link index", 0x0FFF},
        {"first link past the records", static_cast<XHandle>(kRecords + 1)},
        {"second block of one", 0x1001},
        {"block 15", 0xF001},
    };
    for (const Row& row : rows) {
        const XHandle h = row.handle;
        EXPECT_TRUE(Completes([&] {
            EXPECT_EQ(XMemHdlSize(h), 0);
            EXPECT_EQ(XMemHdlLock(h), nullptr);
            XMemHdlUnlock(h);
            XMemHdlFill(h, 0xEE);
            XMemHdlFillN(h, 0xEE, 16);
            XMemHdlCopy(h, live);
            XMemHdlCopy(live, h);
            XMemHdlFree(h);
        })) << row.what;
        // Unchanged bytes, counts and spare records show that each call refused before touching
        // anything.
        EXPECT_EQ(buffers[0], block) << row.what;
        EXPECT_EQ(XMemHandleCount, handles) << row.what;
        EXPECT_EQ(XMemLockCount, locks) << row.what;
        EXPECT_EQ(Header().spareLinks, spare) << row.what;
    }
    XLibSetCheckLevel(3);
    for (const Row& row : rows) {
        const XHandle h = row.handle;
        EXPECT_TRUE(FailsCheck(XERR_HANDLE, [=] { XMemHdlSize(h); })) << row.what;
        EXPECT_TRUE(FailsCheck(XERR_HANDLE, [=] { XMemHdlFree(h); })) << row.what;
    }
    EXPECT_TRUE(Holds(live, 0x11));
}

TEST_F(XMemHdlTest, SixteenBlocksAtMost) {
    // Sixteen 32-byte blocks fill every block slot, and each takes one record for its free piece.
    UseBlocks(std::vector<int32_t>(16, 32), XMEM_TYPE_POOL1, kRecords);
    EXPECT_EQ(Header().blockCount, 16);
    std::vector<uint8_t> seventeenth(32);
    EXPECT_EQ(XMemHdlAddBlock(seventeenth.data(), 32, XMEM_TYPE_POOL1), 0);
    EXPECT_EQ(Header().blockCount, 16);
    EXPECT_EQ(Header().spareLinks, kRecords - 16);
    EXPECT_EQ(XMemHdlTotalSize(), 16 * 32);
}

TEST_F(XMemHdlTest, AllocCopyTakesTheBytes) {
    const char text[] = "twenty-one characters";
    // 21 characters plus the terminator make 22 bytes, rounded up to 32.
    const XHandle h = XMemHdlAllocCopy(text, sizeof text, XMEM_TYPE_POOL1);
    ASSERT_NE(h, 0);
    EXPECT_EQ(XMemHdlSize(h), 32);
    EXPECT_STREQ(static_cast<const char*>(XMemHdlLock(h)), text);
    XMemHdlUnlock(h);
}

TEST_F(XMemHdlTest, AHandleTableReadsAndWritesLittleEndianEntriesWithinItsSize) {
    // Three entries asked for, sixteen bytes given: eight entries.
    const uint8_t bytes[6] = {0x34, 0x12, 0x00, 0x00, 0xFF, 0xEE};
    // Six bytes round up to sixteen, which is eight two-byte entries. Entries read low byte first,
    // so bytes 0x34, 0x12 give 0x1234, and entry 2 is bytes 4 and 5, 0xEEFF.
    const XHandle table = XMemHdlAllocCopy(bytes, sizeof bytes, XMEM_TYPE_ANY);
    ASSERT_NE(table, 0);
    EXPECT_EQ(XMemHdlTableCount(table), 8);
    EXPECT_EQ(XMemHdlTableGet(table, 0), 0x1234);
    EXPECT_EQ(XMemHdlTableGet(table, 2), 0xEEFF);
    // Entry 7 is the last two bytes, 14 and 15.
    XMemHdlTableSet(table, 7, 0xA1B2);
    EXPECT_EQ(XMemHdlTableGet(table, 7), 0xA1B2);
    const auto* raw = static_cast<const uint8_t*>(XMemHdlLock(table));
    EXPECT_EQ(raw[14], 0xB2);
    EXPECT_EQ(raw[15], 0xA1);
    XMemHdlUnlock(table);
    // Outside the table, or without one: nothing read, nothing written.
    for (int32_t index : {-1, 8, 100}) {
        XMemHdlTableSet(table, index, 0x5555);
        EXPECT_EQ(XMemHdlTableGet(table, index), 0) << index;
    }
    raw = static_cast<const uint8_t*>(XMemHdlLock(table));
    // None of the refused indexes wrote its 0x5555 anywhere.
    EXPECT_EQ(std::count(raw, raw + 16, 0x55), 0);
    XMemHdlUnlock(table);
    EXPECT_EQ(XMemHdlTableCount(0), 0);
    EXPECT_EQ(XMemHdlTableGet(0, 0), 0);
    XMemHdlTableSet(0, 0, 1);
    // Table calls leave no lock behind, even when they refuse.
    EXPECT_EQ(XMemLockCount, 0);
    XMemHdlFree(table);
}

TEST_F(XMemHdlTest, SecondFreeOfAHandleWritesNothing) {
    UseBlocks({256}, XMEM_TYPE_POOL1, kRecords);
    const XHandle a = XMemHdlAlloc(64, XMEM_TYPE_ANY);
    const XHandle b = XMemHdlAlloc(64, XMEM_TYPE_ANY);
    const XHandle c = XMemHdlAlloc(64, XMEM_TYPE_ANY);
    XMemHdlFree(a);
    XMemHdlFree(b);  // b's record goes back to the spare list
    // d takes the merged 128-byte free piece, and b's record stays unused.
    const XHandle d = XMemHdlAlloc(128, XMEM_TYPE_ANY);  // the piece at offset 0, where a and b were
    ASSERT_EQ(OffsetOf(d), 0);
    XMemHdlFill(d, 0xDD);
    XMemHdlFill(c, 0xCC);
    const int16_t handles = XMemHandleCount;
    const int32_t used = Header().blocks[0].mem_used;

    // b's record is not in use, so a second free fails its check at level 1, and at level 0
    // returns without touching d, c or the counts.
    EXPECT_TRUE(FailsCheck(XERR_HANDLE_MEMORY, [&] { XMemHdlFree(b); }));
    XLibSetCheckLevel(0);
    XMemHdlFree(b);
    EXPECT_TRUE(Holds(d, 0xDD));
    EXPECT_TRUE(Holds(c, 0xCC));
    EXPECT_EQ(XMemHandleCount, handles);
    EXPECT_EQ(Header().blocks[0].mem_used, used);
}

TEST_F(XMemHdlTest, FillAndCopyStayInsideThePieces) {
    // b sits between a and c, so any write past b's 32 bytes would show in a neighbour.
    UseBlocks({96}, XMEM_TYPE_POOL1, kRecords);
    const XHandle a = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    const XHandle b = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    const XHandle c = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    XMemHdlFill(a, 0x11);
    XMemHdlFill(c, 0x33);
    struct Row {
        int32_t n;
        int32_t written;
    };
    // Negative and zero counts write nothing; a count past the piece is clamped to its 32 bytes.
    for (Row row : {Row{-5, 0}, Row{0, 0}, Row{10, 10}, Row{32, 32}, Row{1000, 32}}) {
        XMemHdlFill(b, 0x22);
        XMemHdlFillN(b, 0xEE, row.n);
        const uint8_t* p = static_cast<const uint8_t*>(XMemHdlLock(b));
        for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(p[i], i < row.written ? 0xEE : 0x22) << row.n << " at " << i;
        XMemHdlUnlock(b);
        EXPECT_TRUE(Holds(a, 0x11) && Holds(c, 0x33)) << row.n;
    }

    XMemHdlFill(b, 0x22);
    XMemHdlCopyN(b, a, 1000);  // too long: clamped at the default level
    EXPECT_TRUE(Holds(b, 0x11));
    EXPECT_TRUE(Holds(c, 0x33));
    // At level 2, a copy length over 32 or below 0 fails a bounds check instead of being clamped.
    XLibSetCheckLevel(2);
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XMemHdlCopyN(b, a, 33); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XMemHdlCopyN(b, a, -1); }));
    EXPECT_TRUE(Holds(c, 0x33));
}

TEST_F(XMemHdlTest, CopyAndMoveTakeTheSmallerSize) {
    UseBlocks({128}, XMEM_TYPE_POOL1, kRecords);
    const XHandle big = XMemHdlAlloc(32, XMEM_TYPE_ANY);
    const XHandle small = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    XMemHdlFill(big, 0xB0);
    XMemHdlFill(small, 0x50);
    // The first argument is the destination; only the 16 bytes of the smaller piece are copied.
    XMemHdlCopy(big, small);
    const uint8_t* p = static_cast<const uint8_t*>(XMemHdlLock(big));
    EXPECT_EQ(p[15], 0x50);
    EXPECT_EQ(p[16], 0xB0);
    XMemHdlUnlock(big);
    XMemHdlFill(big, 0xB1);
    // Move also stops at the smaller size, here all of small.
    XMemHdlMove(small, big);
    EXPECT_TRUE(Holds(small, 0xB1));
    // Copying or moving a piece onto itself leaves it unchanged.
    XMemHdlMove(small, small);
    XMemHdlCopy(small, small);
    EXPECT_TRUE(Holds(small, 0xB1));
}

TEST_F(XMemHdlTest, CompactionPacksUsedPiecesAtTheEndInOrder) {
    UseBlocks({128}, XMEM_TYPE_POOL1, kRecords);
    XHandle h[8];
    for (int i = 0; i < 8; ++i) {
        h[i] = XMemHdlAlloc(16, XMEM_TYPE_ANY);
        XMemHdlFill(h[i], static_cast<uint8_t>(i));
    }
    // Freeing 0, 2, 3 and 6 leaves seven pieces: free, 1, free (2 and 3 merged), 4, 5, free, 7.
    for (int i : {0, 2, 3, 6}) XMemHdlFree(h[i]);
    ASSERT_EQ(Chain(0).size(), 7u);  // 2 and 3 merged
    const uint16_t spare = Header().spareLinks;

    XMemComCompactBlock(0, 0);
    // The free bytes gather into one 64-byte piece at 0, and the used pieces follow in their old
    // order; flags 1 is in-use. Five pieces where there were seven give back two records.
    EXPECT_EQ(Chain(0), (std::vector<std::pair<int32_t, uint16_t>>{
                            {0, 0}, {64, 1}, {80, 1}, {96, 1}, {112, 1}}));
    for (int i : {1, 4, 5, 7}) EXPECT_TRUE(Holds(h[i], static_cast<uint8_t>(i))) << i;
    EXPECT_EQ(Header().spareLinks, spare + 2);
    EXPECT_EQ(Header().blocks[0].mem_free, 64);

    const auto packed = Chain(0);
    XMemComCompactBlock(0, 0);  // already packed: nothing changes
    EXPECT_EQ(Chain(0), packed);

    for (int i : {1, 4, 5, 7}) XMemHdlFree(h[i]);
    for (int i = 0; i < 8; ++i) h[i] = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    XMemComCompactBlock(0, 0);  // nothing free: nothing changes
    EXPECT_EQ(Chain(0).size(), 8u);
    EXPECT_EQ(OffsetOf(h[0]), 0);
}

TEST_F(XMemHdlTest, CompactAllTellsOnlyUnfilteredCallbacksAndCompactionRefusesWhileLocked) {
    heard.clear();
    UseBlocks({64, 64}, XMEM_TYPE_POOL1, kRecords);
    XHandle h[4];
    // h[0] and h[1] fill block 0 first, the block with fewest free bytes that fits, then h[2] and
    // h[3] go to block 1. Each block ends with a used 32-byte piece at 0 and a free one at 32.
    EveryOtherFreed(32, h);
    XMemComRegister(HearAny, XMEM_TYPE_ANY);
    XMemComRegister(HearPool1, XMEM_TYPE_POOL1);

    // A lock in either block makes a compaction of any block fail its check at level 1.
    EXPECT_TRUE(FailsCheck(XERR_HANDLE_MEMORY, [&] {
        XMemHdlLock(h[0]);
        XMemComCompactAll();
    }));
    XMemHdlUnlock(h[0]);
    EXPECT_TRUE(FailsCheck(XERR_HANDLE_MEMORY, [&] {
        XMemHdlLock(h[2]);
        XMemComCompactBlock(0, 1);
    }));
    XMemHdlUnlock(h[2]);
    // At level 0, both compactions return without moving anything or telling any callback.
    XLibSetCheckLevel(0);
    XMemHdlLock(h[0]);
    XMemComCompactAll();
    XMemComCompactBlock(0, 1);
    XMemHdlUnlock(h[0]);
    XLibSetCheckLevel(1);
    EXPECT_EQ(heard, "");
    EXPECT_EQ(OffsetOf(h[0]), 0);

    // CompactAll tells only the ANY callback, once before and once after all blocks, though both
    // blocks are POOL1; each used piece ends at 32.
    XMemComCompactAll();
    EXPECT_EQ(heard, "any0 any1 ");
    EXPECT_EQ(Chain(0), (std::vector<std::pair<int32_t, uint16_t>>{{0, 0}, {32, 1}}));
    EXPECT_EQ(Chain(1), (std::vector<std::pair<int32_t, uint16_t>>{{0, 0}, {32, 1}}));
    EXPECT_TRUE(Holds(h[0], 0x11) && Holds(h[2], 0x33));
}

void Quiet(int16_t) {}

TEST_F(XMemHdlTest, CallbackRegistryHoldsTenAndChecksRemoval) {
    heard.clear();
    // Ten slots in all, so the eleventh registration returns 0.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(XMemComRegister(Quiet, XMEM_TYPE_ANY), 1) << i;
    EXPECT_EQ(XMemComRegister(HearAny, XMEM_TYPE_ANY), 0);
    // Removing a registered callback frees a slot for the next registration.
    EXPECT_EQ(XMemComUnregister(Quiet), 1);
    EXPECT_EQ(XMemComRegister(HearAny, XMEM_TYPE_ANY), 1);
    // Removing an unregistered callback, or registering with an unknown type, ends the program.
    EXPECT_TRUE(FailsCheck(XERR_NOT_IN_LIST, [] { XMemComUnregister(HearPool2); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [] { XMemComRegister(HearPool2, 0x4000); }));
    // A POOL1 notice reaches the ANY callback, while the Quiet ones log nothing.
    XMemComNotify(XMEM_TYPE_POOL1, 1);
    EXPECT_EQ(heard, "any1 ");
}

TEST_F(XMemHdlTest, DumpListsEveryLinkOfEveryBlock) {
    UseBlocks({64}, XMEM_TYPE_POOL1, kRecords);
    // The 16-byte scratch piece at 0 prints flags 3, and the free rest of the block at 16 is the
    // chain's last link.
    XMemHdlAlloc(16, XMEM_TYPE_SCRATCH);
    machine->clearStdout();
    XMemHdlDump();
    EXPECT_EQ(machine->stdoutText(),
              "Handle Block 0 =======================\n"
              "mem_used 16, mem_free 48, link 0\n"
              "\tLink 0, link 1, flags 3\n"
              "\tLink 16, link 65535, flags 0\n"
              "\n");
}

TEST_F(XMemHdlTest, TotalsAddUpTheBlocks) {
    UseBlocks({256, 128}, XMEM_TYPE_POOL1, kRecords);
    // 100 rounds to 112 and goes to the block of 128, which has fewer free bytes, leaving 16 free
    // there.
    ASSERT_NE(XMemHdlAlloc(100, XMEM_TYPE_ANY), 0);  // into the block of 128
    EXPECT_EQ(XMemHdlLargestFree(), 256);
    EXPECT_EQ(XMemHdlTotalFree(), 256 + 16);
    EXPECT_EQ(XMemHdlTotalSize(), 384);
    EXPECT_EQ(XMemBelow2MB(), 1);
    EXPECT_EQ(XMemBelow4MB(), 1);
    struct Row {
        int32_t size;
        int16_t below2, below4;
    };
    // With one block of this size, each result is 1 only while the size is below 2 MB or 4 MB
    // respectively, so 0x200000 is not below 2 MB.
    for (Row row : {Row{0x1FFFFF, 1, 1}, Row{0x200000, 0, 1}, Row{0x3FFFFF, 0, 1}, Row{0x400000, 0, 0}}) {
        UseBlocks({row.size});
        EXPECT_EQ(XMemBelow2MB(), row.below2) << row.size;
        EXPECT_EQ(XMemBelow4MB(), row.below4) << row.size;
    }
}

TEST_F(XMemHdlTest, FreeUnpinnedFreesTheScratchPieces) {
    UseBlocks({256}, XMEM_TYPE_POOL1, kRecords);
    const XHandle s1 = XMemHdlAlloc(16, XMEM_TYPE_SCRATCH);
    const XHandle kept = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    const XHandle s2 = XMemHdlAlloc(16, XMEM_TYPE_SCRATCH);
    const XHandle s3 = XMemHdlAlloc(16, XMEM_TYPE_SCRATCH);
    const int16_t handles = XMemHandleCount;
    // Frees each scratch piece: s1 at 0 becomes free, and s2 and s3 merge with the free rest,
    // leaving free, kept, free.
    XMemHdlFreeUnpinned();
    EXPECT_EQ(XMemHandleCount, handles - 3);
    EXPECT_EQ(LinkOf(kept).flags & XMEM_LINK_IN_USE, XMEM_LINK_IN_USE);
    EXPECT_EQ(LinkOf(s1).flags & XMEM_LINK_IN_USE, 0);
    EXPECT_EQ(Header().blocks[0].mem_used, 16);
    EXPECT_EQ(Chain(0).size(), 3u);
    (void)s2;
    (void)s3;
    // A piece freed as scratch and handed out again is not scratch any more.
    const XHandle reused = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    // The reused piece at 0 carries only the in-use flag.
    EXPECT_EQ(LinkOf(reused).flags, XMEM_LINK_IN_USE);
}

TEST_F(XMemHdlTest, AllocationStopsAtTheLastUsableRecord) {
    // A table larger than handles can name is used up to record 4094 only.
    UseBlocks({0x10000}, XMEM_TYPE_POOL1, 5000);
    // Low twelve bits reach at most 0x0FFF, record 4094, so only 4095 records are used, and the
    // block's free piece takes one of them.
    EXPECT_EQ(Header().spareLinks, 4095 - 1);
    int count = 0;
    XHandle h = 0;
    // Each 16-byte allocation splits the free piece and takes a spare record for the rest; once
    // none is left, allocation returns 0.
    while ((h = XMemHdlAlloc(16, XMEM_TYPE_ANY)) != 0) {
        // Low bits of 0 would name record -1.
        ASSERT_NE(h & 0x0FFF, 0);
        ++count;
    }
    EXPECT_EQ(count, 4094);  // every allocation took a record for the rest of the block
    EXPECT_EQ(Header().linksInUse, 4095);
    EXPECT_EQ(Header().spareLinks, 0);
    EXPECT_EQ(Header().links[4094].offset, 4094 * 16);  // the last record holds the rest of the block
}

}  // namespace
