// Backdrop images, star-field tables and the sprite draw list: the per-frame
// direction tables that turn world directions into camera space.
#pragma once

#include <cstdint>

// One table per world axis (0 x, 1 y, 2 z), 16 entries each: entry k holds
// the camera-space coordinates (side, down, depth) of a world offset of
// 1024 k units along that axis.
extern int32_t AxisStepTables[3][16][3];
// Entry 25 (i + 2) + 5 (j + 2) + (k + 2), i, j, k in -2..2: the camera-space
// coordinates of the world offset (256 i, 256 j, 256 k).
extern int32_t StarGrid[125][3];

// Puts the backdrop's step tables and star grid (zero) back as the program starts (tests call it first).
void ResetBackdropState();
// Appends a sprite to the frame's sprite draw list (id, bitmap frame word,
// scale with 256 natural size, view column, row counted up from the view's
// bottom, camera depth, screen rotation).
void QueueSprite(uint16_t id, uint16_t frame, uint16_t scale, int16_t x, int16_t y, int32_t depth, uint16_t angle);
