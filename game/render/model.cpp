#include "game/render/model.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "lib/platform/notyet.h"

namespace {

using Band = std::array<uint8_t, 16>;

constexpr Band Run(int first) {
    Band b{};
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(first + i);
    return b;
}
constexpr Band Fill(int value) {
    Band b{};
    for (auto& v : b) v = uint8_t(value);
    return b;
}
constexpr Band Plus(Band b, int add) {
    for (auto& v : b) v = uint8_t(v + add);
    return b;
}

constexpr Band kBand9 = {72, 72, 73, 74, 74, 75, 76, 77, 77, 78, 79, 80, 80, 81, 82, 83};
constexpr Band kBand13 = {144, 145, 146, 146, 147, 148, 149, 149, 150, 151, 152, 152, 153, 154, 155, 155};
constexpr Band kBand16 = {180, 180, 181, 181, 182, 182, 183, 183, 184, 184, 185, 185, 185, 185, 185, 185};
constexpr Band kBand17 = {180, 180, 180, 181, 181, 181, 182, 182, 183, 183, 184, 184, 185, 185, 185, 185};
constexpr Band kBand24 = {156, 156, 157, 157, 158, 158, 159, 159, 160, 160, 161, 161, 162, 162, 163, 163};
constexpr Band kBand25 = {159, 159, 160, 160, 160, 161, 161, 161, 162, 162, 162, 163, 163, 163, 164, 164};
constexpr Band kBand26 = {162, 162, 163, 163, 163, 164, 164, 164, 165, 165, 165, 166, 166, 166, 167, 167};
constexpr Band kBand27 = {139, 139, 140, 140, 140, 141, 141, 141, 142, 142, 142, 142, 143, 143, 143, 143};

constexpr std::array<Band, kShadeBandCount> kBands = {
    Run(64),  Run(84),  Run(104), Run(124), Run(68),  Run(88),  Run(108), Run(128),              // 1..8
    kBand9,   Plus(kBand9, 20), Plus(kBand9, 40), Plus(kBand9, 60),                               // 9..12
    kBand13,  Plus(kBand13, 12), Plus(kBand13, 24), kBand16, kBand17,                             // 13..17
    Run(124), Run(128), Plus(kBand9, 60), Fill(248), Fill(249), Fill(250),                        // 18..23
    kBand24,  kBand25,  kBand26,  kBand27,                                                        // 24..27
    Run(65),  Run(85),  Run(105), Run(125), Run(66),  Run(86),  Run(106), Run(126),              // 28..35
    Run(67),  Run(87),  Run(107), Run(127),                                                       // 36..39
    Plus(kBand24, 12), Plus(kBand25, 12), Plus(kBand26, 12),                                      // 40..42
    Plus(kBand24, -12), Plus(kBand25, -12), Plus(kBand26, -12)};                                  // 43..45

constexpr std::array<uint8_t, kShadeBandCount * 16> Flatten() {
    std::array<uint8_t, kShadeBandCount * 16> flat{};
    for (int b = 0; b < kShadeBandCount; ++b)
        for (int i = 0; i < 16; ++i) flat[std::size_t(b * 16 + i)] = kBands[std::size_t(b)][std::size_t(i)];
    return flat;
}

}  // namespace

uint8_t ShadeRamps[kShadeBandCount * 16] = {};
namespace {
const bool shadeRampsFilled = [] {
    constexpr auto flat = Flatten();
    std::copy(flat.begin(), flat.end(), ShadeRamps);
    return true;
}();
}  // namespace

uint16_t ObjectCounter = 1;
uint16_t MarkingsCounter = 0;
int32_t FaceOrderUsed = 0;
int32_t FaceOrderOffsets[129] = {};
int32_t MarkingOffsets[128] = {};

uint16_t CompareObjectSurfaces(uint16_t, uint16_t surfaceA, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                               uint16_t) {
    NOT_YET_BUILT();
    return surfaceA;
}
