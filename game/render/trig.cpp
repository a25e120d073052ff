/*
 * Fixed-point trigonometry on 16-bit angles, where 0x8000 is a half turn. Three tables are built
 * at compile time in 2^-60 fixed point and exported: a half-turn sine table, an arctangent table
 * over ratios 0..1 and a length-correction table. Sine interpolates and halves sine entries, the
 * Mul functions use the raw entry, and ArcCos scans the table's falling half. AtanRatio
 * interpolates the arctangent table and passes its index to ApproxDistance2D for the length
 * factor. VectorToAngles and VectorFromAngles convert between vectors and angles, each leaving its
 * last result in a global that ResetTrigState clears.
 */
#include "game/render/trig.h"

#include <algorithm>

namespace {

// ------------------------------------------------------------------ table generation
// The tables are computed at compile time in 2^-60 fixed point with 128-bit
// products, far finer than the 2^-16 of the entries, so that every entry is the
// correctly rounded value on every machine.

using Wide = __int128;

constexpr int kFracBits = 60;
// pi x 2^60 (pi = 3.243F6A8885A308D313... in hexadecimal).
constexpr int64_t kPi = 0x3243F6A8885A308D;

// Keeps 60 fraction bits: the 128-bit product of two 2^-60 values shifted right by 60.
constexpr int64_t Mul(int64_t a, int64_t b) { return static_cast<int64_t>((static_cast<Wide>(a) * b) >> kFracBits); }

// sin(x) for 0 <= x <= pi/2 by its series.
constexpr int64_t SinFixed(int64_t x) {
    const int64_t x2 = Mul(x, x);
    int64_t term = x;
    int64_t sum = x;
    // Each term is the previous one times -x^2/((2k)(2k+1)); the loop ends once a term truncates
    // to zero.
    for (int64_t k = 1; term != 0; ++k) {
        term = -Mul(term, x2) / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// atan(u) for 0 <= u <= 0.42 by its series.
constexpr int64_t AtanSeries(int64_t u) {
    const int64_t u2 = Mul(u, u);
    int64_t power = u;
    int64_t sum = u;
    for (int64_t k = 1; power != 0; ++k) {
        // power runs through u^3, u^5, ...; odd k subtract. The series is used only up to 0.42 so
        // it converges quickly.
        power = Mul(power, u2);
        const int64_t term = power / (2 * k + 1);
        sum += (k % 2 != 0) ? -term : term;
    }
    return sum;
}

// atan(i / 256) for 0 <= i <= 256; above i = 106 (0.414) through
// atan(t) = pi/4 - atan((1 - t) / (1 + t)).
constexpr int64_t AtanFixed(int i) {
    if (i <= 106) return AtanSeries(static_cast<int64_t>((static_cast<Wide>(i) << kFracBits) / 256));
    // For i = 107, u = 149/363, about 0.41, so the series argument stays within its range.
    const int64_t u = static_cast<int64_t>((static_cast<Wide>(256 - i) << kFracBits) / (256 + i));
    return kPi / 4 - AtanSeries(u);
}

constexpr uint64_t IntegerSqrt(uint64_t n) {
    uint64_t root = 0;
    uint64_t bit = uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

constexpr std::array<uint16_t, 514> MakeSineTable() {
    std::array<uint16_t, 514> t{};
    for (int i = 0; i <= 256; ++i) {
        // Entry i is sin(i pi/512) rounded to 16 fraction bits, so 512 entries span a half turn;
        // e.g. entry 1 = 0.006136 x 65536 = 402.
        const int64_t x = static_cast<int64_t>(static_cast<Wide>(kPi) * i / 512);
        const int64_t rounded = (SinFixed(x) + (int64_t{1} << (kFracBits - 17))) >> (kFracBits - 16);
        t[static_cast<size_t>(i)] = static_cast<uint16_t>(std::min<int64_t>(rounded, 0xFFFF));
        t[static_cast<size_t>(512 - i)] = t[static_cast<size_t>(i)];
    }
    // The three entries around the peak take fixed values in place of the computed ones; entry 513
    // is a zero past the half turn, so interpolation at entry 512 has an i + 1 to read.
    t[255] = 65533;
    t[256] = 65534;
    t[257] = 65533;
    t[513] = 0;
    return t;
}

constexpr std::array<uint16_t, 258> MakeAtanTable() {
    std::array<uint16_t, 258> t{};
    for (int i = 0; i <= 256; ++i) {
        // round(atan x 32768 / pi)
        const Wide scaled = static_cast<Wide>(AtanFixed(i)) * 32768;
        // A half turn is 32768 units, so atan(1) = pi/4 gives 8192; adding pi before dividing by 2
        // pi rounds to nearest.
        t[static_cast<size_t>(i)] = static_cast<uint16_t>((2 * scaled + kPi) / (2 * static_cast<Wide>(kPi)));
    }
    // Eleven entries are lowered by one from the rounded value; entry 257 repeats 256 so AtanRatio
    // can interpolate from index 256.
    for (int i : {65, 92, 93, 136, 151, 168, 174, 206, 223, 230, 253}) --t[static_cast<size_t>(i)];
    t[257] = t[256];
    return t;
}

constexpr std::array<uint16_t, 257> MakeLengthTable() {
    std::array<uint16_t, 257> t{};
    for (uint64_t i = 0; i <= 256; ++i) {
        // (sqrt(1 + (i/256)^2) - 1) x 65536 = sqrt(2^32 + 65536 i^2) - 65536, rounded.
        const uint64_t n = (uint64_t{1} << 32) + 65536 * i * i;
        uint64_t root = IntegerSqrt(n);
        // (root + 1/2)^2 = root^2 + root + 1/4, so a remainder above root means rounding up; e.g.
        // i = 256 gives (sqrt 2 - 1) x 65536 = 27146.
        if (n - root * root > root) ++root;
        t[i] = static_cast<uint16_t>(root - 65536);
    }
    return t;
}

constexpr std::array<uint16_t, 514> kSine = MakeSineTable();
constexpr std::array<uint16_t, 258> kAtan = MakeAtanTable();
constexpr std::array<uint16_t, 257> kLength = MakeLengthTable();

static_assert(kSine[0] == 0 && kSine[1] == 402 && kSine[128] == 46341 && kSine[256] == 65534 && kSine[512] == 0);
static_assert(kAtan[0] == 0 && kAtan[256] == 8192 && kAtan[257] == 8192);
static_assert(kLength[0] == 0 && kLength[256] == 27146);

// Negates in unsigned arithmetic, so INT32_MIN gives 2^31.
constexpr uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// The table position of an angle within its half-turn.
constexpr size_t SineIndex(Angle16 angle) { return (angle >> 6) & 0x1FFu; }

constexpr bool SecondHalfTurn(Angle16 angle) { return (angle & 0x8000u) != 0; }

}  // namespace

const std::array<uint16_t, 514> SineTable = kSine;
const std::array<uint16_t, 258> AtanTable = kAtan;
const std::array<uint16_t, 257> LengthTable = kLength;

// Last results of VectorToAngles and VectorFromAngles; ResetTrigState clears them.
VectorAngles LastVectorAngles;
WorldVec LastVectorFromAngles;

// ------------------------------------------------------------------ sine and cosine

uint16_t SineFrac16(Angle16 angle) {
    const size_t i = SineIndex(angle);
    const int32_t f = angle & 63;
    const int32_t entry = SineTable[i];
    const int32_t d = AsInt16(SineTable[i + 1] - entry);
    // f is the angle's place between entries in 1/64, so step = |d| x f / 64, truncated toward
    // zero whether the table rises or falls. Example: angle 32 gives entry 0, d = 402, step 201.
    const int32_t step = ((d < 0 ? -d : d) * (f << 10)) >> 16;
    return static_cast<uint16_t>(entry + (d < 0 ? -step : step));
}

Unit15 Sine(Angle16 angle) {
    const uint32_t r = SineFrac16(angle);
    // Half of r, with bit 0 cleared when r is even.
    const int32_t s = static_cast<int32_t>((r >> 1) & (r | 0xFFFEu));
    // Example: r = 402 gives 200, r = 403 gives 201, the peak 65534 gives 32767. The table holds
    // magnitudes, so the sign comes only from the half turn.
    return static_cast<Unit15>(SecondHalfTurn(angle) ? -s : s);
}

Unit15 Cosine(Angle16 angle) { return Sine(Wrap16(angle + 0x4000)); }

Angle16 ArcCos(int32_t v) {
    // u = 2|v| puts v on the table's 16-bit scale; since sin(quarter turn + t) = cos t, the scan
    // walks down from the peak at entry 256 to the first entry not above u.
    const uint64_t u = uint64_t{2} * Magnitude(v);
    size_t i = 256;
    while (i <= 511 && SineTable[i] > u) ++i;
    uint32_t angle;
    if (i > 511) {
        // Below the last entry: just under a quarter turn.
        const uint64_t k = ((u << 16) / SineTable[511]) >> 8;
        // A quarter turn less k/4, where k is u against the last entry in 1/256; v = 0 gives
        // exactly 0x4000.
        angle = k == 0 ? 0x4000u : static_cast<uint32_t>((65536 - k) >> 2);
    } else if (i == 256) {
        angle = 0;
    } else {
        const uint64_t above = SineTable[i - 1];
        const uint64_t w = ((above - u) * 65536) / (above - SineTable[i]);
        // w is u's place between entries i - 1 and i in 1/65536, rounded up to 1/256; one entry is
        // 64 angle units, so (entries x 256) >> 2 is the angle.
        angle = static_cast<uint32_t>(((i - 257) * 256 + (w + 255) / 256) >> 2);
    }
    return Wrap16(v < 0 ? 0x8000 - int64_t{angle} : int64_t{angle});
}

int16_t MulSine(int16_t v, Angle16 angle) {
    // |v| as a 16-bit magnitude: -32768 gives 32768.
    const int64_t magnitude = v < 0 ? -int64_t{v} : int64_t{v};
    // Uses the entry at the angle's 64-unit step without interpolation; the 32768 rounds the
    // magnitude before the sign is applied.
    int64_t p = magnitude * SineTable[SineIndex(angle)] + 32768;
    if ((v < 0) != SecondHalfTurn(angle)) p = -p;
    return AsInt16(p >> 16);
}

int16_t MulCosine(int16_t v, Angle16 angle) { return MulSine(v, Wrap16(angle + 0x4000)); }

int32_t MulSineWide(int32_t v, Angle16 angle) {
    const uint64_t m = Magnitude(v);
    const uint64_t entry = SineTable[SineIndex(angle)];
    // m x entry / 65536 rounded to nearest, as the exact high-half product plus the rounded
    // low-half product.
    const int64_t r = static_cast<int64_t>((m >> 16) * entry + (((m & 0xFFFF) * entry + 0x8000) >> 16));
    return Wrap32((v < 0) != SecondHalfTurn(angle) ? -r : r);
}

int32_t MulCosineWide(int32_t v, Angle16 angle) { return MulSineWide(v, Wrap16(angle + 0x4000)); }

// ------------------------------------------------------------------ arctangent and lengths

AtanRatioResult AtanRatio(uint32_t a, uint32_t b) {
    // Equal components give an eighth turn and index 256; this also keeps 0, 0 out of the
    // division.
    if (a == b) return {0x2000, 256};
    const bool swapped = a < b;
    uint32_t major = swapped ? b : a;
    uint32_t minor = swapped ? a : b;
    // Shifting both by 8 at most twice while major is below 2^24 leaves major >> 16 at least 1 for
    // any nonzero major and keeps both within 32 bits.
    for (int step = 0; step < 2 && major < (uint32_t{1} << 24); ++step) {
        major <<= 8;
        minor <<= 8;
    }
    // A large major component that differs from the minor one only below its
    // top 16 bits can give a quotient of 65536 or more; 65536 is the diagonal.
    const uint32_t q = std::min<uint32_t>(minor / (major >> 16), 0x10000);
    // q is minor/major in 1/65536: index is that ratio in 1/256 and weight interpolates to the
    // next entry. Example: a = 256, b = 128 become 2^24 and 2^23, q = 32768, index 128, angle
    // AtanTable[128] = 4836.
    const size_t index = q >> 8;
    const uint32_t weight = q & 255;
    const uint32_t low = AtanTable[index];
    const uint32_t angle = low + (((AtanTable[index + 1] - low) * weight) >> 8);
    // Swapped ratios are taken from the quarter turn, so the angle is atan(b/a) in each case.
    return {Wrap16(swapped ? 0x4000 - int64_t{angle} : int64_t{angle}), static_cast<uint16_t>(index)};
}

ApproxDistance2DResult ApproxDistance2D(uint32_t a, uint32_t b) {
    const AtanRatioResult atan = AtanRatio(a, b);
    const uint64_t major = std::max(a, b);
    // LengthTable[index] is sqrt(1 + ratio^2) - 1 with the ratio truncated to 1/256; a = b gives
    // index 256, about 1.414 x major.
    const uint64_t l = LengthTable[atan.index];
    const uint64_t distance = major + (major >> 16) * l + (((major & 0xFFFF) * l + 0x8000) >> 16);
    return {static_cast<uint32_t>(distance), atan.angle};
}

Angle16 ArcTan2(int32_t a, int32_t b) {
    // This is atan(|a|/|b|): a acts as y and b as x, and the two sign tests move the angle into
    // its quadrant.
    int32_t r = AtanRatio(Magnitude(b), Magnitude(a)).angle;
    if (a < 0) r = -r;
    if (b < 0) r = 0x8000 - r;
    return Wrap16(r);
}

VectorAngles VectorToAngles(int32_t x, int32_t y, int32_t z) {
    // r becomes the angle of (x, y) from the x axis and r2 the elevation of z above the flat
    // distance; both are stored as a quarter turn minus the angle, so heading counts from the y
    // axis and pitch from the z axis.
    const ApproxDistance2DResult flat = ApproxDistance2D(Magnitude(x), Magnitude(y));
    int32_t r = flat.angle;
    if (y < 0) r = -r;
    if (x < 0) r = 0x8000 - r;
    const ApproxDistance2DResult full = ApproxDistance2D(flat.distance, Magnitude(z));
    int32_t r2 = full.angle;
    if (z < 0) r2 = -r2;
    LastVectorAngles = {Wrap16(0x4000 - r), Wrap16(0x4000 - r2), full.distance};
    return LastVectorAngles;
}

WorldVec VectorFromAngles(uint16_t length, Angle16 heading, Angle16 pitch) {
    // The inverse of VectorToAngles: pitch from the z axis gives z = length cos(pitch) and a flat
    // part length sin(pitch), which the turned heading splits into x and y.
    const int32_t s = MulSineWide(length, pitch);
    const Angle16 turn = Wrap16(0x4000 - heading);
    LastVectorFromAngles = {MulCosineWide(s, turn), MulSineWide(s, turn), MulCosineWide(length, pitch)};
    return LastVectorFromAngles;
}

void ResetTrigState() {
    LastVectorAngles = VectorAngles{};
    LastVectorFromAngles = WorldVec{};
}
