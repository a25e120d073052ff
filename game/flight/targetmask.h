// The row masks of the cockpit's 3D target window, one per cockpit: constant
// tables of the program in the cockpit row-mask coding (game/render/
// spanfill.h), 200 bytes each for 320x200 screens and 480 bytes each for
// 640x480. The window's size belongs to its mask; a cockpit layout gives the
// same size in the width and height bytes of its target-window slot.
#pragma once

#include <cstdint>

constexpr int32_t kTargetMaskBytes320 = 200;
constexpr int32_t kTargetMaskBytes640 = 480;

struct TargetWindowMask {
    const uint8_t* bytes;
    int32_t size;    // the table's bytes (200 or 480; the rows take fewer)
    uint8_t width;   // the window's size in pixels
    uint8_t height;
};

// The mask of the cockpit of a craft type for a 640-wide screen (`wide`) or a
// 320-wide one.
TargetWindowMask TargetWindowMaskFor(uint8_t craftType, bool wide);
