// XCURSOR: the shapes, hiding and showing, the two ways of drawing around a
// show, hot-spot changes, and the cursor following scripted pointer motion
// while the canvas changes, always leaving the screen equal to the canvas
// with the cursor over it.
#include "lib/present/xcursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "tests/platform/xio_fixture.h"
#include "tests/present/present_fixture.h"

namespace {

// The arrow: '.' see-through, 'o' 2, '#' 15.
const char* const kArrow[16] = {
    "oo..............", "o#o.............", "o##o............", "o###o...........",
    "o####o..........", "o#####o.........", "o######o........", "o#######o.......",
    "o########o......", "o######oo.......", "o####oo.........", "o##oo...........",
    "ooo.............", "................", "................", "................",
};

uint8_t ArrowPixel(int x, int y) {
    const char c = kArrow[y][x];
    return c == 'o' ? 2 : c == '#' ? 15 : 0;
}

class XCursorTest : public presenttest::PresentFixture {
protected:
    // A canvas of colours 20 to 89 (none of the arrow's), shown whole, and
    // the arrow selected.
    void SetUp() override {
        PresentFixture::SetUp();
        for (int16_t y = 0; y < 200; ++y) XPaintHLine(0, y, 320, int16_t(20 + (y * 7) % 70));
        for (int i = 0; i < 3; ++i) XCanvasShow(0);
        XCursorSetShape(XCURSOR_ARROW);
    }
    // The canvas with the arrow's corner at (x, y).
    static std::vector<uint8_t> CanvasWithArrowAt(int x, int y) {
        std::vector<uint8_t> expected = Pixels(XCanvasGetFront());
        for (int dy = 0; dy < 16; ++dy)
            for (int dx = 0; dx < 16; ++dx)
                if (ArrowPixel(dx, dy) != 0 && x + dx >= 0 && x + dx < 320 && y + dy >= 0 && y + dy < 200)
                    expected[size_t(y + dy) * 320 + size_t(x + dx)] = ArrowPixel(dx, dy);
        return expected;
    }
    // Where the screen shows the arrow: the top-left of the pixels that
    // differ from the canvas (the arrow's first row and column are drawn);
    // (-1, -1) when none differ.
    std::pair<int, int> ArrowCorner() {
        const std::vector<uint8_t> screen = Screen(), canvas = Pixels(XCanvasGetFront());
        int x = -1, y = -1;
        for (int i = 0; i < 320 * 200; ++i) {
            if (screen[size_t(i)] == canvas[size_t(i)]) continue;
            if (y < 0) y = i / 320;
            if (x < 0 || i % 320 < x) x = i % 320;
        }
        return {x, y};
    }
};

TEST_F(XCursorTest, ShapesAreTheTablesAndAnyOtherIsBlank) {
    XCursorMoveTo(100, 50);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(100, 50));
    XCursorSetShape(XCURSOR_BUSY);
    XCursorForceRedraw();
    XCursorMoveTo(100, 50);
    const std::vector<uint8_t> screen = Screen();
    EXPECT_EQ(screen[50 * 320 + 102], 2);              // 'o' at row 0, column 2
    EXPECT_EQ(screen[57 * 320 + 102], 1);              // 'x' at row 7, column 2
    EXPECT_EQ(screen[57 * 320 + 101], 15);             // '#'
    EXPECT_EQ(screen[50 * 320 + 100], 20 + 350 % 70);  // see-through
    // Shape 2: drawn and erased as usual, nothing shows.
    XCursorSetShape(2);
    XCursorForceRedraw();
    XCursorMoveTo(100, 50);
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    XCursorMoveTo(10, 10);
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
}

TEST_F(XCursorTest, ShowOnAVisibleCursorHidesItUntilAMatchingHide) {
    XCursorMoveTo(100, 100);
    EXPECT_EQ(XCursorIsVisible(), 1);
    XCursorShow();
    EXPECT_EQ(XCursorIsVisible(), 0);
    XCursorMoveTo(120, 120);  // erased, not drawn
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    XCursorHide();
    EXPECT_EQ(XCursorIsVisible(), 1);
    XCursorMoveTo(120, 120);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(120, 120));
    // Disabled, the pointer update leaves it alone; enabled again it shows.
    XCursorDisable();
    EXPECT_EQ(XCursorIsEnabled(), 0);
    EXPECT_EQ(XUpcallCursorIsEnabled(), 0);
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    XCursorEnable();
    EXPECT_EQ(Screen(), CanvasWithArrowAt(120, 120));
}

TEST_F(XCursorTest, MovesWhileHiddenChangeNothingAndTheShowDrawsAtTheLastDrawnPlace) {
    XCursorMoveTo(100, 100);
    XCursorHide();
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    XCursorMoveTo(150, 50);
    XCursorMoveTo(20, 180);
    EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
    XCursorShow();
    EXPECT_EQ(Screen(), CanvasWithArrowAt(100, 100));
    XCursorMoveTo(20, 180);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(20, 180));
}

TEST_F(XCursorTest, AShowDrawsTheCursorThroughTheCanvasAndLeavesTheCanvasAndShadowWithout) {
    XCursorMoveTo(100, 100);
    const std::vector<uint8_t> canvas = Pixels(XCanvasGetFront());
    // The area under the cursor changes and is shown.
    XRect r = Rect(90, 90, 130, 130);
    XPaintFillRect(&r, 77);
    XDirtyAdd(&r);
    XCanvasShow(0);
    EXPECT_NE(Pixels(XCanvasGetFront()), canvas);
    EXPECT_EQ(Pixels(XCanvasGetFront())[100 * 320 + 100], 77);  // the canvas holds no cursor
    EXPECT_EQ(Pixels(XCanvasGetShadow()), Pixels(XCanvasGetFront()));
    EXPECT_EQ(Screen(), CanvasWithArrowAt(100, 100));
    // The next move restores the newly shown picture, not the old one.
    XCursorMoveTo(200, 150);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(200, 150));
}

TEST_F(XCursorTest, AHotSpotChangeLeavesNoDebris) {
    XCursorMoveTo(100, 100);
    XCursorSetHotSpot(8, 6);
    int16_t hx = 0, hy = 0;
    XCursorGetHotSpot(&hx, &hy);
    EXPECT_EQ(hx, 8);
    EXPECT_EQ(hy, 6);
    XCursorMoveTo(100, 100);  // the pending redraw moves the image
    EXPECT_EQ(Screen(), CanvasWithArrowAt(92, 94));
    XCursorMoveTo(200, 150);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(192, 144));
    // Across a show too: drawn into the canvas, then the hot spot changes.
    XCursorSetHotSpot(0, 0);
    XCursorBeginShow();
    XCursorSetHotSpot(4, 4);
    XCursorEndShow();
    XCursorMoveTo(50, 50);
    EXPECT_EQ(Screen(), CanvasWithArrowAt(46, 46));
    EXPECT_EQ(Pixels(XCanvasGetShadow()), Pixels(XCanvasGetFront()));
}

TEST_F(XCursorTest, TheCursorFollowsScriptedPointerMotionOverChangingFrames) {
    XIoSetPointer(60, 60);
    XCursorMoveTo(60, 60);
    std::vector<std::pair<int, std::string>> script;
    for (int i = 0; i < 40; ++i) script.push_back({30 + 25 * i, i % 10 < 5 ? "mouse move 5 2" : "mouse move -4 3"});
    xiotest::scriptFromNow(*machine, script);
    for (int frame = 0; frame < 60; ++frame) {
        XIoPoll();
        // The canvas changes under and around the cursor.
        XRect r = Rect(int16_t((frame * 13) % 280), int16_t((frame * 7) % 170), 0, 0);
        r.right = int16_t(r.left + 40);
        r.bottom = int16_t(r.top + 30);
        XPaintFillRect(&r, int16_t(100 + frame));
        XDirtyAdd(&r);
        XCanvasShow(0);
        const auto [x, y] = ArrowCorner();
        ASSERT_GE(x, 0) << "frame " << frame;
        ASSERT_EQ(Screen(), CanvasWithArrowAt(x, y)) << "frame " << frame;
        XTimerWaitFrame();
    }
    // At rest the cursor is where the pointer is.
    for (int frame = 0; frame < 3; ++frame) xiotest::frame();
    EXPECT_EQ(Screen(), CanvasWithArrowAt(XIoPointerX(), XIoPointerY()));
    EXPECT_NE(XIoPointerX(), 60);
}

TEST_F(XCursorTest, ChecksNameTheModuleAndTheUpcallsFollowTheModule) {
    EXPECT_EQ(XUpcalls.cursorMoveTo, &XCursorMoveTo);
    ExpectCheck("second init", XERR_CREATE_MODULE, "XCURSOR.C", [] { XCursorInit(); });
    XCursorShutdown();
    EXPECT_EQ(XUpcalls.cursorIsEnabled, nullptr);
    EXPECT_EQ(XUpcalls.cursorMoveTo, nullptr);
    EXPECT_EQ(XUpcalls.cursorSetShape, nullptr);
    ExpectCheck("shape before init", XERR_NOT_CREATED, "XCURSOR.C", [] { XCursorSetShape(0); });
    ExpectCheck("hot spot before init", XERR_NOT_CREATED, "XCURSOR.C", [] { XCursorSetHotSpot(1, 1); });
    XCursorInit();
}

}  // namespace
