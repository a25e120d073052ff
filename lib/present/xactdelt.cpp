// XACTDELT: the DELT actor type and the cel drawing entry points.
#include "lib/present/xactdelt.h"

#include <algorithm>

#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"

namespace {

const char* const kModule = "XACTDELT.C";

// Module state: started is set by XActDeltInit and guards loading and creating.
struct XActDeltState {
    int16_t started = 0;
};

XActDeltState xactdelt;

// Fails the not-created check and returns false until XActDeltInit has run.
bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xactdelt.started != 0); }

// Rectangles in 32 bits, right and bottom exclusive.
struct Area {
    // Edges are 32-bit so a position near the 16-bit limit plus a cel offset cannot overflow, for
    // example x + h.right + 1 with x = 32760.
    int32_t left, top, right, bottom;
};

bool Cut(Area* a, const XRect& clip) {
    a->left = std::max<int32_t>(a->left, clip.left);
    a->top = std::max<int32_t>(a->top, clip.top);
    a->right = std::min<int32_t>(a->right, clip.right);
    a->bottom = std::min<int32_t>(a->bottom, clip.bottom);
    return a->left < a->right && a->top < a->bottom;
}

// XRect is filled in its field order: top, left, bottom, right. Both callers cut the area to an
// XRect clip first, so each edge already fits in 16 bits.
XRect ToRect(const Area& a) {
    return XRect{static_cast<int16_t>(a.top), static_cast<int16_t>(a.left), static_cast<int16_t>(a.bottom),
                 static_cast<int16_t>(a.right)};
}

// The area cut to the drawing clip added to the dirty list, when anything
// of it remains.
void MarkDirty(Area a, int16_t markDirty) {
    XRect clip{};
    // The area is taken by value, so cutting it here leaves the caller's box unchanged. Without
    // mark dirty, a drawing clip or any overlap, nothing is added.
    if (markDirty == 0 || XCanvasGetDrawingClip(&clip) == 0 || !Cut(&a, clip)) return;
    const XRect r = ToRect(a);
    XDirtyAdd(&r);
}

bool CelOk(XHandle cel) { return XLIB_OK(kModule, XERR_HANDLE, cel != 0); }

}  // namespace

// ------------------------------------------------------------------ module

void XActDeltInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xactdelt.started == 0)) return;
    // There is no set-frame callback, so XActorSetFrame stores the index and fraction on a DELT
    // actor directly.
    XActorRegisterType(XACTOR_TAG_DELT, XActDeltBounds, nullptr);
    xactdelt.started = 1;
}

void XActDeltShutdown() {
    if (xactdelt.started != 0) XActorUnregisterType(XACTOR_TAG_DELT);
    xactdelt.started = 0;
}

void XActDeltReset() { xactdelt = XActDeltState{}; }

// ------------------------------------------------------------------ actors

namespace {

bool ArgumentsOk(const XRect* clip) { return Started() && XLIB_OK(kModule, XERR_POINTER, clip != nullptr); }

}  // namespace

void XActDeltSetUp(XActor* actor, XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer,
                   XActorDrawFn draw, XActorBoundsFn bounds) {
    // The cel must be stored before the bounds callback runs, because that callback reads
    // actor->cel. XActorSetUp also links the actor into the list by layer.
    actor->cel = cel;
    XActorSetUp(actor, clip, x, y, layer, 1, draw, XActDeltUpdate);
    XRect box{};
    // The bounds are relative to the position, with exclusive right and bottom.
    // XActorSizeFromBounds turns them into width = right - left and height = bottom - top, and the
    // same box becomes the extent.
    bounds(actor, &box);
    XActorSizeFromBounds(actor, &box);
    actor->extent = box;
}

XHandle XActDeltLoadCel(const char* name) {
    int32_t position = 0, size = 0;
    XResFile* file = XResFind(XACTOR_TAG_DELT, name);
    // Locating the resource gives its byte size, which XCelValidate later checks the loaded cel
    // against.
    if (file == nullptr || XResLocate(file, XACTOR_TAG_DELT, name, &position, &size) == 0) return 0;
    const XHandle cel = XResLoad(XACTOR_TAG_DELT, name, XMEM_TYPE_ANY);
    if (cel == 0) return 0;
    // A cel that fails validation is freed before returning 0, so the caller never receives an
    // unchecked cel.
    if (XCelValidate(cel, size) != 0) return cel;
    XMemHdlFree(cel);
    return 0;
}

XActor* XActDeltLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!Started() || !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0') ||
        !XLIB_OK(kModule, XERR_POINTER, clip != nullptr))
        return nullptr;
    const XHandle cel = XActDeltLoadCel(name);
    if (cel == 0) return nullptr;
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) {
        // The loaded cel is freed when no actor record can be had, so a failed load leaves nothing
        // allocated.
        XMemHdlFree(cel);
        return nullptr;
    }
    XActDeltSetUp(actor, cel, clip, x, y, layer, XActDeltDraw, XActDeltBounds);
    XActorSetName(actor, XACTOR_TAG_DELT, name);
    return actor;
}

XActor* XActDeltCreate(XHandle cel, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!ArgumentsOk(clip)) return nullptr;
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) return nullptr;
    XActDeltSetUp(actor, cel, clip, x, y, layer, XActDeltDraw, XActDeltBounds);
    // XActDeltSetUp sets owns-cels, and this line clears it so that freeing the actor leaves the
    // caller's cel alone.
    actor->flags &= static_cast<uint16_t>(~XACTOR_OWNS_CELS);
    XActorSetName(actor, XACTOR_TAG_DELT, "");
    return actor;
}

void XActDeltBounds(XActor* actor, XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr && out != nullptr)) return;
    *out = XRect{};
    // Without a cel the bounds stay all zero, so the cel size becomes 0 by 0.
    if (actor->cel == 0) return;
    const XCelLock cel(actor->cel);
    if (cel.data() == nullptr) return;
    const XCelImage h = cel.header();
    // The header's right and bottom are inclusive, hence the +1. For example, left 0 and right 31
    // give an exclusive right of 32 and a width of 32.
    XRectSet(out, h.left, h.top, static_cast<int16_t>(h.right + 1), static_cast<int16_t>(h.bottom + 1));
}

int16_t XActDeltDraw(XActor* actor, const XRect*, const XRect*, int16_t x, int16_t y, int16_t redraw) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr)) return 0;
    // The screen and clip arguments are not used: XActorDrawAll has already set the canvas clip,
    // which the entry points read back.
    return XActDeltDrawActorCel(actor, actor->cel, x, y, redraw);
}

void XActDeltUpdate(XActor* actor) {
    XActorMove(actor);
    XActorMoveRect(actor);
}

int16_t XActDeltDrawActorCel(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t redraw) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr) || redraw == 0 || cel == 0) return 0;
    const int16_t markDirty = (actor->flags & XACTOR_MARK_DIRTY) != 0 ? 1 : 0;
    // Scale is tested first, so a scaled actor is drawn by the scaled path even when its mirror or
    // silhouette flags are set. Likewise, mirroring is chosen ahead of the silhouette.
    if (actor->scaleX != 256 || actor->scaleY != 256) return XActDeltDrawCelScaled(actor, cel, x, y, markDirty);
    if ((actor->flags & (XACTOR_MIRROR_H | XACTOR_MIRROR_V)) != 0)
        return XActDeltDrawCelFlipped(actor, cel, x, y, markDirty);
    if ((actor->flags & XACTOR_SILHOUETTE) == 0) return XActDeltDrawCel(cel, x, y, markDirty);
    return XActDeltDrawCelSilhouette(cel, x, y, actor->colour, markDirty);
}

// ------------------------------------------------------------------ drawing entry points

int16_t XActDeltClipBox(const uint8_t* header, int16_t x, int16_t y, XRect* cut, int16_t* whole) {
    const XCelImage h = XCelReadHeader(header);
    // The cel's box is absolute, with exclusive right and bottom. Example: x = 100, h.left = -5
    // and h.right = 20 give a box from 95 to 121.
    const Area box{x + h.left, y + h.top, x + h.right + 1, y + h.bottom + 1};
    Area a = box;
    XRect clip{};
    // No drawing clip, or a box wholly outside it, answers 0 and leaves *cut and *whole unset.
    if (XCanvasGetDrawingClip(&clip) == 0 || !Cut(&a, clip)) return 0;
    *cut = ToRect(a);
    *whole = a.left == box.left && a.top == box.top && a.right == box.right && a.bottom == box.bottom ? 1 : 0;
    return 1;
}

int16_t XActDeltDrawCel(XHandle cel, int16_t x, int16_t y, int16_t markDirty) {
    if (!CelOk(cel)) return 0;
    const XCelLock c(cel);
    XRect cut{};
    int16_t whole = 0;
    if (c.data() == nullptr || XActDeltClipBox(c.data(), x, y, &cut, &whole) == 0) return 0;
    // A cel that lies wholly inside the clip uses the unclipped decoder. Otherwise the clipped
    // decoder trims it to the canvas clip.
    if (whole != 0)
        XCelDraw(c.body(), x, y);
    else
        XCelDrawClipped(c.body(), x, y);
    // The dirty rectangle is the cut box, which covers only what could have been drawn.
    if (markDirty != 0) XDirtyAdd(&cut);
    return 1;
}

int16_t XActDeltDrawCelSilhouette(XHandle cel, int16_t x, int16_t y, int16_t colour, int16_t markDirty) {
    if (!CelOk(cel)) return 0;
    const XCelLock c(cel);
    XRect cut{}, clip{};
    int16_t whole = 0;
    if (c.data() == nullptr || XActDeltClipBox(c.data(), x, y, &cut, &whole) == 0) return 0;
    // The clip is read again because the clipped silhouette decoder takes inclusive edges, hence
    // right - 1 and bottom - 1.
    XCanvasGetDrawingClip(&clip);
    // Only the low 8 bits of the colour reach the decoder.
    const auto value = static_cast<uint8_t>(colour);
    if (whole != 0)
        XCelDrawSilhouette(c.body(), x, y, value);
    else
        XCelDrawSilhouetteClipped(c.body(), x, y, value, clip.left, clip.top, clip.right - 1, clip.bottom - 1);
    if (markDirty != 0) XDirtyAdd(&cut);
    return 1;
}

int16_t XActDeltDrawCelFlipped(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t markDirty) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr) || !CelOk(cel)) return 0;
    const XCelLock c(cel);
    XRect clip{};
    if (c.data() == nullptr || XCanvasGetDrawingClip(&clip) == 0) return 0;
    const XCelImage h = c.header();
    const int16_t mirrorX = (actor->flags & XACTOR_MIRROR_H) != 0 ? 1 : 0;
    const int16_t mirrorY = (actor->flags & XACTOR_MIRROR_V) != 0 ? 1 : 0;
    // Mirroring reflects within the actor's extent: column c maps to sumX - c. With an extent
    // spanning 0..32, sumX is 31, so column 0 lands on 31 and column 31 on 0.
    const int32_t sumX = actor->extent.left + actor->extent.right - 1;
    const int32_t sumY = actor->extent.top + actor->extent.bottom - 1;
    // The box, all four edges inclusive.
    const int32_t left = mirrorX != 0 ? x + sumX - h.right : x + h.left;
    // With mirroring, the cel's left edge becomes the box's right edge, so both box edges are
    // taken from the reflected opposite header edges.
    const int32_t right = mirrorX != 0 ? x + sumX - h.left : x + h.right;
    const int32_t top = mirrorY != 0 ? y + sumY - h.bottom : y + h.top;
    const int32_t bottom = mirrorY != 0 ? y + sumY - h.top : y + h.bottom;
    const int32_t clipRight = clip.right - 1, clipBottom = clip.bottom - 1;
    // A box wholly inside the inclusive clip edges is drawn unclipped, a box that overlaps the
    // clip is drawn clipped, and any other box answers 0 without drawing.
    if (left >= clip.left && top >= clip.top && right <= clipRight && bottom <= clipBottom) {
        XCelDrawFlipped(c.body(), x, y, sumX, sumY, mirrorX, mirrorY);
    } else if (left <= clipRight && top <= clipBottom && right >= clip.left && bottom >= clip.top) {
        XCelDrawFlippedClipped(c.body(), x, y, sumX, sumY, mirrorX, mirrorY, clip.left, clip.top, clipRight,
                               clipBottom);
    } else {
        return 0;
    }
    // The box's right and bottom are inclusive here, so +1 makes the exclusive area that MarkDirty
    // expects.
    MarkDirty(Area{left, top, right + 1, bottom + 1}, markDirty);
    return 1;
}

int16_t XActDeltDrawCelScaled(XActor* actor, XHandle cel, int16_t x, int16_t y, int16_t markDirty) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr) || !CelOk(cel)) return 0;
    const XCelLock c(cel);
    XRect clip{};
    if (c.data() == nullptr || XCanvasGetDrawingClip(&clip) == 0) return 0;
    const int32_t w = actor->celWidth, h = actor->celHeight;
    const int32_t sx = actor->scaleX, sy = actor->scaleY;
    const int32_t scaledW = (sx / 256) * w + ((sx % 256) * w) / 256;
    const int32_t scaledH = (sy / 256) * h + ((sy % 256) * h) / 256;
    const int32_t left = x - (scaledW - w) / 2, top = y - (scaledH - h) / 2;
    const int32_t right = left + scaledW, bottom = top + scaledH;
    // Boxes that lie entirely beyond one of the clip's sides are not drawn and answer 0.
    if (left >= clip.right || top >= clip.bottom || right < clip.left || bottom < clip.top) return 0;
    // The whole cel data, header included, goes to the scaled decoder, together with the clip as
    // inclusive edges.
    XCelDrawScaled(c.data(), left, top, actor->scaleX, actor->scaleY, clip.left, clip.top, clip.right - 1,
                   clip.bottom - 1);
    MarkDirty(Area{left, top, right + 1, bottom + 1}, markDirty);
    return 1;
}
