// XCANVAS: the show path (whole copies while the shadow is out of sync,
// compare-and-copy while it is in sync, plain copies without a shadow),
// the stack, the clip and the erase, the active-bitmap cache across a
// compaction, and the screenshot hook on Alt+O.
#include "lib/present/xcanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "tests/platform/xio_fixture.h"
#include "tests/present/present_fixture.h"

namespace {

class XCanvasTest : public presenttest::PresentFixture {
protected:
    // Fills the rectangle in the canvas and marks it dirty.
    static void Fill(XRect r, int16_t colour) {
        XPaintFillRect(&r, colour);
        XDirtyAdd(&r);
    }
    // Shows frames until the start-up's full redraw of both pages is over.
    static void Settle() {
        for (int i = 0; i < 3; ++i) XCanvasShow(0);
    }
    uint8_t ScreenAt(int x, int y) { return Screen()[size_t(y) * 320 + size_t(x)]; }
};

TEST_F(XCanvasTest, ShowsCopyWholeOutOfSyncAndOnlyChangedBytesInSync) {
    Settle();
    EXPECT_EQ(XCanvasShadowInSync(), 1);
    const XRect r = Rect(10, 10, 50, 30);
    Fill(r, 7);
    XCanvasShow(0);
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    EXPECT_EQ(Pixels(XCanvasGetShadow()), Pixels(XCanvasGetFront()));

    // A screen byte changed behind the canvas's back inside a dirty
    // rectangle: the in-sync show compares canvas and shadow and leaves it.
    PokeScreen(20, 20, 99);
    XDirtyAdd(&r);
    XCanvasShow(0);
    EXPECT_EQ(ScreenAt(20, 20), 99);

    // Invalidated: the next show copies the rectangle whole.
    XCanvasShadowInvalidate();
    EXPECT_EQ(XCanvasShadowInSync(), 0);
    XDirtyAdd(&r);
    XCanvasShow(0);
    EXPECT_EQ(ScreenAt(20, 20), 7);
    EXPECT_EQ(XCanvasShadowInSync(), 1);

    // And the show after that writes only what changed in the canvas.
    PokeScreen(20, 20, 99);
    XPaintPixel(21, 21, 8);
    XDirtyAdd(&r);
    XCanvasShow(0);
    EXPECT_EQ(ScreenAt(20, 20), 99);
    EXPECT_EQ(ScreenAt(21, 21), 8);
    // Outside every dirty rectangle nothing is written at all.
    PokeScreen(100, 100, 55);
    XCanvasShadowInvalidate();
    Fill(Rect(0, 150, 10, 160), 3);
    XCanvasShow(0);
    EXPECT_EQ(ScreenAt(100, 100), 55);
}

TEST_F(XCanvasTest, WithoutAShadowEveryShowCopiesPlainlyAndTheFlagsStayOff) {
    XCanvasShutdown();
    XCanvasInit(0, 320, 200, 0);
    EXPECT_EQ(XCanvasIsDoubleBuffered(), 0);
    EXPECT_EQ(XCanvasGetShadow(), nullptr);
    uint16_t size = 1;
    EXPECT_EQ(XCanvasGetScratch(&size), 0);
    EXPECT_EQ(size, 0);
    XCanvasShadowEnable();
    XCanvasShadowValidate();
    const XRect r = Rect(0, 0, 8, 8);
    for (int frame = 0; frame < 3; ++frame) {
        PokeScreen(3, 3, 99);
        Fill(r, int16_t(frame + 1));
        XCanvasShow(0);
        EXPECT_EQ(ScreenAt(3, 3), frame + 1) << frame;
        EXPECT_EQ(XCanvasShadowInSync(), 0);
        EXPECT_EQ(XCanvasShadowMaintained(), 0);
    }
}

TEST_F(XCanvasTest, ShowRectShowsNowAndShowRectAtPutsAPartElsewhere) {
    Settle();
    XPaintFillRect(P(Rect(0, 0, 20, 20)), 4);
    XCanvasShowRect(P(Rect(0, 0, 10, 10)));
    EXPECT_EQ(ScreenAt(9, 9), 4);
    EXPECT_EQ(ScreenAt(10, 10), 0);
    // Cut to the drawing clip.
    XCanvasSetClip(P(Rect(0, 0, 15, 15)));
    XCanvasShowRect(P(Rect(0, 0, 20, 20)));
    XCanvasResetClip();
    EXPECT_EQ(ScreenAt(14, 14), 4);
    EXPECT_EQ(ScreenAt(15, 15), 0);
    // Elsewhere on the screen; the shadow gets it at its own place.
    XCanvasShowRectAt(P(Rect(0, 0, 20, 20)), 200, 100);
    EXPECT_EQ(ScreenAt(219, 119), 4);
    EXPECT_EQ(Pixels(XCanvasGetShadow())[19 * 320 + 19], 4);
}

TEST_F(XCanvasTest, TheStackHoldsFourAndTheActiveBitmapGivesTheRectangle) {
    XBitmap bitmaps[5] = {};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(XBmCreate(&bitmaps[i], int16_t(10 + i), int16_t(20 + i)), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(XCanvasPush(&bitmaps[i]), 1) << i;
    EXPECT_EQ(XCanvasGetCurrent(), &bitmaps[3]);
    XRect r{};
    XCanvasGetRect(&r);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 23);
    ExpectCheck("a fifth push", XERR_BOUNDS, "XCANVAS.C", [&] { XCanvasPush(&bitmaps[4]); });
    EXPECT_EQ(XCanvasGetCurrent(), &bitmaps[3]);
    for (int i = 0; i < 4; ++i) XCanvasPop();
    EXPECT_EQ(XCanvasGetCurrent(), XCanvasGetFront());
    XCanvasGetRect(&r);
    EXPECT_EQ(r.right, 320);
    ExpectCheck("a pop too many", XERR_BOUNDS, "XCANVAS.C", [] { XCanvasPop(); });
    for (XBitmap& b : bitmaps) XBmFree(&b);
}

TEST_F(XCanvasTest, EraseFillsWithLogicalBlackOutsideTheClipAndKeepsIt) {
    XPalFill(XPalGetCurrent(), 40, 40, 40, 0, 256);
    XPalSetEntry(XPalGetCurrent(), 0, 0, 0, 7);
    XRemapBuild();
    ASSERT_EQ(XRemapColour(0), 7);
    XPaintFillRect(P(Rect(0, 0, 320, 200)), 5);
    const XRect clip = Rect(10, 10, 20, 20);
    XCanvasSetClip(&clip);
    XCanvasEraseRect(P(Rect(0, 0, 40, 30)));
    XRect after{};
    XCanvasGetClip(&after);
    EXPECT_EQ(after.left, 10);
    EXPECT_EQ(after.bottom, 20);
    const std::vector<uint8_t> canvas = Pixels(XCanvasGetFront());
    EXPECT_EQ(canvas[0], 7);
    EXPECT_EQ(canvas[29 * 320 + 39], 7);
    EXPECT_EQ(canvas[29 * 320 + 40], 5);
    EXPECT_EQ(canvas[30 * 320], 5);
    XCanvasResetClip();
}

TEST_F(XCanvasTest, DrawingStillLandsInTheCanvasAfterACompactionMovedIt) {
    const uint8_t* before = XCanvasActivePixels();
    XDirtyShutdown();  // frees memory below the canvas
    XMemComCompactAll();
    XDirtyInit(64);
    const uint8_t* moved = XCanvasActivePixels();
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, XBmLock(XCanvasGetFront()));
    XBmUnlock(XCanvasGetFront());
    XPaintFillRect(P(Rect(5, 5, 6, 6)), 9);
    EXPECT_EQ(Pixels(XCanvasGetFront())[5 * 320 + 5], 9);
}

int shots = 0;
uint8_t* shotPixels = nullptr;
int16_t shotWidth = 0, shotHeight = 0;
XPalette* shotPalette = nullptr;
void RecordShot(uint8_t* pixels, int16_t width, int16_t height, XPalette* palette) {
    ++shots;
    shotPixels = pixels;
    shotWidth = width;
    shotHeight = height;
    shotPalette = palette;
}

TEST_F(XCanvasTest, AltOCallsTheScreenshotHookWithTheActiveBitmap) {
    shots = 0;
    XCanvasSetScreenshotHook(RecordShot);
    xiotest::scriptFromNow(*machine, {{50, "key down Alt"}, {60, "key press O"}, {70, "key up Alt"}});
    for (int frame = 0; frame < 10 && shots == 0; ++frame) xiotest::frame();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(shotPixels, XCanvasActivePixels());
    EXPECT_EQ(shotWidth, 320);
    EXPECT_EQ(shotHeight, 200);
    EXPECT_EQ(shotPalette, XPalGetCurrent());
    // The pointer's upcalls go away with the module.
    XCanvasShutdown();
    EXPECT_EQ(XUpcalls.screenshot, nullptr);
    EXPECT_EQ(XUpcalls.canvasGetRect, nullptr);
    XCanvasInit(8192, 320, 200, 1);
}

TEST_F(XCanvasTest, PaintedFramesReachTheScreenThroughMergedDirtyRectangles) {
    Settle();
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int16_t((seed >> 16) % n);
    };
    for (int frame = 0; frame < 40; ++frame) {
        for (int k = 0; k < 6; ++k) {
            const int16_t x = next(330) - 5, y = next(210) - 5;
            Fill(Rect(x, y, int16_t(x + next(60)), int16_t(y + next(40))), int16_t(1 + next(250)));
        }
        XCanvasShow(0);
        ASSERT_EQ(Screen(), Pixels(XCanvasGetFront())) << "frame " << frame;
        XTimerWaitFrame();
    }
}

TEST_F(XCanvasTest, ChecksNameTheModule) {
    ExpectCheck("second init", XERR_CREATE_MODULE, "XCANVAS.C", [] { XCanvasInit(0, 320, 200, 1); });
    ExpectCheck("no bitmap", XERR_POINTER, "XCANVAS.C", [] { XCanvasActivate(nullptr); });
    XBitmap empty{};
    ExpectCheck("no pixels", XERR_HANDLE, "XCANVAS.C", [&] { XCanvasActivate(&empty); });
    XCanvasShutdown();
    ExpectCheck("refresh before init", XERR_NOT_CREATED, "XCANVAS.C", [] { XCanvasRefresh(); });
    ExpectCheck("show before init", XERR_NOT_CREATED, "XCANVAS.C", [] { XCanvasShowDirty(nullptr); });
    XCanvasInit(8192, 320, 200, 1);
}

}  // namespace
