// XPAINT: clipping while the list is built, the geometry and command order
// of frames and bevels (seen in the pixels, where later commands win the
// corners), the executor's commands, XOR, and clips that reach beyond the
// canvas.
#include "lib/present/xpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/present/xcanvas.h"
#include "tests/present/present_fixture.h"

namespace {

// Each test paints on the small bitmap and compares it as text, one line per row, with '.' for a
// zero pixel; the later tests clear it between pictures.
class XPaintTest : public presenttest::PresentFixture {
protected:
    // A 12 x 8 canvas of zeros, pushed as the current canvas.
    void SetUp() override {
        PresentFixture::SetUp();
        ASSERT_EQ(XBmCreate(&small, 12, 8), 1);
        XBmErase(&small);
        XCanvasPush(&small);
    }
    void TearDown() override {
        // Pops only while the small bitmap is still current, so a test that changed the canvas
        // stack does not lose someone else's canvas.
        if (XCanvasGetCurrent() == &small) XCanvasPop();
        XBmFree(&small);
        PresentFixture::TearDown();
    }
    std::string Small() { return Picture(&small, Rect(0, 0, 12, 8)); }
    void Clear() { XBmErase(&small); }

    XBitmap small{};
};

TEST_F(XPaintTest, LinesAreCutToTheClipOrDropped) {
    XCanvasSetClip(P(Rect(0, 0, 12, 8)));
    // The line from x -5, 10 long, covers -5..4 and is cut to columns 0..4: five 3s. The column
    // from y -2, 4 long, keeps rows 0 and 1. Each call answers 1 because something was left to
    // paint.
    EXPECT_EQ(XPaintHLine(-5, 1, 10, 3), 1);
    EXPECT_EQ(XPaintVLine(11, -2, 4, 4), 1);
    EXPECT_EQ(XPaintPixel(6, 7, 5), 1);
    EXPECT_EQ(Small(),
              "...........4\n"
              "33333......4\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "......5.....\n");
    Clear();
    // Rect takes left, top, right, bottom with right and bottom exclusive. This clip keeps columns
    // 2..9 and rows 2..5, so y 6 and x 10 already fall outside it. The "left of it" line covers
    // -20..0 and the "column above" covers rows -9..0, so both end before the clip starts.
    XCanvasSetClip(P(Rect(2, 2, 10, 6)));
    const struct {
        const char* what;
        int16_t x, y, length;
        bool vertical;
    } outside[] = {
        {"above", 0, 1, 12, false},       {"at the bottom", 0, 6, 12, false}, {"left of it", -20, 3, 21, false},
        {"right of it", 10, 3, 5, false}, {"empty", 4, 3, 0, false},          {"negative", 8, 3, -3, false},
        {"column left", 1, 0, 8, true},   {"column right", 10, 0, 8, true},   {"column above", 5, -9, 10, true},
    };
    for (const auto& row : outside) {
        EXPECT_EQ(row.vertical ? XPaintVLine(row.x, row.y, row.length, 9) : XPaintHLine(row.x, row.y, row.length, 9), 0)
            << row.what;
        // Nothing is appended either.
        uint16_t list[8] = {};
        int16_t count = 0;
        const XRect clip = Rect(2, 2, 10, 6);
        if (row.vertical)
            XPaintAddVLine(&clip, list, &count, row.x, row.y, row.length, 9);
        else
            XPaintAddHLine(&clip, list, &count, row.x, row.y, row.length, 9);
        EXPECT_EQ(count, 0) << row.what;
    }
    EXPECT_EQ(Small().find_first_not_of(".\n"), std::string::npos);
    // The fill is cut to the clip's columns 2..9 and rows 2..5, even though the rectangle covers
    // the whole bitmap.
    EXPECT_EQ(XPaintFillRect(P(Rect(0, 0, 20, 20)), 7), 1);  // only the clip is filled
    EXPECT_EQ(Small(),
              "............\n"
              "............\n"
              "..77777777..\n"
              "..77777777..\n"
              "..77777777..\n"
              "..77777777..\n"
              "............\n"
              "............\n");
}

TEST_F(XPaintTest, FramesOfOneAndTwoRowsHaveNoSidesAndTheCornersBelongToTopAndBottom) {
    struct Row {
        XRect rect;
        const char* picture;
    };
    // One row gives a single line and two rows give two full lines with no sides. A width of 1
    // gives one column. A zero width paints nothing. Only three rows leave a middle row for the
    // sides.
    const Row rows[] = {
        {Rect(1, 1, 5, 2), "............\n.1111.......\n............\n"},
        {Rect(1, 0, 5, 2), ".1111.......\n.1111.......\n............\n"},
        {Rect(0, 0, 1, 3), "1...........\n1...........\n1...........\n"},
        {Rect(2, 0, 6, 3), "..1111......\n..1..1......\n..1111......\n"},
        {Rect(3, 0, 3, 3), "............\n............\n............\n"},
    };
    for (const Row& row : rows) {
        Clear();
        XPaintFrame(&row.rect, 1);
        EXPECT_EQ(Picture(&small, Rect(0, 0, 12, 3)), row.picture)
            << row.rect.left << "," << row.rect.top << "," << row.rect.right << "," << row.rect.bottom;
    }
    // The edges in their order, seen through colours: sides, bottom, top.
    Clear();
    XPaintBevel(P(Rect(0, 0, 4, 4)), 2, 1, 0);
    EXPECT_EQ(Picture(&small, Rect(0, 0, 5, 4)),
              "2222.\n"
              "1..1.\n"
              "1..1.\n"
              "1111.\n");
}

TEST_F(XPaintTest, BevelsPaintTheirRingsAndFaces) {
    XPaintBevelFilled(P(Rect(0, 0, 4, 4)), 2, 1, 3, 1);  // pressed: the top dark, the bottom light
    XPaintBevelFilled(P(Rect(5, 0, 9, 4)), 2, 1, 3, 0);
    // The pressed flag swaps only the top and bottom colours; in both states the sides take colour
    // 1 and the face fills the inside.
    EXPECT_EQ(Picture(&small, Rect(0, 0, 10, 4)),
              "1111.2222.\n"
              "1331.1331.\n"
              "1331.1331.\n"
              "2222.1111.\n");
    Clear();
    // Double bevel: outer top 5, inner top 4, outer bottom 1, inner bottom 2, face 3.
    XPaintBevel2Filled(P(Rect(0, 0, 6, 7)), 5, 4, 1, 2, 3, 0);
    XPaintBevel2Filled(P(Rect(6, 0, 12, 7)), 5, 4, 1, 2, 3, 1);
    // Pressing swaps outer top with outer bottom and inner top with inner bottom. The outer sides
    // stay 1 and the inner sides stay 2 in both.
    EXPECT_EQ(Picture(&small, Rect(0, 0, 12, 7)),
              "555555111111\n"
              "144441122221\n"
              "123321123321\n"
              "123321123321\n"
              "123321123321\n"
              "122221144441\n"
              "111111555555\n");
    Clear();
    XPaintBevel2(P(Rect(0, 0, 5, 4)), 5, 4, 1, 2, 0);  // unfilled; 4 rows: no inner sides
    EXPECT_EQ(Picture(&small, Rect(0, 0, 6, 4)),
              "55555.\n"
              "14441.\n"
              "12221.\n"
              "11111.\n");
}

TEST_F(XPaintTest, XorTwiceRestoresAndTheExecutorRunsHandMadeLists) {
    // Column x gets colour x*9+1 (1 to 100), so every column is distinct and an XOR change shows
    // wherever it lands.
    for (int16_t x = 0; x < 12; ++x) XPaintVLine(x, 0, 8, int16_t(x * 9 + 1));
    const std::string before = Small();
    XPaintXorRect(P(Rect(1, 1, 11, 7)), 0x5A);
    EXPECT_NE(Small(), before);
    // XOR with the same value is its own inverse, so the second pass restores every pixel the
    // first one changed.
    XPaintXorRect(P(Rect(1, 1, 11, 7)), 0x5A);
    EXPECT_EQ(Small(), before);

    // A list of every command, clipped by hand: a 7-row line runs the
    // four-row steps and the rest.
    Clear();
    // XPAINT_END stops the run, so the fill of the whole bitmap with 1 after it is never executed
    // and no 1s appear.
    const uint16_t list[] = {
        XPAINT_FILL, 1,          1, 5, 2, 6, XPAINT_HLINE, 0,          7,           12, 8, XPAINT_VLINE, 11, 0, 7,
        9,           XPAINT_XOR, 2, 1, 2, 1, 0xFF,         XPAINT_END, XPAINT_FILL, 0,  0, 12,           8,  1};
    XPaintRun(list);
    EXPECT_EQ(Small(),
              "...........9\n"
              ".6ff66.....9\n"
              ".66666.....9\n"
              "...........9\n"
              "...........9\n"
              "...........9\n"
              "...........9\n"
              "888888888888\n");
    // The builders' words.
    uint16_t built[16] = {};
    int16_t count = 0;
    const XRect clip = Rect(0, 0, 12, 8);
    // Rect(-3, 2, 4, 20) is clipped to columns 0..3 and rows 2..7. It is stored as x 0, y 2, width
    // 4, height 6 and colour 6, and XPaintEnd adds the 0 word.
    XPaintAddFill(&clip, built, &count, P(Rect(-3, 2, 4, 20)), 6);
    XPaintAddXor(&clip, built, &count, P(Rect(9, 9, 10, 10)), 1);  // outside: nothing
    XPaintEnd(built, &count);
    EXPECT_EQ(std::vector<uint16_t>(built, built + count), (std::vector<uint16_t>{XPAINT_FILL, 0, 2, 4, 6, 6, 0}));
}

TEST_F(XPaintTest, AClipBeyondTheCanvasNeverWritesOutsideItsPixels) {
    // A 10 x 6 bitmap with 64 guard bytes before and after its pixels.
    XBitmap guarded{};
    // The 128 extra bytes go to the allocation, and the offset of 64 places the 60 pixels at bytes
    // 64..123, leaving 64 guard bytes on each side.
    ASSERT_EQ(XBmAlloc(&guarded, 10, 6, 128), 1);
    uint8_t* all = static_cast<uint8_t*>(XMemHdlLock(guarded.data));
    std::fill(all, all + 60 + 128, uint8_t(0xEE));
    XMemHdlUnlock(guarded.data);
    XBmSetOffset(&guarded, 64);
    XCanvasPush(&guarded);
    const XRect huge = Rect(-50, -50, 300, 300);
    XCanvasSetClip(&huge);
    XRect stored{};
    XCanvasGetClip(&stored);
    EXPECT_EQ(stored.right, 300);  // stored as given
    XRect r = Rect(-100, 2, 200, 3);
    EXPECT_EQ(XCanvasClipRect(&r), 1);
    EXPECT_EQ(r.left, -50);  // cut by the stored clip only
    EXPECT_EQ(r.right, 200);

    // Every call below is given a clip or rectangle reaching past the bitmap, and the guard bytes
    // checked after the pop show whether any write escaped the 60 pixels.
    XPaintFillRect(&huge, 1);
    XPaintHLine(-40, 5, 200, 2);
    XPaintVLine(9, -40, 200, 3);
    XPaintXorRect(&huge, 4);
    XPaintBevel2Filled(&huge, 1, 2, 3, 4, 5, 0);
    XCanvasDrawBitmap(&small, -3, -3);
    XCanvasEraseRect(&huge);
    // The frame's left and top edges fall at -1, off the bitmap, so pixel (0,0) lies inside the
    // frame and keeps its erased 0.
    XPaintFrame(P(Rect(-1, -1, 10, 6)), 6);
    XCanvasPop();
    all = static_cast<uint8_t*>(XMemHdlLock(guarded.data));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(all[i], 0xEE) << "before, byte " << i;
    for (int i = 64 + 60; i < 64 + 60 + 64; ++i) EXPECT_EQ(all[i], 0xEE) << "after, byte " << i;
    EXPECT_EQ(all[64 + 6 * 10 - 1], 6);  // the frame's bottom edge and right side are inside
    EXPECT_EQ(all[64], 0);               // erased
    XMemHdlUnlock(guarded.data);
    XBmFree(&guarded);
}

TEST_F(XPaintTest, AMissingListFailsTheCheck) {
    int16_t count = 0;
    const XRect clip = Rect(0, 0, 12, 8);
    // ExpectCheck expects the error code and the module name that the failed check reports.
    ExpectCheck("no list", XERR_POINTER, "XPAINT.C", [&] { XPaintAddHLine(&clip, nullptr, &count, 0, 0, 1, 1); });
    ExpectCheck("no count", XERR_POINTER, "XPAINT.C", [&] { XPaintEnd(nullptr, nullptr); });
}

}  // namespace
