// XMEM: start-up and shut-down of the memory manager.
#pragma once

#include <cstdint>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xmemptr.h"

constexpr int XMEM_MAX_BLOCKS = 16;
constexpr int XMEM_MAX_CALLBACKS = 10;
constexpr uint16_t XMEM_NO_LINK = 0xFFFF;

// One registered block of handle memory; its size is mem_used + mem_free.
struct XMemBlock {
    uint8_t* base;
    int32_t mem_used;  // bytes held by in-use pieces
    int32_t mem_free;  // bytes held by free pieces
    uint16_t link;     // first link record of the block's chain (the piece at offset 0)
    uint16_t type;     // memory type
};

// The memory manager's bookkeeping: handle blocks and link table, the
// pointer pool's page table, and the compaction callbacks.
struct XMemHeader {
    XMemBlock blocks[XMEM_MAX_BLOCKS];
    uint16_t blockCount;
    XMemLink* links;
    uint16_t freeHead;    // first spare link record, XMEM_NO_LINK for none
    uint16_t linksInUse;  // records taken from the spare list
    uint16_t spareLinks;  // records on the spare list
    uint16_t* pageTable;  // start of the pointer pool: 128 bitmaps, then 128 class words
    uint16_t livePointers;
    uint16_t pageCount;
    uint16_t pagesInUse;
    XMemComCallback callbacks[XMEM_MAX_CALLBACKS];
    uint16_t filters[XMEM_MAX_CALLBACKS];
};

// The header the library works on: set by XMemInit, null before it and
// after XMemShutdown.
extern XMemHeader* XMemActiveHeader;
// Counters of the whole run, reported at shut-down.
extern int16_t XMemPointerCount;
extern int16_t XMemHandleCount;
extern int16_t XMemLockCount;

// The active header, or null after failing check 14 (reported for the
// calling module and line).
inline XMemHeader* XMemNeedHeader(const char* module, uint16_t line) {
    if (XMemActiveHeader == nullptr) XLibCheck(module, line, XERR_NOT_CREATED, 0, 1);
    return XMemActiveHeader;
}
// 1 for the four memory types.
inline int16_t XMemTypeValid(uint16_t type) {
    return (type == XMEM_TYPE_ANY || type == XMEM_TYPE_POOL1 || type == XMEM_TYPE_POOL2 ||
            type == XMEM_TYPE_SCRATCH)
               ? 1
               : 0;
}

// Test switch: the run-time heap gives XMemStartup at most this many bytes
// in all (negative: no limit).
void XMemSetHeapLimit(int64_t bytes);

// Puts the memory manager back as the program starts: no header, counters
// 0, no heap limit (tests call it first; pools a test still holds stay its own).
void XMemResetState();

struct XMemPools {
    void* blocks[8];
    int32_t blockSizes[8];
    void* pointerPool;
    int32_t pointerPoolSize;
    void* linkTable;
    int32_t linkTableSize;
};

int16_t XMemStartup(XMemPools* pools, int32_t pointerPoolBytes, int32_t linkTableBytes, int32_t blockBytes,
                    uint16_t blockCount);
void XMemRelease(XMemPools* pools);
// 1, or 0 when a pool is missing; check 12 (and 0) while a header is set.
int16_t XMemInit(XMemPools* pools);
void XMemShutdown();
void XMemReportLeaks();
int16_t XMemBelow2MB();
int16_t XMemBelow4MB();
