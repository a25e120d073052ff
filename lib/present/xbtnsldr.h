// XBTNSLDR: the scroll-bar input class SLDR, a track between two square
// arrow buttons with a thumb whose position shows an integer value in a
// range.
//
// A click on an arrow steps the value by one; holding it repeats one step
// per input step once it has been held for more than 4 steps. A press on
// the track beside the thumb pages by the page step towards the pointer
// (repeating the same way while held, until the thumb reaches the
// pointer); dragging the thumb sets the value directly. Every change goes
// through the clamping of XBtnSldrSetValue and sets XIN_ACTIVATED; the
// owner reads the value with XBtnSldrGetValue.
//
// Layout (s is the rect's width for a vertical slider, its height for a
// horizontal one; a slider is vertical when its rect is narrower than it
// is high): the arrows are the s x s squares at the two ends, the track
// lies between them. With the usable length L = track length - 4 and the
// range r = maximum - minimum, the thumb is L - r long and travels r
// pixels (one per unit of value); when that leaves it shorter than 6 it is
// 6 long and travels L - 6, placed in proportion. Its offset in the track
// is 2 + (value - minimum) x travel / r (2 for an empty range), 2 pixels
// inside the track across the axis. The products of a range and a
// distance are taken in 64 bits: a range spans up to 65535 and a track as
// much.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

constexpr uint32_t XBTNSLDR_TAG = 0x534C4452;  // "SLDR"

// Pressed parts.
constexpr uint8_t XBTNSLDR_NONE = 0;
constexpr uint8_t XBTNSLDR_DECREMENT = 1;
constexpr uint8_t XBTNSLDR_INCREMENT = 2;
constexpr uint8_t XBTNSLDR_THUMB = 3;
constexpr uint8_t XBTNSLDR_TRACK = 4;
// Held input steps after which an arrow or the track repeats.
constexpr uint8_t XBTNSLDR_REPEAT_AFTER = 4;

// The class's twelve extra bytes (XInputExtra).
struct XBtnSldrData {
    int16_t grab;  // pointer minus the thumb's leading edge at the press on it
    int16_t minimum;
    int16_t maximum;
    int16_t value;
    uint8_t vertical;
    uint8_t held;  // input steps an arrow or the track has been held
    uint8_t pageStep;
    uint8_t pressed;  // XBTNSLDR_...
};

// Registers SLDR; check 12 when started.
void XBtnSldrInit();
void XBtnSldrShutdown();
// For tests: forgets the module's state without freeing anything.
void XBtnSldrReset();

// A slider under the parent (detached without one): range and value 0,
// the page step, mode 3. Check 14 before init.
XInputNode* XBtnSldrCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           uint8_t pageStep, int16_t id);
// The slider's data, or none for a node of another class.
XBtnSldrData* XBtnSldrGetData(XInputNode* node);

void XBtnSldrGetRange(XInputNode* node, int16_t* minimum, int16_t* maximum);
// Stores the range, then raises the value to the minimum and lowers it to
// the maximum (in that order: with minimum above maximum the value is the
// maximum); sets XIN_REDRAW.
void XBtnSldrSetRange(XInputNode* node, int16_t minimum, int16_t maximum);
// Check 7 when the value lies outside a range that is not empty.
int16_t XBtnSldrGetValue(XInputNode* node);
// Clamped as XBtnSldrSetRange does; sets XIN_REDRAW.
void XBtnSldrSetValue(XInputNode* node, int32_t value);

// The layout of the slider at its screen rect; stores the vertical flag.
void XBtnSldrLayout(XInputNode* node, const XRect* rect, XRect* decrement, XRect* increment, XRect* track,
                    XRect* thumb);
// The value for the thumb dragged to the pointer, given in the same
// coordinates as the track (the input callback passes screen
// coordinates): the minimum at or before the start of the travel, the
// maximum at or past its end. A travel of 0 or less (a track too short for
// the thumb) answers the current value.
int16_t XBtnSldrValueAt(XInputNode* node, const XRect* track, const XRect* thumb, int16_t x, int16_t y);

// The INPT create: page step 4, then the range (the value clamped into
// it), held frames and page step from the class data when it has values;
// layout, state with XIN_REDRAW and action words from the record.
XInputNode* XBtnSldrFromRecord(XInputNode* parent, const XInputRecord* record, const char* text);
int16_t XBtnSldrDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t XBtnSldrInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y);
