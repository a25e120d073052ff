#include "game/flight/targetmask.h"

#include <array>
#include <cstddef>

namespace {

// A window shape: its size, the corners cut at 45 degrees by `cut` rows,
// and a band of `bar` covered columns down the middle of the top `barRows`
// rows (the frame's sight post).
struct Shape {
    uint8_t width;
    uint8_t height;
    uint8_t cut;
    uint8_t bar;
    uint8_t barRows;
};

// One row record: a state byte (0x80: the row starts covered) and the runs
// alternating from there, adding up to the width.
template <int32_t N>
constexpr std::array<uint8_t, N> BuildMask(Shape s) {
    std::array<uint8_t, N> out{};
    int32_t at = 0;
    for (int32_t y = 0; y < s.height; ++y) {
        const int32_t fromEdge = y < s.height - 1 - y ? y : s.height - 1 - y;
        const int32_t inset = fromEdge < s.cut ? s.cut - fromEdge : 0;
        const bool post = y < s.barRows && s.bar > 0;
        out[at++] = inset > 0 ? 0x80 : 0x00;
        if (inset > 0) out[at++] = static_cast<uint8_t>(inset);
        const int32_t open = s.width - 2 * inset;
        if (post) {
            const int32_t left = (open - s.bar) / 2;
            out[at++] = static_cast<uint8_t>(left);
            out[at++] = s.bar;
            out[at++] = static_cast<uint8_t>(open - s.bar - left);
        } else {
            out[at++] = static_cast<uint8_t>(open);
        }
        if (inset > 0) out[at++] = static_cast<uint8_t>(inset);
    }
    return out;
}

// The bytes a shape's rows take.
constexpr int32_t MaskUse(Shape s) {
    int32_t n = 0;
    for (int32_t y = 0; y < s.height; ++y) {
        const int32_t fromEdge = y < s.height - 1 - y ? y : s.height - 1 - y;
        n += 2 + (fromEdge < s.cut ? 2 : 0) + (y < s.barRows && s.bar > 0 ? 2 : 0);
    }
    return n;
}

// 320x200: craft types 7 and 8, 11, 15, all others.
constexpr Shape kShapes320[4] = {
    {30, 27, 6, 0, 0},
    {30, 27, 3, 2, 4},
    {30, 27, 9, 0, 0},
    {30, 27, 4, 0, 0},
};
// 640x480: craft types 4, 5, 7 and 8, 11, 15, all others.
constexpr Shape kShapes640[6] = {
    {60, 54, 14, 0, 0}, {60, 54, 6, 0, 0}, {60, 54, 12, 0, 0},
    {60, 54, 6, 4, 8},  {60, 54, 18, 0, 0}, {60, 54, 8, 0, 0},
};

template <int32_t N, std::size_t K>
constexpr std::array<std::array<uint8_t, N>, K> BuildAll(const Shape (&shapes)[K]) {
    std::array<std::array<uint8_t, N>, K> all{};
    for (std::size_t k = 0; k < K; ++k) all[k] = BuildMask<N>(shapes[k]);
    return all;
}

template <int32_t N, std::size_t K>
constexpr bool AllFit(const Shape (&shapes)[K]) {
    for (const Shape& s : shapes)
        if (MaskUse(s) > N || s.height == 0 || s.width <= 2 * s.cut + s.bar) return false;
    return true;
}
static_assert(AllFit<kTargetMaskBytes320>(kShapes320));
static_assert(AllFit<kTargetMaskBytes640>(kShapes640));

constexpr auto kMasks320 = BuildAll<kTargetMaskBytes320>(kShapes320);
constexpr auto kMasks640 = BuildAll<kTargetMaskBytes640>(kShapes640);

}  // namespace

TargetWindowMask TargetWindowMaskFor(uint8_t craftType, bool wide) {
    if (wide) {
        std::size_t k = 5;
        switch (craftType) {
            case 4: k = 0; break;
            case 5: k = 1; break;
            case 7:
            case 8: k = 2; break;
            case 11: k = 3; break;
            case 15: k = 4; break;
            default: break;
        }
        return {kMasks640[k].data(), kTargetMaskBytes640, kShapes640[k].width, kShapes640[k].height};
    }
    std::size_t k = 3;
    switch (craftType) {
        case 7:
        case 8: k = 0; break;
        case 11: k = 1; break;
        case 15: k = 2; break;
        default: break;
    }
    return {kMasks320[k].data(), kTargetMaskBytes320, kShapes320[k].width, kShapes320[k].height};
}
