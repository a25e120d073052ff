// The options page of the pilot's computer (its page 3) and the two
// pilot-safety switches of its pilot file page: a grid of framed
// rectangles, labels from the game text rows, and controls that change the
// front options (game/front/frontopts.h) in place. The options are written
// when the computer is left with Done; the volumes apply when it closes.
//
// Controls, by kind (left, top, right, bottom; right and bottom exclusive;
// the middle of a rectangle is left + (right - left) / 2):
//   switch     a press left of the middle gives 1, from the middle on 0;
//              drawn as two halves labelled "on" (left) and "off" (right),
//              the chosen half filled with colour 38, the other with 0
//   slider     (x - left) / 4, at most 16; drawn filled with colour 16 and
//              v bars outlined in colour 14, 3 pixels wide, 4 apart
//   three-way  0 in the first third of the width, 2 from right - w / 3 on,
//              else 1; the chosen third filled with 38
//   two-way    1 from the middle on, else 0; halves "320x200", "640x480"
// A press updates every control whose rectangle holds the point and asks
// for a full redraw.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

enum class OptionControlKind : uint8_t { Switch, Slider, ThreeWay, TwoWay };

// Colours of the pages.
constexpr int16_t kOptionFrameColour = 38;  // frames, chosen halves, rules
constexpr int16_t kOptionLabelColour = 15;
constexpr int16_t kOptionControlTextColour = 14;
constexpr int16_t kOptionSliderColour = 16;
constexpr int16_t kSliderBarStep = 4;

// The value a press at x gives a control of that kind and rectangle.
int16_t OptionControlValueAt(OptionControlKind kind, const XRect& rect, int16_t x);

// A press of the left button at (x, y), screen coordinates, on the
// options page; and its drawing (title row 180, rows 181..186 and 281).
void OptionsPageClick(int16_t x, int16_t y);
void DrawOptionsPage();

// The same for the pilot file page's switches: backupBeforeMission at
// (215, 26, 265, 38) and revertAfterDeath at (215, 42, 265, 54).
void PilotFileSwitchClick(int16_t x, int16_t y);
void DrawPilotFileSwitches();

// One control drawn inside its frame at the value.
void DrawOptionControl(OptionControlKind kind, const XRect& rect, int32_t value);
// A rectangle framed in colour 38 with the row's text centred in font slot
// 0, colour 15.
void DrawOptionLabel(int16_t row, const XRect& rect);
