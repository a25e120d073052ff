// Frame render order: the view-space registers of the object being drawn.
#pragma once

#include <cstdint>

// Camera-space position of the current object's origin: x to the right, y
// down the screen, depth.
extern int32_t ObjectViewPos[3];

// When set, ComputeObjectToCamera turns the sun into the object's model
// coordinates for shading; 1 except while a training gate is drawn.
extern uint8_t SunLightingFlag;

// The palette index of empty view pixels (251 at the end of every frame) and
// the flag of a disturbed view, which the star field and the view clear read.
extern uint8_t ViewBackgroundColor;
extern uint16_t ViewRedrawFlag;
