// Target display and targeting view: the target camera, the display's state
// the flight sets and the bracket primitive the sight bracket uses.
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

// The display's state as at program start (tests call it first).
void ResetTargetViewState();
// A rectangle outline at (x, y) of width by height pixels in `colour`, added
// to the span renderer as the vertical edges of a new standalone surface,
// clipped to the view.
void AddBracketEdges(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour);
