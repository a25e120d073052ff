// XFADE: screen transitions: a finished canvas shown by a cut, a slide, a
// wipe or an opening, with the palette changing in step.
//
// There is one transition per viewport of the view, one for the whole
// screen and one palette effect. A transition is started on request and
// then runs inside the canvas show of the following frames: one step per
// show, or in batch mode all its steps within one show. It waits `delay`
// shows first (counted down on the first step frame of each show), then
// runs the steps s = 0, 1, ..., n of its step count n and ends after step n.
//
// Step counts by type: type 1 has 1 step, type 2 has 16, every other type
// 32. For an area A of width W and height H at step s of n, with
// w = s x W / n and h = s x H / n:
//    1       cut: A shown through the dirty-rectangle show
//    2, 3    A shown at s = n / 2 and on the last step frame of a show
//    4 .. 7  slide in from the left, right, bottom, top: the far w columns
//            (h rows) of the canvas area are copied to A's near edge
//    8 .. 11 slide in from the top-right, top-left, bottom-right,
//            bottom-left corner: the opposite w x h block to that corner
//    12..15  wipe from the left, right, bottom, top: w columns (h rows)
//            shown in place
//    16..19  wipe from the bottom-left, bottom-right, top-left, top-right
//            corner: that w x h block in place
//    20, 21  open from the vertical (horizontal) centre line: columns
//            (rows) from r to the far edge less r, r = (n - s) x (W / 2) / n
//    22      both openings at once
//    23..25  nothing is shown during the steps
//    above   the whole area in place
// Palette kinds, at step s of n with half = n / 2 (a fade step of 0 is
// taken as 1): 1 switch to the target at s = half; 2 from the source to the
// fade colour while s < half, then to the target; 3 fade out to the fade
// colour; 4 fade in from it; 5 cross-fade from the source to the target.
// Kinds above 5 change no colour but count their steps.
//
// A batch show runs its step frames one after the other; each one that
// writes no palette waits for the next vertical retrace before it draws
// (a palette upload waits for one itself), so every step is seen.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

constexpr int16_t XFADE_VIEWPORTS = 4;

// Transition types and palette kinds.
constexpr uint8_t XFADE_TYPE_NONE = 0;
constexpr uint8_t XFADE_TYPE_CUT = 1;
constexpr uint8_t XFADE_TYPE_MIDDLE = 2;
constexpr uint8_t XFADE_TYPE_MIDDLE32 = 3;
constexpr uint8_t XFADE_TYPE_SLIDE_LEFT = 4;
constexpr uint8_t XFADE_TYPE_WIPE_LEFT = 12;
constexpr uint8_t XFADE_TYPE_OPEN_BOX = 22;
constexpr uint8_t XFADE_TYPE_LAST = 25;
constexpr uint8_t XFADE_PAL_NONE = 0;
constexpr uint8_t XFADE_PAL_SWITCH = 1;
constexpr uint8_t XFADE_PAL_OUT_IN = 2;
constexpr uint8_t XFADE_PAL_OUT = 3;
constexpr uint8_t XFADE_PAL_IN = 4;
constexpr uint8_t XFADE_PAL_CROSS = 5;

// One transition (for the palette effect, `type` is the palette kind).
struct XFadeTransition {
    uint8_t type;   // 0: none
    int16_t delay;  // shows to wait before the first step
    int16_t batch;  // all steps within one show
    int16_t step;   // the next step
    int16_t count;  // n: the steps are 0 to n
};

struct XFadeState {
    XFadeTransition view[XFADE_VIEWPORTS];
    XFadeTransition screen;
    XFadeTransition palette;
    uint8_t red, green, blue;  // the fade colour, 0 to 63 each
};

// ---------------------------------------------------------------- module
// Creates the state: no transitions, no palette effect, black fade colour.
// Check 12 when started; check 2 when the record cannot be had.
void XFadeInit();
void XFadeShutdown();
// For tests: forgets the module's state without freeing anything.
void XFadeReset();
// The state, or none before XFadeInit (for tests and tools).
const XFadeState* XFadeGetState();

// ---------------------------------------------------------------- starting
// The step count of a transition type: 1, 16 or 32.
int16_t XFadeStepCount(uint8_t type);
// The whole-screen transition (type, delay, batch, step 0 of the type's
// count), and the palette effect with the same count, delay and batch (a
// kind of 0 leaves a running palette effect alone). Types and kinds are
// taken by their low byte. Check 14 before init.
void XFadeStartScreen(int16_t type, int16_t paletteKind, int16_t keepTarget, int16_t delay, int16_t batch);
// The same for one viewport (0 to 3, check 7).
void XFadeStartView(int16_t viewport, int16_t type, int16_t paletteKind, int16_t keepTarget, int16_t delay,
                    int16_t batch);
// The palette effect: kind 0 does nothing; otherwise the current palette is
// copied into the source palette and, unless keepTarget is set, into the
// target palette. A step count below 1 counts as 1. Check 14 before init.
void XFadeStartPalette(int16_t kind, int16_t keepTarget, int16_t stepCount, int16_t delay, int16_t batch);
// The fade colour (components 0 to 63, check 7).
void XFadeSetColour(int16_t red, int16_t green, int16_t blue);

// ---------------------------------------------------------------- showing
// The show step of the canvas: the area shown through the dirty rectangles
// of each viewport that takes part in shows, or whole when `full` is set,
// or by the steps of the due transitions. Before XFadeInit the area is
// shown through the dirty rectangles.
void XFadeRun(const XRect* area, int16_t full);
// 1 while the screen transition or a viewport transition is set with its
// delay at 0.
int16_t XFadeRunning();
// 1 while a due transition shows the screen itself rather than through the
// dirty-rectangle list: its type is above 3, the palette effect is not a
// cross-fade, or it runs in batch.
int16_t XFadeNeedsDirect();

// ---------------------------------------------------------------- the steps
// What step s of n of a transition of that type shows of area A: the
// rectangle of the canvas and the screen position of its top-left corner
// (empty when the step shows nothing). `more`: a later step frame follows
// in the same show.
void XFadeStepRect(const XRect* area, uint8_t type, int16_t step, int16_t count, int16_t more, XRect* out,
                   int16_t* x, int16_t* y);
// Draws that step: types 1 to 3 through the dirty-rectangle show, 23 to 25
// only end the dirty list's frame, the others copy the rectangle to its
// screen position and end the dirty list's frame.
void XFadeDrawStep(const XRect* area, uint8_t type, int16_t step, int16_t count, int16_t more);
