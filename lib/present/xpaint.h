// XPAINT: lines, rectangles, frames and bevels on the active canvas.
//
// Every painter first builds a paint list, commands already clipped to the
// canvas's drawing clip, and then runs it with XPaintRun, which writes the
// pixels with no further tests. A paint list is an array of 16-bit words:
// an opcode and its arguments, command after command, ended by opcode 0:
//
//   0 XPAINT_END
//   1 XPAINT_FILL   x, y, width, height, colour
//   2 XPAINT_HLINE  x, y, length, colour
//   3 XPAINT_VLINE  x, y, length, colour
//   4 XPAINT_XOR    x, y, width, height, value
//
// Frame geometry (the frame and each ring of a bevel; w, h the rectangle's
// size): the left edge (left, top + 1) of length h - 2 when h > 2, the right
// edge (right - 1, top + 1) when also w > 1, the bottom edge (left,
// bottom - 1) of length w when h > 1, then the top edge (left, top) of
// length w; the corners belong to the top and bottom edges. A single bevel
// has dark sides and bottom and a light top (pressed: the top and bottom
// colours swap) and its face inset by 1. A double bevel adds an inner ring
// inset by 1 (sides (left + 1, top + 2) and (right - 2, top + 2) of length
// h - 4, bottom (left + 1, bottom - 2) and top (left + 1, top + 1) of
// length w - 2) and its face inset by 2; commands in the order outer left,
// right, bottom, top, inner left, right, bottom, top, fill.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

using XPaintList = uint16_t*;

constexpr uint16_t XPAINT_END = 0;
constexpr uint16_t XPAINT_FILL = 1;
constexpr uint16_t XPAINT_HLINE = 2;
constexpr uint16_t XPAINT_VLINE = 3;
constexpr uint16_t XPAINT_XOR = 4;
// The words of the painters' own list (a filled double bevel takes 47).
constexpr int16_t XPAINT_LIST_WORDS = 64;

// Appending to a list: the command cut to the clip (or nothing when none of
// it remains), and the running word count updated. A missing list or count
// fails check 9.
void XPaintAddHLine(const XRect* clip, XPaintList list, int16_t* count, int16_t x, int16_t y, int16_t length,
                    int16_t colour);
void XPaintAddVLine(const XRect* clip, XPaintList list, int16_t* count, int16_t x, int16_t y, int16_t length,
                    int16_t colour);
void XPaintAddFill(const XRect* clip, XPaintList list, int16_t* count, const XRect* rect, int16_t colour);
void XPaintAddXor(const XRect* clip, XPaintList list, int16_t* count, const XRect* rect, int16_t value);
void XPaintEnd(XPaintList list, int16_t* count);

// Painting on the active canvas: 1 when anything was painted.
int16_t XPaintPixel(int16_t x, int16_t y, int16_t colour);
int16_t XPaintHLine(int16_t x, int16_t y, int16_t length, int16_t colour);
int16_t XPaintVLine(int16_t x, int16_t y, int16_t length, int16_t colour);
int16_t XPaintFillRect(const XRect* rect, int16_t colour);
int16_t XPaintXorRect(const XRect* rect, int16_t value);
int16_t XPaintFrame(const XRect* rect, int16_t colour);
int16_t XPaintBevelFilled(const XRect* rect, int16_t light, int16_t dark, int16_t face, int16_t pressed);
int16_t XPaintBevel(const XRect* rect, int16_t light, int16_t dark, int16_t pressed);
int16_t XPaintBevel2Filled(const XRect* rect, int16_t outerTop, int16_t innerTop, int16_t outerBottom,
                           int16_t innerBottom, int16_t face, int16_t pressed);
int16_t XPaintBevel2(const XRect* rect, int16_t outerTop, int16_t innerTop, int16_t outerBottom, int16_t innerBottom,
                     int16_t pressed);

// Runs a list on the active canvas's cached pixels: fills and lines are
// written a 32-bit word at a time where they can. The list must have been
// clipped to the active canvas.
void XPaintRun(const uint16_t* list);
