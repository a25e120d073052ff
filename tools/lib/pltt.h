// PLTT palette resources, written by the data tools.
//
// Layout (little-endian):
//   0       1      first index
//   1       1      last index (first + n - 1)
//   2       3n     n colours: red, green, blue, 8 bits each
//   2+3n    1      cycle count, at most 4
//   3+3n    4 x c  cycles: u16 rate, u8 index a, u8 index b
// The programs keep 6-bit colours (0 to 63) and shift the stored bytes
// right by 2, so the writer stores each component times 4. A cycle moves
// one entry every 4915 / rate view frames (4915: every frame, 1229: every
// third); a < b moves the range a..b up, otherwise b..a moves down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PlttColour {
    uint8_t red;  // 0 to 63
    uint8_t green;
    uint8_t blue;
    bool operator==(const PlttColour&) const = default;
};

struct PlttCycle {
    uint16_t rate;  // never 0
    uint8_t a;
    uint8_t b;
};

struct Pltt {
    uint8_t first = 0;
    std::vector<PlttColour> colours;  // entries first, first + 1, ...
    std::vector<PlttCycle> cycles;    // at most 4
};

constexpr size_t PLTT_MAX_CYCLES = 4;

// The resource's bytes; false with a message for no colours, more than
// reach entry 255, a component above 63, more than 4 cycles or a rate of 0.
bool PlttEncode(const Pltt& palette, std::vector<uint8_t>& out, std::string& error);
// The same, throwing std::runtime_error on a bad palette (for the demo
// builder and test fixtures whose palettes are made in code).
std::vector<uint8_t> PlttBytes(const Pltt& palette);

}  // namespace tools
