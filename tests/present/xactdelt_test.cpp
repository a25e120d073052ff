// XACTDELT: loading, creating and freeing DELT actors, the choice of
// drawing by scale, mirror and silhouette flags, the update and the
// module's checks.
#include "lib/present/xactdelt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "tests/present/cel_fixture.h"

namespace {

using celtest::Cel;

class XActDeltTest : public celtest::CelFixture {};

TEST_F(XActDeltTest, ALoadedActorOwnsItsCelAndTakesItsBoundsAsExtentAndSize) {
    // Fifty rows of 100 pixels in colour 5 with origin (0,0), so the bounds are 0,0,100,50.
    const std::vector<std::string> rows(50, std::string(100, '5'));
    RegisterOne("DELT", "panel", Cel(0, 0, rows));
    // Counted after the resource is registered, so only what the load allocates is compared after
    // the free.
    const int16_t handles = XMemHandleCount;
    const uint16_t blocks = LiveBlocks();
    XActor* a = XActDeltLoad("panel", P(Rect(0, 0, 320, 200)), 7, 8, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, XACTOR_TAG_DELT);
    EXPECT_EQ(std::string(a->name, strnlen(a->name, 8)), "panel");
    EXPECT_EQ(XActorFirst(), a);
    // A loaded actor owns its cel, so freeing it must give back every handle and block the load
    // took.
    EXPECT_NE(XActorOwnsCels(a), 0);
    EXPECT_EQ(a->draw, XActDeltDraw);
    EXPECT_EQ(a->update, XActDeltUpdate);
    EXPECT_EQ((std::vector<int16_t>{a->x, a->y, a->layer}), (std::vector<int16_t>{7, 8, 3}));
    EXPECT_EQ((std::vector<int16_t>{a->extent.left, a->extent.top, a->extent.right, a->extent.bottom}),
              (std::vector<int16_t>{0, 0, 100, 50}));
    EXPECT_EQ(a->celWidth, 100);
    EXPECT_EQ(a->celHeight, 50);
    XActorFree(a);
    EXPECT_EQ(XMemHandleCount, handles);
    EXPECT_EQ(LiveBlocks(), blocks);

    // A missing resource gives none and leaves nothing behind.
    EXPECT_EQ(XActDeltLoad("nothing", P(Rect(0, 0, 320, 200)), 0, 0, 0), nullptr);
    EXPECT_EQ(XMemHandleCount, handles);
    EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(XActDeltTest, ACreatedActorShowsTheCallersCelWithoutOwningIt) {
    // A 2 by 2 cel with origin (-1,-2) has an extent from -1 to 1 across and -2 to 0 down, and the
    // cel offset reports the origin.
    const XHandle cel = Hold(Cel(-1, -2, {"12", "34"}));
    const int16_t handles = XMemHandleCount;
    XActor* a = XActDeltCreate(cel, P(Rect(0, 0, 320, 200)), 10, 10, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(XActorOwnsCels(a), 0);
    // Created actors get no name, unlike loaded ones, which take the resource name.
    EXPECT_EQ(a->name[0], '\0');
    EXPECT_EQ(a->tag, XACTOR_TAG_DELT);
    EXPECT_EQ((std::vector<int16_t>{a->extent.left, a->extent.top, a->extent.right, a->extent.bottom}),
              (std::vector<int16_t>{-1, -2, 1, 0}));
    int16_t x = 0, y = 0;
    XActorGetCelOffset(a, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -2);
    XActorFree(a);
    EXPECT_EQ(XMemHandleCount, handles);  // the cel is still the caller's
    XMemHdlFree(cel);

    // Without a cel: an empty extent and nothing drawn.
    XActor* none = XActDeltCreate(0, P(Rect(0, 0, 320, 200)), 10, 10, 0);
    ASSERT_NE(none, nullptr);
    // With cel 0 the extent is empty and the size is zero. Even when asked to redraw, the draw
    // returns 0, paints nothing and adds no dirty rectangle.
    EXPECT_EQ(XRectIsEmpty(&none->extent), 1);
    EXPECT_EQ((std::vector<int16_t>{none->celWidth, none->celHeight}), (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(XActDeltDraw(none, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 10, 10, 1), 0);
    EXPECT_TRUE(Dirty().empty());
    XActorFree(none);
}

TEST_F(XActDeltTest, TheDrawCallbackChoosesScaledThenMirroredThenPlainThenSilhouette) {
    struct Row {
        const char* what;
        int16_t scale;
        bool mirror, silhouette, markDirty;
        int16_t redraw;
        std::string expected;  // (8, 10) .. (14, 11)
        int16_t drawn;
        size_t dirtyAdds;
    };
    // The cel "12" is drawn at (10,10) over colour 11, shown as b, in x 8 to 13. Mirroring swaps
    // the two pixels and the silhouette paints both in colour 7. With both flags set only the
    // mirror applies. An x scale of 512 doubles the width to x 9 to 12 and ignores both flags.
    const Row rows[] = {
        {"plain", 256, false, false, true, 1, "bb12bb", 1, 1},
        {"mirrored", 256, true, false, true, 1, "bb21bb", 1, 1},
        {"silhouette", 256, false, true, true, 1, "bb77bb", 1, 1},
        {"mirrored before silhouette", 256, true, true, true, 1, "bb21bb", 1, 1},
        {"scaled before mirrored", 512, true, true, true, 1, "b1122b", 1, 1},
        {"not drawn without redraw", 512, true, true, true, 0, "bbbbbb", 0, 0},
        {"no dirty add without the flag", 256, false, false, false, 1, "bb12bb", 1, 0},
    };
    // One cel serves every row; created actors do not own it, so it is freed once after the loop.
    const XHandle cel = Hold(Cel(0, 0, {"12"}));
    for (const Row& row : rows) {
        // Repainting the background and draining the dirty list keep each row independent of the
        // row before.
        Fill(Rect(0, 0, 40, 20), 11);
        Dirty();
        XActor* a = XActDeltCreate(cel, P(Rect(0, 0, 320, 200)), 10, 10, 0);
        // Only the x scale varies; 256 is the unscaled value, the same as the actor defaults.
        XActorSetScale(a, row.scale, 256);
        XActorSetFlip(a, row.mirror, 0);
        if (row.silhouette) XActorSetSilhouette(a, 7);
        if (!row.markDirty) XActorClearMarkDirty(a);
        EXPECT_EQ(XActDeltDraw(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 10, 10, row.redraw), row.drawn)
            << row.what;
        EXPECT_EQ(Front(Rect(8, 10, 14, 11)), row.expected + "\n") << row.what;
        EXPECT_EQ(Dirty().size(), row.dirtyAdds) << row.what;
        XActorFree(a);
    }
    XMemHdlFree(cel);
}

TEST_F(XActDeltTest, TheUpdateMovesTheActorAndItsClip) {
    XActor* a = XActDeltCreate(0, P(Rect(10, 10, 50, 50)), 20, 20, 0);
    // Worked: x gains 3 and a fraction of 128 per update, so two updates give 20+6 plus one pixel
    // carried from 256, which is x 27 with fraction 0. y becomes 20-2 = 18. The clip edges move
    // 1,2,3,4 per update: 10+2, 10+4, 50+6, 50+8.
    XActorSetVelocity(a, 3, -1, 128, 0);
    XActorSetRectVelocity(a, 1, 2, 3, 4);
    XActDeltUpdate(a);
    XActDeltUpdate(a);
    EXPECT_EQ((std::vector<int16_t>{a->x, a->y, a->xFraction}), (std::vector<int16_t>{27, 18, 0}));
    EXPECT_EQ((std::vector<int16_t>{a->clip.left, a->clip.top, a->clip.right, a->clip.bottom}),
              (std::vector<int16_t>{12, 14, 56, 58}));
    XActorFree(a);
}

TEST_F(XActDeltTest, MisuseFailsTheModulesChecks) {
    const char* const kModule = "XACTDELT.C";
    // The module is already initialised when the test starts, so this is a second init.
    ExpectCheck("second init", XERR_CREATE_MODULE, kModule, [] { XActDeltInit(); });
    ExpectCheck("an empty name", XERR_STRING, kModule, [this] { XActDeltLoad("", P(Rect(0, 0, 1, 1)), 0, 0, 0); });
    ExpectCheck("loading without a clip", XERR_POINTER, kModule, [] { XActDeltLoad("x", nullptr, 0, 0, 0); });
    ExpectCheck("creating without a clip", XERR_POINTER, kModule, [] { XActDeltCreate(0, nullptr, 0, 0, 0); });
    // The plain and silhouette draws take only a cel handle, so handle 0 fails the handle check.
    ExpectCheck("a plain draw of cel 0", XERR_HANDLE, kModule, [] { XActDeltDrawCel(0, 0, 0, 1); });
    ExpectCheck("a silhouette of cel 0", XERR_HANDLE, kModule, [] { XActDeltDrawCelSilhouette(0, 0, 0, 7, 1); });
    // The mirrored and scaled draws also take an actor, so one is created for them. A null actor
    // with handle 1 fails the pointer check instead.
    XActor* a = XActDeltCreate(0, P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ExpectCheck("a mirrored draw of cel 0", XERR_HANDLE, kModule, [a] { XActDeltDrawCelFlipped(a, 0, 0, 0, 1); });
    ExpectCheck("a scaled draw of cel 0", XERR_HANDLE, kModule, [a] { XActDeltDrawCelScaled(a, 0, 0, 0, 1); });
    ExpectCheck("drawing no actor", XERR_POINTER, kModule,
                [] { XActDeltDrawCelFlipped(nullptr, 1, 0, 0, 1); });
    XActorFree(a);
    // After shutdown the DELT type is gone from the registry, and both load and create fail as not
    // created.
    XActDeltShutdown();
    EXPECT_EQ(XActorFindType(XACTOR_TAG_DELT), nullptr);
    ExpectCheck("loading before init", XERR_NOT_CREATED, kModule,
                [this] { XActDeltLoad("x", P(Rect(0, 0, 1, 1)), 0, 0, 0); });
    ExpectCheck("creating before init", XERR_NOT_CREATED, kModule,
                [this] { XActDeltCreate(0, P(Rect(0, 0, 1, 1)), 0, 0, 0); });
}

}  // namespace
