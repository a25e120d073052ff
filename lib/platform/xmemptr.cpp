/*
 * Hands out fixed blocks from a pool cut into 256-byte pages, each page holding slots of one size
 * class of 16, 32, 64, 128 or 256 bytes. The pool's first two pages hold its page table: a 16-bit
 * bitmap of taken slots per page, then a class word per page, where class 0 marks an empty page
 * and class 1 the table's own pages. XMemPtrInit must run first. Allocation picks a page through
 * ChoosePage and takes its lowest free slot; freeing clears the slot and releases the page once
 * its bitmap is empty, and both update the header's counts and XMemPointerCount.
 */
#include "lib/platform/xmemptr.h"

#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"

namespace {

// 128 pages of 256 bytes cap the pool at 32768 bytes.
constexpr int32_t kPageBytes = 256;
constexpr int32_t kMaxPages = 128;
// Byte patterns written over each block XMemPtrAlloc hands out and over each block XMemPtrFree
// takes back.
constexpr uint8_t kFillNew = 0xA3;
constexpr uint8_t kFillFreed = 0x53;

// The page table at the pool's start: 128 used-slot bitmaps, then 128 class words.
uint16_t* Bitmaps(const XMemHeader& header) { return header.pageTable; }
// Class words start right after the 128 bitmaps, so the two arrays together take 512 bytes, the
// first two pages.
uint16_t* Classes(const XMemHeader& header) { return header.pageTable + kMaxPages; }
uint8_t* PoolStart(const XMemHeader& header) { return reinterpret_cast<uint8_t*>(header.pageTable); }

// One bit per slot a page of this class holds: class 3 (32 bytes) gives 8 slots and 0x00FF, class
// 2 gives 16 slots and 0xFFFF, class 6 gives 0x0001.
uint16_t FullBitmap(uint16_t sizeClass) {
    const int slots = kPageBytes / XMemPtrClassSize(sizeClass);
    return static_cast<uint16_t>((1u << slots) - 1u);
}

// The page a pointer lies in, after the level-1 checks that it lies in the
// pool at all; false when it doesn't.
bool PoolPage(const XMemHeader& header, const void* pointer, uintptr_t* offset, uint16_t* page) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(header.pageTable);
    // Each check is followed by its own test, so an address before the pool or past its last page
    // returns false whatever the check does.
    XLIB_CHECK("XMEMPTR", XERR_POINTER, address >= start, 1);
    if (address < start) return false;
    *offset = address - start;
    XLIB_CHECK("XMEMPTR", XERR_POINTER, *offset / kPageBytes < header.pageCount, 1);
    if (*offset / kPageBytes >= header.pageCount) return false;
    *page = static_cast<uint16_t>(*offset / kPageBytes);
    return true;
}

// The page an allocation of `sizeClass` goes to, claimed when it was empty;
// -1 when the pool is full.
int32_t ChoosePage(XMemHeader& header, uint16_t sizeClass) {
    uint16_t* bitmaps = Bitmaps(header);
    uint16_t* classes = Classes(header);
    const uint16_t full = FullBitmap(sizeClass);
    int32_t empty = -1;
    uint16_t seen = 0;
    // Looks for the first page of this class with a clear bit, remembering the first empty page on
    // the way; seen counts pages in use so the scan stops once all of them have been looked at.
    for (int32_t p = 0; p < header.pageCount; ++p) {
        if (classes[p] == 0) {
            if (empty < 0) empty = p;
            continue;
        }
        if (classes[p] == sizeClass && bitmaps[p] != full) return p;
        if (++seen >= header.pagesInUse) break;
    }
    // With no empty page before the scan stopped, pages 0 to pagesInUse - 1 are all in use, so
    // page pagesInUse is the first empty one: with 5 pages in use, page 5 is claimed.
    if (empty < 0) {
        if (header.pagesInUse >= header.pageCount) return -1;
        empty = header.pagesInUse;
    }
    classes[empty] = sizeClass;
    bitmaps[empty] = 0;
    ++header.pagesInUse;
    return empty;
}

void* AllocFilled(uint16_t n, int value) {
    void* pointer = XMemPtrAllocRaw(n);
    if (pointer != nullptr) std::memset(pointer, value, n);
    return pointer;
}

}  // namespace

void XMemPtrInit(void* pool, int32_t size) {
    XMemHeader* header = XMemNeedHeader("XMEMPTR", __LINE__);
    if (header == nullptr) return;
    XLIB_CHECK("XMEMPTR", XERR_POINTER, pool != nullptr, 1);
    // The page table has room for 128 pages.
    const bool sizeOk = size >= 1024 && size % kPageBytes == 0 && size <= kMaxPages * kPageBytes;
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, sizeOk, 1);
    header->livePointers = 0;
    // A bad pool or size leaves a null page table, so every later allocation returns null.
    if (pool == nullptr || !sizeOk) {
        header->pageTable = nullptr;
        header->pageCount = 0;
        header->pagesInUse = 0;
        return;
    }
    header->pageTable = static_cast<uint16_t*>(pool);
    header->pageCount = static_cast<uint16_t>(size / kPageBytes);
    // Pages 0 and 1 start in use as class 1 with every bit set; ChoosePage only matches classes 2
    // to 6, so it never picks them.
    header->pagesInUse = 2;
    uint16_t* bitmaps = Bitmaps(*header);
    uint16_t* classes = Classes(*header);
    // All 128 entries are set even for a smaller pool, so pages past pageCount read as empty.
    for (int p = 0; p < kMaxPages; ++p) {
        bitmaps[p] = p < 2 ? 0xFFFF : 0;
        classes[p] = p < 2 ? 1 : 0;
    }
}

void* XMemPtrAllocRaw(uint16_t n) {
    XMemHeader* header = XMemNeedHeader("XMEMPTR", __LINE__);
    if (header == nullptr) return nullptr;
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, n > 0, 1);
    const uint16_t sizeClass = XMemPtrSizeClass(n);
    if (n == 0 || sizeClass == 0 || header->pageTable == nullptr) return nullptr;
    const int32_t page = ChoosePage(*header, sizeClass);
    if (page < 0) return nullptr;

    uint16_t& bitmap = Bitmaps(*header)[page];
    int slot = 0;
    while (bitmap & (1u << slot)) ++slot;
    bitmap = static_cast<uint16_t>(bitmap | (1u << slot));
    ++header->livePointers;
    ++XMemPointerCount;
    // In a 4096-byte pool the first 20-byte request gets class 3 on page 2, slot 0, at pool + 512;
    // the next gets slot 1 at pool + 544.
    return PoolStart(*header) + page * kPageBytes + slot * XMemPtrClassSize(sizeClass);
}

void* XMemPtrAlloc(uint16_t n) { return AllocFilled(n, kFillNew); }
void* XMemPtrAllocZero(uint16_t n) { return AllocFilled(n, 0); }

void* XMemPtrDup(const void* source, uint16_t n) {
    XLIB_CHECK("XMEMPTR", XERR_POINTER, source != nullptr, 1);
    if (source == nullptr) return nullptr;
    void* pointer = XMemPtrAllocRaw(n);
    if (pointer != nullptr) std::memcpy(pointer, source, n);
    return pointer;
}

void XMemPtrFree(void* pointer) {
    XMemHeader* header = XMemNeedHeader("XMEMPTR", __LINE__);
    if (header == nullptr) return;
    XLIB_CHECK("XMEMPTR", XERR_POINTER, pointer != nullptr, 1);
    if (pointer == nullptr) return;
    XLIB_CHECK3("XMEMPTR", XERR_POINTER, XMemPtrIsValid(pointer));
    uintptr_t offset = 0;
    uint16_t page = 0;
    if (!PoolPage(*header, pointer, &offset, &page)) return;
    uint16_t* classes = Classes(*header);
    uint16_t& bitmap = Bitmaps(*header)[page];
    // The page table's own pages (class 1) hold no blocks.
    XLIB_CHECK("XMEMPTR", XERR_POINTER, classes[page] != 1, 1);
    // A slot that is not taken is left alone: freeing it twice must not
    // write over a block that was handed out again.
    if (classes[page] <= 1) return;
    const uint16_t slotSize = XMemPtrClassSize(classes[page]);
    // Any address inside a taken slot frees that slot: on a class 3 page, offsets 32 and 48 within
    // the page both give slot 1.
    const uint16_t slot = static_cast<uint16_t>((offset % kPageBytes) / slotSize);
    if ((bitmap & (1u << slot)) == 0) return;

    // The freed pattern covers the whole slot, not just the bytes that were asked for.
    std::memset(PoolStart(*header) + page * kPageBytes + slot * slotSize, kFillFreed, slotSize);
    bitmap = static_cast<uint16_t>(bitmap & ~(1u << slot));
    // An emptied page goes back to class 0 and may later be claimed for any class.
    if (bitmap == 0) {
        classes[page] = 0;
        --header->pagesInUse;
    }
    --header->livePointers;
    --XMemPointerCount;
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, header->pagesInUse <= header->pageCount, 1);
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, XMemPointerCount >= 0, 1);
}

// Reads XMemActiveHeader directly and reports nothing; 1 only when the address lies in a page with
// a class and its slot's bit is set.
int16_t XMemPtrIsValid(const void* pointer) {
    const XMemHeader* header = XMemActiveHeader;
    if (header == nullptr || header->pageTable == nullptr) return 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(header->pageTable);
    if (address < start) return 0;
    const uintptr_t offset = address - start;
    if (offset / kPageBytes >= header->pageCount) return 0;
    const uint16_t page = static_cast<uint16_t>(offset / kPageBytes);
    const uint16_t sizeClass = Classes(*header)[page];
    if (sizeClass == 0) return 0;
    const uintptr_t slot = (offset % kPageBytes) / XMemPtrClassSize(sizeClass);
    return (Bitmaps(*header)[page] & (1u << slot)) != 0 ? 1 : 0;
}

// Smallest class whose slot fits n bytes: 1 to 16 gives 2, 17 to 32 gives 3, on up to 129 to 256
// giving 6; above 256 gives 0, and 0 gives 2.
uint16_t XMemPtrSizeClass(uint16_t n) {
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, n <= 256, 1);
    if (n <= 16) return 2;
    if (n <= 32) return 3;
    if (n <= 64) return 4;
    if (n <= 128) return 5;
    if (n <= 256) return 6;
    return 0;
}

uint16_t XMemPtrClassSize(uint16_t sizeClass) {
    static const uint16_t sizes[7] = {0, 256, 16, 32, 64, 128, 256};
    XLIB_CHECK("XMEMPTR", XERR_BOUNDS, sizeClass >= 1 && sizeClass <= 6, 1);
    return sizeClass <= 6 ? sizes[sizeClass] : 0;
}

// Page and slot of an address in the pool; both stay 0 outside the pool or with no table, and slot
// is 0 on an empty page.
void XMemPtrLocate(const void* pointer, uint16_t* page, uint16_t* slot) {
    XMemHeader* header = XMemNeedHeader("XMEMPTR", __LINE__);
    if (header == nullptr || page == nullptr || slot == nullptr) return;
    uintptr_t offset = 0;
    *page = 0;
    *slot = 0;
    if (header->pageTable == nullptr || !PoolPage(*header, pointer, &offset, page)) return;
    const uint16_t slotSize = XMemPtrClassSize(Classes(*header)[*page]);
    *slot = slotSize != 0 ? static_cast<uint16_t>((offset % kPageBytes) / slotSize) : 0;
}
