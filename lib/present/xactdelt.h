// XACTDELT: actors of type "DELT", one still cel at their position, and
// the drawing entry points for cels that DELT and ANIM actors (and the
// widget styles) share.
//
// A DELT actor's cel handle holds one cel (lib/present/xcel.h); 0 is an
// actor without image. Loaded actors own their cel (XActorFree frees it);
// created ones show a cel the caller keeps. The resource "DELT" holds one
// cel; XActDeltLoad validates it (XCelValidate) and refuses a bad one.
//
// Drawing an actor's cel (XActDeltDrawActorCel): nothing unless asked to
// redraw and there is a cel; then scaled when a scale is not 256, else
// mirrored when a mirror flag is set, else plain, else (silhouette flag) in
// the actor's colour; mark dirty is the actor's flag 0x08.
//
// The entry points lock the cel while they draw, place it by its origin
// (x, y), cut it to the canvas's drawing clip, pick the unclipped decoder
// when the cel lies wholly inside, and with mark dirty add the drawn area
// to the dirty list. They answer 1 when the cel's box met the clip, 0 when
// it lay wholly outside; a cel handle of 0 fails check 10.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xactor.h"

// ---------------------------------------------------------------- module
// Registers the type "DELT" with its bounds callback; check 12 when started.
void XActDeltInit();
// Unregisters the type when started.
void XActDeltShutdown();
// For tests: forgets the module's state without freeing anything.
void XActDeltReset();

// ---------------------------------------------------------------- actors
// A listed actor of the DELT resource of that name, owning its cel; none
// when the resource is missing, unreadable or not a valid cel, or no record
// can be had (nothing stays allocated). Check 14 before init, 8 for an
// empty name, 9 for no clip rectangle.
XActor* XActDeltLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// A listed actor showing the caller's cel (0: none), not owning it, with an
// empty name; none when no record can be had. Checks as for loading.
XActor* XActDeltCreate(XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// The cel's bounds relative to the position: left, top, right + 1,
// bottom + 1; all 0 without a cel.
void XActDeltBounds(XActor* actor, XRect* out);
// The draw callback: the actor's cel at (x, y) by the choice above.
int16_t XActDeltDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// The update callback: XActorMove, then XActorMoveRect.
void XActDeltUpdate(XActor* actor);

// The choice of drawing for an actor's cel (also ANIM actors' frames).
int16_t XActDeltDrawActorCel(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t redraw);

// ---------------------------------------------------------------- drawing entry points
int16_t XActDeltDrawCel(XHandle cel, int16_t x, int16_t y, int16_t markDirty);
// Mirrored by the actor's mirror flags inside its extent: column c goes to
// extent left + extent right - 1 - c, row r likewise.
int16_t XActDeltDrawCelFlipped(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t markDirty);
// Scaled by the actor's scale about the centre of its unscaled cel (its
// cel size): the scaled size is scale x size / 256 (whole and fraction
// parts taken apart), placed at x - (scaled width - width) / 2 and
// y - (scaled height - height) / 2. Answers 1 when that box meets the clip,
// also when the decoder refuses the canvas (then only the dirty add).
int16_t XActDeltDrawCelScaled(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t markDirty);
int16_t XActDeltDrawCelSilhouette(XHandle cel, int16_t x, int16_t y, int16_t colour, int16_t markDirty);

// ---------------------------------------------------------------- shared with the other actor types
// The box of a cel or raw image header at (x, y) (right and bottom
// exclusive, 32-bit) cut to the drawing clip: 1 with the cut box in *cut
// (and whether nothing was cut away in *whole), 0 when nothing remains.
int16_t XActDeltClipBox(const uint8_t* header, int16_t x, int16_t y, XRect* cut, int16_t* whole);
// The set-up of a DELT or RAW actor: the cel, XActorSetUp with owns-cels
// set and the update XActDeltUpdate, then the cel size and extent from the
// bounds callback.
void XActDeltSetUp(XActor* actor, XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer,
                   XActorDrawFn draw, XActorBoundsFn bounds);
// The cel handle's data as loaded: the DELT resource of that name read
// whole and validated; 0 when it is missing, unreadable or not a valid cel.
XHandle XActDeltLoadCel(const char* name);
