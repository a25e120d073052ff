// XACTCUST: custom actors fill their rectangle by default, keep the
// caller's data, and draw in the view loop like any actor.
#include "lib/present/xactcust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "lib/present/xviewadd.h"
#include "tests/present/cel_fixture.h"

namespace {

class XActCustTest : public celtest::CelFixture {};

TEST_F(XActCustTest, TheDefaultDrawFillsTheCelSizeInTheColourWithinTheClip) {
    struct Row {
        const char* what;
        XRect clip;
        int16_t redraw;
        bool markDirty;
        int16_t drawn;
        std::vector<std::string> dirty;
        int filled;  // pixels of colour 4
    };
    // The actor sits at (5,5) with a 20 by 10 size, so a full fill is 5,5,25,15, or 200 pixels.
    // The clip 20,0,320,12 leaves columns 20 to 24 and rows 5 to 11, which is 5 by 7 = 35 pixels.
    const Row rows[] = {
        {"whole", Rect(0, 0, 320, 200), 1, true, 1, {"5,5,25,15"}, 200},
        {"cut by the clip", Rect(20, 0, 320, 12), 1, true, 1, {"20,5,25,12"}, 35},
        {"outside the clip", Rect(100, 100, 200, 200), 1, true, 0, {}, 0},
        {"not asked to redraw", Rect(0, 0, 320, 200), 0, true, 0, {}, 0},
        {"not marking dirty", Rect(0, 0, 320, 200), 1, false, 1, {}, 200},
    };
    for (const Row& row : rows) {
        XCanvasClear();
        // The result is discarded so the comparison below sees only what this row's draw adds.
        Dirty();
        XActor* a = XActCustCreate(0, P(Rect(0, 0, 320, 200)), 5, 5, 0);
        ASSERT_NE(a, nullptr);
        XActorSetSize(a, 20, 10);
        XActorSetColours(a, 4, 0);
        // Without the mark-dirty flag the fill still happens, but no dirty rectangle is added.
        if (!row.markDirty) XActorClearMarkDirty(a);
        // The same clip goes to the canvas and to the draw call, and it is reset after the draw so
        // the next row and the pixel reads start unclipped.
        XCanvasSetClip(&row.clip);
        EXPECT_EQ(XActCustDraw(a, P(Rect(0, 0, 320, 200)), &row.clip, 5, 5, row.redraw), row.drawn) << row.what;
        XCanvasResetClip();
        EXPECT_EQ(Dirty(), row.dirty) << row.what;
        const std::vector<uint8_t> pixels = Pixels(XCanvasGetFront());
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 4), row.filled) << row.what;
        if (row.filled == 200) {
            // Row 5 from x 4 to 25 has one untouched pixel on either side of the 20 filled ones,
            // showing the fill stops exactly at the size.
            EXPECT_EQ(Front(Rect(4, 5, 26, 6)), "." + std::string(20, '4') + ".\n");
        }
        XActorFree(a);
    }
}

TEST_F(XActCustTest, ACustomActorKeepsTheCallersDataAndDrawsInTheLoop) {
    const XHandle data = XMemHdlAlloc(16, XMEM_TYPE_ANY);
    // Counted after the data handle exists, so equality at the end means the run freed the actor
    // without freeing the caller's data.
    const int16_t handles = XMemHandleCount;
    XActor* a = XActCustCreate(data, P(Rect(0, 0, 320, 200)), 30, 40, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, XACTOR_TAG_CUST);
    EXPECT_EQ(std::string(a->name, strnlen(a->name, 8)), "custom");
    EXPECT_EQ(a->cel, data);
    EXPECT_EQ(XActorOwnsCels(a), 0);
    EXPECT_EQ(XActorFirst(), a);
    EXPECT_EQ(a->layer, 2);
    XActorSetSize(a, 3, 2);
    XActorSetColours(a, 9, 0);
    // One whole pixel per frame in x, with no fraction.
    XActorSetVelocity(a, 1, 0, 0, 0);
    XActorSetTickFunc(a, [](XActor*, int32_t frame) {
        // The non-zero result set at frame 2 is what ends the run and becomes its return value.
        if (frame == 2) XLibSetResult(5);
    });
    // Frame 0 switches it on; frames 1 and 2 move it one pixel each.
    EXPECT_EQ(XViewAddRun(), 5);
    // Started at x 30 and moved twice, the 3-pixel-wide actor now covers x 32 to 34 on both of its
    // rows.
    EXPECT_EQ(Picture(XCanvasGetFront(), Rect(30, 40, 36, 42)), Expect({"..999.", "..999."}));
    // The same pixel (32,40) read from the screen buffer, indexed row by row at 320 entries per
    // row.
    EXPECT_EQ(Screen()[40 * 320 + 32], 9);
    EXPECT_EQ(XActorFirst(), nullptr);  // freed with the screen
    EXPECT_EQ(XMemHandleCount, handles);
    XMemHdlFree(data);
}

TEST_F(XActCustTest, MisuseFailsTheModulesChecks) {
    // The module is already initialised when the test starts, so this call is a second init.
    ExpectCheck("second init", XERR_CREATE_MODULE, "XACTCUST.C", [] { XActCustInit(); });
    ExpectCheck("no clip", XERR_POINTER, "XACTCUST.C", [] { XActCustCreate(0, nullptr, 0, 0, 0); });
    // Shutting down removes the custom type from the registry, and creating afterwards fails as
    // not created.
    XActCustShutdown();
    EXPECT_EQ(XActorFindType(XACTOR_TAG_CUST), nullptr);
    ExpectCheck("before init", XERR_NOT_CREATED, "XACTCUST.C",
                [this] { XActCustCreate(0, P(Rect(0, 0, 1, 1)), 0, 0, 0); });
}

}  // namespace
