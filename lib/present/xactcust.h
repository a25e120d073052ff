// XACTCUST: actors of type "CUST", named "CUSTOM", that carry no image: by
// default they fill their rectangle (their position and cel size) with
// their colour; screens give them draw callbacks of their own. Their cel
// handle holds the caller's data (may be 0), never freed by the actor.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

// Registers the type "CUST" with no callbacks; check 12 when started.
void XActCustInit();
// Unregisters the type when started.
void XActCustShutdown();
// For tests: forgets the module's state without freeing anything.
void XActCustReset();

// A listed actor holding the caller's data; none when no record can be
// had. Check 14 before init, 9 for no clip rectangle.
XActor* XActCustCreate(XHandle data, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// The default draw callback: with redraw set, fills (x, y) to
// (x + cel width, y + cel height) with the actor's colour within the
// drawing clip, and with the mark-dirty flag adds what was filled to the
// dirty list; 1 when anything was filled.
int16_t XActCustDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// The update callback: XActorMove, then XActorMoveRect.
void XActCustUpdate(XActor* actor);
