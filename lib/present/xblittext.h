// XBlitText: the glyph renderer of XFONT.
//
// A string is drawn into the active bitmap from (x, y), character after
// character: for a character of width w the first ceil(w / 8) bytes of
// each of its rows are drawn (so ink beyond w inside them shows), each byte
// as two groups of four pixels, high nibble first. A set bit puts the
// drawing colour at its pixel; with the font's shadow on it also puts the
// shadow colour on the pixel below and on the pixel to its right, unless
// that pixel is in the same group and set itself. Groups go left to right,
// rows top to bottom, characters in order, so ink drawn later covers shadow
// drawn earlier. Each character moves the position by w + the font's
// character spacing; control bytes 1 and 2 set the drawing colour to the
// text colour or the font's alternate colour; bytes outside the font are
// passed over.
//
// A group is written by one of 32 writers (its nibble, plus 16 with the
// shadow on) without tests. A character whose cells (and shadow) cross the
// edge of the active bitmap is drawn pixel by pixel within the bitmap, one
// wholly outside it not at all: nothing is ever written outside the bitmap.
#pragma once

#include <cstdint>

struct XFont;

// Draws the string with the font starting in the colour; answers x plus
// the advance (16-bit).
int16_t XBlitText(const XFont* font, const char* text, int16_t x, int16_t y, int16_t colour);
