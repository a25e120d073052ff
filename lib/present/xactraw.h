// XACTRAW: actors of type "RAW ", a DELT cel expanded once into a raw image
// (lib/present/xcel.h) that is copied opaquely, 0 pixels included, each
// time it is drawn. The library's start-up does not register the type, and
// loading and creating work without it (XActorGetCelOffset then gives
// (0, 0) for RAW actors). Raw images are placed by their box: the image's
// pixel (0, 0) lands at (x + left, y + top).
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

// Registers the type "RAW " with its bounds callback; check 12 when started.
void XActRawInit();
// Unregisters the type when started.
void XActRawShutdown();
// For tests: forgets the module's state without freeing anything.
void XActRawReset();

// A listed actor of the DELT resource of that name, expanded, owning the
// image; none when the resource is missing, unreadable or not a valid cel,
// or memory is short (nothing stays allocated). Check 8 for an empty name,
// 9 for no clip rectangle.
XActor* XActRawLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// A listed actor of a valid cel in memory (0: no image), which is expanded
// and freed; when the expansion fails the actor has no image and the cel
// stays the caller's. Not owning its image, empty name. Check 9 for no clip
// rectangle.
XActor* XActRawCreate(XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer);
// left, top, right + 1, bottom + 1 of the image; all 0 without one.
void XActRawBounds(XActor* actor, XRect* out);
// The draw callback: the image at (x, y) cut to the drawing clip, the
// drawn area added to the dirty list with the actor's mark-dirty flag; 1
// when anything of it was visible.
int16_t XActRawDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// (The update callback is the DELT actors' XActDeltUpdate.)
