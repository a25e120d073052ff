#include "tools/lib/flightpal.h"

#include <algorithm>

namespace tools {

namespace {

void Put(std::vector<uint8_t>& out, int32_t r, int32_t g, int32_t b) {
    out.push_back(static_cast<uint8_t>(std::clamp(r, 0, 63)));
    out.push_back(static_cast<uint8_t>(std::clamp(g, 0, 63)));
    out.push_back(static_cast<uint8_t>(std::clamp(b, 0, 63)));
}

// n shades of a colour, brightest first: the first quarter blends towards
// white, the rest falls off to a sixth of the colour.
void Ramp(std::vector<uint8_t>& out, int32_t n, int32_t r, int32_t g, int32_t b) {
    const int32_t bright = std::max(1, n / 4);
    for (int32_t i = 0; i < n; ++i) {
        int32_t c[3] = {r, g, b};
        for (int32_t& v : c) {
            if (i < bright) {
                v += (63 - v) * (bright - i) / (bright + 2);
            } else {
                v = v * (6 * (n - 1) - 5 * (i - bright) * (n - 1) / (n - 1 - bright)) / (6 * (n - 1));
            }
        }
        Put(out, c[0], c[1], c[2]);
    }
}

// n shades of a colour, darkest first (the weapon colours: the core last).
void RampUp(std::vector<uint8_t>& out, int32_t n, int32_t r, int32_t g, int32_t b) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = i + 2;
        Put(out, r * k / (n + 1) + (i == n - 1 ? 12 : 0), g * k / (n + 1) + (i == n - 1 ? 12 : 0),
            b * k / (n + 1) + (i == n - 1 ? 12 : 0));
    }
}

}  // namespace

std::vector<uint8_t> FlightPaletteFile() {
    std::vector<uint8_t> out;
    // The shade ramps of the model renderer's colour bands.
    Ramp(out, 20, 50, 50, 50);  // 64..83 metal grey
    Ramp(out, 20, 30, 40, 56);  // 84..103 steel blue
    Ramp(out, 20, 58, 44, 16);  // 104..123 bronze
    Ramp(out, 20, 52, 20, 12);  // 124..143 rust
    Ramp(out, 12, 16, 56, 20);  // 144..155 green (colour scheme 1)
    Ramp(out, 12, 12, 30, 63);  // 156..167 blue (colour scheme 0)
    Ramp(out, 12, 63, 14, 10);  // 168..179 red (colour scheme 2)
    Ramp(out, 6, 63, 52, 20);   // 180..185 engine glow
    Put(out, 20, 20, 20);       // 186, 187
    Put(out, 40, 40, 40);
    RampUp(out, 5, 20, 60, 20);   // 188..192 green bolts
    RampUp(out, 5, 63, 16, 12);   // 193..197 red bolts
    Put(out, 32, 32, 32);         // 198
    RampUp(out, 5, 16, 40, 63);   // 199..203 blue bolts
    RampUp(out, 5, 63, 40, 50);   // 204..208 magenta
    RampUp(out, 5, 63, 56, 16);   // 209..213 yellow
    for (int32_t k = 0; k < 16; ++k) Put(out, 63, 60 - k * 4, 40 - k * 3);  // 214..229 fire
    for (int32_t k = 0; k < 10; ++k) Put(out, 10 + k * 3, 16 + k * 3, 30 + k * 3);  // 230..239 sky
    for (int32_t k = 0; k < 8; ++k) Put(out, 24 + k * 5, 14 + k * 4, 2 + k);  // 240..247 amber
    Put(out, 63, 10, 8);   // 248
    Put(out, 63, 42, 0);   // 249
    Put(out, 20, 63, 16);  // 250
    Put(out, 0, 0, 0);     // 251: background
    Put(out, 20, 20, 24);  // 252..255: stars
    Put(out, 32, 32, 36);
    Put(out, 46, 46, 50);
    Put(out, 63, 63, 63);
    return out;
}

}  // namespace tools
