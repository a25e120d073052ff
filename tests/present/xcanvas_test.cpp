// XCANVAS: the show path (whole copies while the shadow is out of sync,
// compare-and-copy while it is in sync, plain copies without a shadow),
// the stack, the clip and the erase, the active-bitmap cache across a
// compaction, and the screenshot hook on Alt+O.
#include "lib/present/xcanvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "pc/backend.h"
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

// A back end that folds every frame it is shown at a retrace into one hash.
class FrameHasher : public pc::Backend {
public:
    void retrace(pc::Machine& machine) override {
        for (uint8_t b : pc::captureIndexed(machine).pixels) hash = (hash ^ b) * 0x100000001B3ull;
        ++frames;
    }
    uint64_t hash = 0xCBF29CE484222325ull;
    int frames = 0;
};

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string HashOf(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
    return Hex(hash);
}

// The show path in mode 13h and through the banked window of mode 101h (64 KB
// and 4 KB window steps), pinned by hashes of what the screen and the shadow
// hold after each kind of show and of every frame the batch transitions put
// on the screen: whole copies, separate rectangles out of sync, in sync with
// screen bytes changed behind the canvas's back, without a shadow, and the
// batch slide and box transitions (with the timer running, so interrupts
// and retraces fall inside the shows); and the count of bank calls so far.
TEST_F(XCanvasTest, ShowsInEveryModeAsPinned) {
    struct Case {
        const char* name;
        uint16_t mode;
        uint16_t granularityKb;
        int16_t width, height;
        std::vector<std::string> pinned;
    };
    const Case cases[] = {
        {"13h", 0x13, 64, 320, 200,
         {
             "whole 981dc1001fd7c325 981dc1001fd7c325 banks 0",
             "rectangles in sync 89924deb4bb57987 89924deb4bb57987 banks 0",
             "in sync around pokes 0a3e80dba1f4c950 9bbf4e609c59c5bd banks 0",
             "out of sync 3138bddef53bfd3b 3138bddef53bfd3b banks 0",
             "without a shadow e20c0211849fb101 3138bddef53bfd3b banks 0",
             "slide 7afe858e3b0c1925 7afe858e3b0c1925 banks 0",
             "box 97eb7a087d333725 97eb7a087d333725 banks 0",
             "frames 66 477c106907ed0883",
         }},
        {"101h", 0x101, 64, 640, 480,
         {
             "whole 18fd2086d439fb25 3383f42b308e0f25 banks 9",
             "rectangles in sync 149f5bb369de0241 54aec0bbad0e45c1 banks 12",
             "in sync around pokes f5cadcf394857346 1fdc9b8bb3c2d7bd banks 24",
             "out of sync 980820655f5c8f45 48cbaab6b57a8281 banks 36",
             "without a shadow 384c735bdaf76251 48cbaab6b57a8281 banks 48",
             "slide 7be16f6637179325 7be16f6637179325 banks 246",
             "box 2a6da4b2f5df4325 2a6da4b2f5df4325 banks 392",
             "frames 66 565225d0eae8d1de",
         }},
        {"101h in 4 KB steps", 0x101, 4, 640, 480,
         {
             "whole 18fd2086d439fb25 3383f42b308e0f25 banks 491",
             "rectangles in sync 149f5bb369de0241 54aec0bbad0e45c1 banks 524",
             "in sync around pokes f5cadcf394857346 1fdc9b8bb3c2d7bd banks 591",
             "out of sync 980820655f5c8f45 48cbaab6b57a8281 banks 658",
             "without a shadow 384c735bdaf76251 48cbaab6b57a8281 banks 725",
             "slide 7be16f6637179325 7be16f6637179325 banks 3169",
             "box 2a6da4b2f5df4325 2a6da4b2f5df4325 banks 4481",
             "frames 66 565225d0eae8d1de",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->vga().options.granularityKb = c.granularityKb;
        XVideoSetMode(c.mode);
        XCanvasShutdown();
        ASSERT_EQ(XCanvasInit(8192, c.width, c.height, 1), 1);
        const int16_t w = c.width, h = c.height;
        const XRect whole = Rect(0, 0, w, h);
        std::vector<std::string> got;
        const auto take = [&](const char* what) {
            got.push_back(std::string(what) + " " + HashOf(Screen()) + " " + HashOf(Pixels(XCanvasGetShadow())) +
                          " banks " + std::to_string(machine->vga().counters.bankCalls));
        };
        for (int16_t x = 0; x < w; ++x) XPaintVLine(x, 0, h, int16_t((x * 7 + x / 64) & 0xFF));
        for (int i = 0; i < 3; ++i) {
            XDirtyAdd(&whole);
            XCanvasShow(0);
        }
        take("whole");
        // 15 rectangles of a 5 x 3 grid, some across bank boundaries.
        std::vector<XRect> rects;
        for (int16_t row = 0; row < 3; ++row)
            for (int16_t column = 0; column < 5; ++column) {
                const auto left = int16_t(column * w / 5 + row * 3), top = int16_t(row * h / 3 + column * 5);
                rects.push_back(Rect(left, top, int16_t(left + w / 10 + column), int16_t(top + h / 6 + row)));
            }
        const auto paintRects = [&](int16_t colour) {
            for (size_t k = 0; k < rects.size(); ++k) {
                const XRect& r = rects[k];
                for (int16_t y = r.top; y < r.bottom; y = int16_t(y + 1 + int16_t(k % 3)))
                    XPaintHLine(r.left, y, int16_t(r.right - r.left - int16_t(k % 4)), int16_t(colour + k));
                XDirtyAdd(&r);
            }
        };
        paintRects(40);
        XCanvasShow(0);
        take("rectangles in sync");
        // Screen bytes changed behind the canvas's back survive an in-sync
        // show where the canvas did not change.
        machine->vga().syncWindows();
        uint8_t* memory = machine->vga().memory();
        const uint32_t pitch = machine->vga().pitch();
        for (const XRect& r : rects)
            for (int16_t y = r.top; y < r.bottom; y = int16_t(y + 7))
                memory[uint32_t(y) * pitch + uint32_t(r.left + (y % 11))] = 0xEE;
        machine->vga().syncWindows();
        paintRects(90);
        XCanvasShow(0);
        take("in sync around pokes");
        XCanvasShadowInvalidate();
        paintRects(140);
        XCanvasShow(0);
        take("out of sync");
        XCanvasShadowDisable();
        paintRects(190);
        XCanvasShow(0);
        take("without a shadow");
        XCanvasShadowEnable();
        FrameHasher frames;
        machine->setBackend(&frames);
        for (int16_t type : {4, 22}) {
            for (int16_t x = 0; x < w; ++x) XPaintVLine(x, 0, h, int16_t((x + type * 17) & 0xFF));
            XFadeStartScreen(type, 0, 0, 0, 1);
            XCanvasShow(0);
            XVideoWaitRetrace();
            take(type == 4 ? "slide" : "box");
        }
        machine->setBackend(nullptr);
        got.push_back("frames " + std::to_string(frames.frames) + " " + Hex(frames.hash));
        EXPECT_EQ(got, c.pinned);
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
