// XVIEW: the view record, its life cycle, scrolling and tracking, and its
// accessors.
#include "lib/present/xview.h"

#include <initializer_list>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xupcall.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfilm.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"

namespace {

const char* const kModule = "XVIEW.C";

// Layer ranges after a reset: viewport 0 shows nearly every layer, the
// others none that an actor would use.
constexpr int16_t kLayerMin0 = -32000;
// kLayerNone is used as both minimum and maximum, so a reset viewport other than 0 shows only
// layer -32767.
constexpr int16_t kLayerMax0 = 32000;
constexpr int16_t kLayerNone = -32767;

// current is the view every accessor works on; created is the record XViewInit made and
// XViewShutdown frees, which XViewSetCurrent can make differ from current.
struct XViewState {
    int16_t started = 0;
    XView* current = nullptr;
    XView* created = nullptr;
};

XViewState xview;

// The current view after the checks that the module is started (14) and
// that there is one (9); none when a check failed.
XView* Current() {
    // Started is tested first so a call before XViewInit reports the missing module rather than
    // the missing view.
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xview.started != 0)) return nullptr;
    if (!XLIB_OK(kModule, XERR_POINTER, xview.current != nullptr)) return nullptr;
    return xview.current;
}

// The current view when the viewport number is 0 to 3 (check 7).
XView* Viewport(int16_t viewport) {
    XView* view = Current();
    // The view itself is returned; callers index its per-viewport arrays with the already checked
    // number.
    if (view == nullptr || !XLIB_OK(kModule, XERR_BOUNDS, viewport >= 0 && viewport < XVIEW_VIEWPORTS)) return nullptr;
    return view;
}

bool PointerOk(const void* p) { return XLIB_OK(kModule, XERR_POINTER, p != nullptr); }

XRect WholeCanvas() {
    XRect whole{};
    XCanvasGetRect(&whole);
    return whole;
}

template <typename T>
void Put2(T* a, T* b, T va, T vb) {
    // A null output is skipped, so getters can be passed nullptr for a value not wanted.
    if (a != nullptr) *a = va;
    if (b != nullptr) *b = vb;
}

void SetViewportFlag(int16_t viewport, uint16_t flag, bool on) {
    XView* v = Viewport(viewport);
    // A bad viewport number fails its check inside Viewport and leaves every flag unchanged.
    if (v == nullptr) return;
    v->flags[viewport] = on ? static_cast<uint16_t>(v->flags[viewport] | flag)
                            : static_cast<uint16_t>(v->flags[viewport] & ~flag);
}

uint16_t ViewportFlag(int16_t viewport, uint16_t flag) {
    const XView* v = Viewport(viewport);
    return v != nullptr ? v->flags[viewport] & flag : 0;
}

void EraseAll(bool on) {
    XView* v = Current();
    if (v == nullptr) return;
    // The screen word is set first; each viewport's erase bit then goes through SetViewportFlag,
    // which repeats the module and view checks.
    v->eraseScreen = on ? 1 : 0;
    for (int16_t i = 0; i < XVIEW_VIEWPORTS; ++i) SetViewportFlag(i, XVIEW_ERASE, on);
}

}  // namespace

// ------------------------------------------------------------------ life cycle

XView* XViewInit() {
    // Fails while the module is started, so XViewInit never makes a second record.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xview.started == 0)) return nullptr;
    static_assert(sizeof(XView) <= 256, "the view is one small block");
    // Zero-filled so the fields XViewReset leaves alone, scroll bounds, max steps and track
    // offsets, start at 0.
    auto* view = static_cast<XView*>(XMemPtrAllocZero(sizeof(XView)));
    if (view == nullptr) return nullptr;
    // started must be 1 before XViewReset, which returns at once on an unstarted module.
    xview.started = 1;
    xview.created = view;
    xview.current = view;
    XViewReset(view);
    view->pointerOverlay = 0;
    view->frameOverlay = 0;
    // These point into the record; XViewShutdown and XViewFree clear them before the record is
    // freed.
    XUpcalls.viewPause = &view->paused;
    XUpcalls.viewStep = &view->stepCountdown;
    return view;
}

void XViewShutdown() {
    if (xview.started == 0) return;
    XUpcalls.viewPause = nullptr;
    XUpcalls.viewStep = nullptr;
    // Frees the created view and its contents even when another view is current, then forgets all
    // state.
    if (xview.created != nullptr) XViewFree(xview.created);
    xview = XViewState{};
}

void XViewResetModule() { xview = XViewState{}; }

void XViewFree(XView* view) {
    if (!PointerOk(view)) return;
    // The contents are the library-wide lists, not anything held by this record, so freeing any
    // view empties them for every view.
    XViewFreeContents(view);
    // Pointers to the freed record are dropped so no later accessor reaches it; the upcalls are
    // cleared only with the created view they point into.
    if (xview.current == view) xview.current = nullptr;
    if (xview.created == view) {
        xview.created = nullptr;
        XUpcalls.viewPause = nullptr;
        XUpcalls.viewStep = nullptr;
    }
    XMemPtrFree(view);
}

void XViewReset(XView* view) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xview.started != 0) || !PointerOk(view)) return;
    const XRect whole = WholeCanvas();
    for (int16_t i = 0; i < XVIEW_VIEWPORTS; ++i) {
        // Viewport 0 gets the whole canvas and the wide layer range; viewports 1 to 3 get an empty
        // rect at 0,0.
        view->rect[i] = i == 0 ? whole : XRect{0, 0, 0, 0};
        view->layerMin[i] = i == 0 ? kLayerMin0 : kLayerNone;
        view->layerMax[i] = i == 0 ? kLayerMax0 : kLayerNone;
        view->scrollX[i] = view->scrollY[i] = 0;
        view->velocityX[i] = view->velocityY[i] = 0;
        view->tracked[i] = nullptr;
        view->tracking[i] = 0;
        view->flags[i] = XVIEW_ERASE | XVIEW_TRANSITIONS;
    }
    view->clip = whole;
    view->frame = 0;
    view->redrawAll = 0;
    view->eraseScreen = 1;
    view->paused = 0;
    view->stepCountdown = 0;
    // The frame counter and hook start over; paused and stepCountdown are zeroed in the record the
    // upcalls point into.
    view->frameHook = nullptr;
}

void XViewFreeContents(XView* view) {
    if (!PointerOk(view)) return;
    XFilmFreeChain(XFilmGetList());
    XActorFreeChain(XActorFirst());
    XPalFreeChain(XPalGetList());
    XInputDestroyAll();
    XSndObjFreeChain(XSndObjGetList());
}

void XViewSetCurrent(XView* view) {
    // Only current changes; created, and so what XViewShutdown frees, stays.
    if (PointerOk(view)) xview.current = view;
}

// No started check and no error: nullptr before XViewInit or after the current view was freed.
XView* XViewGetCurrent() { return xview.current; }

// ------------------------------------------------------------------ scrolling and tracking

void XViewScrollAll() {
    XView* v = Current();
    if (v == nullptr) return;
    for (int16_t i = 0; i < XVIEW_VIEWPORTS; ++i) {
        // Tracking viewports follow with snap 0, so they move at most the max step; their velocity
        // is ignored meanwhile.
        if (v->tracking[i] != 0) {
            XViewFollow(i, 0);
        } else {
            // Velocity sums are cut to 16 bits with no bounds: scroll bounds only apply while
            // tracking.
            v->scrollX[i] = static_cast<int16_t>(v->scrollX[i] + v->velocityX[i]);
            v->scrollY[i] = static_cast<int16_t>(v->scrollY[i] + v->velocityY[i]);
        }
    }
}

void XViewFollow(int16_t viewport, int16_t snap) {
    XView* v = Viewport(viewport);
    // Tracking on without a tracked actor (XViewTrackOn alone) moves nothing.
    if (v == nullptr || v->tracked[viewport] == nullptr) return;
    int16_t x = 0, y = 0;
    XActorGetPosition(v->tracked[viewport], &x, &y, nullptr, nullptr);
    const XRect& r = v->rect[viewport];
    // The target scroll puts the actor's position plus track offset at the viewport centre: a
    // viewport 320 wide, actor x 500 and offset 16 give tx = 500 - 160 + 16 = 356.
    auto tx = static_cast<int16_t>(x - ((r.right - r.left) >> 1) + v->trackOffsetX[viewport]);
    auto ty = static_cast<int16_t>(y - ((r.bottom - r.top) >> 1) + v->trackOffsetY[viewport]);
    // The target is clamped into the scroll bounds before the step is limited, so the scroll never
    // aims outside them.
    XRectClampPoint(&v->scrollBounds[viewport], &tx, &ty);
    auto dx = static_cast<int16_t>(tx - v->scrollX[viewport]);
    auto dy = static_cast<int16_t>(ty - v->scrollY[viewport]);
    // Without snap each axis moves at most its max step: dx 40 with max step 8 moves 8, so an
    // actor that stays put is reached in 5 frames; a max step of 0 stops following.
    if (snap == 0) {
        const int16_t mx = v->maxStepX[viewport], my = v->maxStepY[viewport];
        if (dx > mx) dx = mx;
        if (dy > my) dy = my;
        if (dx < -mx) dx = static_cast<int16_t>(-mx);
        if (dy < -my) dy = static_cast<int16_t>(-my);
    }
    v->scrollX[viewport] = static_cast<int16_t>(v->scrollX[viewport] + dx);
    v->scrollY[viewport] = static_cast<int16_t>(v->scrollY[viewport] + dy);
}

void XViewTrackActor(int16_t viewport, XActor* actor, const XRect* bounds, int16_t maxStepX, int16_t maxStepY) {
    XView* v = Viewport(viewport);
    // All three checks pass before anything changes; a failed one leaves the viewport as it was.
    if (v == nullptr || !PointerOk(actor) || !PointerOk(bounds)) return;
    v->tracked[viewport] = actor;
    v->scrollBounds[viewport] = *bounds;
    v->maxStepX[viewport] = maxStepX;
    v->maxStepY[viewport] = maxStepY;
    int16_t width = 0, height = 0;
    XActorGetSize(actor, &width, &height);
    // Replaces any offset set with XViewSetTrackOffset; a cel width of 40 gives offset 20.
    v->trackOffsetX[viewport] = static_cast<int16_t>(width >> 1);
    v->trackOffsetY[viewport] = static_cast<int16_t>(height >> 1);
    v->tracking[viewport] = 1;
}

void XViewForgetActor(const XActor* actor) {
    // Both views are scanned because XViewSetCurrent can make them differ; when they are the same
    // the second pass finds nothing left.
    for (XView* v : {xview.current, xview.created}) {
        if (v == nullptr) continue;
        for (int16_t i = 0; i < XVIEW_VIEWPORTS; ++i) {
            if (v->tracked[i] != actor) continue;
            v->tracked[i] = nullptr;
            // Tracking is turned off as well so XViewScrollAll falls back to velocity scrolling
            // for that viewport.
            v->tracking[i] = 0;
        }
    }
}

// ------------------------------------------------------------------ accessors

void XViewSetRect(int16_t viewport, const XRect* rect) {
    XView* v = Viewport(viewport);
    if (v != nullptr && PointerOk(rect)) v->rect[viewport] = *rect;
}

void XViewGetRect(int16_t viewport, XRect* out) {
    const XView* v = Viewport(viewport);
    if (v != nullptr && PointerOk(out)) *out = v->rect[viewport];
}

int16_t XViewGetClippedRect(int16_t viewport, XRect* out) {
    const XView* v = Viewport(viewport);
    // Returns 0 without writing out when a check fails; otherwise out holds the cut rectangle and
    // the result is XRectIntersect's.
    if (v == nullptr || !PointerOk(out)) return 0;
    *out = v->rect[viewport];
    return XRectIntersect(out, &v->clip);
}

void XViewSetClip(const XRect* rect) {
    XView* v = Current();
    if (v != nullptr && PointerOk(rect)) v->clip = *rect;
}

void XViewGetClip(XRect* out) {
    const XView* v = Current();
    if (v != nullptr && PointerOk(out)) *out = v->clip;
}

void XViewResetClip() {
    if (XView* v = Current(); v != nullptr) v->clip = WholeCanvas();
}

void XViewSetLayerRange(int16_t viewport, int16_t min, int16_t max) {
    XView* v = Viewport(viewport);
    // max equal to min is allowed, a range of one layer.
    if (v == nullptr || !XLIB_OK(kModule, XERR_BOUNDS, max >= min)) return;
    v->layerMin[viewport] = min;
    v->layerMax[viewport] = max;
}

void XViewGetLayerRange(int16_t viewport, int16_t* min, int16_t* max) {
    if (const XView* v = Viewport(viewport); v != nullptr) Put2(min, max, v->layerMin[viewport], v->layerMax[viewport]);
}

void XViewSetScroll(int16_t viewport, int16_t x, int16_t y) {
    if (XView* v = Viewport(viewport); v != nullptr) Put2(&v->scrollX[viewport], &v->scrollY[viewport], x, y);
}

void XViewGetScroll(int16_t viewport, int16_t* x, int16_t* y) {
    if (const XView* v = Viewport(viewport); v != nullptr) Put2(x, y, v->scrollX[viewport], v->scrollY[viewport]);
}

void XViewSetScrollVelocity(int16_t viewport, int16_t dx, int16_t dy) {
    if (XView* v = Viewport(viewport); v != nullptr) Put2(&v->velocityX[viewport], &v->velocityY[viewport], dx, dy);
}

void XViewGetScrollVelocity(int16_t viewport, int16_t* dx, int16_t* dy) {
    if (const XView* v = Viewport(viewport); v != nullptr)
        Put2(dx, dy, v->velocityX[viewport], v->velocityY[viewport]);
}

void XViewScrollPoint(int16_t viewport, int16_t* x, int16_t* y) {
    const XView* v = Viewport(viewport);
    if (v == nullptr || !PointerOk(x) || !PointerOk(y)) return;
    *x = static_cast<int16_t>(*x + v->scrollX[viewport]);
    *y = static_cast<int16_t>(*y + v->scrollY[viewport]);
}

void XViewUnscrollPoint(int16_t viewport, int16_t* x, int16_t* y) {
    const XView* v = Viewport(viewport);
    if (v == nullptr || !PointerOk(x) || !PointerOk(y)) return;
    *x = static_cast<int16_t>(*x - v->scrollX[viewport]);
    *y = static_cast<int16_t>(*y - v->scrollY[viewport]);
}

void XViewSetScrollBounds(int16_t viewport, const XRect* rect) {
    XView* v = Viewport(viewport);
    if (v != nullptr && PointerOk(rect)) v->scrollBounds[viewport] = *rect;
}

void XViewGetScrollBounds(int16_t viewport, XRect* out) {
    const XView* v = Viewport(viewport);
    if (v != nullptr && PointerOk(out)) *out = v->scrollBounds[viewport];
}

void XViewSetMaxScrollStep(int16_t viewport, int16_t x, int16_t y) {
    if (XView* v = Viewport(viewport); v != nullptr) Put2(&v->maxStepX[viewport], &v->maxStepY[viewport], x, y);
}

void XViewGetMaxScrollStep(int16_t viewport, int16_t* x, int16_t* y) {
    if (const XView* v = Viewport(viewport); v != nullptr) Put2(x, y, v->maxStepX[viewport], v->maxStepY[viewport]);
}

void XViewSetTrackOffset(int16_t viewport, int16_t x, int16_t y) {
    if (XView* v = Viewport(viewport); v != nullptr)
        Put2(&v->trackOffsetX[viewport], &v->trackOffsetY[viewport], x, y);
}

void XViewGetTrackOffset(int16_t viewport, int16_t* x, int16_t* y) {
    if (const XView* v = Viewport(viewport); v != nullptr)
        Put2(x, y, v->trackOffsetX[viewport], v->trackOffsetY[viewport]);
}

// Only sets the flag; without a tracked actor XViewFollow does nothing, and max steps are those
// last set.
void XViewTrackOn(int16_t viewport) {
    if (XView* v = Viewport(viewport); v != nullptr) v->tracking[viewport] = 1;
}

void XViewTrackOff(int16_t viewport) {
    if (XView* v = Viewport(viewport); v != nullptr) v->tracking[viewport] = 0;
}

void XViewEraseOn(int16_t viewport) { SetViewportFlag(viewport, XVIEW_ERASE, true); }
void XViewEraseOff(int16_t viewport) { SetViewportFlag(viewport, XVIEW_ERASE, false); }
uint16_t XViewGetErase(int16_t viewport) { return ViewportFlag(viewport, XVIEW_ERASE); }
void XViewTransitionsOn(int16_t viewport) { SetViewportFlag(viewport, XVIEW_TRANSITIONS, true); }
void XViewTransitionsOff(int16_t viewport) { SetViewportFlag(viewport, XVIEW_TRANSITIONS, false); }
uint16_t XViewGetTransitions(int16_t viewport) { return ViewportFlag(viewport, XVIEW_TRANSITIONS); }

// Sets only the screen word; the per-viewport erase bits stay, unlike XViewEraseAllOn.
void XViewEraseScreenOn() {
    if (XView* v = Current(); v != nullptr) v->eraseScreen = 1;
}

void XViewEraseScreenOff() {
    if (XView* v = Current(); v != nullptr) v->eraseScreen = 0;
}

void XViewEraseAllOn() { EraseAll(true); }
void XViewEraseAllOff() { EraseAll(false); }

void XViewRequestRedraw() {
    if (XView* v = Current(); v != nullptr) v->redrawAll = 1;
}

void XViewSetFrameHook(XViewFrameHook hook) {
    if (XView* v = Current(); v != nullptr) v->frameHook = hook;
}

XViewFrameHook XViewGetFrameHook() {
    const XView* v = Current();
    return v != nullptr ? v->frameHook : nullptr;
}

void XViewClearFrameHook() { XViewSetFrameHook(nullptr); }

int32_t XViewGetFrame() {
    const XView* v = Current();
    // 0 also when the module is not started or there is no current view, after a failed check.
    return v != nullptr ? v->frame : 0;
}
