// Screen-area routines of the front end, working straight on the active
// canvas's locked pixels (the game's canvas is 320 x 200, rows of 320
// bytes): saving a screen area into a memory bitmap and putting it back,
// texture-mapping a picture into a quadrilateral, and one scaled row of a
// picture drawn as a single-colour silhouette.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

// The warp's edge tables: one entry per screen row of the shape.
constexpr int16_t kWarpRows = 200;
// The least canvas scratch memory the warp works with.
constexpr uint16_t kWarpScratchBytes = 7040;

// x, u and v of one side of the warped shape, row by row from its top row.
struct WarpEdgeTable {
    int16_t x[kWarpRows];
    int16_t u[kWarpRows];
    int16_t v[kWarpRows];
};

// The pair shares one clipping rule. The bitmap is a handle of width x
// height pixels (rows of width bytes); `rect` is the part of it concerned,
// which meets the canvas with its top-left corner at (x, y). The area is cut
// to the canvas's drawing clip and to the bitmap's own size, the two kept in
// step. 1 when anything was copied; 0 when nothing of it is left, or when
// the handle is too small for width x height pixels.
// Canvas area into the bitmap.
int16_t SaveScreenRect(XHandle bitmap, const XRect* rect, int16_t x, int16_t y, int16_t width, int16_t height);
// Bitmap area onto the canvas (opaque).
int16_t RestoreScreenRect(XHandle bitmap, const XRect* rect, int16_t x, int16_t y, int16_t width, int16_t height);

// Draws the source rectangle of a picture (rows of `pitch` bytes) into the
// quadrilateral on the canvas; the rectangle's corners (left, top),
// (right - 1, top), (right - 1, bottom - 1), (left, bottom - 1) go to quad
// corners 0 to 3, and texels of 0 are transparent (an empty rectangle
// draws nothing). `height` is not used.
// The edge tables live in the canvas scratch memory: with less than
// kWarpScratchBytes of it the console's error stream gets "Error:  Clip
// buffer too small\n" and nothing is drawn. A shape without height or more
// than kWarpRows rows tall draws nothing; rows and pixels outside the
// canvas are left out.
void WarpQuad(const uint8_t* pixels, const XQuad* quad, const XRect* source, int16_t pitch, int16_t height);
// The warp's span pass: `rows` rows from canvas row `top`, each from the
// left table's x to the right table's x inclusive (a row whose right end
// lies left of its left end draws nothing), texels stepped evenly from the
// left table's (u, v) to the right table's.
void DrawWarpSpans(const WarpEdgeTable* left, const WarpEdgeTable* right, int16_t top, int16_t rows,
                   const uint8_t* pixels, int16_t pitch);

// One silhouette span: the source is a picture with rows of 320 bytes, read
// from (sourceX, sourceY); the canvas is written from (x, y) on for `length`
// pixels. Each pixel whose source byte is not 0 becomes `colour`; each pixel
// moves the source on by 1 + step bytes and fraction / 65536 of a byte (a
// 16-bit accumulator starting at the value of step). Canvas pixels outside
// the active bitmap are left out; the source must hold every byte read.
void DrawScaledMaskSpan(const uint8_t* source, int16_t sourceX, int16_t sourceY, int16_t step, uint16_t fraction,
                        int16_t x, int16_t y, int16_t length, int16_t colour);

// Fills `count` entries (none when count is 0 or less) stepping evenly from
// `from` towards `to`: the first entry is `from`; `to` itself is the value
// after the last entry and is not stored.
void FillEdgeTable(int16_t* table, int16_t count, int16_t from, int16_t to);
