// The rotated-sprite renderer: the pattern and its line kinds, the slope
// tables, frames placed pixel by pixel, quarter turns, the shape of turned
// and scaled frames in every octant, run formats, scales, standalone surface
// numbers, the reuse of decoded run codes and the bitmap-set checks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/render/vesa.h"
#include "tests/render/sprite_fixture.h"
#include "tools/lib/lebytes.h"

namespace {

constexpr int32_t kW320 = 320, kH320 = 189;
constexpr int32_t kW640 = 640, kH640 = 455;

// ------------------------------------------------------------------ tables

class SpriteSlopesTest : public ProgramStateTest {};

TEST_F(SpriteSlopesTest, MatchTheTangentsComputedHere) {
    for (int i = 0; i < 137; ++i) {
        const long double t = std::tan(2.0L * 3.14159265358979323846264338327950288L * 64.0L * i / 65536.0L);
        const auto round = [](long double v) { return static_cast<long long>(std::floor(v + 0.5L)); };
        const long long square = std::min(round(65536.0L * t), 65535LL);
        long long x = std::min(round(65536.0L * t / 1.1L), 65535LL);
        if (i == 127) x += 1;
        const long long y = i <= 120 ? round(65536.0L * 1.1L * t) : 65535LL;
        EXPECT_EQ(SquareSlopes[i], square) << "square " << i;
        EXPECT_EQ(AspectXSlopes[i], x) << "x-major " << i;
        EXPECT_EQ(AspectYSlopes[i], y) << "y-major " << i;
    }
    EXPECT_EQ(AspectXSlopes[136], 65535);
    EXPECT_EQ(AspectYSlopes[122], 65535);
}

class SpritePatternTest : public SpriteTest {};

// Line kinds and octants: x-major below the threshold (0x2000 square,
// 0x2200 aspect), y-major from it on; the octant from the row direction.
TEST_F(SpritePatternTest, LineKindAndOctantFollowTheAngle) {
    struct Case {
        uint16_t mode;
        Angle16 angle;
        uint8_t kind;
        uint8_t octant;
    };
    const Case cases[] = {
        {0x101, 0x1FFF, 0, 0}, {0x101, 0x2000, 4, 4}, {0x13, 0x2000, 0, 0}, {0x13, 0x21FF, 0, 0},
        {0x13, 0x2200, 4, 4},  {0x101, 0x0000, 0, 0}, {0x101, 0xF000, 0, 1}, {0x101, 0x7000, 0, 2},
        {0x101, 0x9000, 0, 3}, {0x101, 0x3000, 4, 4}, {0x101, 0xD000, 4, 5}, {0x101, 0x5000, 4, 6},
        {0x101, 0xB000, 4, 7}, {0x101, 0x4000, 4, 6}, {0x101, 0x8000, 0, 3}, {0x101, 0xC000, 4, 5},
    };
    for (const Case& c : cases) {
        SpriteView(c.mode, c.mode == 0x13 ? kW320 : kW640, c.mode == 0x13 ? kH320 : kH640);
        SetSpriteAngle(c.angle);
        const RotationPatternRecord& p = RotationPattern;
        const std::string row = std::to_string(c.mode) + " angle " + std::to_string(c.angle);
        EXPECT_EQ(p.rowKind, c.kind) << row;
        EXPECT_EQ(p.octant, c.octant) << row;
        EXPECT_EQ(p.steps, c.kind == 0 ? FlightViewport.width : FlightViewport.height) << row;
        // The steps form a digital line: one major step each, the minor
        // coordinate rising by 0 or 1, the run lengths adding up.
        int32_t total = 0;
        for (int32_t r = 0; r < p.runCount; ++r) total += p.runLength[r];
        EXPECT_EQ(total, p.steps) << row;
        for (int32_t i = 1; i < p.steps; ++i) {
            const int32_t major = c.kind == 0 ? p.stepX[i] - p.stepX[i - 1] : p.stepY[i] - p.stepY[i - 1];
            const int32_t minor = c.kind == 0 ? p.stepY[i] - p.stepY[i - 1] : p.stepX[i] - p.stepX[i - 1];
            ASSERT_EQ(major, 1) << row << " step " << i;
            ASSERT_TRUE(minor == 0 || minor == 1) << row << " step " << i;
        }
    }
}

TEST_F(SpritePatternTest, IsBuiltOncePerAngleAndAgainAfterAFlightStartOrAViewChange) {
    SpriteView(0x13, kW320, kH320);
    const std::vector<uint8_t> set = LoadedSet({FilledImage(8, 8)});
    const BitmapFrame f = FrameOf(set);
    Frame([&] {
        Sprite(f, 0x1234, 100, 100, 256);
        Sprite(f, 0x1234, 150, 60, 512);
    });
    EXPECT_EQ(RotationPatternBuilds, 1u);
    Frame([&] { Sprite(f, 0x1234, 100, 100, 256); });
    EXPECT_EQ(RotationPatternBuilds, 1u);
    InvalidateSpritePattern();  // the flight start
    Frame([&] { Sprite(f, 0x1234, 100, 100, 256); });
    EXPECT_EQ(RotationPatternBuilds, 2u);
    // A view of its own (the tactical map, the preview) at the same angle.
    Run([&] { SetViewport(200, 120, 0); });
    Frame([&] { Sprite(f, 0x1234, 50, 50, 256); });
    EXPECT_EQ(RotationPatternBuilds, 3u);
    Frame([&] { Sprite(f, 0x4321, 50, 50, 256); });
    EXPECT_EQ(RotationPatternBuilds, 4u);
}

// ------------------------------------------------------------------ placement

class SpritePlacementTest : public SpriteTest {
protected:
    // A one-row frame of 16 colours for hand-made run codes in the view of
    // mode 101h: its set, the frame, and where its run codes start.
    struct HandCoded {
        std::vector<uint8_t> set;
        BitmapFrame frame;
        size_t runs = 0;
    };
    HandCoded HandCodedFrame() {
        SpriteView(0x101, kW640, kH640);
        std::vector<int16_t> sixteen(16);
        for (int16_t i = 0; i < 16; ++i) sixteen[size_t(i)] = i;
        HandCoded h;
        h.set = LoadedSet({TestImage(16, 1, sixteen, 4)});
        h.frame = FrameOf(h.set);
        h.runs = size_t(h.frame.offset) + 48 + 4 * 16 + 16;
        return h;
    }
};

// Angle 0, natural size, a 3-wide frame of two rows, origin (0, 0), anchor
// (10, 20): the first stored row on sprite row 20 from column 10, the second
// one row higher; nothing else.
TEST_F(SpritePlacementTest, AnUnturnedFrameLandsPixelByPixel) {
    for (const uint16_t mode : {uint16_t(0x13), uint16_t(0x101)}) {
        const int32_t w = mode == 0x13 ? kW320 : kW640, h = mode == 0x13 ? kH320 : kH640;
        SpriteView(mode, w, h);
        const std::vector<uint8_t> set = LoadedSet({TestImage(3, 2, {1, 2, 3, 4, 5, 6})});
        const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(set), 0, 10, 20, 256); });
        ScreenModel want(w, h, kViewBackground);
        for (int32_t x = 0; x < 3; ++x) {
            want.Set(10 + x, (h - 1) - 20, uint8_t(kFirstIndex + 1 + x));
            want.Set(10 + x, (h - 1) - 21, uint8_t(kFirstIndex + 4 + x));
        }
        EXPECT_EQ(got, want.px) << mode << ": " << FirstDifference(got, want);
    }
}

// Quarter turns with square pixels are exact: pixel (i, r) of the frame (i
// along the stored row, r the row) lands at the anchor plus (i, r) turned.
TEST_F(SpritePlacementTest, QuarterTurnsPlaceEveryPixelExactly) {
    struct Turn {
        Angle16 angle;
        int32_t xi, xr, yi, yr;  // (dx, dy) = (xi i + xr r, yi i + yr r), y upwards
    };
    const Turn turns[] = {{0x0000, 1, 0, 0, 1}, {0x4000, 0, -1, 1, 0}, {0x8000, -1, 0, 0, -1}, {0xC000, 0, 1, -1, 0}};
    SpriteView(0x101, kW640, kH640);
    std::vector<int16_t> pixels;
    for (int16_t r = 0; r < 3; ++r)
        for (int16_t i = 0; i < 5; ++i) pixels.push_back(int16_t(1 + r * 5 + i));
    const std::vector<uint8_t> set = LoadedSet({TestImage(5, 3, pixels)});
    for (const Turn& t : turns) {
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
        const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(set), t.angle, 200, 150, 256); });
        ScreenModel want(kW640, kH640, kViewBackground);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = 0; i < 5; ++i) {
                const int32_t x = 200 + t.xi * i + t.xr * r, y = 150 + t.yi * i + t.yr * r;
                want.Set(x, (kH640 - 1) - y, uint8_t(kFirstIndex + 1 + r * 5 + i));
            }
        EXPECT_EQ(got, want.px) << "angle " << t.angle << ": " << FirstDifference(got, want);
    }
}

// The image's corners with the renderer's factors, y upwards.
struct Quad {
    double x[4], y[4];
    double SignedArea() const {
        double a = 0;
        for (int i = 0; i < 4; ++i) a += x[i] * y[(i + 1) % 4] - x[(i + 1) % 4] * y[i];
        return a / 2;
    }
    // Inside, or within `margin` of every edge of the convex quad.
    bool Contains(double px, double py, double margin) const {
        const double sign = SignedArea() >= 0 ? 1 : -1;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const double ex = x[j] - x[i], ey = y[j] - y[i];
            const double length = std::hypot(ex, ey);
            if (length == 0) continue;
            if (sign * (ex * (py - y[i]) - ey * (px - x[i])) / length < -margin) return false;
        }
        return true;
    }
    double Area() const { return std::fabs(SignedArea()); }
};

Quad TurnedRect(double cx, double cy, double w, double h, Angle16 angle, double scale, bool square) {
    const double fv = square ? 1.0 : 282.0 / 256.0, fy = square ? 1.0 : 233.0 / 256.0;
    const double a = angle * 2 * M_PI / 65536.0;
    const double u0 = -std::floor(w / 2), v0 = std::floor(h / 2);  // origin (-w/2, -h/2): v = -origin y
    const double us[4] = {u0, u0 + w, u0 + w, u0}, vs[4] = {v0, v0, v0 - h, v0 - h};
    Quad q;
    for (int i = 0; i < 4; ++i) {
        const double u = us[i] * scale, v = vs[i] * fv * scale;
        q.x[i] = cx + u * std::cos(a) + v * std::sin(a);
        q.y[i] = cy + fy * (u * std::sin(a) - v * std::cos(a));
    }
    return q;
}

// A filled rectangle turned to angles in every octant, near the diagonals and
// the thresholds, at three scales and both pixel shapes: every drawn pixel
// lies in the turned rectangle and the pixels cover its area.
TEST_F(SpritePlacementTest, TurnedAndScaledFramesCoverTheirTurnedRectangle) {
    const Angle16 angles[] = {0x0100, 0x0800, 0x1555, 0x1E80, 0x1FFF, 0x2000, 0x2180, 0x2200, 0x2A00,
                              0x3800, 0x4800, 0x5F00, 0x6000, 0x7700, 0x8400, 0x9C00, 0xA000, 0xA200,
                              0xB300, 0xC700, 0xD555, 0xDF80, 0xE000, 0xF100, 0xFF00};
    for (const uint16_t mode : {uint16_t(0x13), uint16_t(0x101)}) {
        const bool square = mode == 0x101;
        const int32_t w = square ? kW640 : kW320, h = square ? kH640 : kH320;
        SpriteView(mode, w, h);
        const std::vector<uint8_t> set = LoadedSet({FilledImage(30, 18)});
        for (const Angle16 angle : angles) {
            for (const uint16_t scale : {uint16_t(128), uint16_t(256), uint16_t(640)}) {
                std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
                const int32_t cx = w / 2, cy = h / 2;
                const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(set), angle, cx, cy, scale); });
                const Quad q = TurnedRect(cx, cy, 30, 18, angle, scale / 256.0, square);
                const auto drawn = Drawn(got, w);
                const std::string row = std::string(square ? "square" : "aspect") + " angle " +
                                        std::to_string(angle) + " scale " + std::to_string(scale);
                // The row starts walk the perpendicular in whole steps, so
                // the edges wander by a few per cent of the size.
                const double margin = 2.0 + 0.04 * 30 * scale / 256.0;
                size_t outside = 0;
                for (const auto& [x, vy] : drawn) {
                    const double px = x, py = (h - 1) - vy;  // the anchor pixel is the point (cx, cy)
                    if (!q.Contains(px, py, margin)) ++outside;
                }
                EXPECT_EQ(outside, 0u) << row;
                const double ratio = double(drawn.size()) / q.Area();
                EXPECT_GT(ratio, 0.85) << row;
                EXPECT_LT(ratio, 1.2) << row;
            }
        }
    }
}

// ------------------------------------------------------------------ run data

// Every run format draws the same picture: gaps, colour bases, long runs and
// rows past 255 pixels, read back through the writer's own decoder and drawn
// unturned at natural size.
TEST_F(SpritePlacementTest, EveryRunFormatDrawsTheSameImage) {
    const int32_t w = 300, h = 6;
    std::vector<int16_t> pixels(size_t(w) * h, tools::kTransparent);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (y == 0) pixels[size_t(x)] = int16_t(1 + x % 7);              // a new colour every pixel
            if (y == 1 && x >= 3) pixels[size_t(w + x)] = 60;                 // one run of 297
            if (y == 2 && x % 40 < 25) pixels[size_t(2 * w + x)] = int16_t(x / 40 + 2);  // runs and gaps
            if (y == 3 && (x < 2 || x > 290)) pixels[size_t(3 * w + x)] = 5;  // a gap of 289
            if (y == 5 && x == 299) pixels[size_t(5 * w + x)] = 63;           // row 4 empty
        }
    SpriteView(0x101, kW640, kH640);
    for (uint8_t format = 0; format <= 8; ++format) {
        const tools::BitmapImage image = TestImage(w, h, pixels, format);
        const std::vector<uint8_t> set = LoadedSet({image});
        const tools::DecodedBitmap back = tools::DecodeBitmapFrame(set, 0);
        ASSERT_EQ(back.error, "") << int(format);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int16_t v = size_t(x) < back.rows[size_t(y)].size() ? back.rows[size_t(y)][size_t(x)] : -1;
                ASSERT_EQ(v, pixels[size_t(y * w + x)]) << "format " << int(format) << " at " << x << ", " << y;
            }
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
        const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(set), 0, 10, 100, 256); });
        ScreenModel want(kW640, kH640, kViewBackground);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (pixels[size_t(y * w + x)] >= 0)
                    want.Set(10 + x, (kH640 - 1) - (100 + y), uint8_t(kFirstIndex + pixels[size_t(y * w + x)]));
        EXPECT_EQ(got, want.px) << "format " << int(format) << ": " << FirstDifference(got, want);
    }
}

// Hand-made codes: the base code's low byte counts, 0xFF inside a row is a
// run, a row with more than 512 runs keeps its first 512, and run data cut
// off inside a row draws none of that row.
TEST_F(SpritePlacementTest, RunCodesAtTheirLimits) {
    const HandCoded hand = HandCodedFrame();
    const std::vector<uint8_t>& set = hand.set;
    const BitmapFrame& f = hand.frame;
    const size_t runs = hand.runs;
    struct Case {
        const char* name;
        uint8_t format;
        uint16_t width;
        std::vector<uint8_t> codes;
        std::vector<std::pair<int32_t, uint8_t>> pixels;  // column on the anchor row, colour number
    };
    std::vector<uint8_t> many;
    for (int i = 0; i < 600; ++i) many.insert(many.end(), {0xFD, 1, uint8_t(i < 512 ? 1 : 2)});
    many.insert(many.end(), {0xFE, 0xFF});
    std::vector<std::pair<int32_t, uint8_t>> manyPixels;
    for (int32_t x = 0; x <= 512; ++x) manyPixels.push_back({x, 1});
    std::vector<std::pair<int32_t, uint8_t>> insidePixels = {{0, 1}};
    for (int32_t x = 1; x <= 16; ++x) insidePixels.push_back({x, 15});
    const Case cases[] = {
        {"base from its low byte", 4, 4, {0xFB, 0x01, 0x02, 0x10, 0xFE, 0xFF}, {{0, 2}}},
        {"0xFF inside a row", 4, 20, {0xFD, 1, 1, 0xFF, 0xFE, 0xFF}, insidePixels},
        {"600 runs", 0, 600, many, manyPixels},
        {"cut inside a row", 4, 4, {0xFD, 3, 1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s(set.begin(), set.begin() + std::ptrdiff_t(runs));
        s.insert(s.end(), c.codes.begin(), c.codes.end());
        const uint32_t palette = uint32_t(s.size());
        for (uint8_t i = 0; i < 16; ++i) s.push_back(uint8_t(kFirstIndex + i));
        auto put = [&](size_t at, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        put(size_t(f.offset) + 12, palette - uint32_t(f.offset), 4);
        put(size_t(f.offset) + 16, c.width, 2);
        put(size_t(f.offset) + 32, c.format, 4);
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
        const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(s), 0, 20, 200, 256); });
        ScreenModel want(kW640, kH640, kViewBackground);
        for (const auto& [x, colour] : c.pixels) want.Set(20 + x, (kH640 - 1) - 200, uint8_t(kFirstIndex + colour));
        EXPECT_EQ(got, want.px) << c.name << ": " << FirstDifference(got, want);
    }
}

// A frame is drawn as its run codes read at the time of the draw: codes
// rewritten in place between two draws of the same set draw the new image,
// and a frame drawn again unchanged, or from a copy of the set, draws the
// same image each time.
TEST_F(SpritePlacementTest, AFrameIsDrawnAsItsCodesReadNow) {
    const HandCoded hand = HandCodedFrame();
    const std::vector<uint8_t>& base = hand.set;
    const BitmapFrame& f = hand.frame;
    const size_t runs = hand.runs;
    // The run codes at `runs`, followed by the palette area of 16 colours.
    auto withCodes = [&](const std::vector<uint8_t>& codes) {
        std::vector<uint8_t> s(base.begin(), base.begin() + std::ptrdiff_t(runs));
        s.insert(s.end(), codes.begin(), codes.end());
        const uint32_t palette = uint32_t(s.size()) - uint32_t(f.offset);
        for (uint8_t i = 0; i < 16; ++i) s.push_back(uint8_t(kFirstIndex + i));
        for (int i = 0; i < 4; ++i) s[size_t(f.offset) + 12 + size_t(i)] = uint8_t(palette >> (8 * i));
        s[size_t(f.offset) + 32] = 0;  // long runs only
        return s;
    };
    auto draw = [&](const std::vector<uint8_t>& s) {
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
        return SpriteFrame([&] { Sprite(FrameOf(s), 0, 20, 200, 256); });
    };
    auto want = [&](const std::vector<std::pair<int32_t, uint8_t>>& pixels) {
        ScreenModel m(kW640, kH640, kViewBackground);
        for (const auto& [x, colour] : pixels) m.Set(20 + x, (kH640 - 1) - 200, uint8_t(kFirstIndex + colour));
        return m;
    };
    // Two images whose codes have the same length; each drawn first from a
    // set of its own (kept, so that no later set takes its place).
    const std::vector<uint8_t> codesA = {0xFD, 3, 1, 0xFC, 1, 0xFD, 1, 2, 0xFE, 0xFF};
    const std::vector<uint8_t> codesB = {0xFD, 2, 5, 0xFC, 2, 0xFD, 1, 3, 0xFE, 0xFF};
    const std::vector<uint8_t> ownA = withCodes(codesA), ownB = withCodes(codesB);
    const std::vector<uint8_t> imageA = draw(ownA), imageB = draw(ownB);
    ASSERT_NE(imageA, imageB);
    const ScreenModel none = want({});
    ASSERT_NE(imageA, none.px);

    std::vector<uint8_t> s = withCodes(codesA);
    std::vector<uint8_t> got = draw(s);
    EXPECT_EQ(got, imageA) << "first draw";
    got = draw(s);
    EXPECT_EQ(got, imageA) << "drawn again";
    const std::vector<uint8_t> rewritten = withCodes(codesB);
    std::copy(rewritten.begin(), rewritten.end(), s.begin());
    got = draw(s);
    EXPECT_EQ(got, imageB) << "codes rewritten in place";
    // The image's end code where its first row began.
    s[runs] = 0xFF;
    got = draw(s);
    EXPECT_EQ(got, none.px) << "ended before its first row: " << FirstDifference(got, none);
    got = draw(ownA);
    EXPECT_EQ(got, imageA) << "the first set again";
}

// ------------------------------------------------------------------ scale and surfaces

TEST_F(SpritePlacementTest, ScaleByDistance) {
    struct Case {
        int32_t depth;
        uint16_t radius, scale, want;
    };
    const Case cases[] = {
        {100, 600, 256, 0},          // nearer than 256 units
        {-100, 600, 256, 0},         {256, 600, 256, 600 > 1024 ? 1024 : 600},
        {2560, 600, 256, 60},        {2560, 600, 512, 120},
        {256, 6000, 256, 1024},      // capped
        {INT32_MIN, 6000, 256, 0},   {0, 600, 256, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpriteScale(c.depth, c.radius, c.scale), c.want) << c.depth << " " << c.radius << " " << c.scale;
}

// A sprite 100 units in front of the camera has scale 0: every run falls on
// one step of one line.
TEST_F(SpritePlacementTest, AScaleOfZeroDrawsOnePixel) {
    SpriteView(0x13, kW320, kH320);
    const std::vector<uint8_t> set = LoadedSet({FilledImage(40, 30)});
    const uint16_t scale = SpriteScale(100, 600, 256);
    const std::vector<uint8_t> got = SpriteFrame([&] { Sprite(FrameOf(set), 0x2345, 160, 90, scale); });
    EXPECT_EQ(Drawn(got, kW320).size(), 1u);
}

// Surfaces 1..110 are the sprites' own; from the 111th on they share 111,
// which keeps the last sprite's owner.
TEST_F(SpritePlacementTest, TheHundredAndFifteenthSpriteTakesSurface111) {
    SpriteView(0x101, kW640, kH640);
    const std::vector<uint8_t> set = LoadedSet({FilledImage(4, 4)});
    Frame([&] {
        for (uint16_t n = 0; n < 115; ++n) {
            CurrentObjectId = uint16_t(0x100 + n);
            ObjectWorldOffset[2] = 1000 * (n + 1);
            Sprite(FrameOf(set), 0, 5 + (n % 60) * 10, 5 + (n / 60) * 10, 256);
            EXPECT_EQ(StandaloneCounter, std::min<int>(n + 2, 111)) << n;
        }
    });
    EXPECT_EQ(StandaloneSurfaces[110].ownerId, 0x100 + 109);
    EXPECT_EQ(StandaloneSurfaces[111].ownerId, 0x100 + 114);
    EXPECT_EQ(StandaloneSurfaces[111].depth, AsInt16((1000 * 115) >> 5));
    EXPECT_EQ(StandaloneSurfaces[111].colour, 0);
}

// A box wholly outside the view takes no surface and writes nothing; a box
// inside with nothing on the view still takes one.
TEST_F(SpritePlacementTest, OffViewSpritesTakeNoSurface) {
    SpriteView(0x13, kW320, kH320);
    const std::vector<uint8_t> set = LoadedSet({FilledImage(10, 10)});
    std::vector<uint8_t> got;
    Frame([&] {
        Sprite(FrameOf(set), 0x3000, -40, 50, 256);
        Sprite(FrameOf(set), 0x9000, 400, 50, 256);
        Sprite(FrameOf(set), 0x6000, 100, 260, 256);
        Sprite(FrameOf(set), 0xD000, 100, -60, 256);
        EXPECT_EQ(StandaloneCounter, 1);
    });
    EXPECT_TRUE(std::all_of(viewBuffer.begin(), viewBuffer.end(), [](uint8_t b) { return b == kViewBackground; }));
    // Half off the left edge: drawn up to the edge.
    got = SpriteFrame([&] { Sprite(FrameOf(set), 0, 2, 50, 256); });
    EXPECT_EQ(StandaloneCounter, 2);
    const auto drawn = Drawn(got, kW320);
    EXPECT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) EXPECT_LT(x, 7);
}

// ------------------------------------------------------------------ set checks

class BitmapSetCheckTest : public ProgramStateTest {};

TEST_F(BitmapSetCheckTest, RefusesWhatCannotBeDrawnSafely) {
    const std::vector<uint8_t> good = tools::BitmapSetEntry({TestImage(3, 2, {1, 2, 3, 4, 5, 6}), FilledImage(5, 5)});
    std::vector<uint8_t> loaded = good;
    loaded.resize(good.size() + 7 + 2, kFirstIndex);  // the palette-index area
    ASSERT_EQ(CheckBitmapSet(loaded.data(), int32_t(loaded.size())), nullptr);
    const uint32_t frame0 = tools::GetU32(&good[52]);
    const uint32_t header0 = frame0 + tools::GetU32(&good[frame0 + 8]);
    struct Case {
        const char* name;
        size_t at;  // u32 written there, or the set cut to `at` bytes when value is ~0
        uint32_t value;
    };
    const Case cases[] = {
        {"header cut", 20, ~0u},
        {"no frames", 24, 0},
        {"frame table outside", 16, uint32_t(loaded.size()) - 4},
        {"frame outside", 52, uint32_t(loaded.size()) - 20},
        {"header outside", frame0 + 8, uint32_t(loaded.size())},
        {"palette outside", frame0 + 12, uint32_t(loaded.size()) - frame0 - 1},
        {"format 9", frame0 + 32, 9},
        {"257 colours", frame0 + 40, 257},
        {"run data cut", header0 + 16 + 3, ~0u},
        {"frame count past the table", 24, 1000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = loaded;
        if (c.value == ~0u) {
            s.resize(c.at);
        } else {
            for (int i = 0; i < 4; ++i) s[c.at + size_t(i)] = uint8_t(c.value >> (8 * i));
        }
        EXPECT_NE(CheckBitmapSet(s.data(), int32_t(s.size())), nullptr) << c.name;
    }
    BitmapFrame f;
    EXPECT_TRUE(FindBitmapFrame(loaded.data(), int32_t(loaded.size()), 1, f));
    EXPECT_FALSE(FindBitmapFrame(loaded.data(), int32_t(loaded.size()), 2, f));
}

}  // namespace
