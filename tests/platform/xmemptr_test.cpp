/*
 * These tests drive a small-block pointer allocator over a 4096-byte pool of 256-byte pages, where
 * the first two pages hold the page table and each other page serves one size class. Where asks
 * XMemPtrLocate for the page and slot of a pointer, and PageClass reads from the table which class
 * a page is claimed for. Tests start from the fixture's initialised pool, and one test calls
 * XMemPtrInit again for each of its rows. Bad calls are checked with FailsCheck, and at check
 * level 0 the same requests return nullptr or do nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/platform/xmem_fixture.h"
#include "tests/support/programstate.h"

namespace {

// The fixture's pool has 4096 bytes: 16 pages, 2 of them the page table.
using XMemPtrTest = XMemFixture;

// A page and slot pair. The defaulted == lets EXPECT_EQ compare whole places and print a mismatch.
struct Place {
    uint16_t page, slot;
    bool operator==(const Place&) const = default;
};

Place Where(const void* p) {
    // The 0xFFFF seeds make a locate that writes nothing show up as a mismatch instead of passing
    // as page 0, slot 0.
    Place place{0xFFFF, 0xFFFF};
    XMemPtrLocate(p, &place.page, &place.slot);
    return place;
}

// Page classes sit at index 128 + page of the table. A class of 0 marks a page that no class
// holds, as AnEmptiedPage shows after both of its slots are freed.
uint16_t PageClass(uint16_t page) { return XMemActiveHeader->pageTable[128 + page]; }

// 16 pages minus the 2 table pages leaves 14. A 256-byte request fills a whole page, so pages 2 to
// 15 go out in order at slot 0. After that even 1 byte fails, and pagesInUse reaches 16 because it
// also counts the table pages.
TEST_F(XMemPtrTest, FourteenPagesServeAndThenThePoolIsFull) {
    for (uint16_t i = 0; i < 14; ++i) {
        void* p = XMemPtrAlloc(256);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(Where(p), (Place{static_cast<uint16_t>(2 + i), 0}));
    }
    EXPECT_EQ(XMemPtrAlloc(256), nullptr);
    EXPECT_EQ(XMemPtrAlloc(1), nullptr);
    EXPECT_EQ(XMemActiveHeader->pagesInUse, 16);
}

TEST_F(XMemPtrTest, SlotsFillAPageBeforeTheNextPageIsClaimed) {
    struct Row {
        uint16_t n;
        int perPage;
    };
    // Each row pairs a request size with the slots per page of its class: 10 rounds up to 16
    // bytes, giving 256 / 16 = 16 slots; 32 gives 8; 33 rounds up to 64, giving 4; 128 gives 2.
    // One allocation past perPage must open page 3 at slot 0.
    for (Row row : {Row{10, 16}, Row{32, 8}, Row{33, 4}, Row{128, 2}}) {
        // Re-initialising the pool lets every row start again at page 2, slot 0.
        XMemPtrInit(XMemActiveHeader->pageTable, 4096);
        std::vector<void*> taken;
        for (int i = 0; i <= row.perPage; ++i) taken.push_back(XMemPtrAlloc(row.n));
        for (int i = 0; i < row.perPage; ++i)
            EXPECT_EQ(Where(taken[i]), (Place{2, static_cast<uint16_t>(i)})) << row.n << " #" << i;
        EXPECT_EQ(Where(taken.back()), (Place{3, 0})) << row.n;
        EXPECT_EQ(PageClass(2), XMemPtrSizeClass(row.n));
    }
}

// a and b take two of the four 64-byte slots of page 2 (class 4), and other opens page 3 with
// class 2. Freeing a alone keeps page 2 at class 4, because b still holds a slot there.
TEST_F(XMemPtrTest, AnEmptiedPageIsFreeForAnotherClass) {
    void* a = XMemPtrAlloc(64);
    void* b = XMemPtrAlloc(64);
    ASSERT_EQ(Where(a).page, 2);
    void* other = XMemPtrAlloc(16);  // page 3
    XMemPtrFree(a);
    EXPECT_EQ(PageClass(2), 4);
    XMemPtrFree(b);
    EXPECT_EQ(PageClass(2), 0);
    // 3 = the two table pages plus page 3. Page 2 stops counting once it is empty.
    EXPECT_EQ(XMemActiveHeader->pagesInUse, 3);
    // The empty page 2 is taken again, now for class 5 (128-byte slots). A page is not tied to the
    // class it held before.
    void* c = XMemPtrAlloc(128);
    EXPECT_EQ(Where(c), (Place{2, 0}));
    EXPECT_EQ(PageClass(2), 5);
    EXPECT_EQ(Where(other), (Place{3, 0}));
    void* d = XMemPtrAlloc(200);  // past the pages in use, after page 3
    EXPECT_EQ(Where(d), (Place{4, 0}));
}

// The three allocations cover the plain, zeroed and copying allocators. The 10-byte request is
// expected to hold the fill value 0xA3, not zeros.
TEST_F(XMemPtrTest, NewAndFreedSlotsAreFilled) {
    auto* fresh = static_cast<uint8_t*>(XMemPtrAlloc(10));
    auto* zero = static_cast<uint8_t*>(XMemPtrAllocZero(20));
    const char text[] = "a record";
    auto* dup = static_cast<char*>(XMemPtrDup(text, sizeof text));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fresh[i], 0xA3) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(zero[i], 0x00) << i;
    EXPECT_STREQ(dup, text);
    auto* neighbour = static_cast<uint8_t*>(XMemPtrAlloc(20));
    // A 20-byte request gets a 32-byte slot, so the next allocation of the same class starts
    // exactly 32 bytes further on.
    ASSERT_EQ(neighbour, zero + 32);
    std::memset(neighbour, 0x44, 32);
    XMemPtrFree(zero);  // the whole 32-byte slot
    // Freeing fills the whole 32-byte slot, not just the 20 bytes requested, and stops at the
    // slot's end, so the neighbour keeps its 0x44.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(zero[i], 0x53) << i;
    EXPECT_EQ(neighbour[0], 0x44);
}

// block + 30 lies inside its 64-byte slot, while block + 64 is slot 1 of the same page, which is
// not taken. start + 10 * 256 is page 10, which is never claimed. Both start - 1 and start + 4096
// lie outside the pool.
TEST_F(XMemPtrTest, ValidityCoversTakenSlotsOnly) {
    auto* block = static_cast<uint8_t*>(XMemPtrAlloc(64));
    auto* start = reinterpret_cast<uint8_t*>(XMemActiveHeader->pageTable);
    EXPECT_EQ(XMemPtrIsValid(block), 1);
    EXPECT_EQ(XMemPtrIsValid(block + 30), 1);
    EXPECT_EQ(XMemPtrIsValid(block + 64), 0);  // the next slot of the page is not taken
    EXPECT_EQ(XMemPtrIsValid(start + 10 * 256), 0);  // an empty page
    EXPECT_EQ(XMemPtrIsValid(start + 4096), 0);      // past the pool
    EXPECT_EQ(XMemPtrIsValid(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(start) - 1)), 0);
    XMemPtrFree(block);
    EXPECT_EQ(XMemPtrIsValid(block + 30), 0);
}

TEST_F(XMemPtrTest, ClassesAndSlotSizes) {
    struct Row {
        uint16_t n, sizeClass, slotSize;
    };
    // Each class n holds slots of 2^(n+2) bytes, for example class 2 holds 16 and class 6 holds
    // 256. A request rounds up to the smallest slot that fits it, so 17 goes to class 3 and 129 to
    // class 6.
    const Row rows[] = {{1, 2, 16},   {16, 2, 16},   {17, 3, 32},   {32, 3, 32},   {33, 4, 64},
                        {64, 4, 64},  {65, 5, 128},  {128, 5, 128}, {129, 6, 256}, {256, 6, 256}};
    for (Row row : rows) {
        EXPECT_EQ(XMemPtrSizeClass(row.n), row.sizeClass) << row.n;
        EXPECT_EQ(XMemPtrClassSize(row.sizeClass), row.slotSize) << row.n;
    }
    // Class 1, which no request size in the table maps to, still reports 256.
    EXPECT_EQ(XMemPtrClassSize(1), 256);
}

// 30 bytes round up to 32-byte slots, so p[3] is slot 3 and p[3] + 31 is that slot's last byte.
// Any byte inside a slot locates to that slot, but one byte past the pool fails with XERR_POINTER.
TEST_F(XMemPtrTest, LocateNamesPageAndSlotOfAnyByteInASlot) {
    std::vector<uint8_t*> p;
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t*>(XMemPtrAlloc(30)));
    EXPECT_EQ(Where(p[3]), (Place{2, 3}));
    EXPECT_EQ(Where(p[3] + 31), (Place{2, 3}));
    EXPECT_EQ(Where(p[1] + 5), (Place{2, 1}));
    EXPECT_TRUE(FailsCheck(XERR_POINTER, [&] { Where(reinterpret_cast<uint8_t*>(XMemActiveHeader->pageTable) + 4096); }));
}

TEST_F(XMemPtrTest, BadRequestsFailTheirChecks) {
    auto* pool = XMemActiveHeader->pageTable;
    // 257 is above the largest 256-byte class and 0 is below the smallest. 1000 is not a whole
    // number of pages. 768 and 32768 + 256 are whole page counts that are still refused.
    const std::pair<int16_t, std::function<void()>> rows[] = {
        {XERR_BOUNDS, [] { XMemPtrAlloc(257); }},
        {XERR_BOUNDS, [] { XMemPtrAlloc(0); }},
        {XERR_BOUNDS, [] { XMemPtrAllocZero(0); }},
        {XERR_POINTER, [] { XMemPtrDup(nullptr, 4); }},
        {XERR_POINTER, [] { XMemPtrFree(nullptr); }},
        {XERR_BOUNDS, [] { XMemPtrClassSize(0); }},
        {XERR_BOUNDS, [] { XMemPtrClassSize(7); }},
        {XERR_BOUNDS, [=] { XMemPtrInit(pool, 1000); }},
        {XERR_BOUNDS, [=] { XMemPtrInit(pool, 768); }},
        {XERR_BOUNDS, [=] { XMemPtrInit(pool, 32768 + 256); }},
        {XERR_POINTER, [] { XMemPtrInit(nullptr, 4096); }},
    };
    int row = 0;
    for (const auto& [code, body] : rows) EXPECT_TRUE(FailsCheck(code, body)) << "row " << row++;
    // With checks off, the same bad requests return nullptr instead of failing a check.
    XLibSetCheckLevel(0);
    EXPECT_EQ(XMemPtrAlloc(257), nullptr);
    EXPECT_EQ(XMemPtrAlloc(0), nullptr);
    EXPECT_EQ(XMemPtrDup(nullptr, 4), nullptr);
}

// Offsets 0 and 300 both lie inside the 512 bytes of the two table pages. Freeing there fails its
// check at level 1, and even at level 0 it changes no table entry.
TEST_F(XMemPtrTest, FreeIntoThePageTableFailsItsCheckAndWritesNothing) {
    uint16_t* table = XMemActiveHeader->pageTable;
    void* a = XMemPtrAlloc(16);
    const std::vector<uint16_t> before(table, table + 256);
    for (int offset : {0, 300}) {
        void* inTable = reinterpret_cast<uint8_t*>(table) + offset;
        EXPECT_TRUE(FailsCheck(XERR_POINTER, [&] { XMemPtrFree(inTable); })) << offset;
        XLibSetCheckLevel(0);
        XMemPtrFree(inTable);
        XLibSetCheckLevel(1);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), table)) << offset;
    }
    // 3 = the two table pages plus the page holding a, so the refused frees did not release a's
    // page.
    EXPECT_EQ(XMemActiveHeader->pagesInUse, 3);
    EXPECT_EQ(XMemPtrIsValid(a), 1);
}

// After a is freed, page 2 stays at class 2 because b still holds it. A second free of a at level
// 1 changes neither counter and does not touch b's bytes.
TEST_F(XMemPtrTest, SecondFreeOfASlotChangesNothing) {
    void* a = XMemPtrAlloc(16);
    void* b = XMemPtrAlloc(16);
    std::memset(b, 0xBB, 16);
    XMemPtrFree(a);
    const int16_t count = XMemPointerCount;
    const uint16_t live = XMemActiveHeader->livePointers;
    XMemPtrFree(a);  // no check at level 1, and nothing happens
    EXPECT_EQ(XMemPointerCount, count);
    EXPECT_EQ(XMemActiveHeader->livePointers, live);
    EXPECT_EQ(PageClass(2), 2);
    EXPECT_EQ(static_cast<uint8_t*>(b)[0], 0xBB);
    // At level 3 the same second free fails with XERR_POINTER, while freeing the live b still
    // completes and empties page 2.
    XLibSetCheckLevel(3);
    EXPECT_TRUE(FailsCheck(XERR_POINTER, [&] { XMemPtrFree(a); }));
    EXPECT_TRUE(Completes([&] { XMemPtrFree(b); }));
    EXPECT_EQ(PageClass(2), 0);
}

}  // namespace
