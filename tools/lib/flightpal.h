// The flight palette vga.pac: 192 colours of three bytes (red, green, blue,
// 6-bit values 0..63) for palette entries 64 to 255, no header.
//
// Our palette: 64..79 a grey ramp; 80..239 ten bands of 16 shades (red,
// orange, yellow, green, teal, cyan, blue, violet, magenta, tan), dark to
// bright; 240..247 an amber ramp; 248..250 the three cycled warning colours;
// 251 the empty-space background (black); 252..255 the star colours, dim to
// white.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

constexpr int32_t kFlightPaletteFirst = 64;
constexpr int32_t kFlightPaletteCount = 192;

std::vector<uint8_t> FlightPaletteFile();

}  // namespace tools
