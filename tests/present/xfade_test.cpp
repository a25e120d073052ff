// XFADE: transitions recorded retrace by retrace (a batch show's step
// frames each seen on the screen), the palette effects step by step, the
// delay, the dirty-list or direct show, the geometry of every type, and
// the start checks.
#include "lib/present/xfade.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/present/xview.h"
#include "tests/present/fade_fixture.h"

namespace {

using presenttest::Between;
using presenttest::ColourA;
using presenttest::ColourB;
using presenttest::Rgb;

constexpr Rgb kBlack{0, 0, 0};

// The colour of entry i after step s of 16 of a fade from A through black
// to B (half = 8; a fade step of 0 is taken as 1).
Rgb OutAndIn(int i, int s) {
    if (s < 8) return Between(ColourA(i), kBlack, s == 0 ? 1 : s * 256 / 8);
    return Between(kBlack, ColourB(i), s == 8 ? 1 : (s - 8) * 256 / 8);
}

class XFadeTest : public presenttest::FadeFixture {};

TEST_F(XFadeTest, BatchFadeThroughBlackRunsSeventeenStepFramesInOneShow) {
    ShowOldPicture(5, 7);
    TargetB();
    XFadeStartScreen(2, 2, 1, 0, 1);
    EXPECT_EQ(XFadeRunning(), 1);
    EXPECT_EQ(XFadeNeedsDirect(), 1);
    Record();
    XCanvasShow(0);
    RecordLast();
    // Shot k is the screen after step k: step 0 leaves every colour as it
    // is (A x 1 / 256 rounds to nothing), so it waits for no retrace; each
    // later step's upload waits for one.
    ASSERT_EQ(Shots().size(), 17u);
    for (int s = 0; s <= 16; ++s) {
        const presenttest::Shot& shot = Shots()[size_t(s)];
        for (int i : {7, 40, 200}) EXPECT_EQ(shot.colour(i), OutAndIn(i, s)) << "step " << s << " entry " << i;
        // The new picture appears at step 8, while the palette is black.
        EXPECT_EQ(shot.at(160, 100), s < 8 ? 5 : 7) << "step " << s;
    }
    EXPECT_EQ(Shots()[8].colour(7), kBlack);
    EXPECT_EQ(Shots()[16].colour(7), ColourB(7));
    EXPECT_EQ(XFadeRunning(), 0);
    EXPECT_EQ(XFadeGetState()->palette.type, XFADE_PAL_NONE);
    // The next frame is redrawn whole.
    EXPECT_EQ(XViewGetCurrent()->redrawAll, 1);
}

TEST_F(XFadeTest, WithoutBatchEachShowRunsOneStepAndShowsThePicture) {
    ShowOldPicture(5, 7);
    TargetB();
    XFadeStartScreen(2, 2, 1, 0, 0);
    for (int s = 0; s <= 16; ++s) {
        XCanvasShow(0);
        for (int i : {7, 200}) ASSERT_EQ(Dac(i), OutAndIn(i, s)) << "step " << s << " entry " << i;
        // Every step is the last of its show, so the picture is shown each time.
        EXPECT_EQ(Screen()[100 * 320 + 160], 7);
    }
    EXPECT_EQ(XFadeRunning(), 0);
    EXPECT_EQ(XViewGetCurrent()->redrawAll, 0);
    XCanvasShow(0);
    EXPECT_EQ(Dac(7), ColourB(7));
}

TEST_F(XFadeTest, ADelayCountsShowsDownWhileTheScreenIsShownNormally) {
    ShowOldPicture(5, 7);
    TargetB();
    XFadeStartScreen(2, 2, 1, 3, 0);
    const XRect spot = Rect(10, 10, 20, 20);
    for (int show = 1; show <= 3; ++show) {
        XDirtyAdd(&spot);
        XCanvasShow(0);
        EXPECT_EQ(XFadeGetState()->screen.delay, 3 - show);
        EXPECT_EQ(XFadeRunning(), show == 3 ? 1 : 0);
        EXPECT_EQ(Dac(7), ColourA(7)) << "show " << show;
        // Through the dirty list: only the marked spot reaches the screen
        // (the show whose countdown reaches 0 already counts as direct).
        EXPECT_EQ(Screen()[15 * 320 + 15], 7);
        if (show < 3) {
            EXPECT_EQ(Screen()[100 * 320 + 160], 5);
        }
    }
    XCanvasShow(0);
    EXPECT_EQ(XFadeGetState()->screen.step, 1);
    EXPECT_EQ(Screen()[100 * 320 + 160], 7);
}

TEST_F(XFadeTest, ACutWithCrossFadeShowsThroughTheDirtyListUnlessInBatch) {
    for (int16_t batch : {0, 1}) {
        SCOPED_TRACE(batch);
        ShowOldPicture(5, 7);
        const XRect spot = Rect(10, 10, 20, 20);
        XDirtyAdd(&spot);
        XFadeStartScreen(1, 5, 0, 0, batch);
        EXPECT_EQ(XFadeNeedsDirect(), batch);
        XCanvasShow(0);
        EXPECT_EQ(Screen()[15 * 320 + 15], 7);
        EXPECT_EQ(Screen()[100 * 320 + 160], batch != 0 ? 7 : 5);
        while (XFadeRunning() != 0) XCanvasShow(0);
    }
}

// The canvas's colour of column x: 100 + x / 10.
uint8_t Column(int x) { return uint8_t(100 + x / 10); }

struct BatchCase {
    const char* name;
    uint8_t type;
    uint8_t kind;
    // What (x, 100) shows after step s: the old picture (5) or a column's colour.
    std::function<uint8_t(int x, int s)> expected;
};

TEST_F(XFadeTest, BatchSlidesAndWipesAreSeenStepByStep) {
    const std::vector<BatchCase> cases = {
        {"slide from the left, palette switched at 16", 4, XFADE_PAL_SWITCH,
         [](int x, int s) { return x < 10 * s ? Column(320 - 10 * s + x) : uint8_t(5); }},
        {"wipe from the left, 10 columns a step", 12, XFADE_PAL_NONE,
         [](int x, int s) { return x < 10 * s ? Column(x) : uint8_t(5); }},
        {"slide from the right", 5, XFADE_PAL_NONE,
         [](int x, int s) { return x >= 320 - 10 * s ? Column(x - (320 - 10 * s)) : uint8_t(5); }},
        {"open from the vertical centre line", 20, XFADE_PAL_NONE,
         [](int x, int s) {
             const int r = (32 - s) * 160 / 32;
             return x >= r && x < 320 - r ? Column(x) : uint8_t(5);
         }},
        {"nothing shown during the steps", 24, XFADE_PAL_NONE, [](int, int) { return uint8_t(5); }},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowOldPicture(5, 0);
        for (int16_t x = 0; x < 320; ++x) XPaintVLine(x, 0, 200, Column(x));
        TargetB();
        XFadeStartScreen(c.type, c.kind, 1, 0, 1);
        XViewGetCurrent()->redrawAll = 0;
        Record();
        XCanvasShow(0);
        RecordLast();
        // Step 0 shows nothing and waits for no retrace; steps 1 to 32 each
        // wait for one (the switch's upload, or the wait of the step).
        ASSERT_EQ(Shots().size(), 33u);
        for (int s = 0; s <= 32; ++s) {
            const presenttest::Shot& shot = Shots()[size_t(s)];
            for (int x : {0, 9, 10, 150, 165, 309, 310, 319})
                ASSERT_EQ(shot.at(x, 100), c.expected(x, s)) << "step " << s << " x " << x;
            if (c.kind == XFADE_PAL_SWITCH) {
                EXPECT_EQ(shot.colour(7), s < 16 ? ColourA(7) : ColourB(7)) << s;
            }
        }
        EXPECT_EQ(XViewGetCurrent()->redrawAll, 1);
        machine->setBackend(nullptr);
    }
}

TEST_F(XFadeTest, TheStepRectanglesOfEveryType) {
    // Area (10, 20)-(110, 70): W = 100, H = 50; step 8 of 32: w = 25, h = 12.
    struct Case {
        uint8_t type;
        int16_t step;
        int16_t more;
        XRect shown;  // left, top, right, bottom via Rect
        int16_t x, y;
    };
    const XRect none{};
    const std::vector<Case> cases = {
        {1, 1, 0, Rect(10, 20, 110, 70), 10, 20},
        {2, 7, 1, none, 10, 20},
        {2, 8, 1, Rect(10, 20, 110, 70), 10, 20},  // the middle of 16
        {2, 3, 0, Rect(10, 20, 110, 70), 10, 20},  // the last step frame of a show
        {3, 16, 1, Rect(10, 20, 110, 70), 10, 20},
        {4, 8, 1, Rect(85, 20, 110, 70), 10, 20},
        {5, 8, 1, Rect(10, 20, 35, 70), 85, 20},
        {6, 8, 1, Rect(10, 20, 110, 32), 10, 58},
        {7, 8, 1, Rect(10, 58, 110, 70), 10, 20},
        {8, 8, 1, Rect(10, 58, 35, 70), 85, 20},
        {9, 8, 1, Rect(85, 58, 110, 70), 10, 20},
        {10, 8, 1, Rect(10, 20, 35, 32), 85, 58},
        {11, 8, 1, Rect(85, 20, 110, 32), 10, 58},
        {12, 8, 1, Rect(10, 20, 35, 70), 10, 20},
        {13, 8, 1, Rect(85, 20, 110, 70), 85, 20},
        {14, 8, 1, Rect(10, 58, 110, 70), 10, 58},
        {15, 8, 1, Rect(10, 20, 110, 32), 10, 20},
        {16, 8, 1, Rect(10, 58, 35, 70), 10, 58},
        {17, 8, 1, Rect(85, 58, 110, 70), 85, 58},
        {18, 8, 1, Rect(10, 20, 35, 32), 10, 20},
        {19, 8, 1, Rect(85, 20, 110, 32), 85, 20},
        // r = (32 - 8) x 50 / 32 = 37 and (32 - 8) x 25 / 32 = 18
        {20, 8, 1, Rect(47, 20, 73, 70), 47, 20},
        {21, 8, 1, Rect(10, 38, 110, 52), 10, 38},
        {22, 8, 1, Rect(47, 38, 73, 52), 47, 38},
        {22, 32, 0, Rect(10, 20, 110, 70), 10, 20},
        {4, 0, 1, none, 10, 20},  // nothing of a slide at step 0
        {23, 5, 1, Rect(10, 20, 110, 70), 10, 20},
        {26, 5, 1, Rect(10, 20, 110, 70), 10, 20},  // above 25: the whole area
    };
    const XRect area = Rect(10, 20, 110, 70);
    for (const Case& c : cases) {
        XRect r{};
        int16_t x = -1, y = -1;
        XFadeStepRect(&area, c.type, c.step, XFadeStepCount(c.type), c.more, &r, &x, &y);
        EXPECT_TRUE(XRectEqual(&r, &c.shown) != 0)
            << "type " << int(c.type) << " step " << c.step << ": " << r.left << "," << r.top << "-" << r.right << ","
            << r.bottom;
        if (XRectIsEmpty(&c.shown) == 0) {
            EXPECT_EQ((std::pair{x, y}), (std::pair{c.x, c.y})) << "type " << int(c.type);
        }
    }
}

TEST_F(XFadeTest, RunningAndDirectFollowTypeKindBatchAndDelay) {
    struct Case {
        int16_t type, kind, batch, delay;
        int16_t running, direct;
    };
    const Case cases[] = {
        {1, 5, 0, 0, 1, 0}, {1, 5, 1, 0, 1, 1}, {3, 5, 0, 0, 1, 0}, {4, 5, 0, 0, 1, 1},
        {2, 2, 0, 0, 1, 1}, {2, 5, 0, 2, 0, 0}, {0, 2, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        XFadeStartScreen(c.type, c.kind, 0, c.delay, c.batch);
        EXPECT_EQ(XFadeRunning(), c.running) << c.type << " " << c.kind << " " << c.batch << " " << c.delay;
        EXPECT_EQ(XFadeNeedsDirect(), c.direct) << c.type << " " << c.kind << " " << c.batch << " " << c.delay;
    }
    // Kind 0 leaves the palette effect of the last start running.
    XFadeStartPalette(3, 0, 5, 0, 0);
    XFadeStartScreen(12, 0, 0, 0, 0);
    EXPECT_EQ(XFadeGetState()->palette.type, 3);
    EXPECT_EQ(XFadeGetState()->palette.count, 5);
    EXPECT_EQ(XFadeGetState()->screen.count, 32);
}

TEST_F(XFadeTest, ADueScreenTransitionCancelsTheViewportTransitions) {
    XFadeStartView(1, 12, 0, 0, 0, 0);
    XFadeStartView(2, 4, 0, 0, 5, 1);
    XFadeStartScreen(2, 0, 0, 0, 0);
    XCanvasShow(0);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(XFadeGetState()->view[v].type, 0) << v;
    EXPECT_EQ(XFadeGetState()->screen.step, 1);
}

TEST_F(XFadeTest, ThePaletteEffectsStepByStep) {
    // Kinds 3, 4 and 5 over 4 steps without screen transition, one show
    // each; kind 1 switches at step 2; kind 7 changes nothing.
    struct Case {
        int16_t kind;
        std::function<Rgb(int i, int s)> expected;
    };
    const std::vector<Case> cases = {
        {3, [](int i, int s) { return Between(ColourA(i), kBlack, s == 0 ? 1 : s * 64); }},
        {4, [](int i, int s) { return Between(kBlack, ColourB(i), s == 0 ? 1 : s * 64); }},
        {5, [](int i, int s) { return Between(ColourA(i), ColourB(i), s == 0 ? 1 : s * 64); }},
        {1, [](int i, int s) { return s < 2 ? ColourA(i) : ColourB(i); }},
        {7, [](int i, int) { return ColourA(i); }},
    };
    for (const Case& c : cases) {
        ShowOldPicture(5, 5);
        TargetB();
        XFadeStartPalette(c.kind, 1, 4, 0, 0);
        for (int s = 0; s <= 4; ++s) {
            XCanvasShow(0);
            for (int i : {3, 100}) EXPECT_EQ(Dac(i), c.expected(i, s)) << "kind " << c.kind << " step " << s;
        }
        EXPECT_EQ(XFadeGetState()->palette.type, 0) << c.kind;
    }
}

TEST_F(XFadeTest, TheFadeColourIsWhereFadesPass) {
    ShowOldPicture(5, 5);
    XFadeSetColour(63, 0, 0);
    XFadeStartPalette(3, 0, 2, 0, 0);
    for (int s = 0; s < 3; ++s) XCanvasShow(0);
    EXPECT_EQ(Dac(9), (Rgb{63, 0, 0}));
}

TEST_F(XFadeTest, Checks) {
    EXPECT_TRUE(EndsWith(XERR_CREATE_MODULE, [] { XFadeInit(); }));
    EXPECT_TRUE(EndsWith(XERR_BOUNDS, [] { XFadeStartView(4, 1, 0, 0, 0, 0); }));
    EXPECT_TRUE(EndsWith(XERR_BOUNDS, [] { XFadeSetColour(0, 64, 0); }));
    EXPECT_TRUE(EndsWith(XERR_NOT_CREATED, [] {
        XFadeShutdown();
        XFadeStartScreen(1, 0, 0, 0, 0);
    }));
    EXPECT_TRUE(checktest::RunsToEnd(*machine, [] { XFadeInit(); }));
}

}  // namespace
