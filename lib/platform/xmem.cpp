/*
 * Sets up the memory manager from run-time heap memory. XMemStartup fills an XMemPools with a link
 * table, a pointer pool and up to eight handle blocks. XMemInit then hands these to the pointer
 * and handle code through the single static header. XMemShutdown removes the blocks, prints any
 * nonzero pointer, handle or lock counter and clears the active header, but frees no heap memory;
 * XMemRelease does that. xmemHeapHeld counts the bytes taken, so a test limit can make requests
 * fail.
 */
#include "lib/platform/xmem.h"

#include <cstdlib>
#include <cstring>

#include "lib/platform/xlib.h"
#include "pc/pc.h"

XMemHeader* XMemActiveHeader = nullptr;
int16_t XMemPointerCount = 0;
int16_t XMemHandleCount = 0;
int16_t XMemLockCount = 0;

namespace {

XMemHeader xmemHeader;

// What XMemStartup holds from the run-time heap, and the test limit on it.
int64_t xmemHeapHeld = 0;
// Negative means no limit; at zero or above, XMemHeapGet refuses any request that would take
// xmemHeapHeld past it.
int64_t xmemHeapLimit = -1;

void* XMemHeapGet(int32_t bytes) {
    if (bytes <= 0) return nullptr;
    // Example: a limit of 1000 with 900 held refuses 200 bytes but grants 100.
    if (xmemHeapLimit >= 0 && xmemHeapHeld + bytes > xmemHeapLimit) return nullptr;
    void* memory = std::malloc(static_cast<size_t>(bytes));
    if (memory != nullptr) xmemHeapHeld += bytes;
    return memory;
}

// The caller's pointer and size are zeroed, so releasing the same pools twice frees nothing the
// second time.
void XMemHeapPut(void*& memory, int32_t& bytes) {
    if (memory != nullptr) {
        std::free(memory);
        xmemHeapHeld -= bytes;
    }
    memory = nullptr;
    bytes = 0;
}

}  // namespace

void XMemSetHeapLimit(int64_t bytes) { xmemHeapLimit = bytes; }

void XMemResetState() {
    XMemActiveHeader = nullptr;
    XMemPointerCount = 0;
    XMemHandleCount = 0;
    XMemLockCount = 0;
    xmemHeader = XMemHeader{};
    XMemHdlChainsChanged();
    xmemHeapHeld = 0;
    xmemHeapLimit = -1;
}

int16_t XMemStartup(XMemPools* pools, int32_t pointerPoolBytes, int32_t linkTableBytes, int32_t blockBytes,
                    uint16_t blockCount) {
    XLIB_CHECK("XMEM", XERR_POINTER, pools != nullptr, 1);
    if (pools == nullptr) return 0;
    // Zeroed first so every later failure path can call XMemRelease, which skips null entries.
    std::memset(pools, 0, sizeof(*pools));
    XLIB_CHECK("XMEM", XERR_BOUNDS, blockCount <= 8, 1);
    if (blockCount > 8) return 0;

    if (linkTableBytes != 0) {
        pools->linkTable = XMemHeapGet(linkTableBytes);
        if (pools->linkTable == nullptr) return 0;
        pools->linkTableSize = linkTableBytes;
    }
    if (pointerPoolBytes != 0) {
        pools->pointerPool = XMemHeapGet(pointerPoolBytes);
        if (pools->pointerPool == nullptr) {
            XMemRelease(pools);
            return 0;
        }
        pools->pointerPoolSize = pointerPoolBytes;
    }

    // A block that can't be had whole is asked for again, a sixteenth
    // smaller each time; the first block that can't be had at all ends it.
    const int32_t step = blockBytes / 16;
    for (uint16_t i = 0; i < blockCount; ++i) {
        int32_t size = blockBytes;
        void* block = XMemHeapGet(size);
        while (block == nullptr && step > 0 && size - step > 0) {
            size -= step;
            block = XMemHeapGet(size);
        }
        // The remaining entries stay null; XMemInit and XMemRelease skip them.
        if (block == nullptr) break;
        pools->blocks[i] = block;
        pools->blockSizes[i] = size;
    }

    // A blockCount of 0 also fails here, so at least one block is required.
    if (pools->blocks[0] == nullptr) {
        XMemRelease(pools);
        return 0;
    }
    return 1;
}

void XMemRelease(XMemPools* pools) {
    if (pools == nullptr) return;
    for (int i = 0; i < 8; ++i) XMemHeapPut(pools->blocks[i], pools->blockSizes[i]);
    XMemHeapPut(pools->pointerPool, pools->pointerPoolSize);
    XMemHeapPut(pools->linkTable, pools->linkTableSize);
}

int16_t XMemInit(XMemPools* pools) {
    // Starting again would forget every live handle and small pointer.
    XLIB_CHECK("XMEM", XERR_CREATE_MODULE, XMemActiveHeader == nullptr, 1);
    // Reached only when the check level lets the failed check return.
    if (XMemActiveHeader != nullptr) return 0;
    if (pools == nullptr || pools->pointerPool == nullptr || pools->linkTable == nullptr ||
        pools->blocks[0] == nullptr)
        return 0;
    XMemActiveHeader = &xmemHeader;
    for (XMemBlock& block : xmemHeader.blocks) {
        block.base = nullptr;
        block.mem_used = 0;
        block.mem_free = 0;
    }
    for (int i = 0; i < XMEM_MAX_CALLBACKS; ++i) {
        xmemHeader.callbacks[i] = nullptr;
        xmemHeader.filters[i] = 0;
    }
    XMemPtrInit(pools->pointerPool, pools->pointerPoolSize);
    XMemHdlInitLinks(static_cast<XMemLink*>(pools->linkTable), pools->linkTableSize);
    for (int i = 0; i < 8; ++i) {
        if (pools->blocks[i] != nullptr) XMemHdlAddBlock(pools->blocks[i], pools->blockSizes[i], XMEM_TYPE_POOL1);
    }
    return 1;
}

void XMemShutdown() {
    if (XMemActiveHeader == nullptr) return;
    // Removing from the last block down means no removal shifts a block that is still to be
    // removed.
    for (int16_t n = static_cast<int16_t>(XMemActiveHeader->blockCount); n >= 1; --n) XMemHdlRemoveBlock(n);
    XMemActiveHeader->blockCount = 0;
    XMemReportLeaks();
    XMemActiveHeader = nullptr;
}

void XMemReportLeaks() {
    if (XMemPointerCount != 0) pc::printf("%s %d\n", "Exiting with non-zero pointer count", XMemPointerCount);
    if (XMemHandleCount != 0) pc::printf("%s %d\n", "Exiting with non-zero handle count", XMemHandleCount);
    if (XMemLockCount != 0) pc::printf("%s %d\n", "Exiting with non-zero lock count", XMemLockCount);
}

// 0x200000 bytes is 2 MiB, summed over every registered block's used and free bytes.
int16_t XMemBelow2MB() { return XMemHdlTotalSize() < 0x200000 ? 1 : 0; }
int16_t XMemBelow4MB() { return XMemHdlTotalSize() < 0x400000 ? 1 : 0; }
