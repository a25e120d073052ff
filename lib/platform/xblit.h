// XBLIT: the rectangle copiers under bitmaps and the screen. Each copies
// `rows` rows of `width` bytes; the addresses advance by their strides from
// row to row (a stride may be negative). Widths or row counts below 1 copy
// nothing.
#pragma once

#include <cstdint>

// Opaque copy: per row, the width in 4-byte words, then the 0 to 3 bytes
// left over.
void XBlitCopy(int32_t width, int32_t rows, int32_t sourceStride, int32_t destinationStride,
               const uint8_t* source, uint8_t* destination);

// Transparent copy: per row, from the last byte to the first, writes only
// source bytes that are not 0.
void XBlitCopyTransparent(int32_t width, int32_t rows, int32_t sourceStride, int32_t destinationStride,
                          const uint8_t* source, uint8_t* destination);

// The screen address of the next changed-bytes copy and the screen's bytes
// per line; the video module sets them before each run.
void XBlitSetChangedScreen(uint8_t* screen, int32_t screenBytesPerLine);

// Changed-bytes copy: compares the image with its shadow and, wherever they
// differ, writes the new byte or word to the shadow and to the screen at the
// same place in the row. Per row: the bytes that bring the first row's image
// address to a multiple of 4, whole words, then the bytes left over. Image
// and shadow share `stride`; the screen advances by its bytes per line. A
// screen address that was never set fails check 9 and copies nothing.
void XBlitCopyChanged(int32_t rows, int32_t stride, int32_t width, const uint8_t* image, uint8_t* shadow);

// Puts the changed-copy screen address (none) back as the program starts (tests call it first).
void XBlitResetState();
