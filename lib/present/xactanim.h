// XACTANIM: actors of type "ANIM", animations of one cel per frame.
//
// An ANIM actor's cel array holds one 16-bit cel handle per frame (0 for a
// frame without cel) and its cel count is the number of frames. The frame
// index advances by the frame step each active frame and wraps around the
// count. A frame is empty when it has no cel or its cel's left or top is
// -1; it draws nothing and its bounds are (0, 0, 0, 0). The extent is the
// union of all frames' bounds, computed once at load; the cel size follows
// the current frame.
//
// ANIM resource (little-endian):
//   0  2  frame count n (unsigned)
//   2  .. n frames: a signed 32-bit size s, then s bytes of cel (none
//         when s <= 0)
// XActAnimLoad reads no byte past the resource, refuses a size of 1 to 9
// (no cel is that small) or one longer than the rest of the resource, a
// count above 32767 (the cel count is a signed 16-bit number), and
// validates every cel (XCelValidate); a refused resource gives none with
// nothing left allocated. A count of 0 makes an actor without cel array.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

// Registers the type "ANIM" with its bounds and set-frame callbacks; check
// 12 when started.
void XActAnimInit();
// Unregisters the type when started.
void XActAnimShutdown();
// For tests: forgets the module's state without freeing anything.
void XActAnimReset();

// A listed actor of the ANIM resource of that name, owning its cels; none
// when the resource is missing, unreadable or refused, or memory is short.
// Check 14 before init, 8 for an empty name, 9 for no clip rectangle.
XActor* XActAnimLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// A listed actor on the caller's cel array, not owning it, with an empty
// name and a cel count of 0 for the caller to set. Checks as for loading.
XActor* XActAnimCreate(XHandle celArray, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// The current frame's bounds: left, top, right + 1, bottom + 1 (all 0 for
// an empty frame or an index outside the frames).
void XActAnimBounds(XActor* actor, XRect* out);
// Stores the index wrapped into 0..count - 1 (0 without frames) and the
// fraction; the cel size follows the frame.
void XActAnimSetFrame(XActor* actor, int16_t index, int16_t fraction);
// The draw callback: the current frame's cel by XActDeltDrawActorCel;
// nothing for an empty frame or without frames; an index outside
// 0..count - 1 fails check 7.
int16_t XActAnimDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// The update callback: motion, frame step, the index wrapped; the cel size
// follows a changed frame.
void XActAnimUpdate(XActor* actor);
