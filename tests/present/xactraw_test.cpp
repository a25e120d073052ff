// XACTRAW: raw images from DELT cels: opaque copies with their gaps in 0,
// clipping, the placement of cels whose corner is not the origin, the
// type registration nobody needs, and created actors.
#include "lib/present/xactraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "tests/present/cel_fixture.h"

namespace {

using celtest::Cel;

// Each test in this fixture starts with a cel container registered as "CELS.PQD". The container's
// cels come from DemoAddTestCels, so Load can find them by name ("rawsrc", "negative"). Load and
// Draw both pass the whole 320 x 200 screen as their rect.
class XActRawTest : public celtest::CelFixture {
protected:
    void SetUp() override {
        CelFixture::SetUp();
        tools::PqdContainer test;
        tools::DemoAddTestCels(test);
        Register(test, "CELS.PQD");
    }
    XActor* Load(const char* name, int16_t x, int16_t y) {
        return XActRawLoad(name, P(Rect(0, 0, 320, 200)), x, y, 0);
    }
    // The tests read XActRawDraw's result as 1 when something was drawn and 0 when nothing was, as
    // the rows' drawn column and the cel-less clone show.
    int16_t Draw(XActor* a, int16_t x, int16_t y) {
        return XActRawDraw(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), x, y, 1);
    }
};

TEST_F(XActRawTest, AnImageWithAGapDrawsSolidWithTheGapInZero) {
    struct Row {
        const char* what;
        XRect clip;
        // Each string is one row of pixels, one hex digit per pixel. 'b' is the fill colour 11 and
        // '.' is 0. The 10 x 5 image at (10, 10) covers columns 1..10 of rows 1..5, so the gap at
        // x 15..16, y 13 shows 0 instead of the fill. The dirty rects are exclusive at right and
        // bottom: the whole draw gives "10,10,20,15", and the clip from (15, 12) gives
        // "15,12,20,15".
        std::vector<std::string> expected;  // (9, 9) .. (21, 16)
        int16_t drawn;
        std::vector<std::string> dirty;
    };
    const std::string b12(12, 'b');
    const Row rows[] = {
        {"whole", Rect(0, 0, 320, 200),
         {b12, "b8888888888b", "b8777777778b", "b87777..778b", "b8777777778b", "b8888888888b", b12}, 1,
         {"10,10,20,15"}},
        {"half outside the clip", Rect(15, 12, 320, 200),
         {b12, b12, b12, "bbbbbb..778b", "bbbbbb77778b", "bbbbbb88888b", b12}, 1, {"15,12,20,15"}},
        {"wholly outside", Rect(100, 100, 200, 200), {b12, b12, b12, b12, b12, b12, b12}, 0, {}},
    };
    // The handle count is taken once, so every row's load and free must return XMemHandleCount to
    // this value.
    const int16_t handles = XMemHandleCount;
    for (const Row& row : rows) {
        XActor* a = Load("rawsrc", 10, 10);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ((std::vector<int16_t>{a->celWidth, a->celHeight}), (std::vector<int16_t>{10, 5}));
        Fill(Rect(0, 0, 40, 30), 11);
        // Calling Dirty here discards what the fill recorded, so the Dirty after the draw reports
        // only the draw's area.
        Dirty();
        XCanvasSetClip(&row.clip);
        EXPECT_EQ(Draw(a, 10, 10), row.drawn) << row.what;
        // The clip applies only to the draw. Resetting it keeps Front and the next row unclipped.
        XCanvasResetClip();
        EXPECT_EQ(Front(Rect(9, 9, 21, 16)), Expect(row.expected)) << row.what;
        EXPECT_EQ(Dirty(), row.dirty) << row.what;
        XActorFree(a);
        EXPECT_EQ(XMemHandleCount, handles) << row.what;
    }
}

// The cross's box runs from (-4, -3) to (4, 3) about its origin. Drawn at (20, 20), it covers x
// 16..24 and y 17..23. A clip ending at 19 leaves rows 17 and 18, so in the first picture rows 16
// and 19 keep the fill. The cells around the arms read '.', because the copy is opaque and writes
// 0 there. 'f' marks the origin pixel where the arms cross.
TEST_F(XActRawTest, AnImageIsPlacedByItsBoxWhereverItsCorner) {
    // "negative": a cross of 9 x 7 centred on the origin (left -4, top -3).
    XActor* a = Load("negative", 20, 20);
    ASSERT_NE(a, nullptr);
    Fill(Rect(0, 0, 40, 40), 11);
    XCanvasSetClip(P(Rect(0, 0, 320, 19)));
    EXPECT_EQ(Draw(a, 20, 20), 1);  // clipped: rows 17 and 18 only
    XCanvasResetClip();
    EXPECT_EQ(Draw(a, 30, 30), 1);  // whole
    EXPECT_EQ(Front(Rect(16, 16, 25, 20)), Expect({"bbbbbbbbb", "....e....", "....e....", "bbbbbbbbb"}));
    EXPECT_EQ(Front(Rect(26, 27, 35, 34)), Expect({"....e....", "....e....", "....e....", "eeeefeeee",
                                                   "....e....", "....e....", "....e...."}));
    XActorFree(a);
}

TEST_F(XActRawTest, RawActorsWorkWithoutTheirTypeWhichCanStillBeRegistered) {
    XActor* a = Load("negative", 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, XACTOR_TAG_RAW);
    EXPECT_NE(XActorOwnsCels(a), 0);
    // x and y start at 9, so the check proves the call wrote 0 to both rather than leaving them
    // alone.
    int16_t x = 9, y = 9;
    XActorGetCelOffset(a, &x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{0, 0}));
    // Before the type is registered the offset comes back (0, 0). After XActRawInit the same actor
    // reports its cel's (-4, -3), and a second init fails with XERR_CREATE_MODULE. The actor is
    // freed after shutdown and its type lookup gives null.
    XActRawInit();
    XActorGetCelOffset(a, &x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{-4, -3}));
    ExpectCheck("second init", XERR_CREATE_MODULE, "XACTRAW.C", [] { XActRawInit(); });
    XActRawShutdown();
    EXPECT_EQ(XActorFindType(XACTOR_TAG_RAW), nullptr);
    XActorFree(a);
}

TEST_F(XActRawTest, CreatedActorsExpandTheCallersCelOrShareAnImage) {
    const int16_t handles = XMemHandleCount;
    // Cel 0: no image until it shares the loaded one's.
    XActor* owner = Load("rawsrc", 0, 0);
    // Cel 0 gives an actor with no image, so Draw returns 0 until XActorShareCels lends it the
    // owner's image. The row checked is the image's third row, with its gap in 0. The owner is
    // freed first and the clone after it. The handle count then returns to its start, so the clone
    // held no handle of its own for the shared image.
    XActor* clone = XActRawCreate(0, P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->cel, 0);
    EXPECT_EQ(Draw(clone, 10, 10), 0);
    XActorShareCels(clone, owner);
    Fill(Rect(0, 0, 40, 30), 11);
    EXPECT_EQ(Draw(clone, 10, 10), 1);
    EXPECT_EQ(Front(Rect(10, 12, 20, 13)), "87777..778\n");
    XActorFree(owner);
    XActorFree(clone);
    EXPECT_EQ(XMemHandleCount, handles);

    // A cel in memory is expanded and freed; the actor does not own the image.
    const XHandle cel = Hold(Cel(0, 0, {"1.2"}));
    XActor* made = XActRawCreate(cel, P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(XActorOwnsCels(made), 0);
    EXPECT_EQ(XMemHandleCount, handles + 1);  // the image instead of the cel
    EXPECT_EQ(Draw(made, 3, 3), 1);
    EXPECT_EQ(Front(Rect(3, 3, 6, 4)), "1.2\n");
    const XHandle image = made->cel;
    XActorFree(made);
    XMemHdlFree(image);

    // A missing name returns null and leaves no handle behind, while an empty name fails the
    // XERR_STRING check.
    EXPECT_EQ(Load("missing", 0, 0), nullptr);
    EXPECT_EQ(XMemHandleCount, handles);
    ExpectCheck("an empty name", XERR_STRING, "XACTRAW.C", [this] { Load("", 0, 0); });
}

}  // namespace
