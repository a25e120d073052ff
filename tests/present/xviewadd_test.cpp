// XVIEWADD: the view main loop (a screen of program-drawn actors run to a
// result, the frame the result is set in, a result set before the loop,
// a full redraw asked for during an update, the pause, colour cycling and
// the teardown), and the mapping of world rectangles through a viewport.
#include "lib/present/xviewadd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "tests/present/present_fixture.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pltt.h"

namespace {

using presenttest::Log;

// What the frame hook of the running test saw.
std::vector<int32_t> hookFrames;
// The hook ends the loop when it sees this frame (-1: never).
int32_t endAtFrame = -1;

void RecordingHook(int32_t frame) {
    hookFrames.push_back(frame);
    if (frame == endAtFrame) XLibSetResult(7);
}

class XViewAddTest : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        hookFrames.clear();
        endAtFrame = -1;
    }

public:
    uint8_t ScreenAt(int x, int y) { return Screen()[size_t(y) * 320 + size_t(x)]; }
};

TEST_F(XViewAddTest, AScreenOfActorsRunsToItsResultAndIsFreed) {
    const uint16_t blocks = LiveBlocks();
    // A still box, and a lower one that is switched on at frame 2 and moves
    // 2 pixels a frame with its clip; it is drawn after (over) the first.
    XActor* still = BoxActor(10, Rect(10, 10, 30, 30), 5);
    XActor* mover = BoxActor(5, Rect(20, 20, 40, 40), 6);
    XActorSetTimeline(mover, 2, -1);
    XActorSetVelocity(mover, 2, 0, 0, 0);
    XActorSetRectVelocity(mover, 2, 0, 2, 0);
    XActorSetUpdateFunc(mover, [](XActor* a) {
        XActorMove(a);
        XActorMoveRect(a);
    });
    // Viewport 1 shows the layers below 0 at the lower right, scrolled;
    // viewport 0 no longer shows them.
    XActor* corner = BoxActor(-10, Rect(0, 0, 20, 20), 7);
    XViewSetLayerRange(0, 0, 100);
    XViewSetRect(1, P(Rect(200, 100, 300, 180)));
    XViewSetLayerRange(1, -20, -5);
    XViewSetScroll(1, 5, 5);
    XViewSetFrameHook(RecordingHook);
    endAtFrame = 4;

    EXPECT_EQ(XViewAddRun(), 7);
    EXPECT_EQ(hookFrames, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    (void)still;
    (void)corner;
    // Frame 4 on the screen: the mover updated at frames 3 and 4 (switched
    // on at 2 without an update), at x 24..44.
    const std::vector<uint8_t> screen = Screen();
    EXPECT_EQ(screen, Pixels(XCanvasGetFront()));
    const std::string overlap = ".." + std::string(14, '5') + std::string(20, '6') + "..\n";
    const std::string below = std::string(16, '.') + std::string(20, '6') + "..\n";
    EXPECT_EQ(Picture(XCanvasGetFront(), Rect(8, 25, 46, 26)), overlap);
    EXPECT_EQ(Picture(XCanvasGetFront(), Rect(8, 35, 46, 36)), below);
    EXPECT_EQ(ScreenAt(9, 15), 0);
    EXPECT_EQ(ScreenAt(15, 15), 5);
    EXPECT_EQ(ScreenAt(23, 25), 5);   // the still box where the mover was at first
    EXPECT_EQ(ScreenAt(24, 25), 6);
    EXPECT_EQ(ScreenAt(43, 35), 6);
    EXPECT_EQ(ScreenAt(44, 35), 0);
    EXPECT_EQ(ScreenAt(22, 35), 0);   // erased behind the mover
    // The corner box through viewport 1: (0, 0)-(20, 20) moved by
    // (200 - 5, 100 - 5).
    EXPECT_EQ(ScreenAt(194, 99), 0);
    EXPECT_EQ(ScreenAt(200, 100), 7);
    EXPECT_EQ(ScreenAt(214, 114), 7);
    EXPECT_EQ(ScreenAt(215, 115), 0);
    EXPECT_EQ(ScreenAt(5, 5), 0);  // not in viewport 0

    // The teardown freed the actors and reset the view.
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(LiveBlocks(), blocks);
    EXPECT_EQ(XViewGetFrameHook(), nullptr);
    int16_t min = 0, max = 0;
    XViewGetLayerRange(0, &min, &max);
    EXPECT_EQ(min, -32000);
}

TEST_F(XViewAddTest, AResultSetInFrameZeroEndsTheLoopAfterThatFrameIsShown) {
    XActor* box = BoxActor(0, Rect(50, 50, 60, 60), 9);
    XActorSetTickFunc(box, [](XActor*, int32_t frame) {
        if (frame == 0) XLibSetResult(12);
    });
    XViewSetFrameHook(RecordingHook);
    EXPECT_EQ(XViewAddRun(), 12);
    EXPECT_EQ(hookFrames, (std::vector<int32_t>{0}));
    EXPECT_EQ(ScreenAt(55, 55), 9);
}

TEST_F(XViewAddTest, AResultSetBeforeTheLoopRunsNoFrameButTheTeardown) {
    static int ticks = 0;
    ticks = 0;
    XActor* box = BoxActor(0, Rect(50, 50, 60, 60), 9);
    XActorSetTickFunc(box, [](XActor*, int32_t) { ++ticks; });
    XPalAppend(XPalCreate(0, 4));
    XSndObjCreate(0);
    XViewEraseAllOff();
    XViewSetFrameHook(RecordingHook);
    const uint16_t blocks = LiveBlocks();
    XLibSetResult(3);
    EXPECT_EQ(XViewAddRun(), 3);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(hookFrames.empty());
    EXPECT_EQ(ScreenAt(55, 55), 0);
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(XSndObjGetList(), nullptr);
    EXPECT_EQ(LiveBlocks(), blocks - 4);  // the actor, its extra bytes, the palette, the sound object
    EXPECT_EQ(XViewGetFrameHook(), nullptr);
    EXPECT_EQ(XViewGetCurrent()->eraseScreen, 1);
    EXPECT_EQ(XViewGetErase(3), XVIEW_ERASE);
}

TEST_F(XViewAddTest, ARedrawAskedForDuringAnUpdateRedrawsThatFrameWhole) {
    static std::vector<int16_t> redraws;
    static std::vector<uint8_t> seen;  // (300, 190) and (310, 190) at the hooks of frames 3 and 4
    static XViewAddTest* test = nullptr;
    redraws.clear();
    seen.clear();
    test = this;
    // A still picture: drawn when changed or on a full redraw.
    XActor* picture = BoxActor(0, Rect(0, 0, 10, 10), 4);
    XActorClearAlwaysRedraw(picture);
    XActorSetUpdateFunc(picture, [](XActor*) {
        if (XViewGetFrame() == 4) XViewRequestRedraw();
    });
    XActorSetDrawFunc(picture, [](XActor* a, const XRect* s, const XRect* c, int16_t x, int16_t y, int16_t r) {
        redraws.push_back(r);
        return presenttest::DrawBox(a, s, c, x, y, r);
    });
    // Erasing off: pixels put into the canvas without a dirty rectangle
    // stay there and reach the screen only with a whole show.
    XViewEraseAllOff();
    XViewSetFrameHook([](int32_t frame) {
        hookFrames.push_back(XViewGetCurrent()->redrawAll);
        if (frame >= 3) {
            seen.push_back(test->ScreenAt(300, 190));
            seen.push_back(test->ScreenAt(310, 190));
        }
        if (frame == 2) XPaintPixel(310, 190, 8);
        if (frame == 3) XPaintPixel(300, 190, 9);
        if (frame == 4) XLibSetResult(1);
    });
    EXPECT_EQ(XViewAddRun(), 1);
    EXPECT_EQ(redraws, (std::vector<int16_t>{XACTOR_CHANGED, 0, 0, 0, 1}));
    EXPECT_EQ(hookFrames, (std::vector<int32_t>{0, 0, 0, 0, 0})) << "the request is cleared after the draw step";
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 0, 9, 8})) << "only frame 4 showed the whole canvas";
}

TEST_F(XViewAddTest, APausedLoopStillDrawsAndShowsButItsFrameStands) {
    struct Seen {
        int32_t frame;
        int16_t paused;
    };
    static std::vector<Seen> draws;
    static int ticks = 0;
    draws.clear();
    ticks = 0;
    // The tick of frame 1 sets the single-step countdown to 2: the polls of
    // frames 2 and 3 count it down, and frame 3 is the first paused one.
    XActor* box = BoxActor(0, Rect(0, 0, 8, 8), 2);
    XActorSetTickFunc(box, [](XActor*, int32_t frame) {
        ++ticks;
        if (frame == 1) XViewGetCurrent()->stepCountdown = 2;
    });
    XActorSetDrawFunc(box, [](XActor* a, const XRect* s, const XRect* c, int16_t x, int16_t y, int16_t r) {
        const XView* v = XViewGetCurrent();
        draws.push_back({v->frame, v->paused});
        // A new colour every draw, ending the loop after three paused frames.
        XActorSetColours(a, static_cast<int16_t>(10 + draws.size()), 0);
        if (draws.size() == 6) XLibSetResult(5);
        return presenttest::DrawBox(a, s, c, x, y, r);
    });
    XViewSetFrameHook(RecordingHook);
    EXPECT_EQ(XViewAddRun(), 5);
    ASSERT_EQ(draws.size(), 6u);
    const int32_t frames[] = {0, 1, 2, 3, 3, 3};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(draws[i].frame, frames[i]) << i;
        EXPECT_EQ(draws[i].paused, i >= 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(hookFrames, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ScreenAt(4, 4), 16) << "the last paused frame was shown";
}

TEST_F(XViewAddTest, ColourCyclingStepsEachFrameAtTheRangesSpeed) {
    static std::vector<uint8_t> positions;
    static XPalette* palette = nullptr;
    positions.clear();
    RegisterPalette("cycling", tools::PlttBytes(tools::DemoCyclingPalette()));
    palette = XPalLoad("cycling");
    ASSERT_NE(palette, nullptr);
    XPalShow(palette);
    XPalCycleStart(palette);
    // Range 112..127 moves down every third frame, 96..111 up every frame.
    XViewSetFrameHook([](int32_t frame) {
        positions.push_back(palette->cycles[1].position);
        positions.push_back(palette->cycles[0].position);
        if (frame == 6) XLibSetResult(2);
    });
    EXPECT_EQ(XViewAddRun(), 2);
    EXPECT_EQ(positions, (std::vector<uint8_t>{127, 97, 127, 98, 127, 99, 126, 100, 126, 101, 126, 102, 125, 103}));
    // The teardown freed the palette and uploaded the current palette again.
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(Dac(112), Entry(XPalGetCurrent(), 112));
    EXPECT_EQ(Dac(96), Entry(XPalGetCurrent(), 96));
}

TEST_F(XViewAddTest, ClipActorMapsThroughTheViewportAndItsLayerRange) {
    XViewSetRect(2, P(Rect(100, 50, 200, 150)));
    XViewSetLayerRange(2, -5, 5);
    XViewSetScroll(2, 10, 20);
    XViewSetClip(P(Rect(0, 0, 180, 200)));
    struct Row {
        const char* what;
        int16_t layer;
        XRect world;
        int16_t visible;
        XRect screen, clip;
    };
    const XRect untouched = Rect(-1, -1, -1, -1);
    const Row rows[] = {
        {"inside", 0, Rect(20, 30, 40, 50), 1, Rect(110, 60, 130, 80), Rect(110, 60, 130, 80)},
        {"layer above the range", 6, Rect(20, 30, 40, 50), 0, untouched, untouched},
        {"layer below the range", -6, Rect(20, 30, 40, 50), 0, untouched, untouched},
        {"cut by the view clip", 5, Rect(60, 30, 100, 50), 1, Rect(150, 60, 190, 80), Rect(150, 60, 180, 80)},
        {"one pixel at the corner", -5, Rect(-20, -10, 11, 21), 1, Rect(70, 20, 101, 51), Rect(100, 50, 101, 51)},
        {"touching without a shared pixel", 0, Rect(-20, -10, 10, 20), 0, Rect(70, 20, 100, 50), Rect(0, 0, 0, 0)},
        {"outside the clip", 0, Rect(95, 30, 120, 50), 0, Rect(185, 60, 210, 80), Rect(0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        XRect screen = untouched, clip = untouched;
        EXPECT_EQ(XViewAddClipActor(2, row.layer, &row.world, &screen, &clip), row.visible) << row.what;
        EXPECT_EQ(XRectEqual(&screen, &row.screen), 1) << row.what;
        if (row.visible != 0 || XRectEqual(&row.clip, &untouched) != 0)
            EXPECT_EQ(XRectEqual(&clip, &row.clip), 1) << row.what;
        else
            EXPECT_EQ(XRectIsEmpty(&clip), 1) << row.what;
    }
    ExpectCheck("viewport 4", XERR_BOUNDS, "XVIEWADD.C", [&] {
        XRect s{}, c{};
        XViewAddClipActor(4, 0, &rows[0].world, &s, &c);
    });
    ExpectCheck("no clip rectangle", XERR_POINTER, "XVIEWADD.C", [&] {
        XRect s{};
        XViewAddClipActor(0, 0, &rows[0].world, &s, nullptr);
    });
}

TEST_F(XViewAddTest, TheLoopNeedsTheView) {
    XViewShutdown();
    ExpectCheck("the loop before XViewInit", XERR_NOT_CREATED, "XVIEWADD.C", [] { XViewAddRun(); });
    XViewInit();
}

}  // namespace
