// Frame render order: the view-space registers of the object being drawn.
#pragma once

#include <cstdint>

// Camera-space position of the current object's origin: x to the right, y
// down the screen, depth.
extern int32_t ObjectViewPos[3];

// When set, ComputeObjectToCamera turns the sun into the object's model
// coordinates for shading; 1 except while a training gate is drawn.
extern uint8_t SunLightingFlag;
