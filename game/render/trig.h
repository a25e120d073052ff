// Table trigonometry of the flight: the sine, arctangent and length-correction
// tables, the sine and arc functions built on them, and the conversions
// between a vector and its heading, pitch and length.
//
// Angles are Angle16; only the low 16 bits of an angle count. A heading is
// measured in the x-y plane from +y toward +x (0 along +y, 0x4000 along +x); a
// pitch is measured from +z (0 along +z, 0x4000 in the x-y plane, 0x8000 along
// -z). No floating point: the tables are generated with integer arithmetic at
// compile time.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"

// Entry i (0..512): round(65536 x sin(pi x i / 512)), the magnitude of the
// sine at i x 64 angle units, except entries 255 and 257 (65533) and 256
// (65534); entry 513 is 0, a guard for interpolation.
extern const std::array<uint16_t, 514> SineTable;
// Entry i (0..256): atan(i / 256) in angle units, rounded, with eleven entries
// one lower (65, 92, 93, 136, 151, 168, 174, 206, 223, 230, 253); entry 257
// repeats 8192.
extern const std::array<uint16_t, 258> AtanTable;
// Entry i: (sqrt(1 + (i/256)^2) - 1) x 65536, rounded: how much the larger
// component of a 2-D vector grows to give its length.
extern const std::array<uint16_t, 257> LengthTable;

// Magnitude of the sine, 0..65534, interpolated between table entries; the
// same for angle and angle + 0x8000.
uint16_t SineFrac16(Angle16 angle);
// Sine and cosine as Unit15, -32766..32766.
Unit15 Sine(Angle16 angle);
Unit15 Cosine(Angle16 angle);
// The angle 0..0x8000 whose cosine is v (a Unit15, -32767..32767).
Angle16 ArcCos(int32_t v);

// v x sin(angle) and v x cos(angle) from the table entry (no interpolation);
// negative results round one step lower than positive ones.
int16_t MulSine(int16_t v, Angle16 angle);
int16_t MulCosine(int16_t v, Angle16 angle);
int32_t MulSineWide(int32_t v, Angle16 angle);
int32_t MulCosineWide(int32_t v, Angle16 angle);

struct AtanRatioResult {
    Angle16 angle;   // 0..0x4000, from the a axis toward the b axis
    uint16_t index;  // the LengthTable index used (0..256)
};
// The angle of the vector (a, b), a and b non-negative. The quotient is
// bounded so that a nearly diagonal vector gives at most 0x2000.
AtanRatioResult AtanRatio(uint32_t a, uint32_t b);

struct ApproxDistance2DResult {
    uint32_t distance;
    Angle16 angle;  // the AtanRatio angle
};
// Approximate length of (a, b), a and b non-negative.
ApproxDistance2DResult ApproxDistance2D(uint32_t a, uint32_t b);

// The angle of the vector whose cosine component is b and sine component is a
// (full circle).
Angle16 ArcTan2(int32_t a, int32_t b);

struct VectorAngles {
    Angle16 heading = 0;
    Angle16 pitch = 0;
    uint32_t distance = 0;
};
// Heading, pitch and approximate length of a vector; also kept in
// LastVectorAngles until the next call.
VectorAngles VectorToAngles(int32_t x, int32_t y, int32_t z);
extern VectorAngles LastVectorAngles;

// The vector of a length (unsigned 16-bit), heading and pitch: x = L sin(p)
// sin(h), y = L sin(p) cos(h), z = L cos(p); also kept in LastVectorFromAngles.
WorldVec VectorFromAngles(uint16_t length, Angle16 heading, Angle16 pitch);
extern WorldVec LastVectorFromAngles;

// Puts the last answers of the vector conversions back as the program starts (tests call it first).
void ResetTrigState();
