// Target display and targeting view: the current target in the cockpit's 3D
// target window with its name, shield, hull and system percentages,
// distance, cargo and order; the target camera view's read-outs; and the
// naming, camera placement and bracket primitives that the sight bracket,
// the frame render and the tactical map share.
//
// Indicator slots of the cockpit layout: 2 the target window (its image-base
// and colour bytes hold the window's width and height), 90 the name line,
// 65 the second line (a warhead's target, or the order), 63 the cargo line,
// 58 systems %, 61 shields %, 62 hull %, 59 and 60 the distance's whole and
// hundredths parts, 86..89 the labels. In the target camera view (20): 69
// the name, 70 and 71 the distance, 72 the cargo, 79 the order, 80 the
// target's own target, 81 and 82 the time, 73..76 lights, 77 shields %, 78
// hull %.
#pragma once

#include <cstdint>

// Places and orients the camera on object `id` as the target view shows it
// (forTargetView 0: the flight view's target camera; 1: the cockpit's target
// window).
void ComputeTargetDirection(uint16_t id, uint16_t forTargetView);

// The id whose panel the target display shows; 0xFFFF none yet. Any id that
// is never a target (0xFFFD) makes the display draw its panel again.
extern uint16_t TargetDisplayShownId;

// The target display of the front cockpit (slot 2 and its read-outs).
void DrawTargetDisplay();
// The target camera view's read-outs and their lights (view 20).
void DrawTargetCameraReadouts();
void DrawTargetCameraLights();

// Name flags of BuildTargetName.
constexpr uint16_t kNameType = 1;
constexpr uint16_t kNameGroup = 2;
constexpr uint16_t kNameNoNumber = 4;  // the group without the number in it
// The coloured name of object `id` into the flight text buffer (StrBuf):
// kNameType the type name, kNameGroup the flight group and number in a group
// of more than one; both with ": " between them.
void BuildTargetName(uint16_t id, uint16_t flags);

// The shown distance of `distance` world units: hundredths of the display
// unit, 9999 at most.
uint16_t ShownDistance(uint32_t distance);
// Slots 59 and 60 show ShownDistance(distance).
void DrawTargetDistance(uint32_t distance);

// The percentages the display shows for object `id`: shields (steps of 2, at
// least 1 while any shield is left; `minimumOne` 0 leaves that out), hull,
// systems.
uint16_t TargetShieldPercent(uint16_t id);
uint16_t TargetHullPercent(uint16_t id, bool minimumOne);
uint16_t TargetSystemsPercent(uint16_t id);
// The order line's text of object `id` (the display's second line and the
// target camera's order line): what its current order has a craft do, the
// none text for anything but a live craft.
const char* TargetOrderText(uint16_t id);

// The 3D picture of the current target in a sub-viewport at (x, y) of width
// x height pixels; `redraw` rewrites the window's mask and its whole
// background.
void DrawTargetView(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t redraw);

// The display's state as at program start (tests call it first).
void ResetTargetViewState();
// A rectangle outline at (x, y) of width by height pixels in `colour`, added
// to the span renderer as the vertical edges of a new standalone surface,
// clipped to the view.
void AddBracketEdges(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour);
