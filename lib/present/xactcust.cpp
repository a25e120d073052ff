// XACTCUST: the CUSTOM actor type.
#include "lib/present/xactcust.h"

#include <algorithm>

#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"

namespace {

const char* const kModule = "XACTCUST.C";

// Module state: the started flag is set by XActCustInit and cleared by XActCustShutdown, and
// XActCustCreate refuses to make actors while it is 0.
struct XActCustState {
    int16_t started = 0;
};

XActCustState xactcust;

// Clamps a 32-bit sum into the 16-bit range so a far edge does not wrap to a negative value: x =
// 32000 with a cel width of 1000 gives 33000, which becomes 32767.
int16_t Edge(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

void XActCustInit() {
    // A second Init while started fails the check and registers nothing, so the type is never in
    // the registry twice.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xactcust.started == 0)) return;
    XActorRegisterType(XACTOR_TAG_CUST, nullptr, nullptr);
    xactcust.started = 1;
}

void XActCustShutdown() {
    if (xactcust.started != 0) XActorUnregisterType(XACTOR_TAG_CUST);
    xactcust.started = 0;
}

void XActCustReset() { xactcust = XActCustState{}; }

XActor* XActCustCreate(XHandle data, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xactcust.started != 0) ||
        !XLIB_OK(kModule, XERR_POINTER, clip != nullptr))
        return nullptr;
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) return nullptr;
    // The cel field carries the caller's data as is. XActorSetUp below gets ownsCels 0, so
    // XActorFreeCels will not free it.
    actor->cel = data;
    XActorSetName(actor, XACTOR_TAG_CUST, "CUSTOM");
    XActorSetUp(actor, clip, x, y, layer, 0, XActCustDraw, XActCustUpdate);
    return actor;
}

int16_t XActCustDraw(XActor* actor, const XRect*, const XRect*, int16_t x, int16_t y, int16_t redraw) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr) || redraw == 0) return 0;
    XRect r{};
    XRectSet(&r, x, y, Edge(int32_t{x} + actor->celWidth), Edge(int32_t{y} + actor->celHeight));
    // A fill that reports 0 ends the draw with no dirty rectangle added.
    if (XPaintFillRect(&r, actor->colour) == 0) return 0;
    XRect clip{};
    // Only the part of the filled rectangle inside the current drawing clip goes to the dirty
    // list, and only for actors with the mark-dirty flag.
    if ((actor->flags & XACTOR_MARK_DIRTY) != 0 && XCanvasGetDrawingClip(&clip) != 0 &&
        XRectIntersect(&r, &clip) != 0)
        XDirtyAdd(&r);
    return 1;
}

void XActCustUpdate(XActor* actor) {
    XActorMove(actor);
    XActorMoveRect(actor);
}
