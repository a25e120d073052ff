// XVIEWADD: the view main loop and its steps, and the mapping of world
// rectangles through a viewport.
#include "lib/present/xviewadd.h"

#include <cstdio>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfilmplay.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"

namespace {

// Module name passed with every error this file reports through XLIB_OK.
const char* const kModule = "XVIEWADD.C";

// The overlays' text: font slot 0 in palette colour 15.
constexpr int16_t kOverlayColour = 15;
// Both overlays share the band from row 12 to row 20: the frame counter sits at the right edge and
// the pointer readout at the left.
constexpr int16_t kOverlayTop = 12;
constexpr int16_t kOverlayBottom = 20;

// A rectangle filled with logical colour 0, the text drawn into it, and the
// rectangle shown at once.
void Overlay(const XRect& r, const char* text) {
    // The background is the remapped logical colour 0, the same colour the erase step fills with.
    XPaintFillRect(&r, static_cast<int16_t>(XRemapColour(0)));
    XFontDrawAt(text, r.left, r.top, 0, kOverlayColour);
    XCanvasShowRectAt(&r, r.left, r.top);
}

}  // namespace

int16_t XViewAddRun() {
    XView* view = XViewGetCurrent();
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, view != nullptr)) return XLibGetResult();
    // Each run starts at frame 0, unpaused and with no step countdown, whatever a previous screen
    // left in the view.
    view->frame = 0;
    view->paused = 0;
    view->stepCountdown = 0;
    XIoFlush();
    // The running check comes only at the top, so a frame in which a callback sets the result
    // still runs to its end.
    while (XLibRunning() != 0) {
        XIoPoll();
        if (view->paused == 0) {
            XViewAddUpdate(view->frame);
            XViewAddTick(view->frame);
        }
        XViewAddErase();
        XViewAddDrawAll(view->redrawAll);
        // The full redraw is consumed by a single draw pass; the next frame goes back to partial
        // drawing unless something sets the redraw flag again.
        view->redrawAll = 0;
        XViewAddDrawDebug(view->frame);
        XViewAddShow(0);
        // Cycling, the hook and the counter are skipped together, so the hook sees a given frame
        // number once and the counter counts only unpaused frames.
        if (view->paused == 0) {
            XPalCycleStep();
            XViewAddCallFrameHook(view->frame);
            ++view->frame;
        }
    }
    // Teardown runs only after the loop: contents are freed before the view is reset, then colour
    // cycling is stopped.
    XViewFreeContents(view);
    XViewReset(view);
    XPalCycleStopAll();
    return XLibGetResult();
}

void XViewAddUpdate(int32_t frame) {
    // XTimerUpdate runs after every stage, so the timer is refreshed between subsystems rather
    // than once per frame.
    XViewScrollAll();
    XTimerUpdate();
    XInputStepAll(frame);
    XTimerUpdate();
    XFilmUpdateAll(frame);
    XTimerUpdate();
    XActorTimelineStep(frame);
    XTimerUpdate();
}

void XViewAddTick(int32_t frame) {
    XInputTickAll(frame);
    XTimerUpdate();
    XFilmBroadcast(frame);
    // Each list is re-sorted right after its own step, before any draw pass of this frame.
    XFilmResortIfNeeded();
    XTimerUpdate();
    XActorTickAll(frame);
    XActorResortIfNeeded();
    XTimerUpdate();
    XSndObjUpdateAll(frame);
    // Marked sound objects are freed only after every object has been updated.
    XSndObjFreeMarked(XSndObjGetList());
    XTimerUpdate();
}

void XViewAddErase() {
    const XView* view = XViewGetCurrent();
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, view != nullptr)) return;
    // With erase screen on, the whole view clip is erased once and the per-viewport erase bits are
    // not looked at.
    if (view->eraseScreen != 0) {
        XCanvasEraseRect(&view->clip);
        return;
    }
    for (int16_t i = 0; i < XVIEW_VIEWPORTS; ++i) {
        if (XViewGetErase(i) == 0) continue;
        XRect r{};
        // A viewport whose clipped rectangle comes back empty (zero) is not erased.
        if (XViewGetClippedRect(i, &r) != 0) XCanvasEraseRect(&r);
        XTimerUpdate();
    }
}

void XViewAddDrawAll(int16_t redraw) {
    // Full dirty tracking is switched on before the first draw pass, so every pass of this frame
    // draws in full.
    if (redraw != 0) XDirtyUseFull();
    XTimerUpdate();
    XFilmDrawAll(redraw);
    XTimerUpdate();
    XActorDrawAll(redraw);
    XTimerUpdate();
    XInputDrawAll(redraw);
    XTimerUpdate();
    XDialogDrawAll(redraw);
    XTimerUpdate();
}

void XViewAddDrawDebug(int32_t frame) {
    const XView* view = XViewGetCurrent();
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, view != nullptr)) return;
    // The clip is reset so the overlays can draw anywhere on the canvas, not only inside the view
    // clip.
    XCanvasResetClip();
    XRect canvas{};
    XCanvasGetRect(&canvas);
    // Right and bottom serve as width and height, which holds only while the canvas rectangle
    // starts at 0,0.
    const int16_t width = canvas.right, height = canvas.bottom;
    char text[32];
    if (view->frameOverlay != 0) {
        // Frame 1234 with 3 frame ticks gives "1234 (3)"; snprintf cuts anything past the 32-byte
        // buffer.
        std::snprintf(text, sizeof text, "%ld (%d)", static_cast<long>(frame), static_cast<int>(XTimerFrameTicks()));
        XRect r{};
        // An 80-pixel box at the right edge: on a canvas 320 wide it spans x 240 to 320.
        XRectSet(&r, static_cast<int16_t>(width - 80), kOverlayTop, width, kOverlayBottom);
        Overlay(r, text);
    }
    if (view->pointerOverlay != 0) {
        const int16_t x = XIoPointerX(), y = XIoPointerY();
        // A crosshair through the pointer spans the whole canvas height and width.
        XPaintVLine(x, 0, height, kOverlayColour);
        XPaintHLine(0, y, width, kOverlayColour);
        // A pointer at (7, 150) reads "(  7,150)"; %3d keeps the readout the same width for values
        // up to three digits.
        std::snprintf(text, sizeof text, "(%3d,%3d)", static_cast<int>(x), static_cast<int>(y));
        XRect r{};
        XRectSet(&r, 2, kOverlayTop, 60, kOverlayBottom);
        Overlay(r, text);
    }
}

void XViewAddShow(int16_t full) {
    // The wait comes before the show, so each show is paced to the frame period.
    XTimerWaitFrame();
    XCanvasShow(full);
}

void XViewAddCallFrameHook(int32_t frame) {
    const XView* view = XViewGetCurrent();
    // With no view or no hook this returns quietly, without setting an error the way the other
    // steps do.
    if (view != nullptr && view->frameHook != nullptr) view->frameHook(frame);
}

int16_t XViewAddClipActor(int16_t viewport, int16_t layer, const XRect* world, XRect* screen, XRect* clip) {
    const XView* view = XViewGetCurrent();
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, view != nullptr)) return 0;
    if (!XLIB_OK(kModule, XERR_BOUNDS, viewport >= 0 && viewport < XVIEW_VIEWPORTS)) return 0;
    if (!XLIB_OK(kModule, XERR_POINTER, world != nullptr && screen != nullptr && clip != nullptr)) return 0;
    // A layer outside the viewport's range returns 0 without setting an error or writing either
    // output.
    if (layer < view->layerMin[viewport] || layer > view->layerMax[viewport]) return 0;
    const XRect& area = view->rect[viewport];
    // Offset is viewport position less scroll: a viewport at left 16 scrolled to x 100 gives dx =
    // -84, so world x 120 lands at screen x 36.
    const auto dx = static_cast<int16_t>(area.left - view->scrollX[viewport]);
    const auto dy = static_cast<int16_t>(area.top - view->scrollY[viewport]);
    *screen = *world;
    XRectOffset(screen, dx, dy);
    // Visible area is the viewport cut to the view's clip; the screen rectangle is cut to that,
    // and the result of that last intersect is returned.
    XRect visible = area;
    XRectIntersect(&visible, &view->clip);
    *clip = *screen;
    return XRectIntersect(clip, &visible);
}
