// XMEMHDL: movable memory addressed by 16-bit handles.
#pragma once

#include <cstdint>

// Block index in bits 12..15, link index + 1 in bits 0..11; 0 is no handle.
using XHandle = uint16_t;

constexpr uint16_t XMEM_TYPE_ANY = 0;
constexpr uint16_t XMEM_TYPE_POOL1 = 0x1000;
constexpr uint16_t XMEM_TYPE_POOL2 = 0x2000;
constexpr uint16_t XMEM_TYPE_SCRATCH = 0x3000;

struct XMemLink {
    int32_t offset;
    uint16_t link;
    uint16_t flags;  // bit 0 in use, bit 1 scratch
};

constexpr uint16_t XMEM_LINK_IN_USE = 0x0001;
constexpr uint16_t XMEM_LINK_SCRATCH = 0x0002;

// Blocks and link table.
void XMemHdlInitLinks(XMemLink* table, int32_t bytes);
int16_t XMemHdlAddBlock(void* base, int32_t size, uint16_t type);
void XMemHdlRemoveBlock(int16_t n);
// Puts a link record that no chain uses any more back on the spare list.
void XMemHdlReturnLink(uint16_t index);
// Tells the allocator that block chains changed other than by its own
// allocations and frees (compaction): it forgets where each block's first
// free piece lies and finds it again by walking the chain.
void XMemHdlChainsChanged();

// Handles.
XHandle XMemHdlAlloc(int32_t size, uint16_t type);
XHandle XMemHdlAllocZero(int32_t size, uint16_t type);
XHandle XMemHdlAllocRaw(int32_t size, uint16_t type);
XHandle XMemHdlAllocCopy(const void* source, int32_t length, uint16_t type);
int16_t XMemHdlResize(XHandle* handle, int32_t newSize, uint16_t type);
void XMemHdlFree(XHandle handle);
void* XMemHdlLock(XHandle handle);
void XMemHdlUnlock(XHandle handle);
int32_t XMemHdlSize(XHandle handle);
int32_t XMemHdlLinkSize(int16_t block, uint16_t link);
int16_t XMemHdlIsValid(XHandle handle);
// The address of a handle's memory and its size in bytes, read from the
// tables without a lock and without checks (interrupt-time readers that
// know no compaction can run meanwhile); null and a size of 0 for a handle
// that names no allocation in use.
const uint8_t* XMemHdlPeek(XHandle handle, int32_t* size);
void XMemHdlFill(XHandle handle, uint8_t value);
void XMemHdlFillN(XHandle handle, uint8_t value, int32_t n);
void XMemHdlCopy(XHandle destination, XHandle source);
void XMemHdlCopyN(XHandle destination, XHandle source, int32_t n);
void XMemHdlMove(XHandle destination, XHandle source);
// Tables of handles kept in a handle: entry i is the little-endian 16-bit
// handle at byte 2 x i. The count is what the handle's size holds (0 for no
// table); reading an entry outside it gives 0, storing one does nothing.
int32_t XMemHdlTableCount(XHandle table);
XHandle XMemHdlTableGet(XHandle table, int32_t index);
void XMemHdlTableSet(XHandle table, int32_t index, XHandle value);
int32_t XMemHdlLargestFree();
int32_t XMemHdlTotalFree();
int32_t XMemHdlTotalSize();
void XMemHdlDump();
void XMemHdlFreeUnpinned();
