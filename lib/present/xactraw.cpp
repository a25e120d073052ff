// XACTRAW: the RAW actor type: DELT cels expanded into raw images.
#include "lib/present/xactraw.h"

#include "lib/platform/xlib.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"

namespace {

// Module name given to each XLIB_OK check in this file.
const char* const kModule = "XACTRAW.C";

// Init refuses to run while started is nonzero, and Shutdown unregisters only when it is nonzero.
struct XActRawState {
    int16_t started = 0;
};

XActRawState xactraw;

bool ActorOk(const XActor* actor) { return XLIB_OK(kModule, XERR_POINTER, actor != nullptr); }

}  // namespace

void XActRawInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xactraw.started == 0)) return;
    // Only a bounds callback is registered for the type; the draw callback is attached to each
    // actor by XActDeltSetUp.
    XActorRegisterType(XACTOR_TAG_RAW, XActRawBounds, nullptr);
    xactraw.started = 1;
}

void XActRawShutdown() {
    if (xactraw.started != 0) XActorUnregisterType(XACTOR_TAG_RAW);
    xactraw.started = 0;
}

// Reset clears started without unregistering, so a following Init registers the type again.
void XActRawReset() { xactraw = XActRawState{}; }

XActor* XActRawLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0') ||
        !XLIB_OK(kModule, XERR_POINTER, clip != nullptr))
        return nullptr;
    const XHandle cel = XActDeltLoadCel(name);
    if (cel == 0) return nullptr;
    XActor* actor = XActorAlloc(0);
    // Expansion is skipped when no actor was allocated, so both failures share the cleanup below,
    // which frees the loaded cel and any actor.
    const XHandle image = actor != nullptr ? XCelExpand(cel) : 0;
    if (image == 0) {
        XMemHdlFree(cel);
        if (actor != nullptr) XActorFree(actor);
        return nullptr;
    }
    XActDeltSetUp(actor, image, clip, x, y, layer, XActRawDraw, XActRawBounds);
    XActorSetName(actor, XACTOR_TAG_RAW, name);
    return actor;
}

XActor* XActRawCreate(XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!XLIB_OK(kModule, XERR_POINTER, clip != nullptr)) return nullptr;
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) return nullptr;
    // A cel of 0 or a failed expansion gives an actor whose cel is 0: Bounds then answers an empty
    // rect and Draw draws nothing.
    XActDeltSetUp(actor, cel != 0 ? XCelExpand(cel) : 0, clip, x, y, layer, XActRawDraw, XActRawBounds);
    // Cleared after set-up, so whatever set-up left, the actor is marked as not owning its image.
    actor->flags &= static_cast<uint16_t>(~XACTOR_OWNS_CELS);
    XActorSetName(actor, XACTOR_TAG_RAW, "");
    return actor;
}

void XActRawBounds(XActor* actor, XRect* out) {
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return;
    *out = XRect{};
    // out is already zeroed, so this return and the lock failure below both answer an empty rect.
    if (actor->cel == 0) return;
    const XCelLock image(actor->cel);
    if (image.data() == nullptr) return;
    const XCelImage h = image.header();
    // The header's right and bottom are inclusive and +1 makes them exclusive: left 0, right 9
    // gives 0 to 10, 10 pixels wide.
    XRectSet(out, h.left, h.top, static_cast<int16_t>(h.right + 1), static_cast<int16_t>(h.bottom + 1));
}

int16_t XActRawDraw(XActor* actor, const XRect*, const XRect*, int16_t x, int16_t y, int16_t redraw) {
    if (!ActorOk(actor) || redraw == 0 || actor->cel == 0) return 0;
    XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(actor->cel));
    const XCelLock image(actor->cel);
    if (image.data() == nullptr) return 0;
    const XCelImage h = image.header();
    const int32_t width = h.right - h.left + 1, height = h.bottom - h.top + 1;
    // A handle too short for its header's box is no raw image.
    if (width <= 0 || height <= 0 ||
        int64_t{XCEL_HEADER_BYTES} + int64_t{width} * height > XMemHdlSize(actor->cel))
        return 0;
    XRect cut{};
    int16_t whole = 0;
    // ClipBox answers 0 when nothing is visible, and then nothing is drawn or dirtied; a nonzero
    // whole means the image lies fully inside, so the unclipped blit is used.
    if (XActDeltClipBox(image.data(), x, y, &cut, &whole) == 0) return 0;
    if (whole != 0)
        XCelBlitRaw(image.body(), x + h.left, y + h.top, width, height);
    else
        XCelBlitRawClipped(image.body(), x + h.left, y + h.top, width, height);
    // Only the visible cut goes on the dirty list.
    if ((actor->flags & XACTOR_MARK_DIRTY) != 0) XDirtyAdd(&cut);
    return 1;
}
