/*
 * Works on XRect values with half-open edges, where a rectangle is empty when left >= right or top
 * >= bottom, and on four-point XQuad values. Each function reports a null argument through the
 * library check and then does nothing, returning 0, or 1 for XRectIsEmpty. Sums are taken in int
 * and cut back to 16 bits by Wrap16.
 */
#include "lib/platform/xrect.h"

#include <algorithm>

#include "lib/platform/xlib.h"

namespace {

// Coordinates are 16-bit: sums and differences wrap as 16-bit values.
int16_t Wrap16(int32_t value) { return static_cast<int16_t>(value); }

bool Present(const void* p) {
    XLIB_CHECK("XRECT", XERR_POINTER, p != nullptr, 1);
    return p != nullptr;
}

bool Present(const void* a, const void* b) { return Present(a) && Present(b); }

bool Empty(const XRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// One axis of XRectAlign: `start`/`end` are r's left/right (or top/bottom),
// `refStart`/`refEnd` the reference's.
void AlignAxis(int16_t& start, int16_t& end, int16_t refStart, int16_t refEnd, int16_t mode) {
    // Mode 0 moves r by the reference's start, so r is taken as relative to it. Mode 1 centres r:
    // reference 10..110 and r 0..40 give spare 60, offset 40 and r 40..80, with an odd spare
    // halved by the shift. Mode 2 measures r back from the reference's end, so r 0..40 with end
    // 110 becomes 70..110. Other modes leave r as it was.
    switch (mode) {
        case 0:
            start = Wrap16(start + refStart);
            end = Wrap16(end + refStart);
            break;
        case 1: {
            const int16_t spare = Wrap16((refEnd - refStart) - (end - start));
            const int16_t offset = Wrap16(refStart + (spare >> 1));
            start = Wrap16(start + offset);
            end = Wrap16(end + offset);
            break;
        }
        case 2: {
            const int16_t oldStart = start;
            start = Wrap16(refEnd - end);
            end = Wrap16(refEnd - oldStart);
            break;
        }
        default:
            XLIB_CHECK("XRECT", XERR_BOUNDS, false, 1);
            break;
    }
}

// Reflects the span about the reference's centre, swapping ends so start stays below end:
// reference 0..100 and r 10..30 give 70..90.
void MirrorAxis(int16_t& start, int16_t& end, int16_t refStart, int16_t refEnd) {
    const int16_t oldStart = start;
    start = Wrap16(refStart + refEnd - end);
    end = Wrap16(refStart + refEnd - oldStart);
}

}  // namespace

void XRectClear(XRect* r) {
    if (!Present(r)) return;
    *r = XRect{0, 0, 0, 0};
}

void XRectSet(XRect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!Present(r)) return;
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

// The limits are plus and minus 32767, so -32768 never appears in this rectangle.
void XRectSetMax(XRect* r) { XRectSet(r, -32767, -32767, 32767, 32767); }

void XRectCopy(XRect* destination, const XRect* source) {
    if (!Present(destination, source)) return;
    *destination = *source;
}

int16_t XRectEqual(const XRect* a, const XRect* b) {
    if (!Present(a, b)) return 0;
    return (a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right) ? 1 : 0;
}

void XRectOffset(XRect* r, int16_t dx, int16_t dy) {
    if (!Present(r)) return;
    r->left = Wrap16(r->left + dx);
    r->right = Wrap16(r->right + dx);
    r->top = Wrap16(r->top + dy);
    r->bottom = Wrap16(r->bottom + dy);
}

// Keeps width and height while moving the top-left corner to 0,0.
void XRectToOrigin(XRect* r) {
    if (!Present(r)) return;
    r->right = Wrap16(r->right - r->left);
    r->bottom = Wrap16(r->bottom - r->top);
    r->left = 0;
    r->top = 0;
}

void XRectAlign(XRect* r, const XRect* reference, int16_t horizontal, int16_t vertical) {
    if (!Present(r, reference)) return;
    AlignAxis(r->left, r->right, reference->left, reference->right, horizontal);
    AlignAxis(r->top, r->bottom, reference->top, reference->bottom, vertical);
}

void XRectMirror(XRect* r, const XRect* reference, int16_t horizontal, int16_t vertical) {
    if (!Present(r, reference)) return;
    if (horizontal != 0) MirrorAxis(r->left, r->right, reference->left, reference->right);
    if (vertical != 0) MirrorAxis(r->top, r->bottom, reference->top, reference->bottom);
}

// Positive dx and dy shrink the rectangle from both sides; negative ones grow it.
void XRectInset(XRect* r, int16_t dx, int16_t dy) {
    if (!Present(r)) return;
    r->left = Wrap16(r->left + dx);
    r->right = Wrap16(r->right - dx);
    r->top = Wrap16(r->top + dy);
    r->bottom = Wrap16(r->bottom - dy);
}

int16_t XRectIsEmpty(const XRect* r) {
    if (!Present(r)) return 1;
    return Empty(*r) ? 1 : 0;
}

int16_t XRectOverlaps(const XRect* a, const XRect* b) {
    if (!Present(a, b)) return 0;
    if (Empty(*a) || Empty(*b)) return 0;
    return (a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom) ? 1 : 0;
}

// An empty r takes other as it is, even when other is also empty; an empty other leaves r
// unchanged.
void XRectUnion(XRect* r, const XRect* other) {
    if (!Present(r, other)) return;
    if (Empty(*r)) {
        *r = *other;
        return;
    }
    if (Empty(*other)) return;
    r->left = std::min(r->left, other->left);
    r->top = std::min(r->top, other->top);
    r->right = std::max(r->right, other->right);
    r->bottom = std::max(r->bottom, other->bottom);
}

// r 0..10 and other 20..30 give left 20 and right 10, which the clamp turns into 20..20, so 0 is
// returned.
int16_t XRectIntersect(XRect* r, const XRect* other) {
    if (!Present(r, other)) return 0;
    r->left = std::max(r->left, other->left);
    r->right = std::min(r->right, other->right);
    r->top = std::max(r->top, other->top);
    r->bottom = std::min(r->bottom, other->bottom);
    // An empty result keeps zero size rather than turning inside out.
    r->right = std::max(r->right, r->left);
    r->bottom = std::max(r->bottom, r->top);
    return Empty(*r) ? 0 : 1;
}

// Clamps to the edges inclusively, so a point may end on right or bottom, where XRectContains
// gives 0.
void XRectClampPoint(const XRect* r, int16_t* x, int16_t* y) {
    if (!Present(r) || !Present(x, y)) return;
    if (*x < r->left) *x = r->left;
    if (*x > r->right) *x = r->right;
    if (*y < r->top) *y = r->top;
    if (*y > r->bottom) *y = r->bottom;
}

int16_t XRectContains(const XRect* r, int16_t x, int16_t y) {
    if (!Present(r)) return 0;
    return (r->left <= x && x < r->right && r->top <= y && y < r->bottom) ? 1 : 0;
}

// The x values go into the first member and the y values into the second, each in point order 0 to
// 3.
void XQuadSet(XQuad* q, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
              int16_t y3) {
    if (!Present(q)) return;
    *q = XQuad{{x0, x1, x2, x3}, {y0, y1, y2, y3}};
}

void XQuadCopy(XQuad* destination, const XQuad* source) {
    if (!Present(destination, source)) return;
    *destination = *source;
}
