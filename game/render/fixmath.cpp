/*
 * Pure fixed-point helpers; wide intermediates keep every product exact before it is narrowed.
 */
#include "game/render/fixmath.h"

#include <algorithm>

namespace {

constexpr int32_t kSaturatedPositive = 0x7FFFFFFF;
// This is -0x7FFFFFFF, the negation of the positive limit, not the int32 minimum.
constexpr int32_t kSaturatedNegative = static_cast<int32_t>(0x80000001u);

constexpr uint64_t Magnitude(int64_t v) { return static_cast<uint64_t>(v < 0 ? -v : v); }

// The largest component plus a quarter of each of the others (truncated).
int32_t LargestPlusQuarters(int64_t a, int64_t b, int64_t c) {
    const int64_t high = std::max(a, std::max(b, c));
    const int64_t low = std::min(a, std::min(b, c));
    // The sum minus both extremes gives the middle: for (3, 10, 7) the result is 10 + 1 + 0 = 11.
    const int64_t middle = a + b + c - high - low;
    return Wrap32(high + (middle >> 2) + (low >> 2));
}

}  // namespace

int32_t MulDivSat(int32_t a, int32_t b, int32_t c) {
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    if (c == 0) return negative ? kSaturatedNegative : kSaturatedPositive;
    // Two magnitudes below 2^31 multiply to under 2^62, so the product cannot overflow;
    // MulDivSat(-7, 3, 2) gives -10, truncated toward zero.
    const uint64_t quotient = Magnitude(a) * Magnitude(b) / Magnitude(c);
    if (quotient >= (uint64_t{1} << 31)) return negative ? kSaturatedNegative : kSaturatedPositive;
    const int64_t q = static_cast<int64_t>(quotient);
    return static_cast<int32_t>(negative ? -q : q);
}

uint16_t FracMul16(uint16_t a, Frac16 f) {
    if (f == 0xFFFF) return a;
    return static_cast<uint16_t>((uint32_t{a} * f + 0x8000u) >> 16);
}

uint32_t FracMul32(uint32_t a, Frac16 f) {
    if (f == 0xFFFF) return a;
    return (a >> 16) * f + (((a & 0xFFFFu) * f + 0x8000u) >> 16);
}

DivRemFrac16Result DivRemFrac16(uint16_t a, uint16_t b) {
    if (b == 0) return {0xFFFF, 0};
    const uint32_t quotient = uint32_t{a} / b;
    const uint32_t remainder = uint32_t{a} - uint32_t{b} * quotient;
    return {static_cast<uint16_t>(quotient), static_cast<Frac16>((remainder << 16) / b)};
}

Frac16 RatioFrac16(uint16_t a, uint16_t b) {
    // Equality is tested before the zero divisor, so (0, 0) gives 0xFFFF.
    if (a == b) return 0xFFFF;
    if (b == 0) return 0;
    if (a > b) return 0xFFFF;
    return static_cast<Frac16>((uint32_t{a} << 16) / b);
}

Frac16 RatioFrac16Wide(uint32_t a, uint32_t b) {
    if (a == b || b == 0 || a > b) return 0xFFFF;
    // Because a is below b, the loop ends once b fits. Halving can make the two equal: 0x20000
    // over 0x20001 becomes 0x8000 over 0x8000, and the clamp turns its quotient 0x10000 into
    // 0xFFFF.
    while (a > 0xFFFF || b > 0xFFFF) {
        a >>= 1;
        b >>= 1;
    }
    const uint32_t q = (a << 16) / b;
    return static_cast<Frac16>(std::min<uint32_t>(q, 0xFFFF));
}

int32_t PerSecondToPerFrame(int16_t speed, uint16_t fps) {
    // Speed 100 at 20 fps: (466000 + 128) >> 8 = 1820, then 91 per frame.
    const int32_t n = (int32_t{speed} * 4660 + 128) >> 8;
    return n / (fps == 0 ? 1 : int32_t{fps});
}

void EmptyHook() {}

int32_t ApproxLength(int32_t x, int32_t y, int32_t z) { return LargestPlusQuarters(x, y, z); }

int32_t ApproxDistance(int32_t dx, int32_t dy, int32_t dz) {
    return LargestPlusQuarters(static_cast<int64_t>(Magnitude(dx)), static_cast<int64_t>(Magnitude(dy)),
                               static_cast<int64_t>(Magnitude(dz)));
}
