// XFADE: screen transitions and palette effects, run by the canvas show.
#include "lib/present/xfade.h"

#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpal.h"
#include "lib/present/xview.h"

namespace {

const char* const kModule = "XFADE.C";

// While this is null, XFadeRun only shows the area through the canvas, and the queries answer 0.
XFadeState* xfade = nullptr;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xfade != nullptr); }

// Step frame i of a show whose first step frame is `first`.
bool IsDue(const XFadeTransition& t, int32_t i, int32_t first) {
    return t.type != XFADE_TYPE_NONE && t.delay == 0 && (i == first || t.batch != 0);
}

// The delay drops once per show, on the first step frame only, so `delay` counts shows rather than
// step frames.
void CountDown(XFadeTransition& t, int32_t i, int32_t first) {
    if (i == first && t.type != XFADE_TYPE_NONE && t.delay != 0) t.delay = static_cast<int16_t>(t.delay - 1);
}

// Steps run from 0 to count, so a transition takes count + 1 steps. With count 16, step 16 is
// drawn and then the type becomes none.
void Advance(XFadeTransition& t) {
    t.step = static_cast<int16_t>(t.step + 1);
    if (t.step > t.count) t.type = XFADE_TYPE_NONE;
}

void Set(XFadeTransition& t, int16_t type, int16_t delay, int16_t batch, int16_t count) {
    t.type = static_cast<uint8_t>(type & 0xFF);
    t.delay = delay;
    t.batch = batch;
    t.step = 0;
    t.count = count < 1 ? int16_t{1} : count;
}

// The first and last step frame of the show at view frame `frame`.
void FrameRange(int32_t frame, int32_t* first, int32_t* last) {
    *first = *last = frame;
    if (IsDue(xfade->screen, frame, frame)) {
        if (xfade->screen.batch != 0) *last = frame + xfade->screen.count;
        for (XFadeTransition& v : xfade->view) v.type = XFADE_TYPE_NONE;
        return;
    }
    for (const XFadeTransition& v : xfade->view)
        if (IsDue(v, frame, frame) && v.batch != 0 && frame + v.count > *last) *last = frame + v.count;
}

// A fade step: 0 becomes 1.
int16_t FadeStep(int32_t value) { return static_cast<int16_t>(value <= 0 ? 1 : value > 256 ? 256 : value); }

// The whole palette is faded by the fraction step/256, then uploaded.
void Fade(int16_t kind, int32_t step) {
    XPalFadeStep(kind, 0, XPAL_ENTRIES - 1, FadeStep(step), xfade->red, xfade->green, xfade->blue);
    XPalUploadAll();
}

// Step s of n of the palette effect of that kind.
void ApplyPalette(uint8_t kind, int32_t s, int32_t n) {
    const int32_t half = n / 2;
    switch (kind) {
        case XFADE_PAL_SWITCH:
            if (s == half) {
                XPalTargetToCurrent(0, 0, XPAL_ENTRIES - 1);
                XPalUploadAll();
            }
            break;
        case XFADE_PAL_OUT_IN:
            if (s < half)
                Fade(XPAL_FADE_SOURCE_TO_COLOUR, s * 256 / half);
            else
                Fade(XPAL_FADE_COLOUR_TO_TARGET, (s - half) * 256 / (n - half));
            break;
        case XFADE_PAL_OUT:
            Fade(XPAL_FADE_SOURCE_TO_COLOUR, s * 256 / n);
            break;
        case XFADE_PAL_IN:
            Fade(XPAL_FADE_COLOUR_TO_TARGET, s * 256 / n);
            break;
        case XFADE_PAL_CROSS:
            Fade(XPAL_FADE_SOURCE_TO_TARGET, s * 256 / n);
            break;
        default:
            break;  // no colour changes; the steps still count
    }
}

// The current palette's colours, to tell whether a palette step changed
// (and so uploaded) any of them.
struct Colours {
    uint8_t bytes[3 * XPAL_ENTRIES];
    bool Take() {
        const XPalette* current = XPalGetCurrent();
        if (current == nullptr || current->colours == 0) return false;
        // Each palette entry is three bytes.
        const auto* p = static_cast<const uint8_t*>(XMemHdlLock(current->colours));
        if (p == nullptr) return false;
        std::memcpy(bytes, p, sizeof bytes);
        XMemHdlUnlock(current->colours);
        return true;
    }
};

// The palette step at step frame i; true when it changed the current
// palette (its upload waited for a retrace).
bool PaletteStep(int32_t i, int32_t first) {
    XFadeTransition& p = xfade->palette;
    if (p.type == XFADE_PAL_NONE) return false;
    // On the first step frame a delayed palette effect only counts down. On later frames it steps
    // only when batched and its delay is over.
    if (i == first) {
        if (p.delay != 0) {
            p.delay = static_cast<int16_t>(p.delay - 1);
            return false;
        }
    } else if (p.batch == 0 || p.delay != 0) {
        return false;
    }
    Colours before{}, after{};
    const bool took = before.Take();
    ApplyPalette(p.type, p.step, p.count);
    Advance(p);
    // Answers false if either snapshot failed, even when the colours changed.
    return took && after.Take() && std::memcmp(before.bytes, after.bytes, sizeof before.bytes) != 0;
}

bool NeedsDirect(const XFadeTransition& t) {
    if (t.type == XFADE_TYPE_NONE || t.delay != 0) return false;
    // A transition that is set and not delayed qualifies when its type is above MIDDLE32, when the
    // palette effect is not a cross-fade, or when it is batched.
    return t.type > XFADE_TYPE_MIDDLE32 || xfade->palette.type != XFADE_PAL_CROSS || t.batch != 0;
}

void Step(XFadeTransition& t, const XRect& area, int32_t i, int32_t last) {
    // `more` is 1 on every step frame but the last, so middle types stay hidden until their middle
    // step or the final frame.
    XFadeDrawStep(&area, t.type, t.step, t.count, i != last ? 1 : 0);
    Advance(t);
}

}  // namespace

// ------------------------------------------------------------------ module

void XFadeInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xfade == nullptr)) return;
    auto* state = static_cast<XFadeState*>(XMemPtrAllocZero(sizeof(XFadeState)));
    XLIB_CHECK(kModule, XERR_POINTER_MEMORY, state != nullptr, 1);
    xfade = state;
}

void XFadeShutdown() {
    if (!Started()) return;
    XMemPtrFree(xfade);
    xfade = nullptr;
}

// Drops the pointer without freeing the state.
void XFadeReset() { xfade = nullptr; }

const XFadeState* XFadeGetState() { return xfade; }

// ------------------------------------------------------------------ starting

int16_t XFadeStepCount(uint8_t type) {
    if (type == XFADE_TYPE_CUT) return 1;
    if (type == XFADE_TYPE_MIDDLE) return 16;
    return 32;
}

void XFadeStartScreen(int16_t type, int16_t paletteKind, int16_t keepTarget, int16_t delay, int16_t batch) {
    if (!Started()) return;
    const int16_t count = XFadeStepCount(static_cast<uint8_t>(type & 0xFF));
    Set(xfade->screen, type, delay, batch, count);
    // The palette effect gets the same step count, delay and batch, so it runs in step with the
    // screen.
    XFadeStartPalette(paletteKind, keepTarget, count, delay, batch);
}

void XFadeStartView(int16_t viewport, int16_t type, int16_t paletteKind, int16_t keepTarget, int16_t delay,
                    int16_t batch) {
    if (!Started() || !XLIB_OK(kModule, XERR_BOUNDS, viewport >= 0 && viewport < XFADE_VIEWPORTS)) return;
    const int16_t count = XFadeStepCount(static_cast<uint8_t>(type & 0xFF));
    Set(xfade->view[viewport], type, delay, batch, count);
    XFadeStartPalette(paletteKind, keepTarget, count, delay, batch);
}

void XFadeStartPalette(int16_t kind, int16_t keepTarget, int16_t stepCount, int16_t delay, int16_t batch) {
    // A kind of none leaves any running palette effect as it is.
    if (!Started() || (kind & 0xFF) == XFADE_PAL_NONE) return;
    Set(xfade->palette, kind, delay, batch, stepCount);
    XPalCurrentToSource(0, 0, XPAL_ENTRIES - 1);
    // Source is set to the current colours. The target is also set to them unless keepTarget is
    // nonzero; then a target set earlier is kept.
    if (keepTarget == 0) XPalCurrentToTarget(0, 0, XPAL_ENTRIES - 1);
}

void XFadeSetColour(int16_t red, int16_t green, int16_t blue) {
    if (!Started()) return;
    const bool ok = red >= 0 && red <= XPAL_MAX_COMPONENT && green >= 0 && green <= XPAL_MAX_COMPONENT &&
                    blue >= 0 && blue <= XPAL_MAX_COMPONENT;
    if (!XLIB_OK(kModule, XERR_BOUNDS, ok)) return;
    // The colour that the out, out-in and in effects fade through.
    xfade->red = static_cast<uint8_t>(red);
    xfade->green = static_cast<uint8_t>(green);
    xfade->blue = static_cast<uint8_t>(blue);
}

// ------------------------------------------------------------------ showing

void XFadeRun(const XRect* area, int16_t full) {
    if (xfade == nullptr) {
        XCanvasShowDirty(area);
        return;
    }
    if (!XLIB_OK(kModule, XERR_POINTER, area != nullptr)) return;
    // Without a view there are no viewports: the area is shown whole.
    const bool viewports = XViewGetCurrent() != nullptr;
    if (!viewports) full = 1;
    int32_t first = 0, last = 0;
    FrameRange(viewports ? XViewGetFrame() : 0, &first, &last);
    // Palette, screen and viewport steps share the frame counter i, so a batched effect advances
    // one step per loop.
    for (int32_t i = first; i <= last; ++i) {
        const bool uploaded = PaletteStep(i, first);
        // Each step of a batch is seen on the screen for a retrace at least.
        if (i > first && !uploaded) XVideoWaitRetrace();
        if (IsDue(xfade->screen, i, first)) {
            Step(xfade->screen, *area, i, last);
            // A screen step covers the whole area, so the viewports are not visited in that step
            // frame.
            continue;
        }
        CountDown(xfade->screen, i, first);
        // With full set, the area is cut in whole. Viewport transitions are then neither stepped
        // nor counted down.
        if (full != 0) {
            XFadeDrawStep(area, XFADE_TYPE_CUT, 0, 1, 0);
            continue;
        }
        for (int16_t v = 0; v < XFADE_VIEWPORTS; ++v) {
            if (XViewGetTransitions(v) == 0) continue;
            XRect part{};
            XViewGetClippedRect(v, &part);
            XRectIntersect(&part, area);
            XFadeTransition& t = xfade->view[v];
            if (IsDue(t, i, first)) {
                Step(t, part, i, last);
                continue;
            }
            CountDown(t, i, first);
            // A viewport still inside its delay is not drawn at all in this frame. A batched
            // viewport that has finished early is cut in for the rest of the show.
            if (t.type == XFADE_TYPE_NONE) XFadeDrawStep(&part, XFADE_TYPE_CUT, 0, 1, 0);
        }
    }
    // After a multi-frame show the view is asked for a redraw.
    if (last > first && viewports) XViewRequestRedraw();
}

int16_t XFadeRunning() {
    if (xfade == nullptr) return 0;
    // The palette effect is not counted here.
    const auto set = [](const XFadeTransition& t) { return t.type != XFADE_TYPE_NONE && t.delay == 0; };
    if (set(xfade->screen)) return 1;
    for (const XFadeTransition& v : xfade->view)
        if (set(v)) return 1;
    return 0;
}

int16_t XFadeNeedsDirect() {
    if (xfade == nullptr) return 0;
    if (NeedsDirect(xfade->screen)) return 1;
    for (const XFadeTransition& v : xfade->view)
        if (NeedsDirect(v)) return 1;
    return 0;
}

// ------------------------------------------------------------------ the steps

void XFadeStepRect(const XRect* area, uint8_t type, int16_t step, int16_t count, int16_t more, XRect* out,
                   int16_t* x, int16_t* y) {
    if (!XLIB_OK(kModule, XERR_POINTER, area != nullptr && out != nullptr && x != nullptr && y != nullptr)) return;
    const XRect& a = *area;
    *out = a;
    *x = a.left;
    *y = a.top;
    // For an empty area, `out` is the area itself and the corner is its top-left.
    if (XRectIsEmpty(&a) != 0) return;
    const int32_t n = count < 1 ? 1 : count;
    // The step is clamped into 0..n, and a count below 1 counts as 1.
    const int32_t s = step < 0 ? 0 : step > n ? n : step;
    const int32_t width = a.right - a.left, height = a.bottom - a.top;
    const auto w = static_cast<int16_t>(s * width / n);
    const auto h = static_cast<int16_t>(s * height / n);
    const auto left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    const auto wl = static_cast<int16_t>(left + w), wr = static_cast<int16_t>(right - w);
    const auto ht = static_cast<int16_t>(top + h), hb = static_cast<int16_t>(bottom - h);
    // Canvas rectangle (left, top, right, bottom) and destination corner.
    auto take = [&](int16_t l, int16_t t, int16_t r, int16_t b, int16_t dx, int16_t dy) {
        XRectSet(out, l, t, r, b);
        *x = dx;
        *y = dy;
    };
    switch (type) {
        case XFADE_TYPE_NONE:
        case XFADE_TYPE_CUT:
            break;
        case XFADE_TYPE_MIDDLE:
        case XFADE_TYPE_MIDDLE32:
            // With n = 16, the middle types show the area only at step 8 and on the show's last
            // frame. On every other step frame `out` is cleared.
            if (s != n / 2 && more != 0) XRectClear(out);
            break;
        case 4: take(wr, top, right, bottom, left, top); break;          // from the left
        case 5: take(left, top, wl, bottom, wr, top); break;             // from the right
        case 6: take(left, top, right, ht, left, hb); break;             // from below
        case 7: take(left, hb, right, bottom, left, top); break;         // from above
        case 8: take(left, hb, wl, bottom, wr, top); break;              // from the top-right corner
        case 9: take(wr, hb, right, bottom, left, top); break;           // from the top-left corner
        case 10: take(left, top, wl, ht, wr, hb); break;                 // from the bottom-right corner
        case 11: take(wr, top, right, ht, left, hb); break;              // from the bottom-left corner
        case 12: take(left, top, wl, bottom, left, top); break;          // wipe from the left
        case 13: take(wr, top, right, bottom, wr, top); break;           // from the right
        case 14: take(left, hb, right, bottom, left, hb); break;         // from the bottom
        case 15: take(left, top, right, ht, left, top); break;           // from the top
        case 16: take(left, hb, wl, bottom, left, hb); break;            // from the bottom-left corner
        case 17: take(wr, hb, right, bottom, wr, hb); break;             // from the bottom-right corner
        case 18: take(left, top, wl, ht, left, top); break;              // from the top-left corner
        case 19: take(wr, top, right, ht, wr, top); break;               // from the top-right corner
        case 20:
        case 21:
        case 22: {
            // Types 20 to 22 grow from the centre: rx runs from width/2 at s = 0 down to 0 at s =
            // n. Type 20 grows in width only, 21 in height only, 22 in both. Width 320 with s = 16
            // of 32 gives rx = 80, which is columns 80 to 240 shown in place.
            const auto rx = static_cast<int16_t>(type != 21 ? (n - s) * (width / 2) / n : 0);
            const auto ry = static_cast<int16_t>(type != 20 ? (n - s) * (height / 2) / n : 0);
            const auto l = static_cast<int16_t>(left + rx), t = static_cast<int16_t>(top + ry);
            take(l, t, static_cast<int16_t>(right - rx), static_cast<int16_t>(bottom - ry), l, t);
            break;
        }
        default:
            break;  // 23 to 25 show nothing but are not empty; above 25 the whole area
    }
    if (XRectIsEmpty(out) != 0) XRectClear(out);
}

void XFadeDrawStep(const XRect* area, uint8_t type, int16_t step, int16_t count, int16_t more) {
    if (!XLIB_OK(kModule, XERR_POINTER, area != nullptr) || XRectIsEmpty(area) != 0) return;
    XRect r{};
    int16_t x = 0, y = 0;
    XFadeStepRect(area, type, step, count, more, &r, &x, &y);
    // A step with nothing to show draws nothing and does not flip the dirty pages.
    if (XRectIsEmpty(&r) != 0) return;
    if (type <= XFADE_TYPE_MIDDLE32) {
        // Types up to MIDDLE32 show the rectangle in place through the canvas's dirty show.
        XCanvasShowDirty(&r);
    } else if (type >= 23 && type <= XFADE_TYPE_LAST) {
        // Types 23 to XFADE_TYPE_LAST draw nothing; they only end the frame and keep its dirty
        // list as the page's list.
        XDirtyFlip(1);
    } else {
        // Every other type copies the canvas rectangle to corner (x, y), then flips with save, as
        // for a frame shown whole.
        XCanvasShowRectAt(&r, x, y);
        XDirtyFlip(1);
    }
}
