// Fixed-point products, quotients, ratios and approximate lengths, and the
// edge values of the flight arithmetic in one table.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/render/fixmath.h"
#include "game/render/trig.h"

namespace {

// One named row per checked value, so a failure names the call; the result is widened to int64_t
// so every function's return type fits the same column.
struct EdgeRow {
    const char* what;
    int64_t got;
    int64_t expected;
};

// Angles are 16-bit turns (0x4000 a quarter, 0x8000 a half) and unit values are 32766, so
// Sine(0x4000) is 32766 and ArcCos(16384) is 65536 / 6, truncated to 10922.
TEST(FlightArithmetic, EdgeValues) {
    // Heading turns from +y toward +x and pitch is measured from +z, so north gives heading 0 and
    // pitch 0x4000, and straight up gives pitch 0.
    const VectorAngles north = VectorToAngles(0, 1, 0);
    const VectorAngles east = VectorToAngles(1, 0, 0);
    const VectorAngles up = VectorToAngles(0, 0, 1);
    // A zero vector, like ArcTan2(0, 0), gives the eighth turn 0x2000 for both angles rather than
    // 0.
    const VectorAngles zero = VectorToAngles(0, 0, 0);
    // Every call runs while the array is built, before any expectation is checked.
    const EdgeRow rows[] = {
        {"Sine(0)", Sine(0), 0},
        {"Sine(0x4000)", Sine(0x4000), 32766},
        {"Sine(0x8000)", Sine(0x8000), 0},
        {"Sine(0xC000)", Sine(0xC000), -32766},
        {"Cosine(0)", Cosine(0), 32766},
        {"Sine(0x40)", Sine(0x40), 200},
        {"ArcCos(0)", ArcCos(0), 0x4000},
        {"ArcCos(32767)", ArcCos(32767), 0},
        {"ArcCos(-32767)", ArcCos(-32767), 0x8000},
        {"ArcCos(16384)", ArcCos(16384), 10922},
        {"ArcTan2(0, 1)", ArcTan2(0, 1), 0},
        {"ArcTan2(1, 0)", ArcTan2(1, 0), 0x4000},
        {"ArcTan2(0, -1)", ArcTan2(0, -1), 0x8000},
        {"ArcTan2(0, 0)", ArcTan2(0, 0), 0x2000},
        {"VectorToAngles(0,1,0) heading", north.heading, 0},
        {"VectorToAngles(0,1,0) pitch", north.pitch, 0x4000},
        {"VectorToAngles(0,1,0) distance", north.distance, 1},
        {"VectorToAngles(1,0,0) heading", east.heading, 0x4000},
        {"VectorToAngles(0,0,1) pitch", up.pitch, 0},
        {"VectorToAngles(0,0,0) heading", zero.heading, 0x2000},
        {"VectorToAngles(0,0,0) pitch", zero.pitch, 0x2000},
        {"VectorToAngles(0,0,0) distance", zero.distance, 0},
        {"RatioFrac16(0, 0)", RatioFrac16(0, 0), 0xFFFF},
        {"RatioFrac16(5, 0)", RatioFrac16(5, 0), 0},
        {"RatioFrac16Wide(5, 0)", RatioFrac16Wide(5, 0), 0xFFFF},
        {"RatioFrac16Wide(0x10000, 0x10001)", RatioFrac16Wide(0x10000, 0x10001), 0xFFFF},
        {"FracMul16(54321, 0xFFFF)", FracMul16(54321, 0xFFFF), 54321},
        {"FracMul16(100, 0x8000)", FracMul16(100, 0x8000), 50},
        {"MulDivSat(3, 5, 0)", MulDivSat(3, 5, 0), 0x7FFFFFFF},
        {"MulDivSat(-3, 5, 0)", MulDivSat(-3, 5, 0), -0x7FFFFFFF},
        {"MulDivSat(0x40000000, 4, 1)", MulDivSat(0x40000000, 4, 1), 0x7FFFFFFF},
        {"ApproxLength(10, 10, 0)", ApproxLength(10, 10, 0), 12},
        {"ApproxLength(10, 0, 10)", ApproxLength(10, 0, 10), 12},
        {"ApproxLength(0, 10, 10)", ApproxLength(0, 10, 10), 12},
        {"SineTable[1]", SineTable[1], 402},
        {"SineTable[128]", SineTable[128], 46341},
        {"SineTable[255]", SineTable[255], 65533},
        {"SineTable[256]", SineTable[256], 65534},
        {"SineTable[257]", SineTable[257], 65533},
        {"SineTable[512]", SineTable[512], 0},
        {"SineTable[513]", SineTable[513], 0},
        {"AtanTable[256]", AtanTable[256], 8192},
        {"AtanTable[257]", AtanTable[257], 8192},
        {"LengthTable[0]", LengthTable[0], 0},
        {"LengthTable[256]", LengthTable[256], 27146},
    };
    // EXPECT_EQ lets every row report, rather than stopping at the first mismatch.
    for (const EdgeRow& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
}

// MulDivSat forms a x b in 64 bits and clamps the quotient to plus or minus 0x7FFFFFFF; a zero
// divisor gives the positive limit unless the product is negative.
TEST(FlightArithmetic, MulDivSatTruncatesTowardZeroAndSaturates) {
    struct Row {
        int32_t a, b, c, expected;
    };
    const Row rows[] = {
        {7, 3, 2, 10},    // 10.5
        {-7, 3, 2, -10},  // -10.5 truncates toward zero
        {7, -3, -2, 10},
        {-7, -3, -2, -10},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},  // needs the 64-bit intermediate
        {0x40000000, 2, 1, 0x7FFFFFFF},                    // 2^31 exactly saturates
        {-0x40000000, 2, 1, static_cast<int32_t>(0x80000001u)},
        {0x40000000, -4, -1, 0x7FFFFFFF},
        {std::numeric_limits<int32_t>::min(), 1, 1, static_cast<int32_t>(0x80000001u)},
        {std::numeric_limits<int32_t>::min(), 1, 2, -0x40000000},
        {0, 5, 0, 0x7FFFFFFF},
    };
    for (const Row& r : rows) EXPECT_EQ(MulDivSat(r.a, r.b, r.c), r.expected) << r.a << " x " << r.b << " / " << r.c;
}

TEST(FlightArithmetic, FractionProducts) {
    // FracMul16 scales by f / 65536 and rounds to nearest; 0xFFFF acts as exactly one.
    EXPECT_EQ(FracMul16(3, 0x8000), 2);  // 1.5 rounds up
    EXPECT_EQ(FracMul16(0xFFFF, 0xFFFE), 0xFFFD);
    EXPECT_EQ(FracMul16(0, 0xFFFF), 0);
    EXPECT_EQ(FracMul32(0x12345678u, 0xFFFF), 0x12345678u);
    EXPECT_EQ(FracMul32(0x00030000u, 0x8000), 0x00018000u);
    // The high half is scaled without rounding, the low half with it.
    EXPECT_EQ(FracMul32(0x00010001u, 0x8000), 0x8000u + 1u);
    // The high half 0xFFFF0000 gives 0x7FFF8000, and the low half 0xFFFF x 0.5 = 32767.5 rounds up
    // to 0x8000.
    EXPECT_EQ(FracMul32(0xFFFFFFFFu, 0x8000), 0x7FFF8000u + 0x8000u);
}

TEST(FlightArithmetic, DivRemFrac16AndRatios) {
    // 7 / 2 leaves remainder 1, and 1 x 65536 / 2 gives the fraction 0x8000.
    const DivRemFrac16Result r = DivRemFrac16(7, 2);
    EXPECT_EQ(r.quotient, 3);
    EXPECT_EQ(r.fraction, 0x8000);
    const DivRemFrac16Result third = DivRemFrac16(1, 3);
    EXPECT_EQ(third.quotient, 0);
    EXPECT_EQ(third.fraction, 0x5555);
    // A zero divisor gives quotient 0xFFFF and fraction 0.
    const DivRemFrac16Result none = DivRemFrac16(1234, 0);
    EXPECT_EQ(none.quotient, 0xFFFF);
    EXPECT_EQ(none.fraction, 0);

    EXPECT_EQ(RatioFrac16(1, 2), 0x8000);
    // A ratio of one or more clamps to 0xFFFF.
    EXPECT_EQ(RatioFrac16(3, 2), 0xFFFF);
    EXPECT_EQ(RatioFrac16(0, 7), 0);
    EXPECT_EQ(RatioFrac16Wide(1, 2), 0x8000);
    // Both operands are shifted until they fit: 0x30000 / 0x40000 becomes 0xC000 / 0x10000, three
    // quarters.
    EXPECT_EQ(RatioFrac16Wide(0x30000, 0x40000), 0xC000);  // halved twice
    EXPECT_EQ(RatioFrac16Wide(0, 0xFFFFFFFFu), 0);
    EXPECT_EQ(RatioFrac16Wide(0xFFFFFFFEu, 0xFFFFFFFFu), 0xFFFF);
}

TEST(FlightArithmetic, PerSecondToPerFrameTruncates) {
    // n = (speed x 4660 + 128) >> 8; 225 -> 4096.
    EXPECT_EQ(PerSecondToPerFrame(225, 1), 4096);
    // The first stage gives 4096, and 4096 / 59 = 69.4 truncates to 69.
    EXPECT_EQ(PerSecondToPerFrame(225, 59), 69);  // 69.4
    EXPECT_EQ(PerSecondToPerFrame(225, 7), 585);  // 585.1
    // (4660 + 128) >> 8 is 4788 / 256 = 18.7, and the shift truncates it to 18.
    EXPECT_EQ(PerSecondToPerFrame(1, 1), 18);     // 18.2 rounds to 18 in the first stage
    // 3600 gives 65531 in the first stage, and 65531 / 236 = 277.7 truncates to 277.
    EXPECT_EQ(PerSecondToPerFrame(3600, 236), 277);
    EXPECT_EQ(PerSecondToPerFrame(225, 0), 4096);  // fps 0 counts as 1
    EXPECT_EQ(PerSecondToPerFrame(0, 0), 0);
}

TEST(FlightArithmetic, ApproxLengthAndDistance) {
    EXPECT_EQ(ApproxLength(0, 0, 0), 0);
    // ApproxLength is the largest component plus each other one shifted right by 2: 100 + (3 >> 2)
    // + (7 >> 2).
    EXPECT_EQ(ApproxLength(3, 100, 7), 100 + 0 + 1);
    EXPECT_EQ(ApproxLength(0x40000, 0, 0), 0x40000);
    // ApproxDistance takes magnitudes first: 10 + (10 >> 2) = 12.
    EXPECT_EQ(ApproxDistance(-10, 10, 0), 12);
    EXPECT_EQ(ApproxDistance(-5, -100, -9), 100 + 1 + 2);
    EXPECT_EQ(ApproxDistance(std::numeric_limits<int32_t>::min(), 0, 0), std::numeric_limits<int32_t>::min());
}

}  // namespace
