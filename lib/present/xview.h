// XVIEW: the one view of the presentation library, how the world of actors
// and films is mapped onto the canvas, and the state the view main loop
// (XVIEWADD) keeps between frames.
//
// A view has four viewports. Each is a rectangle of the canvas that shows a
// range of actor layers through a scroll offset; after XViewReset viewport
// 0 covers the whole canvas with the layers -32000 to 32000 and the others
// are empty. A viewport can follow an actor (XViewTrackActor): every frame
// its scroll moves towards keeping the actor's centre in the viewport's
// centre, by at most the max step per axis and within the scroll bounds.
//
// There is one view record, made by XViewInit and freed by XViewShutdown;
// every accessor works on the current view. A viewport number outside 0 to
// 3 fails check 7, a none pointer check 9.
//
// The module fills the viewPause and viewStep entries of XUpcalls
// (lib/platform/xupcall.h) with the view's paused word and step countdown,
// which the input poll counts down.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XActor;

constexpr int16_t XVIEW_VIEWPORTS = 4;

// Viewport flags.
constexpr uint16_t XVIEW_ERASE = 0x0001;        // erase the viewport's background every frame
constexpr uint16_t XVIEW_TRANSITIONS = 0x0002;  // the viewport takes part in shows and transitions

// Called once at the end of every unpaused frame with its number.
using XViewFrameHook = void (*)(int32_t frame);

struct XView {
    XRect rect[XVIEW_VIEWPORTS];  // on the canvas
    int16_t layerMin[XVIEW_VIEWPORTS];
    int16_t layerMax[XVIEW_VIEWPORTS];
    int16_t scrollX[XVIEW_VIEWPORTS];  // the world point at the viewport's top-left
    int16_t scrollY[XVIEW_VIEWPORTS];
    int16_t velocityX[XVIEW_VIEWPORTS];  // added to the scroll every frame while not tracking
    int16_t velocityY[XVIEW_VIEWPORTS];
    XRect scrollBounds[XVIEW_VIEWPORTS];  // while tracking; right and bottom inclusive
    XActor* tracked[XVIEW_VIEWPORTS];
    int16_t maxStepX[XVIEW_VIEWPORTS];
    int16_t maxStepY[XVIEW_VIEWPORTS];
    int16_t tracking[XVIEW_VIEWPORTS];
    int16_t trackOffsetX[XVIEW_VIEWPORTS];  // the point of the actor kept in the centre
    int16_t trackOffsetY[XVIEW_VIEWPORTS];
    uint16_t flags[XVIEW_VIEWPORTS];
    XRect clip;  // nothing is drawn or erased outside it
    int32_t frame;
    int16_t redrawAll;
    int16_t eraseScreen;  // the erase step clears the whole clip
    int16_t paused;
    int16_t stepCountdown;
    int16_t pointerOverlay;  // debug overlays of the loop
    int16_t frameOverlay;
    XViewFrameHook frameHook;
};

// ---------------------------------------------------------------- life cycle
// Check 12 when started. The zero-filled record with the defaults, current;
// none (and the module stays unstarted) when the pool is short.
XView* XViewInit();
void XViewShutdown();
// For tests: forgets the module's state without freeing anything.
void XViewResetModule();
// Frees the view's contents, then the record.
void XViewFree(XView* view);
// The defaults (check 14 before init): see xview.cpp. Scroll bounds, max
// steps and track offsets stay as they are.
void XViewReset(XView* view);
// Frees every film, actor, palette, root input tree and sound object of the
// library's lists, in that order (held sound objects stay).
void XViewFreeContents(XView* view);
void XViewSetCurrent(XView* view);
XView* XViewGetCurrent();

// ---------------------------------------------------------------- scrolling and tracking
// Per viewport: follows its actor when tracking, else scrolls by its velocity.
void XViewScrollAll();
// Moves the scroll towards the tracked actor; without snap by at most the
// max step per axis.
void XViewFollow(int16_t viewport, int16_t snap);
// Tracking on, with the bounds, the max steps, and the track offset at half
// the actor's cel size.
void XViewTrackActor(int16_t viewport, XActor* actor, const XRect* bounds, int16_t maxStepX, int16_t maxStepY);
// Every viewport that tracks the actor stops tracking it (the actor goes).
void XViewForgetActor(const XActor* actor);

// ---------------------------------------------------------------- accessors
void XViewSetRect(int16_t viewport, const XRect* rect);
void XViewGetRect(int16_t viewport, XRect* out);
// The viewport's rectangle cut to the view's clip; 1 when not empty.
int16_t XViewGetClippedRect(int16_t viewport, XRect* out);
void XViewSetClip(const XRect* rect);
void XViewGetClip(XRect* out);
void XViewResetClip();  // the whole current canvas
// Check 7 when max < min.
void XViewSetLayerRange(int16_t viewport, int16_t min, int16_t max);
void XViewGetLayerRange(int16_t viewport, int16_t* min, int16_t* max);
void XViewSetScroll(int16_t viewport, int16_t x, int16_t y);
void XViewGetScroll(int16_t viewport, int16_t* x, int16_t* y);
void XViewSetScrollVelocity(int16_t viewport, int16_t dx, int16_t dy);
void XViewGetScrollVelocity(int16_t viewport, int16_t* dx, int16_t* dy);
// Adds (scroll) or subtracts (unscroll) the viewport's scroll to a point.
void XViewScrollPoint(int16_t viewport, int16_t* x, int16_t* y);
void XViewUnscrollPoint(int16_t viewport, int16_t* x, int16_t* y);
void XViewSetScrollBounds(int16_t viewport, const XRect* rect);
void XViewGetScrollBounds(int16_t viewport, XRect* out);
void XViewSetMaxScrollStep(int16_t viewport, int16_t x, int16_t y);
void XViewGetMaxScrollStep(int16_t viewport, int16_t* x, int16_t* y);
void XViewSetTrackOffset(int16_t viewport, int16_t x, int16_t y);
void XViewGetTrackOffset(int16_t viewport, int16_t* x, int16_t* y);
void XViewTrackOn(int16_t viewport);
void XViewTrackOff(int16_t viewport);
void XViewEraseOn(int16_t viewport);
void XViewEraseOff(int16_t viewport);
uint16_t XViewGetErase(int16_t viewport);
void XViewTransitionsOn(int16_t viewport);
void XViewTransitionsOff(int16_t viewport);
uint16_t XViewGetTransitions(int16_t viewport);
void XViewEraseScreenOn();
void XViewEraseScreenOff();
// Erase screen and the erase bit of all four viewports on, or off.
void XViewEraseAllOn();
void XViewEraseAllOff();
void XViewRequestRedraw();
void XViewSetFrameHook(XViewFrameHook hook);
XViewFrameHook XViewGetFrameHook();
void XViewClearFrameHook();
// The view frame counter: 0 when the view loop starts, one more after every
// frame that is not paused.
int32_t XViewGetFrame();
