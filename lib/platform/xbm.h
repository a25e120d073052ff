// XBM: 8-bit off-screen bitmaps whose pixels live in handle memory, with a
// clip rectangle that every copy respects and a transparency flag that
// makes pixel value 0 see-through.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

// Pixel (x, y) lies at handle address + offset + y x width + x.
struct XBitmap {
    XHandle data;         // the pixel memory; 0 when the bitmap has none
    int32_t offset;       // byte offset of pixel (0, 0) inside the handle
    XRect clip;           // the part that copies may read from or write to
    int16_t width;        // pixels per row, also the row stride in bytes
    int16_t height;       // rows
    uint8_t lockHeld;     // 1: XBmUnlock does nothing (the caller holds the lock)
    uint8_t transparent;  // 1: copies from this bitmap skip source bytes of 0
};

// Every field 0, clip empty; no memory is freed.
void XBmClear(XBitmap* bm);

// A new bitmap of width x height pixels (plus `extra` bytes after them) in
// memory of type XMEM_TYPE_ANY or, for the Scratch forms, XMEM_TYPE_SCRATCH;
// clip = the whole bitmap. 1, or 0 with the record cleared when no handle
// could be had.
int16_t XBmCreate(XBitmap* bm, int16_t width, int16_t height);
int16_t XBmCreateTransparent(XBitmap* bm, int16_t width, int16_t height);
int16_t XBmCreateTransparentEx(XBitmap* bm, int16_t width, int16_t height, int32_t extra);
int16_t XBmCreateScratch(XBitmap* bm, int16_t width, int16_t height);
int16_t XBmCreateScratchTransparent(XBitmap* bm, int16_t width, int16_t height);
int16_t XBmCreateScratchTransparentEx(XBitmap* bm, int16_t width, int16_t height, int32_t extra);
int16_t XBmAlloc(XBitmap* bm, int16_t width, int16_t height, int32_t extra);
int16_t XBmAllocScratch(XBitmap* bm, int16_t width, int16_t height, int32_t extra);
// Frees the handle if any and clears the record.
void XBmFree(XBitmap* bm);

// Pointer to pixel (0, 0); the handle is locked (the program's one lock
// count grows by one), except for a lock-held bitmap, whose owner holds the
// handle's lock itself: its lock and unlock leave the count alone.
uint8_t* XBmLock(const XBitmap* bm);
// Pointer to row y (0 to height - 1, check 7); locks like XBmLock.
uint8_t* XBmRowAddress(const XBitmap* bm, int16_t y);
// Unlocks the handle unless the lock-held flag is set.
void XBmUnlock(const XBitmap* bm);

// Intersects r with the clip in place; 1 when not empty.
int16_t XBmClipRect(const XBitmap* bm, XRect* r);
void XBmGetClip(const XBitmap* bm, XRect* out);
// The clip becomes the whole bitmap intersected with r.
void XBmSetClip(XBitmap* bm, const XRect* r);
void XBmResetClip(XBitmap* bm);
void XBmSetOffset(XBitmap* bm, int32_t offset);
int32_t XBmGetOffset(const XBitmap* bm);

// Sets width x height bytes from pixel (0, 0) to 0, never past the end of
// the handle; nothing when the bitmap has no handle.
void XBmErase(XBitmap* bm);

// Copies the source rectangle to the destination with its top-left corner
// at (x, y), clipped to both clips, opaque or transparent by the source's
// flag; 1 when anything was copied. A bitmap whose pixels do not lie inside
// its handle is refused (check 7). A copy within one bitmap whose source and
// destination overlap behaves as if the source were read first.
int16_t XBmBlitRect(XBitmap* destination, const XBitmap* source, const XRect* sourceRect, int16_t x, int16_t y);
// The whole source at (x, y).
int16_t XBmBlit(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y);
// The source's clip area with its top-left corner at (x, y).
int16_t XBmBlitClip(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y);
// The source's clip area with its top-left corner at (x - clip left,
// y - clip top).
int16_t XBmBlitClipOrigin(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y);
// The copy of already clipped rectangles of equal size, each inside its
// bitmap (check 7); 1 when anything was copied.
int16_t XBmCopyRows(XBitmap* destination, const XBitmap* source, const XRect* destinationRect,
                    const XRect* sourceRect);
