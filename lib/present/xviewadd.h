// XVIEWADD: the view main loop, which runs every screen: one call,
// XViewAddRun, polls input, advances input trees, films, actors and sound
// objects, erases and draws the current view into the canvas, shows it at
// the frame rate and calls the screen's frame hook, until a callback sets
// the library result (XLibSetResult). A result ends the loop after the
// frame in which it was set, which runs to its end (show, hook and frame
// count included). The loop then frees everything the screen made (films,
// actors, palettes, root input trees, unheld sound objects), resets the
// view, stops colour cycling and returns the result.
//
// While the view is paused the loop still polls, erases, draws and shows
// every frame, but runs no update, tick, colour cycling or frame hook, and
// the frame counter stands still.
//
// The steps are public: the dialog loop uses the erase, draw, debug and
// show steps, and the actor and film draw passes map their rectangles
// through XViewAddClipActor.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

// The loop; check 14 before XViewInit. Answers the library result.
int16_t XViewAddRun();
// Scroll, input step, films, the actor timeline.
void XViewAddUpdate(int32_t frame);
// Input ticks, film broadcasts and re-sort, actor ticks and re-sort, sound
// object updates and the freeing of marked sound objects.
void XViewAddTick(int32_t frame);
// The whole view clip while erase screen is on, else every viewport whose
// erase bit is set, filled with logical colour 0.
void XViewAddErase();
// Films, actors, input trees and dialogs; a nonzero redraw shows the whole
// screen this frame.
void XViewAddDrawAll(int16_t redraw);
// The canvas clip reset, then the debug overlays the view turns on.
void XViewAddDrawDebug(int32_t frame);
// Waits for the end of the frame period, then shows the canvas.
void XViewAddShow(int16_t full);
void XViewAddCallFrameHook(int32_t frame);
// Maps a world rectangle of that layer through the viewport: the screen
// rectangle (moved by the viewport's position less its scroll) and its
// visible part (cut to the viewport and the view's clip). 1 when something
// is visible; 0, with both outputs untouched, for a layer outside the
// viewport's range. Check 7 for a viewport outside 0..3, 9 for a none
// rectangle.
int16_t XViewAddClipActor(int16_t viewport, int16_t layer, const XRect* world, XRect* screen, XRect* clip);
