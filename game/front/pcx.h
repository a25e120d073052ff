// Screenshot writer: an 8-bit image and its palette as a PCX file named
// "screen%d.pcx" in the screenshot directory, under the first number (from a
// counter kept for the whole run, which only grows) whose file does not
// exist yet. The names are DOS names, so there are 100 of them:
// screen0.pcx to screen99.pcx.
//
// File (little-endian): a 128-byte header (manufacturer 10, version 5,
// run-length coding 1, 8 bits per pixel, window 0, 0, width - 1, height - 1,
// resolution fields width and height, the bytes 0..47 in the 16-colour
// palette field, one plane, bytes per line = width rounded up to even, zero
// filler); the rows, top to bottom, each run-length coded; the byte 12 and
// 256 colours of 3 bytes, each 6-bit component times 4 (a grey ramp without
// a palette).
//
// Row coding: a run of 2 to 63 equal bytes is 192 + length and the value;
// every other byte is a literal, preceded by 193 (a run of one) when it is
// 64 or more; an odd-width row ends with one 0 byte.
#pragma once

#include <cstdint>
#include <vector>

// The folder the screenshots go to: the install directory, which the game's
// start-up environment sets once it has found it. Empty (the default) means
// the current directory.
void SetScreenshotDirectory(const char* directory);
const char* ScreenshotDirectory();

// The widest image the header can describe (its bytes per line, the width
// rounded up to even, is a 16-bit field).
constexpr int32_t kMaxPcxWidth = 65534;

// pixels: width x height bytes, row after row (width 1..kMaxPcxWidth,
// height 1..65535, else 0 and no file); palette: 768 bytes of 6-bit
// components, or null. 1 when written; 0 when no free name is left, or the
// file cannot be created or written (a partly written file is removed):
// then one line on standard error names the folder or the file.
int16_t WritePcxScreenshot(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette);

// Its parts, appending to `out`.
void EncodePcxRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out);
void WritePcxByte(const uint8_t* literals, int32_t count, std::vector<uint8_t>& out);
void WritePcxPalette(const uint8_t* palette, std::vector<uint8_t>& out);

// Puts the screenshot directory and counter back as the program starts (tests call it first).
void ResetPcxState();
