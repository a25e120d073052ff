// XCANVAS: front canvas, screen shadow, the canvas stack, the active-bitmap
// cache, scratch memory, the screenshot hook and the show path.
#include "lib/present/xcanvas.h"

#include <algorithm>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xupcall.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"

namespace {

const char* const kModule = "XCANVAS.C";

// All module state lives in one value, so Init, Shutdown and Reset clear every field at once by
// assigning a fresh default.
struct XCanvasState {
    int16_t started = 0;
    XBitmap front{};
    XBitmap shadow{};
    // Set only by Init when the shadow bitmap was created; shadowMaintenance can be 1 only while
    // this is 1, since Init and XCanvasShadowEnable copy it from here.
    int16_t doubleBuffered = 0;
    int16_t shadowMaintenance = 0;
    int16_t shadowInSync = 0;
    XBitmap* current = nullptr;
    // Each push saves the previous current canvas here; depth counts the saved ones, from 0 up to
    // XCANVAS_STACK_DEPTH.
    XBitmap* stack[XCANVAS_STACK_DEPTH] = {};
    int16_t depth = 0;
    // Usually the current canvas, but XCanvasActivate may be called directly with any bitmap, so
    // the two can differ.
    XBitmap* active = nullptr;
    // The width is cached as the pitch too, so rows are taken to be exactly width bytes apart.
    uint8_t* pixels = nullptr;  // the active bitmap's pixel (0, 0)
    int16_t width = 0;
    int16_t height = 0;
    XHandle scratch = 0;
    uint16_t scratchSize = 0;
    XCanvasScreenshotHook hook = nullptr;
};

XCanvasState xcanvas;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xcanvas.started != 0); }

XRect Whole(int16_t width, int16_t height) { return XRect{0, 0, height, width}; }

// The rectangle cut to the bitmap's own area and then to the rectangle
// `limit`; 1 when not empty.
int16_t CutTo(XRect* r, const XBitmap& bitmap, const XRect& limit) {
    const XRect whole = Whole(bitmap.width, bitmap.height);
    return XRectIntersect(r, &whole) != 0 && XRectIntersect(r, &limit) != 0 ? 1 : 0;
}

// While it lives, a bitmap's clip is replaced: by the stored clip cut to
// the bitmap's own area (the drawing clip), so that the platform's copies,
// which clip to it, stay inside its pixels; or by the whole bitmap, for the
// show path, which follows the dirty rectangles whatever clip a drawing
// left on the front canvas.
class ClipSwap {
public:
    enum Kind { Inside, Whole };
    // Inside keeps the stored clip but intersects it with the bitmap; Whole intersects the whole
    // area with itself. The destructor restores the saved clip on every return path, early returns
    // included.
    ClipSwap(XBitmap* bitmap, Kind kind) : bitmap_(bitmap), saved_(bitmap->clip) {
        const XRect whole = ::Whole(bitmap->width, bitmap->height);
        XRect clip = kind == Inside ? saved_ : whole;
        XRectIntersect(&clip, &whole);
        bitmap_->clip = clip;
    }
    ~ClipSwap() { bitmap_->clip = saved_; }
    // Copying is blocked so that the saved clip is written back exactly once.
    ClipSwap(const ClipSwap&) = delete;
    ClipSwap& operator=(const ClipSwap&) = delete;

private:
    XBitmap* bitmap_;
    XRect saved_;
};

// Started is tested first, so a missing active bitmap is reported only once the module runs.
bool ActiveOk() {
    if (!Started()) return false;
    return XLIB_OK(kModule, XERR_POINTER, xcanvas.active != nullptr);
}

// Only phase 1 is handled: re-activating re-reads the pixel address, which moves when memory is
// compacted.
void CompactionCallback(int16_t phase) {
    if (phase == 1 && xcanvas.started != 0 && xcanvas.active != nullptr) XCanvasActivate(xcanvas.active);
}

void UpcallGetRect(XRect* out) { XCanvasGetRect(out); }

void UpcallScreenshot() {
    // Does nothing until the module has started, a hook is set and pixels are cached.
    if (xcanvas.started == 0 || xcanvas.hook == nullptr || xcanvas.pixels == nullptr) return;
    xcanvas.hook(xcanvas.pixels, xcanvas.width, xcanvas.height, XPalGetCurrent());
}

// Front canvas to the screen at the rectangle's own position, and into the
// shadow when it is kept.
void CopyOut(const XRect& r) {
    // Used when the shadow is not known to match the screen: the whole rectangle is written, then
    // copied into the shadow so that a later show can compare against it.
    XVideoShowRect(&xcanvas.front, &r, r.left, r.top);
    if (xcanvas.shadowMaintenance != 0) XCanvasCopyRectToShadow(&r);
}

// A compare-and-copy is valid only with all three flags; any one of them at 0 forces a full copy.
bool InSync() { return xcanvas.shadowInSync != 0 && xcanvas.shadowMaintenance != 0 && xcanvas.doubleBuffered != 0; }

// The whole shadow area of a rectangle copied one way or the other.
void ShadowCopy(const XRect* rect, bool toShadow) {
    // Without double buffering there is no shadow, so this is a no-op.
    if (!Started() || xcanvas.doubleBuffered == 0) return;
    XRect r = rect != nullptr ? *rect : Whole(xcanvas.front.width, xcanvas.front.height);
    XBitmap& from = toShadow ? xcanvas.front : xcanvas.shadow;
    XBitmap& to = toShadow ? xcanvas.shadow : xcanvas.front;
    // Both clips are lifted to the whole bitmap, so the copy is not limited by a clip left behind
    // by drawing.
    const ClipSwap a(&from, ClipSwap::Whole), b(&to, ClipSwap::Whole);
    XBmBlitRect(&to, &from, &r, r.left, r.top);
}

}  // namespace

// ------------------------------------------------------------------ life cycle

int16_t XCanvasInit(uint16_t scratchBytes, int16_t width, int16_t height, int16_t doubleBuffer) {
    // A second start fails before the state is cleared, so a running canvas keeps its state.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xcanvas.started == 0)) return 0;
    xcanvas = XCanvasState{};
    if (!XLIB_OK(kModule, XERR_HANDLE, XBmCreateScratch(&xcanvas.front, width, height) != 0)) return 0;
    if (doubleBuffer != 0) {
        if (!XLIB_OK(kModule, XERR_HANDLE, XBmCreateScratch(&xcanvas.shadow, width, height) != 0)) return 0;
        xcanvas.doubleBuffered = 1;
        xcanvas.shadowMaintenance = 1;
    }
    if (scratchBytes != 0) {
        xcanvas.scratch = XMemHdlAlloc(scratchBytes, XMEM_TYPE_SCRATCH);
        if (!XLIB_OK(kModule, XERR_HANDLE, xcanvas.scratch != 0)) return 0;
        xcanvas.scratchSize = scratchBytes;
    }
    xcanvas.shadowInSync = 0;
    xcanvas.current = &xcanvas.front;
    // Must come before XCanvasActivate: its XCanvasSetClip passes ActiveOk only once started is 1.
    xcanvas.started = 1;
    XCanvasActivate(xcanvas.current);
    xcanvas.depth = 0;
    // Upcalls are filled only after every other step succeeded; a free callback slot is required
    // (check 11).
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, XMemComRegister(CompactionCallback, 0) != 0)) return 0;
    XUpcalls.canvasGetRect = UpcallGetRect;
    XUpcalls.screenshot = UpcallScreenshot;
    return 1;
}

void XCanvasShutdown() {
    if (xcanvas.started == 0) return;
    // Upcalls are cleared and the callback unregistered before anything is freed, so neither the
    // input poll nor a compaction can reach a freed bitmap.
    XUpcalls.canvasGetRect = nullptr;
    XUpcalls.screenshot = nullptr;
    XMemComUnregister(CompactionCallback);
    if (xcanvas.scratch != 0) XMemHdlFree(xcanvas.scratch);
    XBmFree(&xcanvas.front);
    if (xcanvas.doubleBuffered != 0) XBmFree(&xcanvas.shadow);
    xcanvas = XCanvasState{};
}

void XCanvasReset() { xcanvas = XCanvasState{}; }

// ------------------------------------------------------------------ canvases and stack

XBitmap* XCanvasGetCurrent() { return xcanvas.current; }
// Null before Init, so callers can tell that no front canvas exists yet.
XBitmap* XCanvasGetFront() { return xcanvas.started != 0 ? &xcanvas.front : nullptr; }
XBitmap* XCanvasGetShadow() { return xcanvas.doubleBuffered != 0 ? &xcanvas.shadow : nullptr; }

int16_t XCanvasPush(XBitmap* bitmap) {
    if (!Started() || !XLIB_OK(kModule, XERR_BOUNDS, xcanvas.depth < XCANVAS_STACK_DEPTH)) return 0;
    // The depth check comes first; a full stack leaves current untouched.
    xcanvas.stack[xcanvas.depth++] = xcanvas.current;
    xcanvas.current = bitmap;
    XCanvasActivate(bitmap);
    return 1;
}

void XCanvasPop() {
    if (!Started() || !XLIB_OK(kModule, XERR_BOUNDS, xcanvas.depth > 0)) return;
    // Re-activating makes the cached pixel address, size and clip follow the restored canvas.
    xcanvas.current = xcanvas.stack[--xcanvas.depth];
    XCanvasActivate(xcanvas.current);
}

void XCanvasRefresh() {
    if (!Started()) return;
    XCanvasActivate(xcanvas.current);
}

void XCanvasActivate(XBitmap* bitmap) {
    if (!XLIB_OK(kModule, XERR_POINTER, bitmap != nullptr)) return;
    if (!XLIB_OK(kModule, XERR_HANDLE, bitmap->data != 0)) return;
    // The address is cached after unlocking, so it stays right only until memory moves;
    // CompactionCallback refreshes it.
    uint8_t* pixels = XBmLock(bitmap);
    XBmUnlock(bitmap);
    xcanvas.pixels = pixels;
    xcanvas.width = bitmap->width;
    xcanvas.height = bitmap->height;
    // Set before XCanvasSetClip, which writes to active->clip; here that writes the bitmap's own
    // clip back unchanged.
    xcanvas.active = bitmap;
    XCanvasSetClip(&bitmap->clip);
}

XBitmap* XCanvasGetActive() { return xcanvas.active; }
uint8_t* XCanvasActivePixels() { return xcanvas.pixels; }
int16_t XCanvasActivePitch() { return xcanvas.width; }

// ------------------------------------------------------------------ clip and geometry

void XCanvasGetRect(XRect* out) {
    // Built from the cached size of the active bitmap, whichever bitmap that is, without a Started
    // check.
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return;
    *out = Whole(xcanvas.width, xcanvas.height);
}

void XCanvasSetClip(const XRect* rect) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr) || !ActiveOk()) return;
    // Stored uncut: a clip reaching past the bitmap is kept as given, and only the drawing clip
    // trims it.
    xcanvas.active->clip = *rect;
}

void XCanvasGetClip(XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr) || !ActiveOk()) return;
    *out = xcanvas.active->clip;
}

void XCanvasResetClip() {
    if (!ActiveOk()) return;
    xcanvas.active->clip = Whole(xcanvas.width, xcanvas.height);
}

int16_t XCanvasClipRect(XRect* rect) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr) || !ActiveOk()) return 0;
    // Intersects with the stored clip, not the drawing clip, so the result may lie partly outside
    // the bitmap.
    return XRectIntersect(rect, &xcanvas.active->clip);
}

int16_t XCanvasGetDrawingClip(XRect* out) {
    // Example: stored clip (-10, -10, 50, 50) on a 320 by 200 canvas gives (0, 0, 50, 50) and 1.
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr) || !ActiveOk()) return 0;
    *out = xcanvas.active->clip;
    const XRect whole = Whole(xcanvas.width, xcanvas.height);
    return XRectIntersect(out, &whole);
}

// ------------------------------------------------------------------ drawing

void XCanvasClear() {
    if (!ActiveOk()) return;
    XBmErase(xcanvas.active);
}

void XCanvasEraseRect(const XRect* rect) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr) || !ActiveOk()) return;
    XBitmap* bitmap = xcanvas.active;
    // The clip is saved by hand and lifted, so the fill reaches any part of the bitmap; the fill
    // draws through the canvas's clip, not a ClipSwap.
    const XRect saved = bitmap->clip;
    XCanvasResetClip();
    XPaintFillRect(rect, static_cast<int16_t>(XRemapColour(0)));
    bitmap->clip = saved;
}

void XCanvasDrawBitmap(const XBitmap* bitmap, int16_t x, int16_t y) {
    if (!ActiveOk()) return;
    // The swap keeps the platform blit inside the active bitmap's pixels and restores the stored
    // clip afterwards.
    const ClipSwap inside(xcanvas.active, ClipSwap::Inside);
    XBmBlit(xcanvas.active, bitmap, x, y);
}

void XCanvasDrawBitmapClip(const XBitmap* bitmap, int16_t x, int16_t y) {
    if (!ActiveOk()) return;
    const ClipSwap inside(xcanvas.active, ClipSwap::Inside);
    XBmBlitClipOrigin(xcanvas.active, bitmap, x, y);
}

void XCanvasDrawBitmapRect(const XBitmap* bitmap, const XRect* rect, int16_t x, int16_t y) {
    if (!ActiveOk()) return;
    const ClipSwap inside(xcanvas.active, ClipSwap::Inside);
    XBmBlitRect(xcanvas.active, bitmap, rect, x, y);
}

void XCanvasGrabRect(XBitmap* bitmap, const XRect* rect, int16_t x, int16_t y) {
    if (!ActiveOk()) return;
    const ClipSwap inside(xcanvas.active, ClipSwap::Inside);
    XBmBlitRect(bitmap, xcanvas.active, rect, x, y);
}

// ------------------------------------------------------------------ screen shadow

int16_t XCanvasIsDoubleBuffered() { return xcanvas.doubleBuffered; }
int16_t XCanvasShadowMaintained() { return xcanvas.shadowMaintenance != 0 && xcanvas.doubleBuffered != 0 ? 1 : 0; }
int16_t XCanvasShadowInSync() { return xcanvas.shadowInSync; }

void XCanvasShadowEnable() {
    // Enabling has no effect without a shadow, and the shadow is marked out of sync because the
    // screen may have changed meanwhile.
    xcanvas.shadowMaintenance = xcanvas.doubleBuffered;
    xcanvas.shadowInSync = 0;
}

void XCanvasShadowDisable() { xcanvas.shadowMaintenance = 0; }
void XCanvasShadowInvalidate() { xcanvas.shadowInSync = 0; }
// Never marks the shadow in sync while maintenance is off.
void XCanvasShadowValidate() { xcanvas.shadowInSync = xcanvas.shadowMaintenance; }

void XCanvasCopyToShadow() { ShadowCopy(nullptr, true); }
void XCanvasCopyFromShadow() { ShadowCopy(nullptr, false); }

void XCanvasCopyRectToShadow(const XRect* rect) {
    // A null rectangle is reported here instead of being read by ShadowCopy as the whole canvas.
    if (XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) ShadowCopy(rect, true);
}

void XCanvasCopyRectFromShadow(const XRect* rect) {
    if (XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) ShadowCopy(rect, false);
}

// ------------------------------------------------------------------ showing

void XCanvasShow(int16_t full) {
    if (!ActiveOk()) return;
    XRect whole{};
    XCanvasGetRect(&whole);
    // With a visible cursor the fade is bracketed by begin and end calls; when hidden only the
    // hidden end call follows.
    if (XCursorIsVisible() != 0) {
        XCursorBeginShow();
        XFadeRun(&whole, full);
        XCursorEndShow();
    } else {
        XFadeRun(&whole, full);
        XCursorEndShowHidden();
    }
}

void XCanvasShowDirty(const XRect* rect) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    const ClipSwap front(&xcanvas.front, ClipSwap::Whole);
    // On the direct path the screen is written without the shadow, so the shadow can no longer be
    // trusted to match.
    if (XFadeNeedsDirect() != 0) {
        xcanvas.shadowInSync = 0;
        XDirtyFlip(1);
        XVideoShowRect(&xcanvas.front, rect, rect->left, rect->top);
        return;
    }
    // Read once, before any dirty rectangle is shown.
    const bool inSync = InSync();
    XDirtyPrepare();
    XRect dirty{};
    while (XDirtyNext(&dirty) != 0) {
        // Each dirty rectangle is cut to the front canvas and to the requested rectangle; empty
        // pieces are skipped.
        if (CutTo(&dirty, xcanvas.front, *rect) == 0) continue;
        if (inSync)
            XVideoShowChanged(&xcanvas.front, &xcanvas.shadow, &dirty, dirty.left, dirty.top);
        else
            CopyOut(dirty);
    }
    // After the loop the screen and shadow agree wherever maintenance is on, so in sync simply
    // takes the maintenance flag.
    xcanvas.shadowInSync = xcanvas.shadowMaintenance != 0 ? xcanvas.shadowMaintenance : 0;
}

void XCanvasShowRect(const XRect* rect) {
    if (!ActiveOk() || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    XRect r = *rect;
    XRect clip{};
    // The rectangle is cut by the active bitmap's drawing clip, then by the front canvas's area;
    // nothing is shown when either cut leaves it empty.
    if (XCanvasGetDrawingClip(&clip) == 0 || CutTo(&r, xcanvas.front, clip) == 0) return;
    const ClipSwap front(&xcanvas.front, ClipSwap::Whole);
    if (InSync())
        XVideoShowChanged(&xcanvas.front, &xcanvas.shadow, &r, r.left, r.top);
    else
        CopyOut(r);
}

void XCanvasShowRectAt(const XRect* rect, int16_t x, int16_t y) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    const ClipSwap front(&xcanvas.front, ClipSwap::Whole);
    // The screen gets the rectangle at (x, y), but the shadow gets it at its own position;
    // shadowInSync is left as it was.
    XVideoShowRect(&xcanvas.front, rect, x, y);
    if (xcanvas.doubleBuffered != 0) XCanvasCopyRectToShadow(rect);
}

// ------------------------------------------------------------------ others

XHandle XCanvasGetScratch(uint16_t* size) {
    // The size is optional; without scratch memory the handle and the size are both 0.
    if (size != nullptr) *size = xcanvas.scratchSize;
    return xcanvas.scratch;
}

// A null hook turns the screenshot upcall into a no-op.
void XCanvasSetScreenshotHook(XCanvasScreenshotHook hook) { xcanvas.hook = hook; }
