#include "lib/platform/xmemhdl.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "lib/platform/lebytes.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "pc/pc.h"

namespace {

// Handles can name link records 0 to 4094 only (the low 12 bits hold the
// index + 1), so the table is never used beyond that.
constexpr int32_t kMaxLinkRecords = 4095;

constexpr uint8_t kFillNew = 0xA3;
constexpr uint8_t kFillFreed = 0x53;

int16_t HandleBlock(XHandle handle) { return static_cast<int16_t>(handle >> 12); }
uint16_t HandleLink(XHandle handle) { return static_cast<uint16_t>((handle & 0x0FFF) - 1); }

int32_t BlockSize(const XMemBlock& block) { return block.mem_used + block.mem_free; }

int32_t PieceSize(const XMemHeader& header, int16_t block, uint16_t link) {
    const XMemLink& record = header.links[link];
    const int32_t end =
        record.link == XMEM_NO_LINK ? BlockSize(header.blocks[block]) : header.links[record.link].offset;
    return end - record.offset;
}

// Takes a record from the spare list; XMEM_NO_LINK when there is none.
uint16_t TakeRecord(XMemHeader& header) {
    if (header.spareLinks == 0 || header.freeHead == XMEM_NO_LINK) {
        pc::printf("Failed Alloc_Handle_Index\n");
        return XMEM_NO_LINK;
    }
    const uint16_t index = header.freeHead;
    XMemLink& record = header.links[index];
    header.freeHead = record.link;
    ++header.linksInUse;
    --header.spareLinks;
    record.offset = 0;
    record.link = XMEM_NO_LINK;
    record.flags = 0;
    return index;
}

// The checks every operation makes on a handle argument; the header when
// the handle may be used, else null.
XMemHeader* CheckedHeader(XHandle handle) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return nullptr;
    XLIB_CHECK("XMEMHDL", XERR_HANDLE, handle != 0, 1);
    if (handle == 0) return nullptr;
    XLIB_CHECK3("XMEMHDL", XERR_HANDLE, XMemHdlIsValid(handle));
    // A block or link index outside the tables would address memory outside
    // them: refused at every level, reported above at level 3 only.
    if (XMemHdlIsValid(handle) == 0) return nullptr;
    return header;
}

uint8_t* PieceAddress(const XMemHeader& header, XHandle handle) {
    return header.blocks[HandleBlock(handle)].base + header.links[HandleLink(handle)].offset;
}

int32_t HandleSize(const XMemHeader& header, XHandle handle) {
    return PieceSize(header, HandleBlock(handle), HandleLink(handle));
}

// The block an allocation of `size` bytes of `type` goes to: the suitable
// block with the least free bytes, the lower index on a tie; -1 for none.
int16_t ChooseBlock(const XMemHeader& header, int32_t size, uint16_t type) {
    const bool anyBlock = type == XMEM_TYPE_ANY || type == XMEM_TYPE_SCRATCH;
    int16_t chosen = -1;
    for (int16_t b = 0; b < static_cast<int16_t>(header.blockCount); ++b) {
        const XMemBlock& block = header.blocks[b];
        if (block.mem_free < size || (!anyBlock && block.type != type)) continue;
        if (chosen < 0 || block.mem_free < header.blocks[chosen].mem_free) chosen = b;
    }
    return chosen;
}

// Where each block's first free piece in address order lies, as the
// allocations and frees leave it: every piece before it is in use, so the
// first fit and the free's search for the piece before its own start there.
// And the record before each record of a block's chain, so that a free
// finds its neighbour without a walk. Both are known only for the header
// they were found in and until chains change in other ways
// (XMemHdlChainsChanged).
struct ChainHints {
    const XMemHeader* header = nullptr;
    bool known[XMEM_MAX_BLOCKS] = {};
    uint16_t link[XMEM_MAX_BLOCKS] = {};  // XMEM_NO_LINK: no free piece
    bool backKnown[XMEM_MAX_BLOCKS] = {};
    uint16_t before[kMaxLinkRecords] = {};  // XMEM_NO_LINK: the block's first record
};
ChainHints hints;

void ForgetHints() {
    hints.header = nullptr;
    std::fill(std::begin(hints.known), std::end(hints.known), false);
    std::fill(std::begin(hints.backKnown), std::end(hints.backKnown), false);
}

void HintsFor(const XMemHeader& header) {
    if (hints.header == &header) return;
    ForgetHints();
    hints.header = &header;
}

bool IsFree(const XMemHeader& header, uint16_t link) { return (header.links[link].flags & XMEM_LINK_IN_USE) == 0; }

bool HintKnown(const XMemHeader& header, int16_t block) { return hints.header == &header && hints.known[block]; }

void SetHint(const XMemHeader& header, int16_t block, uint16_t link) {
    HintsFor(header);
    hints.known[block] = true;
    hints.link[block] = link;
}

// Learns the record before each record of the block's chain unless known:
// false for a chain that runs in a circle (or through records the table
// does not have), which is left to the walks.
bool BackLinks(const XMemHeader& header, int16_t block) {
    if (hints.header == &header && hints.backKnown[block]) return true;
    HintsFor(header);
    const int32_t records = header.linksInUse + header.spareLinks;
    uint16_t previous = XMEM_NO_LINK;
    int32_t steps = 0;
    for (uint16_t l = header.blocks[block].link; l != XMEM_NO_LINK; l = header.links[l].link) {
        if (l >= records || l >= kMaxLinkRecords || ++steps > records) return false;
        hints.before[l] = previous;
        previous = l;
    }
    hints.backKnown[block] = true;
    return true;
}

// Record `link` of a known chain now follows `previous`.
void SetBefore(const XMemHeader& header, int16_t block, uint16_t link, uint16_t previous) {
    if (link != XMEM_NO_LINK && hints.header == &header && hints.backKnown[block]) hints.before[link] = previous;
}

// The first free piece at or after `from` in the chain; XMEM_NO_LINK for none.
uint16_t NextFree(const XMemHeader& header, uint16_t from) {
    uint16_t link = from;
    while (link != XMEM_NO_LINK && !IsFree(header, link)) link = header.links[link].link;
    return link;
}

// The first free piece of the block, in address order, of at least `size`
// bytes; XMEM_NO_LINK for none. Learns the block's first free piece.
uint16_t FirstFit(const XMemHeader& header, int16_t block, int32_t size) {
    const uint16_t first = HintKnown(header, block) ? hints.link[block] : NextFree(header, header.blocks[block].link);
    SetHint(header, block, first);
    for (uint16_t link = first; link != XMEM_NO_LINK; link = header.links[link].link) {
        if (IsFree(header, link) && PieceSize(header, block, link) >= size) return link;
    }
    return XMEM_NO_LINK;
}

XHandle AllocFilled(int32_t size, uint16_t type, int value) {
    const XHandle handle = XMemHdlAllocRaw(size, type);
    if (handle != 0) {
        const XMemHeader& header = *XMemActiveHeader;
        std::memset(PieceAddress(header, handle), value, static_cast<size_t>(HandleSize(header, handle)));
    }
    return handle;
}

// The length a copy between two handles may have: n within both pieces.
int32_t CopyLength(const XMemHeader& header, XHandle destination, XHandle source, int32_t n) {
    return std::clamp(n, 0, std::min(HandleSize(header, destination), HandleSize(header, source)));
}

void CopyBytes(const XMemHeader& header, XHandle destination, XHandle source, int32_t n) {
    if (n > 0) std::memmove(PieceAddress(header, destination), PieceAddress(header, source), static_cast<size_t>(n));
}

}  // namespace

// ------------------------------------------------------------------ blocks and link table

void XMemHdlInitLinks(XMemLink* table, int32_t bytes) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return;
    const int32_t count = table == nullptr ? 0 : std::clamp(bytes / 8, 0, kMaxLinkRecords);
    for (int32_t i = 0; i < count; ++i) {
        table[i].offset = 0;
        table[i].flags = 0;
        table[i].link = i + 1 < count ? static_cast<uint16_t>(i + 1) : XMEM_NO_LINK;
    }
    XMemHdlChainsChanged();
    header->links = table;
    header->freeHead = count > 0 ? 0 : XMEM_NO_LINK;
    header->linksInUse = 0;
    header->spareLinks = static_cast<uint16_t>(count);
    header->blockCount = 0;
}

int16_t XMemHdlAddBlock(void* base, int32_t size, uint16_t type) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return 0;
    XLIB_CHECK("XMEMHDL", XERR_POINTER, base != nullptr, 1);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, size > 0, 1);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, XMemTypeValid(type), 1);
    if (base == nullptr || size <= 0 || !XMemTypeValid(type)) return 0;
    if (header->blockCount >= XMEM_MAX_BLOCKS) return 0;
    const uint16_t link = TakeRecord(*header);
    if (link == XMEM_NO_LINK) return 0;
    XMemHdlChainsChanged();
    XMemBlock& block = header->blocks[header->blockCount];
    block.base = static_cast<uint8_t*>(base);
    block.mem_used = 0;
    block.mem_free = size;
    block.link = link;
    block.type = type;
    return static_cast<int16_t>(++header->blockCount);
}

void XMemHdlChainsChanged() { ForgetHints(); }

void XMemHdlReturnLink(uint16_t index) {
    XMemHeader& header = *XMemActiveHeader;
    XMemLink& record = header.links[index];
    record.offset = 0;
    record.flags = 0;
    record.link = header.freeHead;
    header.freeHead = index;
    --header.linksInUse;
    ++header.spareLinks;
}

void XMemHdlRemoveBlock(int16_t n) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return;
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, n >= 1 && n <= header->blockCount, 1);
    if (n < 1 || n > header->blockCount) return;
    XMemHdlChainsChanged();
    for (int i = n; i < header->blockCount; ++i) header->blocks[i - 1] = header->blocks[i];
    --header->blockCount;
    header->blocks[header->blockCount] = XMemBlock{};
}

// ------------------------------------------------------------------ allocation

XHandle XMemHdlAllocRaw(int32_t size, uint16_t type) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return 0;
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, size > 0, 1);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, XMemTypeValid(type), 1);
    XLIB_CHECK("XMEMHDL", XERR_HANDLE_MEMORY, XMemLockCount == 0, 1);
    if (XMemLockCount != 0 || size <= 0 || !XMemTypeValid(type) || header->spareLinks == 0) return 0;
    // No block can be as large as the rounded request of the largest sizes.
    if (size > INT32_MAX - 15) return 0;
    size = (size + 15) & ~int32_t{15};

    const int16_t b = ChooseBlock(*header, size, type);
    if (b < 0) return 0;
    uint16_t link = FirstFit(*header, b, size);
    if (link == XMEM_NO_LINK) {
        XMemComCompactBlock(b, 1);
        link = FirstFit(*header, b, size);
        if (link == XMEM_NO_LINK) return 0;
    }

    XMemLink& piece = header->links[link];
    if (PieceSize(*header, b, link) > size) {
        const uint16_t rest = TakeRecord(*header);
        if (rest == XMEM_NO_LINK) return 0;
        header->links[rest].offset = piece.offset + size;
        header->links[rest].link = piece.link;
        piece.link = rest;
        SetBefore(*header, b, rest, link);
        SetBefore(*header, b, header->links[rest].link, rest);
    }
    piece.flags = type == XMEM_TYPE_SCRATCH ? (XMEM_LINK_IN_USE | XMEM_LINK_SCRATCH) : XMEM_LINK_IN_USE;
    if (HintKnown(*header, b) && hints.link[b] == link) SetHint(*header, b, NextFree(*header, piece.link));

    XMemBlock& block = header->blocks[b];
    block.mem_used += size;
    block.mem_free -= size;
    ++XMemHandleCount;
    return static_cast<XHandle>((b << 12) | ((link + 1) & 0x0FFF));
}

XHandle XMemHdlAlloc(int32_t size, uint16_t type) { return AllocFilled(size, type, kFillNew); }
XHandle XMemHdlAllocZero(int32_t size, uint16_t type) { return AllocFilled(size, type, 0); }

XHandle XMemHdlAllocCopy(const void* source, int32_t length, uint16_t type) {
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS,
               type == XMEM_TYPE_ANY || type == XMEM_TYPE_POOL1 || type == XMEM_TYPE_POOL2, 1);
    XLIB_CHECK("XMEMHDL", XERR_POINTER, source != nullptr, 1);
    if (type == XMEM_TYPE_SCRATCH || source == nullptr) return 0;
    const XHandle handle = XMemHdlAllocRaw(length, type);
    if (handle != 0) std::memcpy(PieceAddress(*XMemActiveHeader, handle), source, static_cast<size_t>(length));
    return handle;
}

int16_t XMemHdlResize(XHandle* handle, int32_t newSize, uint16_t type) {
    XLIB_CHECK("XMEMHDL", XERR_POINTER, handle != nullptr, 1);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, newSize >= 0, 1);
    if (handle == nullptr || newSize < 0) return 0;
    const int32_t oldSize = *handle == 0 ? 0 : XMemHdlSize(*handle);
    if (newSize == oldSize) return 1;
    if (newSize == 0) {
        if (oldSize >= 64) {
            XMemHdlFree(*handle);
            *handle = 0;
        }
        return 1;
    }
    // A small shrink keeps the piece as it is.
    if (newSize < oldSize && newSize > oldSize - 64) return 1;
    const XHandle moved = XMemHdlAlloc(newSize, type);
    if (moved == 0) return 0;
    if (oldSize != 0) {
        XMemHdlCopyN(moved, *handle, std::min(oldSize, newSize));
        XMemHdlFree(*handle);
    }
    *handle = moved;
    return 1;
}

void XMemHdlFree(XHandle handle) {
    XMemHeader* header = CheckedHeader(handle);
    if (header == nullptr) return;
    const int16_t b = HandleBlock(handle);
    uint16_t link = HandleLink(handle);
    XMemLink* piece = &header->links[link];
    // A piece that is not in use is left alone: a second free of a handle
    // must not write over memory that may belong to another one.
    XLIB_CHECK("XMEMHDL", XERR_HANDLE_MEMORY, (piece->flags & XMEM_LINK_IN_USE) != 0, 1);
    if ((piece->flags & XMEM_LINK_IN_USE) == 0) return;

    const int32_t size = PieceSize(*header, b, link);
    XMemBlock& block = header->blocks[b];
    std::memset(block.base + piece->offset, kFillFreed, static_cast<size_t>(size));
    block.mem_used -= size;
    block.mem_free += size;
    --XMemHandleCount;
    piece->flags = static_cast<uint16_t>(piece->flags & ~XMEM_LINK_IN_USE);

    // Merge with a free neighbour on either side. Every piece before the
    // block's first free one is in use: when that lies after this piece,
    // the piece before is in use too; else the search starts there.
    const bool known = HintKnown(*header, b);
    const uint16_t first = known ? hints.link[b] : XMEM_NO_LINK;
    const bool becomesFirst = known && (first == XMEM_NO_LINK || header->links[first].offset > piece->offset);
    uint16_t previous = XMEM_NO_LINK;
    if (BackLinks(*header, b)) {
        previous = hints.before[link];
    } else if (!becomesFirst) {
        for (uint16_t l = known ? first : block.link; l != link && l != XMEM_NO_LINK; l = header->links[l].link)
            previous = l;
    }
    if (previous != XMEM_NO_LINK && (header->links[previous].flags & XMEM_LINK_IN_USE) == 0) {
        header->links[previous].link = piece->link;
        SetBefore(*header, b, piece->link, previous);
        XMemHdlReturnLink(link);
        link = previous;
        piece = &header->links[link];
    }
    const uint16_t next = piece->link;
    if (next != XMEM_NO_LINK && (header->links[next].flags & XMEM_LINK_IN_USE) == 0) {
        piece->link = header->links[next].link;
        SetBefore(*header, b, piece->link, link);
        XMemHdlReturnLink(next);
    }
    if (becomesFirst) SetHint(*header, b, link);
}

// ------------------------------------------------------------------ access

void* XMemHdlLock(XHandle handle) {
    XMemHeader* header = CheckedHeader(handle);
    if (header == nullptr) return nullptr;
    ++XMemLockCount;
    return PieceAddress(*header, handle);
}

void XMemHdlUnlock(XHandle handle) {
    if (CheckedHeader(handle) == nullptr) return;
    --XMemLockCount;
}

int32_t XMemHdlSize(XHandle handle) {
    XMemHeader* header = CheckedHeader(handle);
    if (header == nullptr) return 0;
    return HandleSize(*header, handle);
}

int32_t XMemHdlLinkSize(int16_t block, uint16_t link) {
    XMemHeader* header = XMemNeedHeader("XMEMHDL", __LINE__);
    if (header == nullptr) return 0;
    const bool inRange =
        block >= 0 && block < header->blockCount && link < header->linksInUse + header->spareLinks;
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, inRange, 1);
    if (!inRange) return 0;
    return PieceSize(*header, block, link);
}

int16_t XMemHdlIsValid(XHandle handle) {
    const XMemHeader* header = XMemActiveHeader;
    if (header == nullptr || handle == 0) return 0;
    const int32_t link = (handle & 0x0FFF) - 1;
    return (HandleBlock(handle) < header->blockCount && link >= 0 &&
            link < header->linksInUse + header->spareLinks)
               ? 1
               : 0;
}

const uint8_t* XMemHdlPeek(XHandle handle, int32_t* size) {
    if (size != nullptr) *size = 0;
    if (XMemHdlIsValid(handle) == 0) return nullptr;
    const XMemHeader& header = *XMemActiveHeader;
    if ((header.links[HandleLink(handle)].flags & XMEM_LINK_IN_USE) == 0) return nullptr;
    if (size != nullptr) *size = HandleSize(header, handle);
    return PieceAddress(header, handle);
}

void XMemHdlFill(XHandle handle, uint8_t value) {
    XMemHeader* header = CheckedHeader(handle);
    if (header == nullptr) return;
    std::memset(PieceAddress(*header, handle), value, static_cast<size_t>(HandleSize(*header, handle)));
}

void XMemHdlFillN(XHandle handle, uint8_t value, int32_t n) {
    XMemHeader* header = CheckedHeader(handle);
    if (header == nullptr) return;
    n = std::clamp(n, 0, HandleSize(*header, handle));
    std::memset(PieceAddress(*header, handle), value, static_cast<size_t>(n));
}

void XMemHdlCopy(XHandle destination, XHandle source) {
    XMemHeader* header = CheckedHeader(destination);
    if (header == nullptr || CheckedHeader(source) == nullptr) return;
    CopyBytes(*header, destination, source, CopyLength(*header, destination, source, INT32_MAX));
}

void XMemHdlCopyN(XHandle destination, XHandle source, int32_t n) {
    XMemHeader* header = CheckedHeader(destination);
    if (header == nullptr || CheckedHeader(source) == nullptr) return;
    const int32_t length = CopyLength(*header, destination, source, n);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, length == n, 2);
    CopyBytes(*header, destination, source, length);
}

void XMemHdlMove(XHandle destination, XHandle source) {
    XMemHeader* header = CheckedHeader(destination);
    if (header == nullptr || CheckedHeader(source) == nullptr) return;
    const int32_t length = CopyLength(*header, destination, source, INT32_MAX);
    XLIB_CHECK("XMEMHDL", XERR_BOUNDS, length > 0, 1);
    CopyBytes(*header, destination, source, length);
}

// ------------------------------------------------------------------ totals

int32_t XMemHdlLargestFree() {
    const XMemHeader* header = XMemActiveHeader;
    int32_t largest = 0;
    if (header != nullptr) {
        for (int b = 0; b < header->blockCount; ++b) largest = std::max(largest, header->blocks[b].mem_free);
    }
    return largest;
}

int32_t XMemHdlTotalFree() {
    const XMemHeader* header = XMemActiveHeader;
    int32_t total = 0;
    if (header != nullptr) {
        for (int b = 0; b < header->blockCount; ++b) total += header->blocks[b].mem_free;
    }
    return total;
}

int32_t XMemHdlTotalSize() {
    const XMemHeader* header = XMemActiveHeader;
    int32_t total = 0;
    if (header != nullptr) {
        for (int b = 0; b < header->blockCount; ++b) total += BlockSize(header->blocks[b]);
    }
    return total;
}

void XMemHdlDump() {
    const XMemHeader* header = XMemActiveHeader;
    if (header == nullptr) return;
    for (int b = 0; b < header->blockCount; ++b) {
        const XMemBlock& block = header->blocks[b];
        pc::printf("Handle Block %d =======================\n", b);
        pc::printf("mem_used %ld, mem_free %ld, link %u\n", static_cast<long>(block.mem_used),
                   static_cast<long>(block.mem_free), static_cast<unsigned>(block.link));
        for (uint16_t l = block.link; l != XMEM_NO_LINK; l = header->links[l].link) {
            const XMemLink& record = header->links[l];
            pc::printf("\tLink %ld, link %u, flags %u\n", static_cast<long>(record.offset),
                       static_cast<unsigned>(record.link), static_cast<unsigned>(record.flags));
        }
        pc::printf("\n");
    }
}

// Frees every scratch piece still in use. Freeing merges records of the
// chain, so the walk starts again from the block's first link after each.
void XMemHdlFreeUnpinned() {
    const XMemHeader* header = XMemActiveHeader;
    if (header == nullptr) return;
    for (int16_t b = 0; b < static_cast<int16_t>(header->blockCount); ++b) {
        uint16_t l = header->blocks[b].link;
        while (l != XMEM_NO_LINK) {
            if (header->links[l].flags == (XMEM_LINK_IN_USE | XMEM_LINK_SCRATCH)) {
                XMemHdlFree(static_cast<XHandle>((b << 12) | ((l + 1) & 0x0FFF)));
                l = header->blocks[b].link;
            } else {
                l = header->links[l].link;
            }
        }
    }
}

int32_t XMemHdlTableCount(XHandle table) { return table != 0 ? XMemHdlSize(table) / 2 : 0; }

XHandle XMemHdlTableGet(XHandle table, int32_t index) {
    if (index < 0 || index >= XMemHdlTableCount(table)) return 0;
    const auto* entries = static_cast<const uint8_t*>(XMemHdlLock(table));
    if (entries == nullptr) return 0;
    const XHandle value = LeU16(entries + 2 * index);
    XMemHdlUnlock(table);
    return value;
}

void XMemHdlTableSet(XHandle table, int32_t index, XHandle value) {
    if (index < 0 || index >= XMemHdlTableCount(table)) return;
    auto* entries = static_cast<uint8_t*>(XMemHdlLock(table));
    if (entries == nullptr) return;
    LePutU16(entries + 2 * index, value);
    XMemHdlUnlock(table);
}
