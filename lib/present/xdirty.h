// XDIRTY: the rectangles of the canvas that changed during a frame, so that
// the show copies only those to the screen.
//
// Four lists of at most N rectangles each (N fixed at init; the library
// start-up passes 64), each in a handle of N x 8 bytes of scratch memory:
// the current list (this frame's adds, and after XDirtyPrepare the
// rectangles to show), one list per page (0 and 1: what a frame added,
// kept for the next frame) and the full-redraw list (what a frame shows
// when it must be shown whole, normally the whole canvas).
//
// Adding merges: a new rectangle r and a listed one L that share a pixel
// are merged into their union when, with ox = r.right - L.left and
// oy = r.bottom - L.top, ox reaches half the width of r or of L, and oy
// half the height of r or of L (halves rounded down). The measures are
// taken from the new rectangle's right and bottom edges, so the order of
// two adds matters. Passes repeat until one merges nothing. A frame whose
// list would pass N switches to the full-redraw list (overflow of that
// page) and ignores its further adds.
//
// Two-page mode: each prepared frame also shows the previous frame's
// rectangles, so that a changed area reaches both pages of a two-page
// display. Always-full mode: every frame shows the full-redraw list.
//
// One frame: adds; XDirtyPrepare; XDirtyNext until it answers 0, which
// flips to the other page (or XDirtyFlip(1) when a transition showed the
// frame whole).
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

// Check 12 when started; check 10 when a list cannot be had. 1.
int16_t XDirtyInit(int16_t capacity);
void XDirtyShutdown();
// For tests: forgets the module's state without freeing anything.
void XDirtyReset();

void XDirtySetAlwaysFull();
void XDirtyClearAlwaysFull();
int16_t XDirtyIsAlwaysFull();
void XDirtySetTwoPage();
void XDirtyClearTwoPage();
int16_t XDirtyIsTwoPage();

// The full-redraw list: emptied, or a copy of the rectangle appended (0
// when it holds N already).
void XDirtyClearFull();
int16_t XDirtyAddFull(const XRect* rect);
// The current list becomes the full-redraw list; the current page
// overflows (its further adds are ignored).
void XDirtyUseFull();

// 1 when added, merged or empty; 0 when ignored after an overflow or when
// this add overflowed. Check 14 before init.
int16_t XDirtyAdd(const XRect* rect);
// Builds the rectangles to show this frame (check 14 before init).
void XDirtyPrepare();
// The next rectangle to show and 1; at the end XDirtyFlip(0) and 0.
int16_t XDirtyNext(XRect* out);
// As XDirtyNext, but at the end the current list is restored from the
// current page's list instead of flipping.
int16_t XDirtyNextKeep(XRect* out);
// Ends a frame: with save the current list is kept as the current page's
// list first; then the page switches, and the current list is emptied
// (the new page's overflow cleared), or in always-full mode replaced by
// the full-redraw list.
void XDirtyFlip(int16_t save);
// Reading the current page's list (XDirtyPageReset: check 14 before init).
void XDirtyPageReset();
int16_t XDirtyPageNext(XRect* out);
