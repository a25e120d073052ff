// Screen areas: the save and restore pair and its clipping, the quadrilateral
// warp with its edge tables, and the silhouette spans of the title crawl.
#include "game/front/screenarea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/platform/xbm.h"
#include "tests/present/present_fixture.h"

namespace {

constexpr uint8_t kBack = 238;  // the canvas before drawing; no picture uses it

class ScreenAreaTest : public presenttest::PresentFixture {
protected:
    static constexpr int kWidth = 320, kHeight = 200;

    // The front canvas, filled by f(x, y).
    template <typename F>
    static void PaintCanvas(F f) {
        XBitmap* front = XCanvasGetFront();
        uint8_t* p = XBmLock(front);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = static_cast<uint8_t>(f(x, y));
        XBmUnlock(front);
    }
    static std::vector<uint8_t> Canvas() { return Pixels(XCanvasGetFront()); }
    static uint8_t At(const std::vector<uint8_t>& canvas, int x, int y) { return canvas[size_t(y * kWidth + x)]; }

    // A handle of `bytes` bytes filled by f(i).
    template <typename F>
    static XHandle Handle(int32_t bytes, F f) {
        const XHandle h = XMemHdlAlloc(bytes, XMEM_TYPE_ANY);
        EXPECT_NE(h, 0);
        auto* p = static_cast<uint8_t*>(XMemHdlLock(h));
        for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(f(i));
        XMemHdlUnlock(h);
        return h;
    }
    static std::vector<uint8_t> Bytes(XHandle h) {
        const auto* p = static_cast<const uint8_t*>(XMemHdlLock(h));
        std::vector<uint8_t> bytes(p, p + XMemHdlSize(h));
        XMemHdlUnlock(h);
        return bytes;
    }
};

// ------------------------------------------------------------------ save and restore

// Bitmap and canvas patterns that tell every pixel apart from its
// neighbours and from kBack.
uint8_t BitmapPixel(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 200); }
uint8_t CanvasPixel(int x, int y) { return static_cast<uint8_t>(1 + (x * 3 + y * 29) % 230); }

struct CopyCase {
    const char* what;
    int16_t width, height;  // of the bitmap
    int32_t handleBytes;    // 0: width x height
    XRect rect;             // of the bitmap
    int16_t x, y;
    XRect clip;      // of the canvas
    int16_t result;  // of both
    XRect screen;    // the canvas area concerned (when the result is 1)
};

const XRect kWhole{0, 0, 200, 320};

// {top, left, bottom, right} as XRect stores them; written left, top,
// right, bottom below for reading.
constexpr XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

const CopyCase kCopyCases[] = {
    {"wholly inside", 20, 10, 0, R(0, 0, 20, 10), 30, 40, kWhole, 1, R(30, 40, 50, 50)},
    {"a 320 x 100 bitmap at y 150 keeps its first 50 rows", 320, 100, 0, R(0, 0, 320, 100), 0, 150, kWhole, 1,
     R(0, 150, 320, 200)},
    {"a 320 x 100 bitmap at y 200 is wholly below", 320, 100, 0, R(0, 0, 320, 100), 0, 200, kWhole, 0, {}},
    {"a rectangle larger than its bitmap is cut to it", 10, 8, 0, R(0, 0, 30, 30), 100, 50, kWhole, 1,
     R(100, 50, 110, 58)},
    {"a rectangle starting before its bitmap", 10, 8, 0, R(-4, -2, 6, 6), 100, 50, kWhole, 1, R(104, 52, 110, 58)},
    {"left of and above the canvas", 20, 10, 0, R(0, 0, 20, 10), -5, -3, kWhole, 1, R(0, 0, 15, 7)},
    {"right of and below the canvas", 20, 10, 0, R(0, 0, 20, 10), 310, 195, kWhole, 1, R(310, 195, 320, 200)},
    {"cut by the canvas clip", 20, 10, 0, R(0, 0, 20, 10), 30, 40, R(35, 42, 45, 100), 1, R(35, 42, 45, 50)},
    {"an inner part of the bitmap", 20, 10, 0, R(5, 2, 15, 8), 0, 0, kWhole, 1, R(0, 0, 10, 6)},
    {"wholly outside the canvas clip", 20, 10, 0, R(0, 0, 20, 10), 300, 190, R(0, 0, 100, 100), 0, {}},
    {"an empty rectangle", 20, 10, 0, R(4, 4, 4, 9), 30, 40, kWhole, 0, {}},
    {"a clip beyond the canvas counts only where it meets the canvas", 20, 10, 0, R(0, 0, 20, 10), 0, 200,
     R(0, 0, 320, 400), 0, {}},
    {"a handle too small for the bitmap's size", 20, 10, 150, R(0, 0, 20, 10), 30, 40, kWhole, 0, {}},
};

bool Inside(const XRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST_F(ScreenAreaTest, RestoreDrawsTheClippedPartOfTheBitmapAndNothingElse) {
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.what);
        const int32_t bytes = c.handleBytes != 0 ? c.handleBytes : int32_t{c.width} * c.height;
        const XHandle h = Handle(bytes, [&](int32_t i) { return BitmapPixel(i % c.width, i / c.width); });
        PaintCanvas([](int, int) { return kBack; });
        XCanvasSetClip(&c.clip);
        EXPECT_EQ(RestoreScreenRect(h, &c.rect, c.x, c.y, c.width, c.height), c.result);
        XCanvasResetClip();
        const std::vector<uint8_t> canvas = Canvas();
        const int dx = c.x - c.rect.left, dy = c.y - c.rect.top;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool drawn = c.result == 1 && Inside(c.screen, x, y);
                const uint8_t expected = drawn ? BitmapPixel(x - dx, y - dy) : kBack;
                if (At(canvas, x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(At(canvas, x, y)) << " instead of "
                                  << int(expected);
            }
        EXPECT_EQ(wrong, 0);
        XMemHdlFree(h);
    }
}

TEST_F(ScreenAreaTest, SaveWritesTheClippedPartOfTheBitmapAndNotOneByteMore) {
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.what);
        // Handles are whole 16-byte pieces: the bytes after width x height
        // are there to be spoilt.
        const int32_t bytes = c.handleBytes != 0 ? c.handleBytes : int32_t{c.width} * c.height + 16;
        const XHandle h = Handle(bytes, [](int32_t) { return kBack; });
        PaintCanvas(CanvasPixel);
        XCanvasSetClip(&c.clip);
        EXPECT_EQ(SaveScreenRect(h, &c.rect, c.x, c.y, c.width, c.height), c.result);
        XCanvasResetClip();
        const std::vector<uint8_t> bitmap = Bytes(h);
        const int dx = c.x - c.rect.left, dy = c.y - c.rect.top;
        int wrong = 0;
        for (int32_t i = 0; i < bytes; ++i) {
            const int x = i % c.width, y = i / c.width;
            const bool written = c.result == 1 && y < c.height && Inside(c.screen, x + dx, y + dy);
            const uint8_t expected = written ? CanvasPixel(x + dx, y + dy) : kBack;
            if (bitmap[size_t(i)] != expected && wrong++ < 3)
                ADD_FAILURE() << "byte " << i << ": " << int(bitmap[size_t(i)]) << " instead of " << int(expected);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Canvas(), [] {
            std::vector<uint8_t> v(size_t(kWidth * kHeight));
            for (int i = 0; i < kWidth * kHeight; ++i) v[size_t(i)] = CanvasPixel(i % kWidth, i / kWidth);
            return v;
        }()) << "the canvas is only read";
        XMemHdlFree(h);
    }
}

TEST_F(ScreenAreaTest, ASavedAreaComesBackAfterBeingDrawnOver) {
    PaintCanvas(CanvasPixel);
    const std::vector<uint8_t> before = Canvas();
    const XHandle h = Handle(60 * 24, [](int32_t) { return 0; });
    const XRect part = R(0, 0, 60, 24);
    ASSERT_EQ(SaveScreenRect(h, &part, 100, 80, 60, 24), 1);
    const XRect over = R(90, 70, 170, 110);
    XPaintFillRect(&over, 5);
    ASSERT_EQ(RestoreScreenRect(h, &part, 100, 80, 60, 24), 1);
    const std::vector<uint8_t> after = Canvas();
    for (int y = 70; y < 110; ++y)
        for (int x = 90; x < 170; ++x)
            EXPECT_EQ(At(after, x, y), Inside(R(100, 80, 160, 104), x, y) ? At(before, x, y) : 5)
                << x << ", " << y;
    XMemHdlFree(h);
}

// ------------------------------------------------------------------ edge tables

TEST_F(ScreenAreaTest, EdgeTablesStepEvenlyAndStopShortOfTheEnd) {
    struct Case {
        int16_t count, from, to;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {4, 0, 4, {0, 1, 2, 3}},
        {3, 7, 7, {7, 7, 7}},
        {4, 3, -1, {3, 2, 1, 0}},
        {4, 0, 2, {0, 0, 1, 1}},     // shallow: half a step per entry
        {2, 0, 10, {0, 7}},          // steep: whole steps, rounded from the middle
        {3, 100, 94, {100, 97, 95}},
        {0, 1, 9, {}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> table(8, -99);
        FillEdgeTable(table.data(), c.count, c.from, c.to);
        std::vector<int16_t> expected = c.expected;
        expected.resize(8, -99);
        EXPECT_EQ(table, expected) << c.count << " from " << c.from << " to " << c.to;
    }
}

// ------------------------------------------------------------------ warp

class WarpTest : public ScreenAreaTest {
protected:
    // A 40 x 30 picture (rows of 40 bytes) whose source rectangle is
    // columns 8..23 and rows 4..15; texels of 0 on a diagonal stripe.
    static constexpr int16_t kPitch = 40;
    const XRect source = R(8, 4, 24, 16);
    std::vector<uint8_t> picture = [] {
        std::vector<uint8_t> p(40 * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) p[size_t(y * 40 + x)] = (x + y) % 5 == 0 ? 0 : BitmapPixel(x, y);
        return p;
    }();
    uint8_t Texel(int u, int v) const { return picture[size_t(v * kPitch + u)]; }

    void Warp(XQuad quad) {
        PaintCanvas([](int, int) { return kBack; });
        WarpQuad(picture.data(), &quad, &source, kPitch, 30);
    }
    // The canvas against expected(x, y) (kBack where nothing is drawn);
    // names the first few differences.
    template <typename F>
    void ExpectCanvas(F expected) {
        const std::vector<uint8_t> canvas = Canvas();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(canvas, x, y) != expected(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(At(canvas, x, y)) << " instead of "
                                  << int(expected(x, y));
        EXPECT_EQ(wrong, 0);
    }
    // The source rectangle placed at (x, y) unchanged, texel 0 see-through.
    auto Placed(int left, int top) const {
        return [this, left, top](int x, int y) -> uint8_t {
            const int u = x - left + source.left, v = y - top + source.top;
            if (u < source.left || u >= source.right || v < source.top || v >= source.bottom) return kBack;
            return Texel(u, v) != 0 ? Texel(u, v) : kBack;
        };
    }
    static XQuad Quad(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
        XQuad q{};
        XQuadSet(&q, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int16_t(x3),
                 int16_t(y3));
        return q;
    }
    // The source rectangle's own corners moved to (x, y).
    static XQuad Identity(int x, int y) { return Quad(x, y, x + 15, y, x + 15, y + 11, x, y + 11); }
};

TEST_F(WarpTest, TheRectanglesOwnCornersDrawThePictureUnchangedWithTexelZeroSeeThrough) {
    Warp(Identity(50, 60));
    ExpectCanvas(Placed(50, 60));
}

TEST_F(WarpTest, MirroredAndStretchedQuadsMapTexelsExactly) {
    Warp(Quad(65, 60, 50, 60, 50, 71, 65, 71));
    ExpectCanvas([&](int x, int y) -> uint8_t {
        return Placed(50, 60)(50 + 65 - x, y);
    });
    // Twice as wide: every texel covers two pixels of its row.
    Warp(Quad(50, 60, 81, 60, 81, 71, 50, 71));
    ExpectCanvas([&](int x, int y) -> uint8_t {
        if (x < 50 || x > 81 || y < 60 || y > 71) return kBack;
        return Placed(50, 60)(50 + (x - 50) / 2, y);
    });
    // One and a half times as wide: pixel k shows texel 2k / 3, exactly on
    // every third pixel.
    Warp(Quad(50, 60, 73, 60, 73, 71, 50, 71));
    ExpectCanvas([&](int x, int y) -> uint8_t {
        if (x < 50 || x > 73 || y < 60 || y > 71) return kBack;
        return Placed(50, 60)(50 + 2 * (x - 50) / 3, y);
    });
    // 16 texels into 7 pixels: 16 / 7 texels a pixel, the remainder 2
    // carried until it reaches 7; the mirrored shape steps the other way.
    const int forwards[7] = {0, 2, 4, 6, 9, 11, 13};
    Warp(Quad(50, 60, 56, 60, 56, 71, 50, 71));
    ExpectCanvas([&](int x, int y) -> uint8_t {
        if (x < 50 || x > 56 || y < 60 || y > 71) return kBack;
        return Placed(50, 60)(50 + forwards[x - 50], y);
    });
    Warp(Quad(56, 60, 50, 60, 50, 71, 56, 71));
    ExpectCanvas([&](int x, int y) -> uint8_t {
        if (x < 50 || x > 56 || y < 60 || y > 71) return kBack;
        return Placed(50, 60)(65 - forwards[x - 50], y);
    });
}

TEST_F(WarpTest, AShapeWithoutHeightDrawsNothing) {
    Warp(Quad(10, 50, 100, 50, 120, 50, 20, 50));
    ExpectCanvas([](int, int) { return kBack; });
}

TEST_F(WarpTest, TheBriefingRoomsQuadFillsItsOutlineRowByRow) {
    // Every row between the top and bottom corners gets one unbroken run of
    // drawn-or-see-through pixels inside the shape's bounding box.
    picture.assign(picture.size(), 9);
    Warp(Quad(34, 50, 127, 58, 125, 106, 36, 120));
    const std::vector<uint8_t> canvas = Canvas();
    for (int y = 0; y < kHeight; ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < kWidth; ++x)
            if (At(canvas, x, y) == 9) {
                if (first < 0) first = x;
                last = x;
                ++count;
            }
        if (y < 50 || y > 120) {
            EXPECT_EQ(count, 0) << "row " << y;
            continue;
        }
        ASSERT_GT(count, 0) << "row " << y;
        EXPECT_EQ(count, last - first + 1) << "row " << y;
        EXPECT_GE(first, 34) << "row " << y;
        EXPECT_LE(last, 127) << "row " << y;
    }
    // The top row is the top corner alone; the widest rows span both sides.
    EXPECT_EQ(At(canvas, 34, 50), 9);
    EXPECT_EQ(At(canvas, 35, 50), kBack);
    EXPECT_EQ(At(canvas, 36, 100), 9);
    EXPECT_EQ(At(canvas, 125, 100), 9);
}

TEST_F(WarpTest, ShapesLeavingTheCanvasAreCutToIt) {
    struct Case {
        const char* what;
        int x, y;
    };
    for (const Case& c : {Case{"above and left", -8, -6}, Case{"below and right", 310, 195},
                          Case{"far below", 100, 199}, Case{"far left", -15, 100}}) {
        SCOPED_TRACE(c.what);
        Warp(Identity(c.x, c.y));
        ExpectCanvas(Placed(c.x, c.y));
    }
    // 200 rows are drawn, even when most of them lie below the canvas.
    picture.assign(picture.size(), 9);
    Warp(Quad(10, 150, 25, 150, 25, 349, 10, 349));
    const std::vector<uint8_t> canvas = Canvas();
    for (int y = 0; y < kHeight; ++y) EXPECT_EQ(At(canvas, 17, y), y >= 150 ? 9 : kBack) << "row " << y;
}

TEST_F(WarpTest, AShapeTallerThan200RowsDrawsNothing) {
    picture.assign(picture.size(), 9);
    Warp(Quad(10, 0, 25, 0, 25, 199, 10, 199));
    EXPECT_EQ(Canvas()[size_t(199 * kWidth + 17)], 9) << "200 rows draw";
    Warp(Quad(10, 0, 25, 0, 25, 200, 10, 200));
    ExpectCanvas([](int, int) { return kBack; });
    Warp(Quad(10, -100, 25, -100, 25, 150, 10, 150));
    ExpectCanvas([](int, int) { return kBack; });
}

TEST_F(WarpTest, TooLittleScratchMemoryIsReportedAndDrawsNothing) {
    XCanvasShutdown();
    ASSERT_EQ(XCanvasInit(kWarpScratchBytes - 1, 320, 200, 1), 1);
    testing::internal::CaptureStderr();
    Warp(Identity(50, 60));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error:  Clip buffer too small\n");
    ExpectCanvas([](int, int) { return kBack; });
    XCanvasShutdown();
    ASSERT_EQ(XCanvasInit(kWarpScratchBytes, 320, 200, 1), 1);
    testing::internal::CaptureStderr();
    Warp(Identity(50, 60));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ExpectCanvas(Placed(50, 60));
}

// ------------------------------------------------------------------ silhouette spans

class MaskSpanTest : public ScreenAreaTest {
protected:
    // The crawl's step tables for a row w pixels wide.
    static int16_t Step(int w) { return static_cast<int16_t>(320 / w - 1); }
    static uint16_t Fraction(int w) { return static_cast<uint16_t>((320 % w) * 65536 / w); }

    // A 320 x 200 source whose row 37 is lit at the given columns (value
    // 1..), everything else 0.
    static std::vector<uint8_t> SourceRow(const std::vector<int>& columns) {
        std::vector<uint8_t> source(320 * 200);
        for (int c : columns) source[size_t(37 * 320 + c)] = static_cast<uint8_t>(1 + c % 200);
        return source;
    }
    // Draws one crawl row w wide at screen row y in colour 96; the columns
    // that got the colour.
    std::vector<int> Span(const std::vector<uint8_t>& source, int w, int y) {
        PaintCanvas([](int, int) { return kBack; });
        DrawScaledMaskSpan(source.data(), 0, 37, Step(w), Fraction(w), int16_t(160 - w / 2), int16_t(y),
                           int16_t(w), 96);
        const std::vector<uint8_t> canvas = Canvas();
        std::vector<int> lit;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (canvas[size_t(i)] == kBack) continue;
            EXPECT_EQ(i / kWidth, y) << "only its own row";
            EXPECT_EQ(canvas[size_t(i)], 96);
            lit.push_back(i % kWidth);
        }
        return lit;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
};

TEST_F(MaskSpanTest, ACrawlRowSamplesTheWholeSourceRowAcrossItsWidth) {
    std::vector<int> all = Range(0, 319);
    // 220 pixels from column 50: a solid source row gives a solid span.
    EXPECT_EQ(Span(SourceRow(all), 220, 150), Range(50, 269));
    // Its first pixel reads source column 0 and its last column 318.
    EXPECT_EQ(Span(SourceRow({0, 318}), 220, 150), (std::vector<int>{50, 269}));
    EXPECT_EQ(Span(SourceRow({319}), 220, 150), std::vector<int>{});
    // 6 pixels from column 157 read columns 0, 53, 106, 160, 213 and 266.
    const std::vector<int> read = {0, 53, 106, 160, 213, 266};
    EXPECT_EQ(Span(SourceRow(read), 6, 43), Range(157, 162));
    std::vector<int> others;
    for (int c : all)
        if (std::find(read.begin(), read.end(), c) == read.end()) others.push_back(c);
    EXPECT_EQ(Span(SourceRow(others), 6, 43), std::vector<int>{});
    // The full width reads column for column.
    EXPECT_EQ(Span(SourceRow({0, 7, 319}), 320, 199), (std::vector<int>{0, 7, 319}));
}

TEST_F(MaskSpanTest, PixelsOutsideTheCanvasAreLeftOut) {
    const std::vector<uint8_t> source = SourceRow(Range(0, 319));
    PaintCanvas([](int, int) { return kBack; });
    DrawScaledMaskSpan(source.data(), 0, 37, 0, 0, -5, 10, 20, 96);
    DrawScaledMaskSpan(source.data(), 0, 37, 0, 0, 310, 20, 20, 96);
    DrawScaledMaskSpan(source.data(), 0, 37, 0, 0, 10, 200, 20, 96);
    DrawScaledMaskSpan(source.data(), 0, 37, 0, 0, 10, -1, 20, 96);
    const std::vector<uint8_t> canvas = Canvas();
    int lit = 0;
    for (uint8_t b : canvas) lit += b == 96 ? 1 : 0;
    EXPECT_EQ(lit, 15 + 10);
    EXPECT_EQ(At(canvas, 0, 10), 96);
    EXPECT_EQ(At(canvas, 14, 10), 96);
    EXPECT_EQ(At(canvas, 319, 20), 96);

    // A crawl row cut at the left edge reads the source as it would whole.
    std::vector<int> sparse;
    for (int c = 0; c < 320; ++c)
        if ((c * c + c / 7) % 5 < 2) sparse.push_back(c);  // no period
    std::vector<int> whole = Span(SourceRow(sparse), 220, 150), cut;
    for (int c : whole)
        if (c - 110 >= 0) cut.push_back(c - 110);
    PaintCanvas([](int, int) { return kBack; });
    DrawScaledMaskSpan(SourceRow(sparse).data(), 0, 37, Step(220), Fraction(220), -60, 150, 220, 96);
    const std::vector<uint8_t> after = Canvas();
    std::vector<int> columns;
    for (int c = 0; c < kWidth; ++c)
        if (At(after, c, 150) == 96) columns.push_back(c);
    EXPECT_EQ(columns, cut);
}

}  // namespace
