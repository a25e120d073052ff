/*
 * Keeps 8-bit pixel rectangles in handle memory and copies between them. A bitmap record names a
 * handle, the offset of pixel (0, 0) in it, a width that is also the row stride, and a clip.
 * Creation sizes the handle from width x height plus extra bytes and sets the clip to the whole
 * bitmap. XBmBlit, XBmBlitClip and XBmBlitClipOrigin pick a source rectangle and call XBmBlitRect.
 * XBmBlitRect clips the rectangle to both clips and calls XBmCopyRows, which refuses unfit
 * bitmaps, locks both handles, stages overlapping copies and hands the rows to XBLIT. The copy and
 * erase paths unlock whatever they locked before returning.
 */
#include "lib/platform/xbm.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/platform/xblit.h"
#include "lib/platform/xlib.h"

namespace {

// Reports a null pointer through the pointer check and tells the caller whether to go on; the
// check itself does not stop the caller.
bool Present(const void* p) {
    XLIB_CHECK("XBM", XERR_POINTER, p != nullptr, 1);
    return p != nullptr;
}

// The checks of an operation that touches pixels: a handle is needed.
bool HasHandle(const XBitmap& bm) {
    // A handle of 0 fails the handle check and ends here, so Room and the lock never see handle 0.
    XLIB_CHECK("XBM", XERR_HANDLE, bm.data != 0, 1);
    if (bm.data == 0) return false;
    // The validity test runs only through XLIB_CHECK3; the value returned does not depend on it.
    XLIB_CHECK3("XBM", XERR_HANDLE, XMemHdlIsValid(bm.data));
    return true;
}

// Two 16-bit factors stay under 2^31 (32767 x 32767), so the product cannot overflow; 320 x 200
// gives 64000.
int32_t Area(const XBitmap& bm) { return static_cast<int32_t>(bm.width) * bm.height; }

// Bytes of the handle from pixel (0, 0) to its end; 0 when the offset lies
// outside the handle.
int32_t Room(const XBitmap& bm) {
    // A 64100-byte handle with offset 100 leaves 64000 bytes; an offset below 0 or past 64100
    // leaves 0.
    const int32_t size = XMemHdlSize(bm.data);
    return (bm.offset >= 0 && bm.offset <= size) ? size - bm.offset : 0;
}

// A copy may touch the bitmap only when its whole pixel area lies inside
// its handle (check 7).
bool PixelsFit(const XBitmap& bm) {
    // Negative sizes or offsets are refused outright; a 320 x 200 bitmap at offset 100 fits a
    // 64100-byte handle, at offset 101 it does not.
    const bool fits = bm.width >= 0 && bm.height >= 0 && bm.offset >= 0 && Area(bm) <= Room(bm);
    XLIB_CHECK("XBM", XERR_BOUNDS, fits, 1);
    return fits;
}

// The handle test comes first, so PixelsFit never asks the size of handle 0.
bool Usable(const XBitmap& bm) { return HasHandle(bm) && PixelsFit(bm); }

// XRect's fields run top, left, bottom, right, so this spans rows 0 to height and columns 0 to
// width, right and bottom exclusive.
XRect Whole(const XBitmap& bm) { return XRect{0, 0, bm.height, bm.width}; }

// Empty rectangles count as inside; right and bottom may equal width and height because they are
// exclusive.
bool Inside(const XRect& r, const XBitmap& bm) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= bm.width &&
           r.bottom <= bm.height;
}

// Locks the handle; the copy and erase paths release it through XMemHdlUnlock before returning,
// while XBmLock leaves it for XBmUnlock.
uint8_t* HandleBase(const XBitmap& bm) { return static_cast<uint8_t*>(XMemHdlLock(bm.data)); }

uint8_t* PixelAddress(uint8_t* base, const XBitmap& bm, int16_t x, int16_t y) {
    // Offset 100, width 320, pixel (5, 2): base + 100 + 640 + 5 = base + 745.
    return base + bm.offset + static_cast<std::ptrdiff_t>(y) * bm.width + x;
}

int16_t AllocPixels(XBitmap* bm, int16_t width, int16_t height, int32_t extra, uint16_t type) {
    if (!Present(bm)) return 0;
    // Worked in 64 bits so that 32767 x 32767 plus extra cannot wrap before the INT32_MAX test;
    // 320 x 200 with 16 extra asks for 64016 bytes.
    const int64_t bytes = static_cast<int64_t>(width) * height + extra;
    const bool sane = width >= 0 && height >= 0 && extra >= 0 && bytes <= INT32_MAX;
    XLIB_CHECK("XBM", XERR_BOUNDS, sane, 1);
    // The record is cleared before the outcome is known, so any failure past the pointer check
    // leaves it all zero; a handle it held is dropped, not freed.
    XBmClear(bm);
    if (!sane) return 0;
    const XHandle data = XMemHdlAlloc(static_cast<int32_t>(bytes), type);
    if (data == 0) return 0;
    bm->data = data;
    bm->width = width;
    bm->height = height;
    // Offset and both flags stay 0 from the clear; MarkTransparent sets the flag afterwards.
    bm->clip = Whole(*bm);
    return 1;
}

int16_t MarkTransparent(XBitmap* bm, int16_t created) {
    // Only a successful creation is marked, so a failed one keeps its all-zero record.
    if (created != 0) bm->transparent = 1;
    return created;
}

// A rectangle in 32 bits, so that moving one far across the 16-bit range
// cannot wrap.
struct Span32 {
    int32_t left, top, right, bottom;
};

}  // namespace

void XBmClear(XBitmap* bm) {
    if (!Present(bm)) return;
    *bm = XBitmap{};
}

int16_t XBmAlloc(XBitmap* bm, int16_t width, int16_t height, int32_t extra) {
    return AllocPixels(bm, width, height, extra, XMEM_TYPE_ANY);
}

int16_t XBmAllocScratch(XBitmap* bm, int16_t width, int16_t height, int32_t extra) {
    return AllocPixels(bm, width, height, extra, XMEM_TYPE_SCRATCH);
}

int16_t XBmCreate(XBitmap* bm, int16_t width, int16_t height) { return XBmAlloc(bm, width, height, 0); }

int16_t XBmCreateTransparent(XBitmap* bm, int16_t width, int16_t height) {
    return XBmCreateTransparentEx(bm, width, height, 0);
}

int16_t XBmCreateTransparentEx(XBitmap* bm, int16_t width, int16_t height, int32_t extra) {
    return MarkTransparent(bm, XBmAlloc(bm, width, height, extra));
}

int16_t XBmCreateScratch(XBitmap* bm, int16_t width, int16_t height) {
    return XBmAllocScratch(bm, width, height, 0);
}

int16_t XBmCreateScratchTransparent(XBitmap* bm, int16_t width, int16_t height) {
    return XBmCreateScratchTransparentEx(bm, width, height, 0);
}

int16_t XBmCreateScratchTransparentEx(XBitmap* bm, int16_t width, int16_t height, int32_t extra) {
    return MarkTransparent(bm, XBmAllocScratch(bm, width, height, extra));
}

void XBmFree(XBitmap* bm) {
    if (!Present(bm)) return;
    // Handle 0 is skipped, so freeing a cleared bitmap only clears it again.
    if (bm->data != 0) XMemHdlFree(bm->data);
    XBmClear(bm);
}

uint8_t* XBmLock(const XBitmap* bm) {
    if (!Present(bm) || !HasHandle(*bm)) return nullptr;
    uint8_t* base = HandleBase(*bm);
    if (base == nullptr) return nullptr;
    // The owner of a lock-held bitmap holds the handle's lock itself; the
    // bitmap's own lock and unlock leave the count alone, so they balance.
    if (bm->lockHeld != 0) XMemHdlUnlock(bm->data);
    // Pixel (0, 0) lies at the offset, not at the handle's base.
    return base + bm->offset;
}

uint8_t* XBmRowAddress(const XBitmap* bm, int16_t y) {
    if (!Present(bm)) return nullptr;
    // Out-of-range y reports the bounds check and returns null before anything is locked.
    const bool inRange = y >= 0 && y < bm->height;
    XLIB_CHECK("XBM", XERR_BOUNDS, inRange, 1);
    if (!inRange) return nullptr;
    uint8_t* pixels = XBmLock(bm);
    // Row y starts y x width bytes after pixel (0, 0); at width 320, row 3 starts 960 bytes in.
    return pixels == nullptr ? nullptr : pixels + static_cast<std::ptrdiff_t>(y) * bm->width;
}

void XBmUnlock(const XBitmap* bm) {
    if (!Present(bm) || !HasHandle(*bm)) return;
    // A lock-held bitmap's XBmLock already undid its own lock, so unlocking here too would drop
    // the owner's lock.
    if (bm->lockHeld == 0) XMemHdlUnlock(bm->data);
}

int16_t XBmClipRect(const XBitmap* bm, XRect* r) {
    if (!Present(bm) || !Present(r)) return 0;
    // XRectIntersect narrows r in place; its result is passed through.
    return XRectIntersect(r, &bm->clip);
}

void XBmGetClip(const XBitmap* bm, XRect* out) {
    if (!Present(bm) || !Present(out)) return;
    *out = bm->clip;
}

void XBmSetClip(XBitmap* bm, const XRect* r) {
    if (!Present(bm) || !Present(r)) return;
    // Starting from the whole bitmap keeps the clip inside it, whatever r is.
    XRect clip = Whole(*bm);
    XRectIntersect(&clip, r);
    bm->clip = clip;
}

void XBmResetClip(XBitmap* bm) {
    if (!Present(bm)) return;
    bm->clip = Whole(*bm);
}

void XBmSetOffset(XBitmap* bm, int32_t offset) {
    if (!Present(bm)) return;
    // Not checked here; an offset that puts the pixels past the handle is refused later by
    // PixelsFit or cut by Room.
    bm->offset = offset;
}

int32_t XBmGetOffset(const XBitmap* bm) {
    if (!Present(bm)) return 0;
    return bm->offset;
}

void XBmErase(XBitmap* bm) {
    // A bitmap without a handle is passed over silently, without the handle check that copies
    // report.
    if (!Present(bm) || bm->data == 0) return;
    XLIB_CHECK3("XBM", XERR_HANDLE, XMemHdlIsValid(bm->data));
    const int32_t area = Area(*bm);
    const int32_t room = Room(*bm);
    // An oversized area reports at level 2 only and the erase still runs: area 64000 with room
    // 63900 clears 63900 bytes.
    XLIB_CHECK("XBM", XERR_BOUNDS, area <= room, 2);
    // Never past the end of the handle, whatever the level.
    const int32_t count = std::min(area, room);
    // An empty bitmap or an offset past the handle returns here, before locking.
    if (count <= 0) return;
    uint8_t* base = HandleBase(*bm);
    if (base == nullptr) return;
    std::memset(base + bm->offset, 0, static_cast<size_t>(count));
    // Unlocks directly, not through XBmUnlock, so the lock just taken is released even for a
    // lock-held bitmap.
    XMemHdlUnlock(bm->data);
}

int16_t XBmCopyRows(XBitmap* destination, const XBitmap* source, const XRect* destinationRect,
                    const XRect* sourceRect) {
    if (!Present(destination) || !Present(source) || !Present(destinationRect) || !Present(sourceRect)) return 0;
    // Both bitmaps must have a handle and keep their pixels inside it before any rectangle is
    // looked at.
    if (!Usable(*destination) || !Usable(*source)) return 0;
    const XRect& t = *destinationRect;
    const XRect& r = *sourceRect;
    const int32_t width = t.right - t.left;
    const int32_t rows = t.bottom - t.top;
    // Both rectangles must be the same size and each must lie within its bitmap; clipping is done
    // by the callers, so this only refuses.
    const bool matching = width == r.right - r.left && rows == r.bottom - r.top && Inside(t, *destination) &&
                          Inside(r, *source);
    XLIB_CHECK("XBM", XERR_BOUNDS, matching, 1);
    // Empty rectangles pass the check and return 0 without a report.
    if (!matching || width < 1 || rows < 1) return 0;

    // Destination locked first; if the source lock fails the destination is unlocked again. With
    // one handle for both, it is locked twice and unlocked twice.
    uint8_t* destinationBase = HandleBase(*destination);
    if (destinationBase == nullptr) return 0;
    uint8_t* sourceBase = HandleBase(*source);
    if (sourceBase == nullptr) {
        XMemHdlUnlock(destination->data);
        return 0;
    }
    uint8_t* to = PixelAddress(destinationBase, *destination, t.left, t.top);
    const uint8_t* from = PixelAddress(sourceBase, *source, r.left, r.top);
    int32_t fromStride = source->width;

    // Within one handle the two areas may overlap: read the source out
    // first, so that the copy comes out as if it were made in one step.
    std::vector<uint8_t> staged;
    // Each span runs from the area's first byte to just past its last: 10 rows of 50 at width 320
    // give 9 x 320 + 50 = 2930 bytes.
    const std::ptrdiff_t toSpan = static_cast<std::ptrdiff_t>(rows - 1) * destination->width + width;
    const std::ptrdiff_t fromSpan = static_cast<std::ptrdiff_t>(rows - 1) * source->width + width;
    // Only one handle can overlap itself; the test compares the two byte intervals.
    if (destination->data == source->data && to < from + fromSpan && from < to + toSpan) {
        staged.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
        // The staging copy is opaque, so 0 bytes survive it and transparency is applied once, on
        // the copy into the destination; staged rows are packed at stride width.
        XBlitCopy(width, rows, fromStride, width, from, staged.data());
        from = staged.data();
        fromStride = width;
    }
    // Only the source's flag decides; the destination's flag plays no part.
    if (source->transparent != 0) {
        XBlitCopyTransparent(width, rows, fromStride, destination->width, from, to);
    } else {
        XBlitCopy(width, rows, fromStride, destination->width, from, to);
    }
    XMemHdlUnlock(source->data);
    XMemHdlUnlock(destination->data);
    return 1;
}

int16_t XBmBlitRect(XBitmap* destination, const XBitmap* source, const XRect* sourceRect, int16_t x, int16_t y) {
    if (!Present(destination) || !Present(source) || !Present(sourceRect)) return 0;
    if (!Usable(*destination) || !Usable(*source)) return 0;
    XRect r = *sourceRect;
    // The source clip is applied first; an empty result copies nothing.
    if (XRectIntersect(&r, &source->clip) == 0) return 0;

    // Where r lands in the destination, and what of it the clip keeps.
    const int32_t dx = x - sourceRect->left;
    // The shift comes from the caller's rectangle, not the clipped one, so each pixel lands where
    // it would have unclipped.
    const int32_t dy = y - sourceRect->top;
    const Span32 d{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    const XRect& clip = destination->clip;
    const Span32 t{std::max<int32_t>(d.left, clip.left), std::max<int32_t>(d.top, clip.top),
                   std::min<int32_t>(d.right, clip.right), std::min<int32_t>(d.bottom, clip.bottom)};
    if (t.left >= t.right || t.top >= t.bottom) return 0;

    // A non-empty t lies within the destination's clip, so it fits 16 bits;
    // r shrinks by what the clip took from d.
    const XRect to{static_cast<int16_t>(t.top), static_cast<int16_t>(t.left), static_cast<int16_t>(t.bottom),
                   static_cast<int16_t>(t.right)};
    // Source rect columns 0 to 100, source clip left 10, x 200, destination clip right 250: r is
    // 10 to 100, d 210 to 300, t 210 to 250, so r ends as 10 to 50.
    r.left = static_cast<int16_t>(r.left + (t.left - d.left));
    r.top = static_cast<int16_t>(r.top + (t.top - d.top));
    r.right = static_cast<int16_t>(r.right - (d.right - t.right));
    r.bottom = static_cast<int16_t>(r.bottom - (d.bottom - t.bottom));
    // XBmCopyRows repeats the handle and fit checks and does the locking; its result is returned
    // as is.
    return XBmCopyRows(destination, source, &to, &r);
}

int16_t XBmBlit(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y) {
    if (!Present(source)) return 0;
    // The whole source is offered; XBmBlitRect still cuts it to the source clip.
    const XRect whole = Whole(*source);
    return XBmBlitRect(destination, source, &whole, x, y);
}

int16_t XBmBlitClip(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y) {
    if (!Present(source)) return 0;
    const XRect clip = source->clip;
    return XBmBlitRect(destination, source, &clip, x, y);
}

int16_t XBmBlitClipOrigin(XBitmap* destination, const XBitmap* source, int16_t x, int16_t y) {
    if (!Present(source)) return 0;
    const XRect clip = source->clip;
    // With clip left 10 and x 100, the clip's top-left corner lands at column 90; the sums are
    // narrowed to 16 bits.
    return XBmBlitRect(destination, source, &clip, static_cast<int16_t>(x - clip.left),
                       static_cast<int16_t>(y - clip.top));
}
