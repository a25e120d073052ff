// XCEL: run-length cels, the images of ANIM, DELT and RAW actors, and the
// decoders that draw them into the active canvas.
//
// A cel (little-endian, held whole in one handle):
//   0  2  left    signed, the leftmost column relative to the origin
//   2  2  top     signed, the top row relative to the origin
//   4  2  right   signed, the rightmost column, inclusive
//   6  2  bottom  signed, the bottom row, inclusive
//   8  .. spans, ended by a span head of 0
// A span:
//   0  2  head m  unsigned: n = m >> 1 pixels, bit 0 set: packed
//   2  2  dx      signed column of its first pixel relative to the origin
//   4  2  dy      signed row relative to the origin
//   6  .. pixels: n bytes, or (packed) packets until their counts make n:
//         byte b with bit 0 set: a run of b >> 1 pixels of the value that
//         follows; bit 0 clear: b >> 1 literal pixels follow.
// A span covers (x + dx + i, y + dy) for i = 0..n - 1; pixels no span
// covers are transparent, every covered pixel is drawn (0 included), except
// on the clipped mirrored and silhouette paths, which leave 0 transparent.
// Spans come in rows that never go up: the clipped paths stop at the first
// span below the clip.
//
// The decoders trust their cel: every cel the library loads passes
// XCelValidate once (all bytes inside the data, spans inside the bounds,
// packets adding up to exactly n, rows not going up, the end head there).
// A program that makes or loads cels by itself validates them the same way.
//
// A raw image (XCelExpand): the 8-byte bounds, then width x height pixels,
// row by row (width = right - left + 1, height = bottom - top + 1); the
// pixel of cel column c and row r lies at (c - left, r - top); pixels no
// span covers are 0.
//
// The decoders write the active bitmap (XCanvasActivePixels), rows one
// XCanvasActivePitch apart; the clipped ones clip to the rectangle they are
// given or, for XCelDrawClipped and XCelBlitRawClipped, to the canvas's
// drawing clip. Clipped packed spans are decoded packet by packet with the
// clip applied, straight into the canvas (no line buffer).
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

// The 8-byte bounds header of a cel or a raw image.
struct XCelImage {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

constexpr int32_t XCEL_HEADER_BYTES = 8;
constexpr int32_t XCEL_SPAN_HEAD_BYTES = 6;
// The smallest cel: the header and the end head.
constexpr int32_t XCEL_MIN_BYTES = XCEL_HEADER_BYTES + 2;
constexpr uint16_t XCEL_PACKED = 0x0001;

// The header of a cel or a raw image (at least 8 bytes).
XCelImage XCelReadHeader(const uint8_t* cel);

// A cel or raw image handle locked for the life of the record (data none
// when the lock failed).
class XCelLock {
public:
    explicit XCelLock(XHandle cel);
    ~XCelLock();
    XCelLock(const XCelLock&) = delete;
    XCelLock& operator=(const XCelLock&) = delete;
    const uint8_t* data() const { return data_; }
    // The spans of a cel, the pixels of a raw image.
    const uint8_t* body() const { return data_ + XCEL_HEADER_BYTES; }
    XCelImage header() const { return XCelReadHeader(data_); }

private:
    XHandle cel_;
    const uint8_t* data_;
};
// An empty frame of an animation: left or top is -1.
int16_t XCelIsEmpty(const XCelImage& header);

// ---------------------------------------------------------------- validation
// 1 when the first `size` bytes hold a whole cel the decoders may draw:
// the header and every span head and pixel inside them, every span inside
// the bounds (top <= dy <= bottom, left <= dx, dx + n - 1 <= right),
// packets adding up to exactly n, rows never going up, the end head
// present, and right and bottom below 32767 (so the box's exclusive edges
// are 16-bit numbers). Bytes after the end head are not read.
int16_t XCelValidateBytes(const uint8_t* cel, int32_t size);
// The same on the first `size` bytes of a handle (0 when the handle is 0
// or shorter than size).
int16_t XCelValidate(XHandle cel, int32_t size);

// ---------------------------------------------------------------- decoders
// `spans` is the cel's data after its header. Coordinates are 32-bit.
// Unclipped: every span must lie inside the active bitmap.
void XCelDraw(const uint8_t* spans, int32_t x, int32_t y);
// Cut to the drawing clip.
void XCelDrawClipped(const uint8_t* spans, int32_t x, int32_t y);
// The first span whose row y + dy is not above `top` (or the end head).
const uint8_t* XCelSkipRows(const uint8_t* spans, int32_t y, int32_t top);
// Mirrored: with mirrorX a span starts at column x + sumX - dx and runs
// leftwards, else at x + dx; with mirrorY its row is y + sumY - dy, else
// y + dy.
void XCelDrawFlipped(const uint8_t* spans, int32_t x, int32_t y, int32_t sumX, int32_t sumY, int16_t mirrorX,
                     int16_t mirrorY);
// The same cut to the clip (all four edges inclusive); pixels of value 0
// are not written.
void XCelDrawFlippedClipped(const uint8_t* spans, int32_t x, int32_t y, int32_t sumX, int32_t sumY, int16_t mirrorX,
                            int16_t mirrorY, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom);
// Every covered pixel in the colour.
void XCelDrawSilhouette(const uint8_t* spans, int32_t x, int32_t y, uint8_t colour);
// The same cut to the clip (inclusive); a colour of 0 writes nothing.
void XCelDrawSilhouetteClipped(const uint8_t* spans, int32_t x, int32_t y, uint8_t colour, int32_t clipLeft,
                               int32_t clipTop, int32_t clipRight, int32_t clipBottom);

// Scaled drawing of a whole cel (header included) whose source column 0
// and row 0 land at (left, top): column c is repeated scaleX / 256 times,
// plus one more whenever the running sum of (scaleX mod 256) passes 255
// (384 gives 1, 2, 1, 2 ..., 128 gives 0, 1, 0, 1 ...); rows likewise.
// The tables cover the cel's columns 0..right and rows 0..bottom; pixels of
// negative source columns or rows are not drawn. Cut to the clip (edges
// inclusive). A scale of 0 or less draws nothing; on a canvas wider than
// 320 or taller than 200 the console gets "Can't do scale for this
// resolution\n" and nothing is drawn.
void XCelDrawScaled(const uint8_t* cel, int32_t left, int32_t top, int16_t scaleX, int16_t scaleY, int32_t clipLeft,
                    int32_t clipTop, int32_t clipRight, int32_t clipBottom);

// ---------------------------------------------------------------- raw images
// A new handle (memory type 0) with the cel's raw image, the cel's handle
// then freed; 0 when the memory cannot be had or the image would be absurdly
// large (the cel is kept). `cel` must be a valid cel.
XHandle XCelExpand(XHandle cel);
// Copies width x height pixels (rows `width` apart) opaquely to (x, y) of
// the active bitmap, unclipped: the rectangle must lie inside it.
void XCelBlitRaw(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height);
// The same cut to the drawing clip.
void XCelBlitRawClipped(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height);
