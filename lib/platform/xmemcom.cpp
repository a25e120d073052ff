#include "lib/platform/xmemcom.h"

#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"

namespace {

bool LinkFree(const XMemHeader& header, uint16_t link) {
    return (header.links[link].flags & XMEM_LINK_IN_USE) == 0;
}

// Slides the used runs of a block to its end, last run first, so that one
// free piece at offset 0 is left. `chain` holds the block's links in
// address order.
void SlideRuns(XMemHeader& header, int16_t blockIndex, const uint16_t* chain, int count) {
    XMemBlock& block = header.blocks[blockIndex];
    int f = count - 1;
    while (f >= 0 && !LinkFree(header, chain[f])) --f;
    if (f < 0) return;  // nothing free, nothing to do
    while (f > 0) {
        const uint16_t freeLink = chain[f];
        int r = f;
        while (r > 0 && !LinkFree(header, chain[r - 1])) --r;
        const int32_t gap = XMemHdlLinkSize(blockIndex, freeLink);
        if (r < f) {
            const int32_t start = header.links[chain[r]].offset;
            std::memmove(block.base + start + gap, block.base + start,
                         static_cast<size_t>(header.links[freeLink].offset - start));
            for (int i = r; i < f; ++i) header.links[chain[i]].offset += gap;
            header.links[chain[f - 1]].link = header.links[freeLink].link;
        }
        if (r == 0) {
            header.links[freeLink].offset = 0;
            header.links[freeLink].link = chain[0];
            block.link = freeLink;
            return;
        }
        // The free piece before the run now reaches up to it and takes in
        // the gap; the record of the old free piece goes back.
        if (r == f) header.links[chain[r - 1]].link = header.links[freeLink].link;
        XMemHdlReturnLink(freeLink);
        f = r - 1;
    }
}

}  // namespace

int16_t XMemComRegister(XMemComCallback callback, uint16_t filterType) {
    XMemHeader* header = XMemNeedHeader("XMEMCOM", __LINE__);
    if (header == nullptr) return 0;
    XLIB_CHECK("XMEMCOM", XERR_POINTER, callback != nullptr, 1);
    XLIB_CHECK("XMEMCOM", XERR_BOUNDS, XMemTypeValid(filterType), 1);
    if (callback == nullptr || !XMemTypeValid(filterType)) return 0;
    for (int i = 0; i < XMEM_MAX_CALLBACKS; ++i) {
        if (header->callbacks[i] == nullptr) {
            header->callbacks[i] = callback;
            header->filters[i] = filterType;
            return 1;
        }
    }
    return 0;
}

int16_t XMemComUnregister(XMemComCallback callback) {
    XMemHeader* header = XMemNeedHeader("XMEMCOM", __LINE__);
    if (header == nullptr) return 0;
    for (int i = 0; i < XMEM_MAX_CALLBACKS; ++i) {
        if (callback != nullptr && header->callbacks[i] == callback) {
            header->callbacks[i] = nullptr;
            header->filters[i] = 0;
            return 1;
        }
    }
    XLIB_CHECK("XMEMCOM", XERR_NOT_IN_LIST, false, 1);
    return 0;
}

void XMemComNotify(uint16_t type, int16_t phase) {
    const XMemHeader* header = XMemActiveHeader;
    if (header == nullptr) return;
    for (int i = 0; i < XMEM_MAX_CALLBACKS; ++i) {
        const XMemComCallback callback = header->callbacks[i];
        if (callback != nullptr && (header->filters[i] == 0 || header->filters[i] == type)) callback(phase);
    }
}

void XMemComCompactBlock(int16_t block, int16_t notify) {
    XMemHeader* header = XMemNeedHeader("XMEMCOM", __LINE__);
    if (header == nullptr) return;
    XLIB_CHECK("XMEMCOM", XERR_BOUNDS, block >= 0 && block < header->blockCount, 1);
    if (block < 0 || block >= header->blockCount) return;
    // Moving memory under a locked address would leave the holder pointing
    // at someone else's bytes.
    XLIB_CHECK("XMEMCOM", XERR_HANDLE_MEMORY, XMemLockCount == 0, 1);
    if (XMemLockCount != 0) return;
    XMemBlock& record = header->blocks[block];
    if (notify != 0) XMemComNotify(record.type, 0);

    // A chain cannot hold more links than there are records; a longer walk
    // means the chain runs in a circle.
    uint16_t chain[4096];
    int count = 0;
    uint16_t link = record.link;
    while (link != XMEM_NO_LINK && count < 4096) {
        chain[count++] = link;
        link = header->links[link].link;
    }
    XLIB_CHECK("XMEMCOM", XERR_NOT_IN_LIST, link == XMEM_NO_LINK, 1);
    if (link == XMEM_NO_LINK) {
        SlideRuns(*header, block, chain, count);
        XMemHdlChainsChanged();
    }

    if (notify != 0) XMemComNotify(record.type, 1);
}

void XMemComCompactAll() {
    XMemHeader* header = XMemNeedHeader("XMEMCOM", __LINE__);
    if (header == nullptr) return;
    // Refused before anyone hears of it (each block would refuse anyway).
    XLIB_CHECK("XMEMCOM", XERR_HANDLE_MEMORY, XMemLockCount == 0, 1);
    if (XMemLockCount != 0) return;
    XMemComNotify(0, 0);
    for (int16_t b = 0; b < static_cast<int16_t>(header->blockCount); ++b) XMemComCompactBlock(b, 0);
    XMemComNotify(0, 1);
}
