// XSTYLE: buttons, panels and fields in logical colours (followed through a
// palette change), labels and captions, interiors, dialog pieces from an
// ANIM actor (frame piece x 2 + state, a frame past a short animation),
// DELT cels centred by their offsets, and the module's checks.
#include "lib/present/xstyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "tests/present/font_fixture.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_present.h"

namespace {

using fonttest::Glyph;

// Checks the style drawing routines by painting onto the front canvas and reading the pixels back,
// either as a picture string of a rectangle or as the bounding box and single value of the ink
// that is not the background. SetUp gives every test the same start. Each logical colour's
// reference lands at a known index. One hollow-box glyph is loaded into font slots 0 and 1. The
// canvas is cleared to 9. Palette can be called again mid-test to move the references and rebuild
// the remap, which shows that the style colours follow the palette. ExpectStyleCheck runs a body
// that must end in a check and confirms that the failure names XSTYLE.C.
class XStyleTest : public fonttest::FontFixture {
protected:
    void SetUp() override {
        // The fixture's own setup runs before anything here touches the palette, the fonts or the
        // canvas.
        FontFixture::SetUp();
        // Entry L holds logical colour L's reference: every logical colour
        // paints its own number.
        Palette(0);
        // A font 5 wide and 4 high in slots 0 and 1.
        tools::Font font;
        font.first = 'X';
        font.height = 4;
        // A single glyph for 'X', a 5 x 4 hollow rectangle, so the label tests get a box of ink
        // exactly 5 wide and 4 high.
        font.glyphs = {Glyph(5, {"#####", "#...#", "#...#", "#####"})};
        RegisterFont("box", tools::FontBytes(font));
        // XFontLoad returns 1 on success here; the same font also goes in slot 1 because captions
        // draw with slot 1.
        ASSERT_EQ(XFontLoad("box", 0), 1);
        ASSERT_EQ(XFontLoad("box", 1), 1);
        // Background 9 is the value Ink skips and the frame that the button pictures expect around
        // the rect.
        Clear(9);
    }
    // The current palette with the references at first + L, the rest far
    // from all of them; the logical colours rebuilt.
    static void Palette(int16_t first) {
        // Fills the palette with one filler colour first, so that when the remap is built each
        // logical colour can only match its own reference entry.
        XPalFill(XPalGetCurrent(), 1, 40, 60, 0, 256);
        for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
            const tools::PlttColour c = tools::DemoReferenceColour8(logical);
            // The shift by 2 turns the 8-bit reference components into the palette's 6-bit range;
            // the entry is first + logical, so Palette(100) puts logical colour 3 at index 103.
            XPalSetEntry(XPalGetCurrent(), c.red >> 2, c.green >> 2, c.blue >> 2, int16_t(first + logical));
        }
        // The remap is rebuilt after the entries change so the logical colours resolve to the new
        // indices, as the palette-change test expects.
        XRemapBuild();
    }
    // The canvas text read here is compared against strings built by Rows, one line per pixel row.
    static std::string At(XRect r) { return Picture(XCanvasGetFront(), r); }
    static std::string Rows(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        return text;
    }
    // The box of the pixels that are not the background 9, and their one
    // value (-2 for several, -1 for none).
    static std::vector<int> Ink(XRect r) {
        // The front canvas is read as a 320-wide row-major byte buffer, so r must lie within it.
        const std::vector<uint8_t> p = Front();
        // The start values lie beyond any pixel so the first ink pixel sets the box; a rect with
        // no ink gives {999, 999, -1, -1, -1}.
        int left = 999, top = 999, right = -1, bottom = -1, value = -1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t v = p[size_t(y * 320 + x)];
                if (v == 9) continue;
                left = std::min(left, x), top = std::min(top, y);
                // Right and bottom are exclusive, one past the last ink pixel, like XRect's edges.
                right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                // The first ink pixel sets value and any later different one makes it -2; -2 then
                // stays, since a byte promoted to int is never -2.
                value = value == -1 || value == v ? v : -2;
            }
        return {left, top, right, bottom, value};
    }
    void ExpectStyleCheck(const char* what, int16_t code, const std::function<void()>& body) {
        // EndsWithCheck runs the body and expects it to stop in a check with this code; the
        // failure record is then read for the module that raised it.
        EXPECT_TRUE(checktest::EndsWithCheck(*machine, code, body)) << what;
        const XLibFailure failure = XLibLastFailure();
        // A null module is compared as an empty string, so it shows up as a mismatch.
        EXPECT_STREQ(failure.module != nullptr ? failure.module : "", "XSTYLE.C") << what;
        checkEnded = true;
    }
};

// Each row paints a 10 x 10 rect at (5, 5) on background 9 and compares the 12 x 12 area around
// it, so the outer ring of 9s shows nothing was painted outside the rect. Digits are logical
// colours painted as their own index because of the palette set up; the row comment gives 'a' for
// 36.
TEST_F(XStyleTest, ButtonsPanelsAndFieldsPaintTheirRingsInLogicalColours) {
    struct Row {
        const char* what;
        // The pressed flag is passed through; the field row wraps XStyleDrawField, which takes no
        // pressed flag.
        void (*paint)(const XRect*, int16_t);
        int16_t pressed;
        std::string picture;  // (4, 4) to (16, 16) around a 10 x 10 rect at (5, 5); 36 reads 'a'
    };
    const Row rows[] = {
        {"outlined", XStyleDrawOutlinedButton, 0,
         Rows({"999999999999", "9..........9", "9.55555555.9", "9.14444441.9", "9.12333321.9", "9.12333321.9",
               "9.12333321.9", "9.12333321.9", "9.12222221.9", "9.11111111.9", "9..........9", "999999999999"})},
        {"outlined, pressed: tops and bottoms swap, the face darkens", XStyleDrawOutlinedButton, 1,
         Rows({"999999999999", "9..........9", "9.11111111.9", "9.12222221.9", "9.12222221.9", "9.12222221.9",
               "9.12222221.9", "9.12222221.9", "9.14444441.9", "9.55555555.9", "9..........9", "999999999999"})},
        {"button", XStyleDrawButton, 0,
         Rows({"999999999999", "955555555559", "914444444419", "912333333219", "912333333219", "912333333219",
               "912333333219", "912333333219", "912333333219", "912222222219", "911111111119", "999999999999"})},
        {"blue button", XStyleDrawBlueButton, 0,
         Rows({"999999999999", "9nnnnnnnnnn9", "9jmmmmmmmmj9", "9jkllllllkj9", "9jkllllllkj9", "9jkllllllkj9",
               "9jkllllllkj9", "9jkllllllkj9", "9jkllllllkj9", "9jkkkkkkkkj9", "9jjjjjjjjjj9", "999999999999"})},
        {"highlight button: face 36", XStyleDrawHighlightButton, 0,
         Rows({"999999999999", "955555555559", "914444444419", "912aaaaaa219", "912aaaaaa219", "912aaaaaa219",
               "912aaaaaa219", "912aaaaaa219", "912aaaaaa219", "912222222219", "911111111119", "999999999999"})},
        {"panel", XStyleDrawPanel, 0,
         Rows({"999999999999", "944444444449", "923333333329", "923333333329", "923333333329", "923333333329",
               "923333333329", "923333333329", "923333333329", "923333333329", "922222222229", "999999999999"})},
        {"field: sunken, black face", [](const XRect* r, int16_t) { XStyleDrawField(r); }, 0,
         Rows({"999999999999", "922222222229", "92........29", "92........29", "92........29", "92........29",
               "92........29", "92........29", "92........29", "92........29", "944444444449", "999999999999"})},
    };
    // Each row starts from a cleared canvas so one row's paint cannot leak into the next picture.
    for (const Row& row : rows) {
        Clear(9);
        row.paint(P(Rect(5, 5, 15, 15)), row.pressed);
        EXPECT_EQ(At(Rect(4, 4, 16, 16)), row.picture) << row.what;
    }
}

// Under Palette(0) logical colour L paints index L, so the button's corner reads 5 and its face 3;
// after Palette(100) the same calls give 105 and 103, and 101 at the bottom-left corner.
TEST_F(XStyleTest, AnotherPaletteAndARebuildChangeTheIndicesPainted) {
    XStyleDrawButton(P(Rect(0, 0, 6, 6)), 0);
    EXPECT_EQ(Front()[0], 5);
    // Pixel (2, 2) is inside the two-pixel ring, so it shows the face colour.
    EXPECT_EQ(Front()[size_t(2 * 320 + 2)], 3);
    EXPECT_EQ(XStyleFaceColour(), 3);
    // Moves every reference up by 100 and rebuilds the remap; nothing else in the style setup is
    // redone.
    Palette(100);
    XStyleDrawButton(P(Rect(0, 0, 6, 6)), 0);
    EXPECT_EQ(Front()[0], 105);
    EXPECT_EQ(Front()[size_t(2 * 320 + 2)], 103);
    EXPECT_EQ(Front()[size_t(5 * 320 + 0)], 101);
    // The colour accessors follow the rebuild too: face, dark and light are logical 3, 2 and 4,
    // each offset by 100.
    EXPECT_EQ((std::vector<int16_t>{XStyleFaceColour(), XStyleDarkColour(), XStyleLightColour()}),
              (std::vector<int16_t>{103, 102, 104}));
}

// The 5 x 4 glyph is centred in the 20 x 10 rect at (20, 20): left 20 + (20 - 5) / 2 = 27, top 20
// + (10 - 4) / 2 = 23. Pressed moves it one pixel up and left and paints colour 4 instead of 1.
TEST_F(XStyleTest, APressedLabelMovesUpAndLeftInTheLightColour) {
    const XRect rect = Rect(20, 20, 40, 30);
    XStyleDrawLabel("X", &rect, 0);
    EXPECT_EQ(Ink(rect), (std::vector<int>{27, 23, 32, 27, 1}));
    Clear(9);
    XStyleDrawLabel("X", &rect, 1);
    EXPECT_EQ(Ink(rect), (std::vector<int>{26, 22, 31, 26, 4}));
    // Captions: slot 1, light when highlighted, else dark.
    Clear(9);
    XStyleDrawCaption("X", &rect, 1);
    EXPECT_EQ(Ink(rect), (std::vector<int>{27, 23, 32, 27, 4}));
    Clear(9);
    XStyleDrawCaption("X", &rect, 0);
    EXPECT_EQ(Ink(rect), (std::vector<int>{27, 23, 32, 27, 2}));
    // Drawing a caption leaves font slot 1 selected.
    EXPECT_EQ(XFontGetSelected(), 1);
    // Interiors.
    XRect r = Rect(10, 10, 30, 20);
    // The button interior insets by two on each side, matching the two-pixel button ring. The
    // panel interior then takes one more pixel from the already shrunk rect, matching the
    // one-pixel panel ring.
    XStyleButtonInterior(&r);
    EXPECT_EQ((std::vector<int16_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int16_t>{12, 12, 28, 18}));
    XStylePanelInterior(&r);
    EXPECT_EQ((std::vector<int16_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int16_t>{13, 13, 27, 17}));
}

// A piece is frame piece x 2 + state of the piece actor, so piece 13 in state 1 is frame 27 and
// piece 1 in state 1 is frame 3. The short animation has frames 0 to 2 only.
TEST_F(XStyleTest, DialogPiecesAreFramesOfThePieceActorCentred) {
    tools::PqdContainer c;
    tools::PqdAdd(c, "ANIM", "icons", tools::AnimBytes(tools::DemoIconFrames()));
    tools::PqdAdd(c, "ANIM", "short", tools::AnimBytes({tools::DemoIconFrames()[0], tools::DemoIconFrames()[1],
                                                         tools::DemoIconFrames()[2]}));
    // Test cel 4 is drawn from a negative offset; its DELT actor is used to show centring by
    // offset.
    tools::PqdAdd(c, "DELT", "negative", tools::DeltBytes(tools::DemoTestCels()[4].picture));
    Register(c, "PIECES.PQD");
    const XRect world = Rect(0, 0, 320, 200);
    // The actor's own frame is set to 4 with fraction 77 so the test can show that drawing a piece
    // leaves them unchanged.
    XActor* icons = XActAnimLoad("icons", &world, 0, 0, 0);
    ASSERT_NE(icons, nullptr);
    XActorSetFrame(icons, 4, 77);
    // Nothing without a piece actor.
    XStyleDrawPiece(13, P(Rect(10, 10, 25, 25)), &world, 1);
    EXPECT_EQ(Ink(Rect(0, 0, 60, 60))[4], -1);
    // Piece 13 in state 1 is frame 27: the grip, white, 2 pixels into its
    // 9 x 9 cel, the cel centred in 15 x 15.
    XStyleSetPieceActor(icons);
    // Frame 27's 9 x 9 cel centred in the 15 x 15 rect at (10, 10) starts at 10 + (15 - 9) / 2 =
    // 13; the grip starts 2 pixels into the cel, so its ink starts at (15, 15).
    XStyleDrawPiece(13, P(Rect(10, 10, 25, 25)), &world, 1);
    EXPECT_EQ(At(Rect(13, 13, 22, 22)), Rows({"999999999", "999999999", "99fffffff", "99fffffff", "999999999",
                                              "99fffffff", "99fffffff", "999999999", "99fffffff"}));
    // The ink ends at (22, 22), the cel's right and bottom edges, and all of it is value 15, shown
    // as 'f' in the picture.
    EXPECT_EQ(Ink(Rect(0, 0, 60, 60)), (std::vector<int>{15, 15, 22, 22, 15}));
    int16_t frame = 0, fraction = 0;
    // The actor still has the frame and fraction set before drawing.
    XActorGetFrame(icons, &frame, &fraction);
    EXPECT_EQ((std::vector<int16_t>{frame, fraction}), (std::vector<int16_t>{4, 77}));

    // A piece past a short animation draws nothing and leaves its frame.
    XActor* few = XActAnimLoad("short", &world, 0, 0, 0);
    ASSERT_NE(few, nullptr);
    // Frame 2 is the last of the three frames, so piece 1 in state 1 asks for frame 3, which is
    // past the end.
    XActorSetFrame(few, 2, 0);
    XStyleSetPieceActor(few);
    Clear(9);
    XStyleDrawPiece(1, P(Rect(10, 10, 25, 25)), &world, 1);  // frame 3 of 3
    EXPECT_EQ(Ink(Rect(0, 0, 60, 60))[4], -1);
    XActorGetFrame(few, &frame, &fraction);
    EXPECT_EQ(frame, 2);
    XStyleDrawPiece(1, P(Rect(10, 10, 25, 25)), &world, 0);  // frame 2: the down arrow, dark blue
    // The down arrow's ink covers 14 to 21 on both axes, all in value 1.
    EXPECT_EQ(Ink(Rect(0, 0, 60, 60)), (std::vector<int>{14, 14, 21, 21, 1}));
    // With no piece actor set, XStyleDrawPiece draws nothing, as the first draw in this test
    // showed.
    XStyleClearPieceActor();
    EXPECT_EQ(XStyleGetPieceActor(), nullptr);

    // A DELT cel is placed by its offset: the 9 x 7 cross drawn from (-4, -3)
    // centred in 19 x 17 sits at (5, 5) of the rectangle.
    XActor* cross = XActDeltLoad("negative", &world, 0, 0, 0);
    ASSERT_NE(cross, nullptr);
    Clear(9);
    // The rect (30, 30, 49, 47) is 19 x 17, and centring the 9 x 7 cel gives a top-left of 30 +
    // (19 - 9) / 2 = 35 and 30 + (17 - 7) / 2 = 35, ending at (44, 42). Only the box is compared,
    // not the value.
    XStyleDrawActorCentred(cross, P(Rect(30, 30, 49, 47)), &world, 0);
    const std::vector<int> box = Ink(Rect(0, 0, 80, 80));
    EXPECT_EQ(std::vector<int>(box.begin(), box.begin() + 4), (std::vector<int>{35, 35, 44, 42}));
}

// Each row must end in a check raised by XSTYLE.C. Pieces outside 0 to 13 and states outside 0 to
// 1 are bounds errors. A custom actor cannot be centred. A label needs both text and a rect.
TEST_F(XStyleTest, ChecksOfTheModule) {
    const XRect world = Rect(0, 0, 320, 200);
    // The custom actor is created only for XStyleDrawActorCentred to reject it.
    XActor* custom = XActCustCreate(0, &world, 0, 0, 0);
    ASSERT_NE(custom, nullptr);
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    const Row rows[] = {
        {"piece 14", XERR_BOUNDS, [&] { XStyleDrawPiece(14, &world, &world, 0); }},
        {"piece -1", XERR_BOUNDS, [&] { XStyleDrawPiece(-1, &world, &world, 0); }},
        {"state 2", XERR_BOUNDS, [&] { XStyleDrawPiece(0, &world, &world, 2); }},
        {"a custom actor centred", XERR_BOUNDS, [&] { XStyleDrawActorCentred(custom, &world, &world, 0); }},
        {"a label without text", XERR_STRING, [&] { XStyleDrawLabel(nullptr, &world, 0); }},
        {"a label without rect", XERR_POINTER, [] { XStyleDrawLabel("X", nullptr, 0); }},
    };
    for (const Row& row : rows) ExpectStyleCheck(row.what, row.code, row.body);
}

}  // namespace
