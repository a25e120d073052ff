// The flight palette vga.pac: 192 colours of three bytes (red, green, blue,
// 6-bit values 0..63) for palette entries 64 to 255, no header.
//
// Our palette follows the model renderer's colour bands, whose ramps run
// from the brightest shade to the darkest: 64..83 metal, 84..103 steel blue,
// 104..123 bronze, 124..143 rust (20 shades each, which the bands of 16
// overlap), 144..155 green, 156..167 blue, 168..179 red (the three colour
// schemes), 180..185 engine glow; then the bolt and warhead colours, darkest
// first (188..213), fire (214..229), sky (230..239), amber (240..247);
// 248..250 the three cycled warning colours; 251 the empty-space background
// (black); 252..255 the star colours, dim to white.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

constexpr int32_t kFlightPaletteFirst = 64;
constexpr int32_t kFlightPaletteCount = 192;

std::vector<uint8_t> FlightPaletteFile();

}  // namespace tools
