#include "tools/lib/flightpal.h"

#include <algorithm>

namespace tools {

namespace {

void Put(std::vector<uint8_t>& out, int32_t r, int32_t g, int32_t b) {
    out.push_back(static_cast<uint8_t>(std::clamp(r, 0, 63)));
    out.push_back(static_cast<uint8_t>(std::clamp(g, 0, 63)));
    out.push_back(static_cast<uint8_t>(std::clamp(b, 0, 63)));
}

}  // namespace

std::vector<uint8_t> FlightPaletteFile() {
    std::vector<uint8_t> out;
    for (int32_t k = 0; k < 16; ++k) Put(out, k * 4 + k / 4, k * 4 + k / 4, k * 4 + k / 4);
    // Full-strength colour of each band; shade k of 16 scales it, and the
    // top four shades blend towards white.
    static const int32_t bands[10][3] = {{63, 8, 6},   {63, 34, 4},  {63, 60, 10}, {12, 58, 12}, {8, 48, 36},
                                         {10, 56, 63}, {14, 22, 63}, {38, 16, 63}, {60, 14, 50}, {50, 40, 24}};
    for (const auto& band : bands) {
        for (int32_t k = 0; k < 16; ++k) {
            int32_t c[3];
            for (int i = 0; i < 3; ++i) {
                c[i] = band[i] * (k + 4) / 19;
                if (k >= 12) c[i] += (63 - c[i]) * (k - 11) / 6;
            }
            Put(out, c[0], c[1], c[2]);
        }
    }
    for (int32_t k = 0; k < 8; ++k) Put(out, 24 + k * 5, 14 + k * 4, 2 + k);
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
