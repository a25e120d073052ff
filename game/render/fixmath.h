// Flight arithmetic: the number formats of the flight code and the small
// operations on them (products, quotients, ratios, approximate lengths).
//
// The flight uses no floating point. Every operation here is a pure function
// of its arguments and gives the same result on every machine; the rules that
// all flight code follows (one random draw per statement, explicit wrapping,
// 64-bit products, stored records) are in game/FLIGHT_RULES.md.
#pragma once

#include <cstdint>

// 16.16 fixed point: high 16 bits integer part, low 16 bits fraction.
using Fixed16 = int32_t;
// value / 32768: direction cosines and sines. Producers keep magnitudes at or
// below 32766. Held in 16 bits in records and often in 32 bits in registers.
using Unit15 = int16_t;
// value / 65536, a fraction 0..1; 0xFFFF stands for exactly 1.0 in the
// fraction products and is the answer of the ratios for a ratio of one or more.
using Frac16 = uint16_t;
// Binary angle: 65536 = full turn, 0x4000 = 90 degrees; wraps modulo 65536.
using Angle16 = uint16_t;

// A world position or offset (z vertical).
struct WorldVec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const WorldVec&) const = default;
};

// ------------------------------------------------------------------ wrapping
// C++ computes in int; a value the design calls byte or 16-bit is narrowed
// with these (the low bits are kept).
constexpr uint8_t Wrap8(int64_t v) { return static_cast<uint8_t>(v); }
constexpr uint16_t Wrap16(int64_t v) { return static_cast<uint16_t>(v); }
constexpr int32_t Wrap32(int64_t v) { return static_cast<int32_t>(v); }
// "As a signed 16-bit value".
constexpr int16_t AsInt16(int64_t v) { return static_cast<int16_t>(v); }

// ------------------------------------------------------------------ products and quotients

// a x b / c with a 64-bit intermediate, truncated toward zero. A quotient of
// magnitude 2^31 or more, or a divisor of 0, saturates to 0x7FFFFFFF or
// 0x80000001 with the sign of the product of the three signs.
int32_t MulDivSat(int32_t a, int32_t b, int32_t c);

// (a x f + 0x8000) >> 16; f = 0xFFFF gives a unchanged.
uint16_t FracMul16(uint16_t a, Frac16 f);
// The same for a 32-bit a, in two 16-bit halves.
uint32_t FracMul32(uint32_t a, Frac16 f);

struct DivRemFrac16Result {
    uint16_t quotient;
    Frac16 fraction;  // the remainder as a fraction of b
};
// a / b and the remainder as a Frac16. A divisor of 0 gives quotient 0xFFFF
// and fraction 0.
DivRemFrac16Result DivRemFrac16(uint16_t a, uint16_t b);

// a / b as a Frac16: a == b gives 0xFFFF, b == 0 gives 0, a > b gives 0xFFFF.
Frac16 RatioFrac16(uint16_t a, uint16_t b);
// The same for 32-bit values: a == b, b == 0 or a > b give 0xFFFF; otherwise
// both are halved together until they fit 16 bits.
Frac16 RatioFrac16Wide(uint32_t a, uint32_t b);

// The per-frame step of a speed: n = (speed x 4660 + 128) >> 8, then n / fps
// truncated; an fps of 0 counts as 1.
int32_t PerSecondToPerFrame(int16_t speed, uint16_t fps);

// Does nothing; the mission-flight start and the fire control of secondary
// objects call it.
void EmptyHook();

// ------------------------------------------------------------------ approximate lengths

// The largest of three non-negative components plus a quarter of each of the
// other two (each quarter truncated).
int32_t ApproxLength(int32_t x, int32_t y, int32_t z);
// ApproxLength of the absolute values of a signed offset.
int32_t ApproxDistance(int32_t dx, int32_t dy, int32_t dz);
