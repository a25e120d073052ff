// Target display and targeting view: the target camera and the display's
// state the flight sets.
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
