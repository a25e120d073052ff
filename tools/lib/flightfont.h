// The flight fonts TINY.FNT, MICRO.FNT (320x200) and TINY64.FNT, MICRO64.FNT
// (640x480): fixed-size glyph records, record n for character 32 + n. Byte 0
// of a record is the advance width, byte 1 the number of rows, then the rows
// (2 bytes a row at 320x200: the first holds 8 pixels, bit 7 leftmost; 8
// bytes a row at 640x480: the first four a little-endian 32-bit value, bit 31
// leftmost; the other bytes 0).
//
// The glyphs come from two bitmap fonts of our own: a proportional 5x7 font
// with descenders (TINY; doubled for TINY64) and a 3x5 upper-case font
// (MICRO; MICRO64 uses the 5x7 upper-case glyphs). Characters without a
// glyph of their own (127 and above) show a hollow box. MICRO and MICRO64,
// the fonts the cockpit prints its numbers in, have digits of one width and
// a space as wide as a digit.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

enum class FlightFont { Tiny, Micro, Tiny64, Micro64 };

struct FlightFontLayout {
    const char* fileName;   // "TINY.FNT"
    int32_t recordSize;     // bytes per glyph record
    int32_t rowBytes;       // bytes per glyph row
    int32_t lineHeight;     // rows per record
    int32_t lastCharacter;  // records run from 32 to this one
};

// TINY64.FNT stops at character 234: the flight reads the large font into
// 34,600 bytes, room for 203 records of 170 bytes.
FlightFontLayout FlightFontLayoutOf(FlightFont font);
std::vector<uint8_t> FlightFontFile(FlightFont font);

}  // namespace tools
