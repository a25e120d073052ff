// XRECT: rectangles of four signed 16-bit coordinates, stored top, left,
// bottom, right; bottom and right are exclusive.
#pragma once

#include <cstdint>

struct XRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
