// XFONT: fonts in six slots and the drawing of text into the canvas.
#pragma once

#include <cstdint>

// Draws the text at (x, y) with the font of that slot in that colour,
// clipped to the canvas's drawing clip.
void XFontDrawAt(const char* text, int16_t x, int16_t y, int16_t slot, int16_t colour);
