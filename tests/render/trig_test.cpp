// The trigonometric tables and the functions built on them. The tables are
// checked here against the rule, computed with long double (the flight code
// itself has no floating point).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>

#include "game/render/trig.h"

namespace {

// Pi at long double precision, used for every reference value the tables and functions are checked
// against.
const long double kPi = 3.14159265358979323846264338327950288L;

// The shortest way round between two 16-bit angles: the difference wrapped to uint16_t and read as
// signed, so 0xFFF0 and 0x0010 come out 32 apart, not 65504.
int AngleDistance(Angle16 a, Angle16 b) { return std::abs(static_cast<int16_t>(static_cast<uint16_t>(a - b))); }

// Entries 0 to 512 span a half turn at 65536 full scale, so entry i is 65536 times the sine of
// i/512 of pi, rounded to nearest.
TEST(TrigTables, SineTableFollowsTheRule) {
    for (int i = 0; i <= 512; ++i) {
        // Entry 256 would be 65536, past uint16_t, so the three entries round the peak are pinned
        // below.
        if (i >= 255 && i <= 257) continue;
        const long double exact = 65536.0L * std::sin(kPi * i / 512.0L);
        EXPECT_EQ(SineTable[static_cast<size_t>(i)], static_cast<uint16_t>(std::lround(exact))) << "entry " << i;
    }
    EXPECT_EQ(SineTable[255], 65533);
    EXPECT_EQ(SineTable[256], 65534);
    EXPECT_EQ(SineTable[257], 65533);
    // One entry past the half turn reads zero.
    EXPECT_EQ(SineTable[513], 0);
}

// Entry i is atan(i/256) in units where 32768 is pi, so entry 256 is 8192, an eighth of a turn;
// the listed entries sit one below the nearest rounding.
TEST(TrigTables, AtanTableFollowsTheRuleWithItsElevenLowEntries) {
    const std::set<int> low = {65, 92, 93, 136, 151, 168, 174, 206, 223, 230, 253};
    for (int i = 0; i <= 256; ++i) {
        const long double exact = std::atan(i / 256.0L) * 32768.0L / kPi;
        const long rounded = std::lround(exact) - (low.count(i) != 0 ? 1 : 0);
        EXPECT_EQ(AtanTable[static_cast<size_t>(i)], rounded) << "entry " << i;
    }
    // The entry past the rule repeats entry 256.
    EXPECT_EQ(AtanTable[257], 8192);
}

// Entry i is the length beyond the major axis of a vector with ratio i/256, scaled by 65536; entry
// 256 is about (1.4142 - 1) x 65536, which rounds to 27146.
TEST(TrigTables, LengthTableFollowsTheRule) {
    for (int i = 0; i <= 256; ++i) {
        const long double x = i / 256.0L;
        const long double exact = (std::sqrt(1.0L + x * x) - 1.0L) * 65536.0L;
        EXPECT_EQ(LengthTable[static_cast<size_t>(i)], std::lround(exact)) << "entry " << i;
    }
}

// All 65536 angles: Sine stays within 32766 either way, flips sign exactly over a half turn, and
// Cosine is Sine a quarter turn on.
TEST(Sine, EveryAngleStaysInRangeAndIsOddOverTheHalfTurn) {
    int worst = 0;
    for (uint32_t a = 0; a < 65536; ++a) {
        const Angle16 angle = static_cast<Angle16>(a);
        const int s = Sine(angle);
        ASSERT_GE(s, -32766) << a;
        ASSERT_LE(s, 32766) << a;
        ASSERT_EQ(Sine(static_cast<Angle16>(angle + 0x8000)), -s) << a;
        ASSERT_EQ(SineFrac16(static_cast<Angle16>(angle + 0x8000)), SineFrac16(angle)) << a;
        ASSERT_EQ(Cosine(angle), Sine(static_cast<Angle16>(angle + 0x4000))) << a;
        // Mirror symmetry holds to within the interpolation's truncation.
        ASSERT_LE(std::abs(Sine(static_cast<Angle16>(0 - angle)) + s), 1) << a;
        const long double exact = 32768.0L * std::sin(2.0L * kPi * a / 65536.0L);
        // Adding 0.5 before truncating rounds the error to the nearest unit at 32768 full scale.
        worst = std::max(worst, static_cast<int>(std::fabs(exact - s) + 0.5L));
    }
    EXPECT_LE(worst, 3);
}

TEST(Sine, MulSineUsesTheTableEntryAndRoundsNegativesLower) {
    EXPECT_EQ(MulSine(1000, 0x4000), 1000);   // 1000 x 65534 / 65536 + half
    EXPECT_EQ(MulSine(1000, 0xC000), -1001);  // -1000.47 rounds down
    EXPECT_EQ(MulSine(0, 0), 0);
    EXPECT_EQ(MulSine(0, 0x8000), -1);           // the negated rounding half
    EXPECT_EQ(MulSine(-32768, 0x4000), -32768);  // |v| taken as 32768
    EXPECT_EQ(MulSine(32767, 0x4000), 32766);
    // Entries are 64 angle units apart (0x8000 over 512), so 0x20 truncates to entry 0.
    EXPECT_EQ(MulSine(100, 0x0020), 0);  // no interpolation: entry 0
    EXPECT_EQ(MulCosine(1000, 0), 1000);
    EXPECT_EQ(MulCosine(1000, 0x8000), -1001);

    // 2^20 x 65534 / 65536 is exactly 2^20 - 32; the sign follows both the value and the half of
    // the turn.
    EXPECT_EQ(MulSineWide(1 << 20, 0x4000), (1 << 20) - 32);
    EXPECT_EQ(MulSineWide(-(1 << 20), 0x4000), -((1 << 20) - 32));
    EXPECT_EQ(MulSineWide(1 << 20, 0xC000), -((1 << 20) - 32));
    // Only the magnitude is scaled, so INT32_MIN still works: 2^31 x 65534 / 65536 = 2^31 - 65536,
    // then negated.
    EXPECT_EQ(MulSineWide(std::numeric_limits<int32_t>::min(), 0x4000), -2147418112);
    EXPECT_EQ(MulCosineWide(100000, 0), 99997);
}

// Over every input the result never rises and never passes a half turn; the start of 0x8000 is
// that bound.
TEST(ArcCos, FallsSteadilyAndInvertsCosine) {
    Angle16 previous = 0x8000;
    for (int v = -32767; v <= 32767; ++v) {
        const Angle16 a = ArcCos(v);
        ASSERT_LE(a, previous) << v;
        ASSERT_LE(a, 0x8000) << v;
        previous = a;
    }
    for (int v = -32000; v <= 32000; v += 250) {
        EXPECT_LE(std::abs(Cosine(ArcCos(v)) - v), 40) << v;
    }
    // Cosine -0.5 is a third of a turn: 32768 - 10922 = 21846.
    EXPECT_EQ(ArcCos(-16384), 0x8000 - 10922);
    // Below the last entry: just under a quarter turn.
    EXPECT_EQ(ArcCos(100), 16352);
    EXPECT_EQ(ArcCos(1), 0x3FFF);
}

// The angle is measured from the first argument toward the second, up to 0x2000 while the second
// is the smaller; index is the table entry used.
TEST(AtanRatio, StaysWithinTheQuarterAndBoundsItsQuotient) {
    // A large major component that differs from the minor one only low down.
    const AtanRatioResult near = AtanRatio(0x01FFFFFF, 0x01FFFFFE);
    EXPECT_LE(near.angle, 0x2000);
    EXPECT_LE(near.index, 256);
    const AtanRatioResult farther = AtanRatio(0xFFFFFFFFu, 0xFFFF0000u);
    EXPECT_LE(farther.angle, 0x2000);
    const AtanRatioResult swapped = AtanRatio(0x01FFFFFE, 0x01FFFFFF);
    EXPECT_GE(swapped.angle, 0x2000);
    EXPECT_EQ(AtanRatio(5, 5).angle, 0x2000);
    EXPECT_EQ(AtanRatio(5, 5).index, 256);
    EXPECT_EQ(AtanRatio(1, 0).angle, 0);
    EXPECT_EQ(AtanRatio(0, 1).angle, 0x4000);
    // A ratio of 1/256 picks entry 1.
    EXPECT_EQ(AtanRatio(256, 1).index, 1);
    // Against the real angle over a spread of ratios.
    for (uint32_t minor = 0; minor <= 4096; minor += 37) {
        const uint32_t major = 4096;
        const AtanRatioResult r = AtanRatio(major, minor);
        const long double exact = std::atan2(static_cast<long double>(minor), major) * 32768.0L / kPi;
        EXPECT_LE(std::fabs(exact - r.angle), 2.0L) << minor;
    }
}

// The first argument points at a quarter turn and the second at zero, so angles grow clockwise in
// steps of an eighth.
TEST(ArcTan2, CoversTheFullCircle) {
    struct Row {
        int32_t a, b;
        Angle16 expected;
    };
    const Row rows[] = {
        {0, 100, 0},       {100, 100, 0x2000},   {100, 0, 0x4000},  {100, -100, 0x6000},
        {0, -100, 0x8000}, {-100, -100, 0xA000}, {-100, 0, 0xC000}, {-100, 100, 0xE000},
    };
    for (const Row& r : rows) EXPECT_EQ(ArcTan2(r.a, r.b), r.expected) << r.a << ", " << r.b;
    // INT32_MIN lands on three quarters like any other negative first argument.
    EXPECT_EQ(ArcTan2(std::numeric_limits<int32_t>::min(), 0), 0xC000);
}

// Heading is measured from +y toward +x and pitch from +z, so a level vector reads 0x4000 and
// straight down 0x8000; each call also leaves its result in LastVectorAngles.
TEST(VectorAngles, ToAnglesMeasuresHeadingPitchAndLength) {
    const VectorAngles v = VectorToAngles(3000, 4000, 0);
    EXPECT_LE(AngleDistance(v.heading, 6713), 2);  // atan(3 / 4) = 36.87 degrees
    EXPECT_EQ(v.pitch, 0x4000);
    EXPECT_LE(std::abs(static_cast<int>(v.distance) - 5000), 5);
    EXPECT_EQ(LastVectorAngles.heading, v.heading);
    EXPECT_EQ(LastVectorAngles.distance, v.distance);

    const VectorAngles down = VectorToAngles(0, 0, -7);
    EXPECT_EQ(down.pitch, 0x8000);
    EXPECT_EQ(down.distance, 7u);
    const VectorAngles west = VectorToAngles(-10, 0, 0);
    EXPECT_EQ(west.heading, 0xC000);
    const VectorAngles south = VectorToAngles(0, -10, 0);
    EXPECT_EQ(south.heading, 0x8000);
}

// Pitch keeps clear of both poles, where heading has no meaning; each result is x = L sin p sin h,
// y = L sin p cos h, z = L cos p.
TEST(VectorAngles, FromAnglesAndBackAgain) {
    for (uint32_t pitch = 0x0800; pitch <= 0x7800; pitch += 0x0700) {
        for (uint32_t heading = 0; heading < 0x10000; heading += 0x0B00) {
            const WorldVec v = VectorFromAngles(30000, static_cast<Angle16>(heading), static_cast<Angle16>(pitch));
            EXPECT_EQ(LastVectorFromAngles, v);
            const long double p = 2.0L * kPi * pitch / 65536.0L;
            const long double h = 2.0L * kPi * heading / 65536.0L;
            EXPECT_LE(std::fabs(v.x - 30000.0L * std::sin(p) * std::sin(h)), 20.0L);
            EXPECT_LE(std::fabs(v.y - 30000.0L * std::sin(p) * std::cos(h)), 20.0L);
            EXPECT_LE(std::fabs(v.z - 30000.0L * std::cos(p)), 20.0L);

            const VectorAngles back = VectorToAngles(v.x, v.y, v.z);
            EXPECT_LE(AngleDistance(back.heading, static_cast<Angle16>(heading)), 12) << heading << " " << pitch;
            EXPECT_LE(AngleDistance(back.pitch, static_cast<Angle16>(pitch)), 12) << heading << " " << pitch;
            // The approximate length comes out up to about 0.4% short.
            EXPECT_LE(std::abs(static_cast<int>(back.distance) - 30000), 120) << heading << " " << pitch;
        }
    }
}

// The longest point is about 42720, so its distance survives the cast to uint16_t; errors are
// judged relative to the length.
TEST(VectorAngles, ToAnglesAndBackAgain) {
    const WorldVec points[] = {{1000, 2000, 3000},     {-5000, 100, -20},  {7, -9, 11},
                               {-30000, -30000, 5000}, {0, 25000, -25000}, {12345, 0, 0}};
    for (const WorldVec& p : points) {
        const VectorAngles a = VectorToAngles(p.x, p.y, p.z);
        const WorldVec v = VectorFromAngles(static_cast<uint16_t>(a.distance), a.heading, a.pitch);
        const long double scale = std::max<long double>(a.distance, 1.0L);
        EXPECT_LE(std::fabs(v.x - p.x) / scale, 0.01L) << p.x << " " << p.y << " " << p.z;
        EXPECT_LE(std::fabs(v.y - p.y) / scale, 0.01L) << p.x << " " << p.y << " " << p.z;
        EXPECT_LE(std::fabs(v.z - p.z) / scale, 0.01L) << p.x << " " << p.y << " " << p.z;
    }
}

}  // namespace
