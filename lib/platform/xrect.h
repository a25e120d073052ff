// XRECT: rectangles of four signed 16-bit coordinates, stored top, left,
// bottom, right; bottom and right are exclusive.
#pragma once

#include <cstdint>

struct XRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// A four-corner shape: the x coordinates of corners 0 to 3, then their y.
struct XQuad {
    int16_t x[4];
    int16_t y[4];
};

// Every operation checks its pointers (check 9); with the check off a null
// pointer changes nothing and answers 0 (XRectIsEmpty answers 1).
void XRectClear(XRect* r);
// Values are given in the order left, top, right, bottom.
void XRectSet(XRect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
// The largest rectangle: -32767 to 32767 on both axes.
void XRectSetMax(XRect* r);
void XRectCopy(XRect* destination, const XRect* source);
int16_t XRectEqual(const XRect* a, const XRect* b);
void XRectOffset(XRect* r, int16_t dx, int16_t dy);
// Moves r so that its top-left corner is (0, 0).
void XRectToOrigin(XRect* r);
// Places r, given relative to the reference, into the reference's
// coordinates; per axis mode 0 from the start, 1 centred, 2 from the end
// (any other mode fails check 7 and leaves that axis alone).
void XRectAlign(XRect* r, const XRect* reference, int16_t horizontal, int16_t vertical);
// Mirrors r inside the reference on the axes whose flag is non-zero.
void XRectMirror(XRect* r, const XRect* reference, int16_t horizontal, int16_t vertical);
// Moves every edge inwards (negative values grow the rectangle).
void XRectInset(XRect* r, int16_t dx, int16_t dy);
int16_t XRectIsEmpty(const XRect* r);
// 1 when neither is empty and they share at least one pixel.
int16_t XRectOverlaps(const XRect* a, const XRect* b);
// r grows to cover other; an empty r takes other's value, an empty other
// changes nothing.
void XRectUnion(XRect* r, const XRect* other);
// r becomes the intersection, collapsed to zero size when empty; 1 when
// the result is not empty.
int16_t XRectIntersect(XRect* r, const XRect* other);
// Clamps the point into r with right and bottom inclusive.
void XRectClampPoint(const XRect* r, int16_t* x, int16_t* y);
int16_t XRectContains(const XRect* r, int16_t x, int16_t y);

void XQuadSet(XQuad* q, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
              int16_t y3);
void XQuadCopy(XQuad* destination, const XQuad* source);
