// XCEL and the drawing entry points of XACTDELT: plain and clipped
// decoding, mirroring, silhouettes, scaling, the canvas pitch, validation,
// expansion into raw images and the encoder's round trip.
#include "lib/present/xcel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "tests/present/cel_fixture.h"

namespace {

using celtest::Cel;
using celtest::Spans;
using tools::CelPacking;

// Pictures write 0 as '.', 1 to 9 as digits and 10 upward as letters from 'a', so this background
// value reads as 'b' wherever a draw left the canvas alone.
constexpr int16_t kBack = 11;  // 'b' in the pictures

// The flipped and scaled entry points take their mirroring, extent and scale from an actor. The
// tests of those paths therefore build one here around the same cel handle that they then pass to
// the draw call.
class XCelTest : public celtest::CelFixture {
protected:
    // A DELT actor on the cel at (x, y), visible through the whole canvas.
    XActor* Actor(XHandle cel, int16_t x, int16_t y) {
        return XActDeltCreate(cel, P(Rect(0, 0, 320, 200)), x, y, 0);
    }
};

// Little-endian bytes written word by word or byte by byte.
struct Bytes {
    // The cel bytes in order; callers take them through .v once the chain of writes is done.
    std::vector<uint8_t> v;
    // Writes the low byte, then the high byte, so w(8) appends 08 00 and w(-1) appends FF FF. Each
    // call returns the builder so that writes chain.
    Bytes& w(int value) {
        v.push_back(uint8_t(value & 0xFF));
        v.push_back(uint8_t((value >> 8) & 0xFF));
        return *this;
    }
    // Appends each value as one byte cut to its low eight bits; used for packet heads and pixel
    // values.
    Bytes& b(std::initializer_list<int> values) {
        for (int x : values) v.push_back(uint8_t(x));
        return *this;
    }
    // The four bound words come in the order left, top, right, bottom, eight bytes in all. The
    // tests take right and bottom as the last column and row, so header(0, 0, 3, 1) bounds a cel
    // four wide and two high.
    Bytes& header(int left, int top, int right, int bottom) { return w(left).w(top).w(right).w(bottom); }
    // A span head is the pixel count shifted left once, with the low bit set for a packed span,
    // followed by the column and row offsets. For example, span(4, true, 0, 1) appends 09 00 00 00
    // 01 00.
    Bytes& span(int n, bool packed, int dx, int dy) { return w(n << 1 | (packed ? 1 : 0)).w(dx).w(dy); }
};

TEST_F(XCelTest, ARunOfThreeDrawsThreePixelsAndLeavesTheRestAlone) {
    const std::vector<uint8_t> bytes = Spans(2, 0, 4, 0, {{2, 0, {9, 9, 9}, true}});
    // Traced: the bound words are 2, 0, 4, 0. Span head 7 is three pixels, packed, at column 2 of
    // row 0. Packet byte 7 is a run (low bit set) of 3 with its one value 9, and the closing 0
    // word ends the cel.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 4, 0, 0, 0, 7, 0, 2, 0, 0, 0, 7, 9, 0, 0}));
    Fill(Rect(0, 0, 40, 20), kBack);
    const XHandle cel = Hold(bytes);
    // With the cel placed at (10, 10), the span's column offset of 2 puts the three pixels at x 12
    // to 14 on row 10, and only those pixels change.
    EXPECT_EQ(XActDeltDrawCel(cel, 10, 10, 1), 1);
    EXPECT_EQ(Front(Rect(8, 9, 18, 12)), Expect({"bbbbbbbbbb", "bbbb999bbb", "bbbbbbbbbb"}));
    // The dirty rectangle covers just those pixels, written as left, top, right, bottom with right
    // and bottom exclusive.
    EXPECT_EQ(Dirty(), std::vector<std::string>{"12,10,15,11"});
    XMemHdlFree(cel);
}

TEST_F(XCelTest, PlainDrawingCutsToTheDrawingClip) {
    struct Row {
        const char* what;
        std::vector<uint8_t> cel;
        XRect clip;
        XRect region;  // the cel drawn at (10, 10)
        std::vector<std::string> expected;
        // The draw call's result: 1 when some of the cel lies inside the clip, 0 when none of it
        // does, as the wholly-outside row shows.
        int16_t drawn;
        std::vector<std::string> dirty;
    };
    const XRect whole = Rect(0, 0, 320, 200);
    const std::vector<std::string> untouched = {"bbbbbb", "bbbbbb"};
    // Each row's region is read back after drawing at (10, 10). With the clip's left edge at 13,
    // columns 10 to 12 keep the background and the dirty rectangle also starts at 13. A clip
    // reaching past the canvas is held to the canvas. With 255 as the key, value 0 is an ordinary
    // colour and shows as '.'.
    const Row rows[] = {
        {"gaps between spans keep the canvas", Cel(0, 0, {"33..55", "4....4"}), whole, Rect(10, 10, 16, 12),
         {"33bb55", "4bbbb4"}, 1, {"10,10,16,12"}},
        {"half outside the clip's left edge", Cel(0, 0, {"123456"}, CelPacking::Unpacked), Rect(13, 0, 320, 200),
         Rect(10, 10, 16, 11), {"bbb456"}, 1, {"13,10,16,11"}},
        {"a packed run cut by the left edge", Cel(0, 0, {"1111222233"}, CelPacking::Packed), Rect(13, 0, 320, 200),
         Rect(10, 10, 20, 11), {"bbb1222233"}, 1, {"13,10,20,11"}},
        {"a packed literal cut by the right edge", Cel(0, 0, {"12345678"}, CelPacking::Packed),
         Rect(0, 0, 15, 200), Rect(10, 10, 18, 11), {"12345bbb"}, 1, {"10,10,15,11"}},
        {"an unpacked span cut on both sides", Cel(0, 0, {"123456"}, CelPacking::Unpacked), Rect(12, 0, 14, 200),
         Rect(10, 10, 16, 11), {"bb34bb"}, 1, {"12,10,14,11"}},
        {"rows above and below the clip", Cel(0, 0, {"1111", "2222", "3333", "4444"}, CelPacking::Packed),
         Rect(0, 11, 320, 13), Rect(10, 10, 14, 14), {"bbbb", "2222", "3333", "bbbb"}, 1, {"10,11,14,13"}},
        {"wholly outside the clip", Cel(0, 0, {"123456", "123456"}), Rect(100, 100, 200, 200), Rect(10, 10, 16, 12),
         untouched, 0, {}},
        {"a clip beyond the canvas draws inside it", Cel(0, 0, {"123456"}), Rect(-50, -50, 400, 400),
         Rect(10, 10, 16, 11), {"123456"}, 1, {"10,10,16,11"}},
        {"literal 0 pixels are drawn", Cel(0, 0, {"10203"}, CelPacking::Packed, 255), whole, Rect(10, 10, 15, 11),
         {"1.2.3"}, 1, {"10,10,15,11"}},
        {"negative offsets place the cel around its origin",
         Cel(-2, -1, {"..e..", "eefee", "..e.."}, CelPacking::Packed), whole, Rect(8, 9, 13, 12),
         {"bbebb", "eefee", "bbebb"}, 1, {"8,9,13,12"}},
    };
    // Resetting the clip first lets each row's fill and draw start from the whole canvas, whatever
    // clip the previous row left set.
    for (const Row& row : rows) {
        XCanvasResetClip();
        Fill(Rect(0, 0, 40, 30), kBack);
        // The result is dropped; this call only empties the list, so that afterwards it holds the
        // draw's rectangles alone.
        Dirty();
        const XHandle cel = Hold(row.cel);
        XCanvasSetClip(&row.clip);
        EXPECT_EQ(XActDeltDrawCel(cel, 10, 10, 1), row.drawn) << row.what;
        EXPECT_EQ(Front(row.region), Expect(row.expected)) << row.what;
        EXPECT_EQ(Dirty(), row.dirty) << row.what;
        XMemHdlFree(cel);
    }
    // Without mark dirty nothing is added.
    const XHandle cel = Hold(Cel(0, 0, {"1"}));
    XCanvasResetClip();
    // The result is still 1: the last argument changes only the dirty list, not whether the pixel
    // is drawn.
    EXPECT_EQ(XActDeltDrawCel(cel, 5, 5, 0), 1);
    EXPECT_TRUE(Dirty().empty());
    XMemHdlFree(cel);
}

TEST_F(XCelTest, MirroringMapsColumnsAndRowsInsideTheExtent) {
    struct Row {
        const char* what;
        std::vector<uint8_t> cel;
        bool h, v;
        XRect extent;  // empty: the cel's bounds
        XRect clip;
        XRect region;  // the cel drawn at (10, 10)
        std::vector<std::string> expected;
        int16_t drawn;
        std::vector<std::string> dirty;
    };
    // none is a zeroed rectangle, which the loop's emptiness check takes as no extent, so the
    // actor keeps the cel's own bounds.
    const XRect whole = Rect(0, 0, 320, 200), none{};
    const std::vector<uint8_t> sixteen = Cel(0, 0, {"123456789abcdefg"}, CelPacking::Packed);
    // With 255 as the key, the zeros in these rows are real pixels. This lets the rows below
    // compare how the clipped and unclipped decoders treat them.
    const std::vector<uint8_t> zeros = Cel(0, 0, {"10203", "45607"}, CelPacking::Packed, 255);
    // Mirroring maps a column c to right − 1 − c of the extent. In the wider extent 0..8, the
    // cel's columns 0, 1 and 2 land on 7, 6 and 5, so "123" drawn at 10 shows as "321" at x 15 to
    // 17, and the dirty rectangle starts at 15. When clipped, the same zeros are skipped and keep
    // the background.
    const Row rows[] = {
        {"an extent of 0..15 maps column 0 to 15", sixteen, true, false, none, whole, Rect(10, 10, 26, 11),
         {"gfedcba987654321"}, 1, {"10,10,26,11"}},
        {"rows swap", Cel(0, 0, {"1111", "2222", "3.33"}), false, true, none, whole, Rect(10, 10, 14, 13),
         {"3b33", "2222", "1111"}, 1, {"10,10,14,13"}},
        {"both axes", Cel(0, 0, {"12", "34"}, CelPacking::Unpacked), true, true, none, whole, Rect(10, 10, 12, 12),
         {"43", "21"}, 1, {"10,10,12,12"}},
        {"inside a wider extent", Cel(0, 0, {"123"}), true, false, Rect(0, 0, 8, 1), whole, Rect(10, 10, 18, 11),
         {"bbbbb321"}, 1, {"15,10,18,11"}},
        {"unclipped, literal 0 pixels are written", zeros, true, false, none, whole, Rect(10, 10, 15, 12),
         {"3.2.1", "7.654"}, 1, {"10,10,15,12"}},
        {"clipped, literal 0 pixels stay transparent", zeros, true, false, none, Rect(11, 0, 320, 200),
         Rect(10, 10, 15, 12), {"bb2b1", "bb654"}, 1, {"11,10,15,12"}},
        {"clipped rows", Cel(0, 0, {"1111", "2222", "3333"}), false, true, none, Rect(0, 11, 320, 200),
         Rect(10, 10, 14, 13), {"bbbb", "2222", "1111"}, 1, {"10,11,14,13"}},
        {"wholly outside", sixteen, true, false, none, Rect(100, 100, 200, 200), Rect(10, 10, 26, 11),
         {"bbbbbbbbbbbbbbbb"}, 0, {}},
    };
    for (const Row& row : rows) {
        XCanvasResetClip();
        Fill(Rect(0, 0, 40, 30), kBack);
        Dirty();
        const XHandle cel = Hold(row.cel);
        XActor* actor = Actor(cel, 10, 10);
        if (!XRectIsEmpty(&row.extent)) XActorSetExtent(actor, &row.extent);
        // The horizontal and vertical flags are set on the actor. The flipped draw reads them from
        // there, while the position and the cel are passed to it again.
        XActorSetFlip(actor, row.h, row.v);
        XCanvasSetClip(&row.clip);
        EXPECT_EQ(XActDeltDrawCelFlipped(actor, cel, 10, 10, 1), row.drawn) << row.what;
        EXPECT_EQ(Front(row.region), Expect(row.expected)) << row.what;
        EXPECT_EQ(Dirty(), row.dirty) << row.what;
        XActorFree(actor);
        XMemHdlFree(cel);
    }
}

TEST_F(XCelTest, SilhouettesCoverEverySpanPixelAndColourZeroIsTransparentWhenClipped) {
    struct Row {
        const char* what;
        int16_t colour;
        XRect clip;
        std::vector<std::string> expected;  // over (10, 10)..(15, 12)
        int16_t drawn;
    };
    // The spans cover every column of row 0, including its two zero pixels, but leave column 1 of
    // row 1 uncovered, so that gap keeps the background in every row. Unclipped, colour 0 is
    // written as '.'. Clipped to x 12 and y 11 onward, only columns 12 to 14 of row 1 take the
    // colour.
    const Row rows[] = {
        {"unclipped, over literal 0 pixels too", 7, Rect(0, 0, 320, 200), {"77777", "7b777"}, 1},
        {"unclipped in colour 0", 0, Rect(0, 0, 320, 200), {".....", ".b..."}, 1},
        {"clipped", 7, Rect(12, 11, 320, 200), {"bbbbb", "bb777"}, 1},
        {"clipped in colour 0 draws nothing", 0, Rect(12, 11, 320, 200), {"bbbbb", "bbbbb"}, 1},
        {"wholly outside", 7, Rect(100, 100, 200, 200), {"bbbbb", "bbbbb"}, 0},
    };
    // Pixels of value 0 inside the first span, a gap in the second row.
    const std::vector<uint8_t> bytes = Spans(0, 0, 4, 1, {{0, 0, {1, 0, 2, 0, 3}, true}, {0, 1, {4}, false},
                                                          {2, 1, {5, 6, 7}, false}});
    for (const Row& row : rows) {
        XCanvasResetClip();
        Fill(Rect(0, 0, 40, 30), kBack);
        Dirty();
        const XHandle cel = Hold(bytes);
        XCanvasSetClip(&row.clip);
        // A clipped silhouette in colour 0 leaves the canvas unchanged but still reports 1, since
        // part of the cel lies inside the clip.
        EXPECT_EQ(XActDeltDrawCelSilhouette(cel, 10, 10, row.colour, 1), row.drawn) << row.what;
        EXPECT_EQ(Front(Rect(10, 10, 15, 12)), Expect(row.expected)) << row.what;
        XMemHdlFree(cel);
    }
}

TEST_F(XCelTest, ScalingRepeatsColumnsAndRowsAboutTheCentre) {
    struct Row {
        const char* what;
        std::vector<uint8_t> cel;
        int16_t sx, sy;
        XRect clip;
        XRect region;  // the cel drawn at (50, 50)
        std::vector<std::string> expected;
        std::vector<std::string> dirty;
    };
    const XRect whole = Rect(0, 0, 320, 200);
    const std::vector<uint8_t> ten = Cel(0, 0, std::vector<std::string>(10, "123456789a"), CelPacking::Packed);
    // A scale of 256 keeps the size, 512 doubles it and 128 halves it, about the cel's centre. The
    // ten-column cel at 50 covers 50 to 59 and, doubled, covers 45 to 64. The dirty rectangles in
    // these rows reach one column and one row past the last pixel drawn, 66 and 61 in the first
    // row. With the clip's left edge at 48, x 48 still shows '2' as it did unclipped, so the clip
    // does not shift the column mapping.
    const Row rows[] = {
        {"512 across doubles the width only, 5 to the left", ten, 512, 256, whole, Rect(44, 49, 66, 51),
         {"bbbbbbbbbbbbbbbbbbbbbb", "b112233445566778899aab"}, {"45,50,66,61"}},
        {"512 both ways", Cel(0, 0, {"12", "34"}, CelPacking::Unpacked), 512, 512, whole, Rect(48, 48, 54, 54),
         {"bbbbbb", "b1122b", "b1122b", "b3344b", "b3344b", "bbbbbb"}, {"49,49,54,54"}},
        {"128 keeps columns and rows 1, 3 and 5",
         Cel(0, 0, {"123456", "abcdef", "ghijkl", "mnopqr", "stuvwx", "yz1234"}), 128, 128, whole,
         Rect(50, 50, 55, 55), {"bbbbb", "bbdfb", "bnprb", "bz24b", "bbbbb"}, {"51,51,55,55"}},
        {"384 on four columns repeats 1, 2, 1, 2", Cel(0, 0, {"1234"}), 384, 256, whole, Rect(48, 50, 56, 51),
         {"b122344b"}, {"49,50,56,52"}},
        {"the clip's left edge takes the column that covered it", ten, 512, 256, Rect(48, 0, 320, 200),
         Rect(44, 50, 66, 51), {"bbbb233445566778899aab"}, {"48,50,66,61"}},
        {"the clip's right edge", ten, 512, 256, Rect(0, 0, 50, 200), Rect(44, 50, 52, 51), {"b11223bb"},
         {"45,50,50,61"}},
        {"negative columns are not drawn", Cel(-2, 0, {"zz12"}, CelPacking::Unpacked), 512, 256, whole,
         Rect(44, 50, 56, 51), {"bbbb1122bbbb"}, {"48,50,57,52"}},
        {"a scale of 0 draws nothing", ten, 0, 256, whole, Rect(44, 50, 66, 51), {"bbbbbbbbbbbbbbbbbbbbbb"},
         {"55,50,56,61"}},
    };
    for (const Row& row : rows) {
        XCanvasResetClip();
        Fill(Rect(0, 0, 120, 100), kBack);
        Dirty();
        const XHandle cel = Hold(row.cel);
        XActor* actor = Actor(cel, 50, 50);
        XActorSetScale(actor, row.sx, row.sy);
        XCanvasSetClip(&row.clip);
        // Every row reports 1, even a scale of 0, which draws no pixel yet adds the one-column
        // rectangle 55 to 56.
        EXPECT_EQ(XActDeltDrawCelScaled(actor, cel, 50, 50, 1), 1) << row.what;
        EXPECT_EQ(Front(row.region), Expect(row.expected)) << row.what;
        EXPECT_EQ(Dirty(), row.dirty) << row.what;
        XActorFree(actor);
        XMemHdlFree(cel);
    }
    // Wholly outside the clip: 0 and nothing added.
    const XHandle cel = Hold(ten);
    XActor* actor = Actor(cel, 50, 50);
    XActorSetScale(actor, 512, 512);
    XCanvasSetClip(P(Rect(200, 0, 320, 200)));
    // Doubled both ways, the cel covers only x 45 to 64, all left of the clip starting at 200, so
    // the result is 0.
    EXPECT_EQ(XActDeltDrawCelScaled(actor, cel, 50, 50, 1), 0);
    EXPECT_TRUE(Dirty().empty());
    XActorFree(actor);
    XMemHdlFree(cel);
}

TEST_F(XCelTest, TheDecodersStepRowsByTheCanvasPitchAndScalingRefusesLargeCanvases) {
    XBitmap narrow{};
    ASSERT_EQ(XBmCreate(&narrow, 40, 30), 1);
    XBmErase(&narrow);
    // Pushing the 40 x 30 bitmap makes it the drawing target, so each decoder must step from row
    // to row by 40 bytes. In this bitmap, a step of the front canvas's 320 bytes would land eight
    // rows down.
    XCanvasPush(&narrow);
    const XHandle cel = Hold(Cel(0, 0, {"12", "34"}, CelPacking::Unpacked));
    XActor* actor = Actor(cel, 0, 0);
    XActorSetFlip(actor, 1, 1);
    // Flipped both ways, "12/34" reads "43/21" at (1, 1), which is the second and third rows of
    // the picture below.
    EXPECT_EQ(XActDeltDrawCelFlipped(actor, cel, 1, 1, 0), 1);  // unclipped
    XCanvasSetClip(P(Rect(0, 0, 40, 7)));
    // The clip's bottom of 7 leaves only the cel's first row drawn, at y 6, putting "43" in the
    // last two columns.
    EXPECT_EQ(XActDeltDrawCelFlipped(actor, cel, 38, 6, 0), 1);  // clipped at the bottom
    XCanvasResetClip();
    EXPECT_EQ(XActDeltDrawCelSilhouette(cel, 5, 1, 7, 0), 1);
    XCanvasSetClip(P(Rect(0, 0, 40, 9)));
    EXPECT_EQ(XActDeltDrawCelSilhouette(cel, 5, 8, 7, 0), 1);
    XCanvasResetClip();
    XActorSetFlip(actor, 0, 0);
    XActorSetScale(actor, 512, 512);
    // Doubled about its centre, the two-column cel at x 11 and 12 covers columns 10 to 13 and rows
    // 1 to 4.
    EXPECT_EQ(XActDeltDrawCelScaled(actor, cel, 11, 2, 0), 1);
    EXPECT_EQ(Picture(&narrow, Rect(0, 0, 40, 10)), Expect({
                                                        "........................................",
                                                        ".43..77...1122..........................",
                                                        ".21..77...1122..........................",
                                                        "..........3344..........................",
                                                        "..........3344..........................",
                                                        "........................................",
                                                        "......................................43",
                                                        "........................................",
                                                        ".....77.................................",
                                                        "........................................",
                                                    }));
    XCanvasPop();

    // A 640 x 480 canvas: scaled drawing refuses it but reports the area.
    XBitmap large{};
    ASSERT_EQ(XBmCreate(&large, 640, 480), 1);
    XBmErase(&large);
    XCanvasPush(&large);
    Dirty();
    // Clearing first means the comparison sees only what this draw prints.
    machine->clearStdout();
    EXPECT_EQ(XActDeltDrawCelScaled(actor, cel, 100, 100, 1), 1);
    EXPECT_EQ(machine->stdoutText(), "Can't do scale for this resolution\n");
    machine->clearStdout();
    // The dirty rectangle is the area the doubled cel at (100, 100) would cover, pixels 99 to 102
    // plus the extra column and row, even though no pixel was written.
    EXPECT_EQ(Dirty(), std::vector<std::string>{"99,99,104,104"});
    const std::vector<uint8_t> pixels = Pixels(&large);
    // All 640 × 480 bytes are still 0 after the erase, so the scaled path wrote nothing.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 640 * 480);
    XCanvasPop();
    XActorFree(actor);
    XMemHdlFree(cel);
    // The bitmaps are freed only after both pops, once neither one is the drawing target.
    XBmFree(&large);
    XBmFree(&narrow);
}

TEST_F(XCelTest, EveryValidationRuleRefusesItsCelAtLoad) {
    // Two spans: 4 pixels of row 0 unpacked, 4 of row 1 packed (a run).
    auto base = [] { return Bytes{}.header(0, 0, 3, 1).span(4, false, 0, 0).b({1, 2, 3, 4}); };
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Traces: "packets passing n" heads a packed span of 4 with byte 7, a run of 3 of value 5,
    // twice, giving six pixels for four. "Packets short" gives one run of 2 and then the data
    // ends. "Packet bytes past the end" heads a literal of 4 (byte 8, low bit clear) followed by
    // only two values. "Right of the bounds" starts four pixels at column 1, which reaches column
    // 4, past the last column 3.
    const Row rows[] = {
        {"nine bytes", Bytes{}.header(0, 0, 3, 1).b({0}).v},
        {"no end head", base().v},
        {"a cut span head", Bytes{}.header(0, 0, 3, 1).w(8).w(0).v},
        {"pixels past the end", Bytes{}.header(0, 0, 3, 1).span(4, false, 0, 0).b({1, 2}).v},
        {"packets passing n", base().span(4, true, 0, 1).b({7, 5, 7, 5}).w(0).v},
        {"packets short of n at the end", base().span(4, true, 0, 1).b({5, 5}).v},
        {"packet bytes past the end", base().span(4, true, 0, 1).b({8, 1, 2}).v},
        {"left of the bounds", Bytes{}.header(0, 0, 3, 1).span(2, false, -1, 0).b({1, 2}).w(0).v},
        {"right of the bounds", Bytes{}.header(0, 0, 3, 1).span(4, false, 1, 0).b({1, 2, 3, 4}).w(0).v},
        {"above the bounds", Bytes{}.header(0, 0, 3, 1).span(1, false, 0, -1).b({1}).w(0).v},
        {"below the bounds", Bytes{}.header(0, 0, 3, 1).span(1, false, 0, 2).b({1}).w(0).v},
        {"rows going up", Bytes{}.header(0, 0, 3, 1).span(1, false, 0, 1).b({1}).span(1, false, 0, 0).b({1}).w(0).v},
        {"a right edge of 32767", Bytes{}.header(0, 0, 32767, 1).w(0).v},
    };
    // Each row is refused first by the byte validator and then at load by all three loaders.
    for (const Row& row : rows) {
        EXPECT_EQ(XCelValidateBytes(row.bytes.data(), int32_t(row.bytes.size())), 0) << row.what;
        tools::PqdContainer container;
        tools::PqdAdd(container, "DELT", "bad", row.bytes);
        std::vector<uint8_t> frames;
        // The animation's first frame is a good one-pixel cel, so its refusal rests on the later
        // frame being checked as well.
        frames = tools::AnimBytes({Cel(0, 0, {"1"}), row.bytes});
        tools::PqdAdd(container, "ANIM", "bad", frames);
        Register(container, "BAD" + std::to_string(registered.size()) + ".PQD");
        const int16_t handles = XMemHandleCount;
        const uint16_t blocks = LiveBlocks();
        const XRect whole = Rect(0, 0, 320, 200);
        EXPECT_EQ(XActDeltLoad("bad", &whole, 0, 0, 0), nullptr) << row.what;
        EXPECT_EQ(XActAnimLoad("bad", &whole, 0, 0, 0), nullptr) << row.what;
        EXPECT_EQ(XActRawLoad("bad", &whole, 0, 0, 0), nullptr) << row.what;
        // The handle and block counts taken before the loads must be unchanged after them, so a
        // refused load has released whatever it took.
        EXPECT_EQ(XMemHandleCount, handles) << row.what;
        EXPECT_EQ(LiveBlocks(), blocks) << row.what;
        EXPECT_EQ(XActorFirst(), nullptr) << row.what;
    }
    // Packets of no pixels and a packed span of none are valid and draw
    // what they hold.
    const std::vector<uint8_t> good =
        base().span(0, true, 0, 1).span(4, true, 0, 1).b({0, 1, 9, 7, 5, 2, 6}).w(0).v;
    // Traced: the first added span is packed with no pixels. The second span's packets are 0, a
    // literal of none; 1, a run of none that still carries its value byte 9; 7, a run of 3 of
    // value 5; and 2, a literal of one pixel, 6. That makes four pixels in all.
    ASSERT_EQ(XCelValidateBytes(good.data(), int32_t(good.size())), 1);
    // Dropping the last byte cuts the closing word, which the validator refuses.
    EXPECT_EQ(XCelValidateBytes(good.data(), int32_t(good.size()) - 1), 0);
    const XHandle cel = Hold(good);
    // The handle form takes the size to check as its second argument; a size one byte above the
    // block's own size is refused.
    EXPECT_EQ(XCelValidate(cel, int32_t(good.size())), 1);
    EXPECT_EQ(XCelValidate(cel, XMemHdlSize(cel) + 1), 0);
    Fill(Rect(0, 0, 10, 10), kBack);
    // Drawn at (1, 1), the second span's pixels read 5, 5, 5, 6 on row 2.
    EXPECT_EQ(XActDeltDrawCel(cel, 1, 1, 0), 1);
    EXPECT_EQ(Front(Rect(0, 0, 6, 4)), Expect({"bbbbbb", "b1234b", "b5556b", "bbbbbb"}));
    XMemHdlFree(cel);
}

TEST_F(XCelTest, EncodedPicturesDrawBackExactly) {
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run builds the same 40 pictures.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 40; ++round) {
        tools::CelPicture picture;
        // Widths range from 1 to 60, heights from 1 to 12, and offsets from −5 to 5 in each
        // direction.
        picture.width = int(1 + next(60));
        picture.height = int(1 + next(12));
        picture.left = int(next(11)) - 5;
        picture.top = int(next(11)) - 5;
        // Every fourth round uses 255 as the transparent key, so value 0 becomes a colour that is
        // drawn and can appear as '.' in the expected text.
        const int key = round % 4 == 3 ? 255 : 0;
        for (int i = 0; i < picture.width * picture.height; ++i) {
            // Kinds 0 to 2 repeat the previous pixel (the first pixel takes the key instead),
            // kinds 3 and 4 give the key, and the other half give a value below 20.
            const uint32_t kind = next(10);
            // Runs of the previous value, the key, or anything.
            const uint8_t v = kind < 3 && i > 0 ? picture.pixels.back() : kind < 5 ? uint8_t(key) : uint8_t(next(20));
            picture.pixels.push_back(v);
        }
        for (CelPacking packing : {CelPacking::Smaller, CelPacking::Packed, CelPacking::Unpacked}) {
            tools::CelOptions options;
            options.packing = packing;
            options.transparent = key;
            const std::vector<uint8_t> bytes = tools::CelBytes(picture, options);
            // The encoder's output must pass the validator before it is drawn.
            ASSERT_EQ(XCelValidateBytes(bytes.data(), int32_t(bytes.size())), 1) << round;
            // Whole, then with the clip through its middle.
            for (bool clipped : {false, true}) {
                XCanvasResetClip();
                Fill(Rect(0, 0, 140, 40), kBack);
                const int16_t x = 20, y = 10;
                // The clip starts at the picture's middle column and stops one short of its last,
                // cutting both ends. A picture 7 wide at offset 0, drawn at 20, shows only columns
                // 23 to 25.
                const XRect clip = clipped ? Rect(int16_t(x + picture.left + picture.width / 2), 0,
                                                  int16_t(x + picture.left + picture.width - 1), 200)
                                           : Rect(0, 0, 320, 200);
                XCanvasSetClip(&clip);
                const XHandle cel = Hold(bytes);
                XActDeltDrawCel(cel, x, y, 0);
                XMemHdlFree(cel);
                XCanvasResetClip();
                std::string expected;
                const XRect region = Rect(int16_t(x + picture.left), int16_t(y + picture.top),
                                          int16_t(x + picture.left + picture.width),
                                          int16_t(y + picture.top + picture.height));
                for (int r = 0; r < picture.height; ++r) {
                    for (int c = 0; c < picture.width; ++c) {
                        const int sx = x + picture.left + c;
                        const uint8_t v = picture.pixels[size_t(r * picture.width + c)];
                        // Only columns are compared with the clip, since its rows span the whole
                        // canvas. Pixels equal to the key leave the background in place.
                        const bool shown = v != key && sx >= clip.left && sx < clip.right;
                        const uint8_t out = shown ? v : uint8_t(kBack);
                        // Values here stay below 20, so letters reach only 'j'. With key 0, no
                        // shown pixel is 0.
                        expected += out == 0 ? '.' : out < 10 ? char('0' + out) : char('a' + (out - 10));
                    }
                    expected += '\n';
                }
                ASSERT_EQ(Front(region), expected) << "round " << round << " packing " << int(packing)
                                                   << (clipped ? " clipped" : "");
            }
        }
    }
}

// Packed spans of hand-made packets of every length that matters to the
// decoder (empty ones, runs and literals short, of 8 around the word size,
// and long), in three orders, drawn whole and under clips whose edges step
// across every column: the canvas shows exactly the covered pixels inside
// the clip, and nothing changes beside the spans.
TEST_F(XCelTest, PacketsOfEveryLengthDrawExactlyUnderEveryClip) {
    struct Packet {
        bool run;
        int k;
    };
    std::vector<Packet> packets;
    // No order ends a span on an empty packet (it would not be the span's).
    for (int k : {1, 0, 2, 3, 7, 8, 9, 16, 17, 29, 33}) packets.push_back({true, k});
    for (int k : {1, 0, 2, 3, 4, 5, 7, 8, 9, 16, 33}) packets.push_back({false, k});
    std::vector<std::vector<Packet>> orders(3);
    for (size_t j = 0; j < packets.size(); ++j) {
        orders[0].push_back(packets[j]);                        // runs, then literals
        orders[1].push_back(packets[packets.size() - 1 - j]);  // literals, then runs
        // Even j takes packets from the front and odd j from the back (0, 21, 1, 20 and so on with
        // these 22 packets), so each order holds every packet exactly once.
        orders[2].push_back(packets[j % 2 == 0 ? j / 2 : packets.size() - 1 - j / 2]);  // interleaved
    }
    // The packets' bytes and the pixels they stand for (values 12..35, never
    // the background's 11, a run's value unlike its neighbours').
    Bytes cel;
    int n = 0;
    for (const Packet& p : packets) n += p.k;
    // Each of the three rows is one span of n pixels from column 0, so the bounds are columns 0 to
    // n − 1 and rows 0 to 2.
    cel.header(0, 0, n - 1, int(orders.size()) - 1);
    std::vector<std::vector<uint8_t>> rows;
    int value = 0;
    // Values cycle from 12 to 35 and carry on from row to row, so neighbouring packets never share
    // a value.
    auto nextValue = [&value] { return uint8_t(12 + value++ % 24); };
    for (size_t r = 0; r < orders.size(); ++r) {
        cel.span(n, true, 0, int(r));
        std::vector<uint8_t> pixels;
        for (const Packet& p : orders[r]) {
            // The head is one byte: the length shifted left once, with the low bit marking a run.
            // The longest packet, 33, gives 67 as a run or 66 as a literal.
            cel.b({p.k << 1 | (p.run ? 1 : 0)});
            if (p.run) {
                const uint8_t v = nextValue();
                // A run writes one value byte even when its length is 0, matching the validator's
                // accepted example above; a literal of 0 writes none.
                cel.b({v});
                pixels.insert(pixels.end(), size_t(p.k), v);
                continue;
            }
            for (int j = 0; j < p.k; ++j) {
                const uint8_t v = nextValue();
                cel.b({v});
                pixels.push_back(v);
            }
        }
        rows.push_back(pixels);
    }
    cel.w(0);
    ASSERT_EQ(XCelValidateBytes(cel.v.data(), int32_t(cel.v.size())), 1);
    const XHandle handle = Hold(cel.v);
    const int16_t x = 10, y = 5;
    // Three columns of margin on each side catch any pixel written outside the spans.
    const XRect region = Rect(int16_t(x - 3), y, int16_t(x + n + 3), int16_t(y + 3));
    // Clips as left and right columns (right exclusive): the whole canvas,
    // the left edge at every column, the right edge at every column, and a
    // window of 5 columns at every third one.
    std::vector<std::pair<int, int>> clips{{0, 320}};
    // The edges step from one column left of the cel to one past its end, so a cut falls before,
    // on and after every packet boundary.
    for (int c = x - 1; c <= x + n + 1; ++c) {
        clips.push_back({c, 320});
        clips.push_back({0, c});
        if ((c - x) % 3 == 0) clips.push_back({c, c + 5});
    }
    // Each clip starts from a fresh background across the first 20 rows before the cel is drawn.
    for (const auto& [left, right] : clips) {
        XCanvasResetClip();
        Fill(Rect(0, 0, 320, 20), kBack);
        const XRect clip = Rect(int16_t(left), 0, int16_t(right), 200);
        XCanvasSetClip(&clip);
        XActDeltDrawCel(handle, x, y, 0);
        XCanvasResetClip();
        std::string expected;
        for (const std::vector<uint8_t>& pixels : rows) {
            for (int c = region.left; c < region.right; ++c) {
                const int i = c - x;
                const bool shown = i >= 0 && i < n && c >= left && c < right;
                const uint8_t v = shown ? pixels[size_t(i)] : uint8_t(kBack);
                // Values 12 to 35 print as 'c' to 'z', and the background 11 prints as 'b'.
                expected += v < 10 ? char('0' + v) : char('a' + (v - 10) % 26);
            }
            expected += '\n';
        }
        ASSERT_EQ(Front(region), expected) << "clip " << left << ".." << right;
    }
    XMemHdlFree(handle);
}

// Full-screen pictures of short runs and noise and of the installer's
// background, packed and unpacked, drawn plain, clipped through the middle,
// mirrored both ways (clipped and not) and in silhouette: the front canvas
// after each draw, pinned by its hash.
TEST_F(XCelTest, FullScreenPicturesDrawAsPinned) {
    tools::CelPicture busy;
    busy.width = 320;
    busy.height = 200;
    // Every value is 1 or more, so before the holes are made no pixel equals the key 0. In each
    // six-column band, rows where (x/6 + y) % 4 is 0 carry noise and the rest carry one colour per
    // band.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            busy.pixels.push_back(uint8_t(1 + ((x / 6 + y) % 4 == 0 ? (x * 7 + y) % 200 : (x / 6) % 50)));
    tools::CelPicture background = tools::DemoBackground(320, 200);
    // Holes of the key colour, so that spans start and end inside rows.
    for (tools::CelPicture* picture : {&busy, &background})
        for (size_t k = 0; k < picture->pixels.size(); k += 97) picture->pixels[k] = 0;
    // A 64-bit FNV-1a hash over every byte of the front canvas, taken while the bitmap is locked.
    auto hashFront = [] {
        XBitmap* front = XCanvasGetFront();
        const uint8_t* p = XBmLock(front);
        uint64_t h = 1469598103934665603ull;
        for (int32_t k = 0; k < int32_t(front->width) * front->height; ++k) h = (h ^ p[k]) * 1099511628211ull;
        XBmUnlock(front);
        return h;
    };
    // half keeps the right half of the canvas, and inner cuts all four edges.
    const XRect whole = Rect(0, 0, 320, 200), half = Rect(160, 0, 320, 200), inner = Rect(37, 21, 283, 179);
    std::vector<uint64_t> hashes;
    for (const tools::CelPicture* picture : {&busy, &background}) {
        for (CelPacking packing : {CelPacking::Packed, CelPacking::Unpacked}) {
            tools::CelOptions options;
            options.packing = packing;
            options.transparent = 0;
            const XHandle cel = Hold(tools::CelBytes(*picture, options));
            XActor* actor = Actor(cel, 0, 0);
            // Way 2 mirrors across only; ways 4 and 5 mirror both ways.
            for (int way = 0; way < 7; ++way) {
                XCanvasResetClip();
                Fill(whole, kBack);
                const XRect clip = way == 1 || way == 4 ? half : way == 5 || way == 6 ? inner : whole;
                XCanvasSetClip(&clip);
                switch (way) {
                case 0:
                case 1: XActDeltDrawCel(cel, 0, 0, 0); break;
                case 2:
                case 4:
                case 5:
                    XActorSetFlip(actor, true, way != 2);
                    XActDeltDrawCelFlipped(actor, cel, 0, 0, 0);
                    break;
                case 3: XActDeltDrawCelSilhouette(cel, 0, 0, 7, 0); break;
                case 6: XActDeltDrawCelSilhouette(cel, 0, 0, 7, 0); break;
                }
                XCanvasResetClip();
                hashes.push_back(hashFront());
            }
            XActorFree(actor);
            XMemHdlFree(cel);
        }
    }
    std::string text;
    for (uint64_t h : hashes) {
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx ", static_cast<unsigned long long>(h));
        text += hex;
    }
    // Per picture and packing: plain, clipped, mirrored, silhouette, mirrored
    // and clipped, mirrored in the inner clip, silhouette in the inner clip.
    const std::string busyDrawn =
        "64d5d6f11e8d3645 358277e178361105 b5d367a35f8eedb1 9cac9245aaf8017b 448a165b7002615f bae24a4fb7d34472 "
        "709d358a6dc3eafb ";
    const std::string backgroundDrawn =
        "18115b05d4f02ce2 5c0f8a49377e9126 8fe82e4515fe0cec 9cac9245aaf8017b 25ee0d823ec7743b 3e5284c45451ee84 "
        "709d358a6dc3eafb ";
    // Each picture's string appears twice, once for packed and once for unpacked, so both
    // encodings draw identical canvases. The two silhouette hashes also match across pictures: a
    // silhouette shows only which pixels the spans cover, and here both pictures cover the same
    // ones.
    EXPECT_EQ(text, busyDrawn + busyDrawn + backgroundDrawn + backgroundDrawn);
}

TEST_F(XCelTest, ExpansionMakesARawImageRelativeToTheCelsCorner) {
    const XHandle cel = Hold(Cel(-2, -1, {"12.", "3.4"}, CelPacking::Packed));
    const int16_t handles = XMemHandleCount;
    // Expansion takes over the cel handle; the handle count is back where it was, so the test
    // never frees cel itself.
    const XHandle image = XCelExpand(cel);
    ASSERT_NE(image, 0);
    EXPECT_EQ(XMemHandleCount, handles);  // the cel freed, the image made
    const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(image));
    // The first two words are the offsets −2 and −1, stored as FFFE and FFFF. Four zero bytes
    // follow, then the 3 × 2 pixels row by row, with the uncovered places as 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 14),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 0, 3, 0, 4}));
    XMemHdlUnlock(image);
    XMemHdlFree(image);

    // An image of 65535 x 65535 pixels is refused; the cel stays.
    const XHandle huge = Hold(Spans(-32768, -32768, 32766, 32766, {}));
    EXPECT_EQ(XCelExpand(huge), 0);
    EXPECT_EQ(XMemHandleCount, handles);  // the image freed, the huge cel kept
    XMemHdlFree(huge);
}

}  // namespace
