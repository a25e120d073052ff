// XFONT and XBlitText: measuring, glyph pixels with and without shadow,
// colour bytes, the advances of the three drawing paths, colour 0, clipping
// at the canvas and clip edges, the temporary in a scratch memory too small
// or missing, refused fonts, slots and settings, and the module's checks.
#include "lib/present/xfont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xblittext.h"
#include "tests/present/font_fixture.h"

namespace {

using fonttest::Canvas;
using fonttest::Glyph;
using fonttest::Ink;

// Codes 'A' to 'D' in cells 8 wide and 3 rows: an X (width 3), a block
// (width 2), a glyph of width 1 with ink beyond it, and two pixels across
// the middle of a byte (width 8).
tools::Font Small() {
    tools::Font f;
    f.first = 'A';
    f.height = 3;
    f.inkBeyondWidth = true;
    f.glyphs = {Glyph(3, {"#.#", ".#.", "#.#"}), Glyph(2, {"##", "##"}), Glyph(1, {"#.#"}),
                Glyph(8, {"...##..."})};
    return f;
}

// 'X' of width 5 and 'Y' of width 6, 4 rows.
tools::Font Measure() {
    tools::Font f;
    f.first = 'X';
    f.height = 4;
    f.glyphs = {Glyph(5, {"#####", "#...#"}), Glyph(6, {"######", "#....#", "#....#", "######"})};
    return f;
}

class XFontTest : public fonttest::FontFixture {
protected:
    // The picture of the front canvas's rectangle.
    static std::string At(XRect r) { return Picture(XCanvasGetFront(), r); }
    static std::string Rows(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        return text;
    }
    static int16_t CursorX() {
        int16_t x = 0, y = 0;
        XFontGetCursor(&x, &y);
        return x;
    }
};

TEST_F(XFontTest, WidthsCountSpacingBetweenCharactersAndTheShadowPixel) {
    Load(Measure(), 0);
    struct Row {
        const char* text;
        bool shadow;
        uint16_t width;
    };
    const Row rows[] = {
        {"XY", false, 12},      // 5 + 1 + 6
        {"XY", true, 13},       // and the shadow's pixel
        {"XY\x01", false, 13},  // a control byte after the last character still asks for its spacing
        {"X Y", false, 12},     // the space is not in the font: no room, but it follows X
        {"AXz", false, 6},      // characters below and beyond the font add nothing
        {"", false, 0},
        {"", true, 1},
    };
    for (const Row& row : rows) {
        row.shadow ? XFontShadowOn(0) : XFontShadowOff(0);
        EXPECT_EQ(XFontStringWidth(row.text), row.width) << row.text << " shadow " << row.shadow;
        XRect r{};
        XFontStringRect(row.text, &r);
        EXPECT_EQ(r.right, row.width) << row.text;
        EXPECT_EQ(r.bottom, row.shadow ? 5 : 4) << row.text;
    }
    // In a font that holds codes 1 to 3 the measure counts the control
    // bytes as characters; the drawing never does.
    tools::Font low;
    low.first = 1;
    low.height = 2;
    low.glyphs = {Glyph(2, {"##"}), Glyph(3, {"###"}), Glyph(4, {"####"})};
    Load(low, 1, "low");
    EXPECT_EQ(XFontStringWidth("\x01\x03"), 2 + 1 + 4);
    Clear(0);
    XFontSetCursor(0, 0);
    XFontRenderString("\x01\x03");
    EXPECT_EQ(CursorX(), 4 + 1);
    EXPECT_EQ(At(Rect(0, 0, 6, 1)), "ffff..\n");
}

TEST_F(XFontTest, GlyphsDrawTheirBitsWithTheShadowRightAndBelowUnderLaterInk) {
    Load(Small(), 0);
    XFontSetColour(5);
    XFontSetShadowColour(0, 9);
    // 'C' is 1 wide but its byte's ink at column 2 is drawn too; 'D' draws
    // its two pixels across the middle of its byte.
    struct Row {
        const char* text;
        bool shadow;
        int16_t spacing;
        std::string picture;  // (0, 0) to (12, 4)
        int16_t advance;
    };
    const Row rows[] = {
        {"AB", false, 1, Rows({"5.5.55......", ".5..55......", "5.5.........", "............"}), 7},
        {"AB", true, 1, Rows({"5959559.....", "959.559.....", "595999......", "9.9........."}), 7},
        // No spacing: B's ink covers A's right shadow.
        {"AB", true, 0, Rows({"595559......", "959559......", "59599.......", "9.9........."}), 5},
        {"CD", true, 1, Rows({"5959.559....", "9.9..99.....", "............", "............"}), 11},
    };
    for (const Row& row : rows) {
        row.shadow ? XFontShadowOn(0) : XFontShadowOff(0);
        XFontSetSpacing(0, row.spacing, 1);
        Clear(0);
        XFontSetCursor(0, 0);
        XFontRenderString(row.text);
        EXPECT_EQ(At(Rect(0, 0, 12, 4)), row.picture) << row.text << " shadow " << row.shadow;
        EXPECT_EQ(CursorX(), row.advance) << row.text;
        // The reference drawing agrees.
        Canvas expected(320, 200, 0);
        Render(expected, Small(), row.text, 0, 0, Ink{5, 2, 9, row.shadow, row.spacing});
        EXPECT_EQ(Front(), expected.pixels) << row.text;
    }
}

TEST_F(XFontTest, ColourBytesSwitchColoursAndBytesOutsideTheFontDoNothing) {
    Load(Small(), 0);
    XFontSetAltColour(0, 7);
    XFontSetColour(5);
    Clear(0);
    XFontSetCursor(0, 0);
    XFontRenderString("B\x02" "B@\x01" "Bz\x02");
    EXPECT_EQ(At(Rect(0, 0, 10, 2)), "55.77.55..\n55.77.55..\n");
    EXPECT_EQ(CursorX(), 9);
    EXPECT_EQ(XFontGetColour(), 5);  // the text colour stays
}

TEST_F(XFontTest, TheThreePathsAdvanceTheCursorByTheirOwnMeasure) {
    Load(Measure(), 0);
    XFontShadowOn(0);
    XCanvasSetClip(P(Rect(20, 20, 100, 60)));
    struct Row {
        const char* what;
        int16_t x, y;
        int16_t drawn, advance;
    };
    const Row rows[] = {
        {"inside: width + spacing per character", 30, 30, 1, 13},
        {"outside: the measured width with the shadow's pixel", 150, 30, 0, 13},
        {"across the edge: as drawn", 95, 30, 1, 13},
    };
    for (const Row& row : rows) {
        XFontSetCursor(row.x, row.y);
        EXPECT_EQ(XFontDrawString("XY"), row.drawn) << row.what;
        EXPECT_EQ(CursorX(), row.x + row.advance) << row.what;
    }
    // Without the shadow the outside measure is one less than the drawn advance.
    XFontShadowOff(0);
    XFontSetCursor(150, 30);
    XFontDrawString("XY");
    EXPECT_EQ(CursorX(), 150 + 12);
    XFontSetCursor(30, 30);
    XFontDrawString("XY");
    EXPECT_EQ(CursorX(), 30 + 13);
}

TEST_F(XFontTest, TextInColourZeroShowsOnlyWhereItIsDrawnUnclipped) {
    Load(Measure(), 0);
    XFontSetColour(0);
    Clear(8);
    XCanvasSetClip(P(Rect(0, 0, 100, 100)));
    XFontSetCursor(10, 10);
    XFontDrawString("X");  // inside the clip: straight into the canvas
    XFontSetCursor(97, 10);
    XFontDrawString("X");  // across the edge: through the transparent temporary
    EXPECT_EQ(At(Rect(10, 10, 15, 12)), ".....\n.888.\n");
    EXPECT_EQ(At(Rect(95, 10, 100, 12)), "88888\n88888\n");
}

TEST_F(XFontTest, StringsAcrossTheCanvasAndClipEdgesDrawOnlyInside) {
    const tools::Font font = tools::DemoFont8();
    Load(font, 0);
    XFontShadowOn(0);
    XFontSetShadowColour(0, 3);
    struct Row {
        const char* what;
        XRect clip;
        int16_t x, y;
    };
    const Row rows[] = {
        {"right and bottom canvas edges", Rect(0, 0, 320, 200), 290, 195},
        {"left and top canvas edges", Rect(0, 0, 320, 200), -13, -4},
        {"a clip inside the canvas", Rect(40, 30, 90, 36), 30, 29},
        {"a clip larger than the canvas", Rect(-50, -50, 400, 400), 300, 190},
    };
    for (const Row& row : rows) {
        Clear(6);
        XCanvasSetClip(&row.clip);
        XFontSetColour(12);
        XFontSetCursor(row.x, row.y);
        EXPECT_EQ(XFontDrawString("Wg\x02Jy!\x01q"), 1) << row.what;
        // The reference drawing, cut to the clip.
        Canvas all(320, 200, 6);
        Render(all, font, "Wg\x02Jy!\x01q", row.x, row.y, Ink{12, 2, 3, true, 1});
        std::vector<uint8_t> expected(size_t(320 * 200), 6);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (x >= row.clip.left && x < row.clip.right && y >= row.clip.top && y < row.clip.bottom)
                    expected[size_t(y * 320 + x)] = all.pixels[size_t(y * 320 + x)];
        EXPECT_EQ(Front(), expected) << row.what;
    }
}

TEST_F(XFontTest, UnclippedDrawingNeverWritesOutsideTheBitmap) {
    const tools::Font font = tools::DemoFont8();
    Load(font, 0);
    XFontShadowOn(0);
    // A bitmap of 12 x 10 with 64 guard bytes after its pixels.
    XBitmap bitmap{};
    ASSERT_EQ(XBmAllocScratch(&bitmap, 12, 10, 64), 1);
    uint8_t* p = XBmLock(&bitmap);
    std::fill(p, p + 12 * 10 + 64, 0xEE);
    XBmUnlock(&bitmap);
    XCanvasPush(&bitmap);
    XFontSetColour(4);
    XFontSetCursor(7, 6);
    XFontRenderString("MW");
    XFontSetCursor(-6, -5);
    XFontRenderString("Q");
    XCanvasPop();
    p = XBmLock(&bitmap);
    const std::vector<uint8_t> bytes(p, p + 12 * 10 + 64);
    XBmUnlock(&bitmap);
    XBmFree(&bitmap);
    Canvas expected(12, 10, 0xEE);
    Render(expected, font, "MW", 7, 6, Ink{4, 2, 16, true, 1});
    Render(expected, font, "Q", -6, -5, Ink{4, 2, 16, true, 1});
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 120), expected.pixels);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 120, bytes.end()), std::vector<uint8_t>(64, 0xEE));
}

TEST_F(XFontTest, AScratchTooSmallDrawsTheSamePixelsAndNoneDrawsNothing) {
    const tools::Font font = tools::DemoFont8();
    Load(font, 0);
    XFontShadowOn(0);
    XFontSetShadowColour(0, 9);
    struct Case {
        const char* text;
        int16_t colour;
    };
    const Case cases[] = {{"Through a temporary: pgjq!", 14}, {"ink 0 hides its own shadow", 0}};
    // (x, y, clip) across the right, the left and the bottom of the clip.
    const XRect clip = Rect(20, 10, 200, 60);
    const int16_t places[][2] = {{90, 20}, {-40, 30}, {30, 55}};
    const auto draw = [&](std::vector<uint8_t>* pixels, std::vector<int16_t>* cursors) {
        for (const Case& c : cases)
            for (const auto& at : places) {
                Clear(6);
                XCanvasSetClip(&clip);
                XFontSetColour(c.colour);
                XFontSetCursor(at[0], at[1]);
                cursors->push_back(XFontDrawString(c.text));
                cursors->push_back(CursorX());
                const std::vector<uint8_t> front = Front();
                pixels->insert(pixels->end(), front.begin(), front.end());
            }
    };
    std::vector<uint8_t> large, small, none;
    std::vector<int16_t> largeCursors, smallCursors, noneCursors;
    draw(&large, &largeCursors);
    // The same canvas with 64 bytes of scratch (each temporary needs more
    // than a thousand).
    XCanvasShutdown();
    ASSERT_EQ(XCanvasInit(64, 320, 200, 1), 1);
    draw(&small, &smallCursors);
    EXPECT_EQ(small, large);
    EXPECT_EQ(smallCursors, largeCursors);
    // Without scratch memory the strings across the edge draw nothing and
    // move the cursor by their measured width.
    XCanvasShutdown();
    ASSERT_EQ(XCanvasInit(0, 320, 200, 1), 1);
    draw(&none, &noneCursors);
    EXPECT_EQ(none, std::vector<uint8_t>(none.size(), 6));
    XFontSelect(0);
    for (size_t i = 0; i < noneCursors.size(); i += 2) {
        const Case& c = cases[i / 2 / 3];
        EXPECT_EQ(noneCursors[i], 0);
        EXPECT_EQ(noneCursors[i + 1], places[i / 2 % 3][0] + XFontStringWidth(c.text)) << c.text;
    }
    // Drawn through the temporary, the text was there at all.
    EXPECT_NE(large, none);
}

TEST_F(XFontTest, FontsOfHeight22LoadAndOf23FailTheCheck) {
    tools::Font tall;
    tall.height = 22;
    tall.glyphs = {Glyph(4, std::vector<std::string>(22, "####"))};
    Load(tall, 0);
    EXPECT_EQ(XFontGetHeight(0), 22);
    std::vector<uint8_t> bytes = tools::FontBytes(tall);
    bytes[6] = 23;
    bytes.insert(bytes.end(), 1, 0xFF);  // the glyph's 23rd row
    RegisterFont("tall23", bytes);
    ExpectFontCheck("height 23", XERR_BOUNDS, [] { XFontLoad("tall23", 1); });
}

TEST_F(XFontTest, MalformedFontsLoadNothingAndLeaveNothingBehind) {
    // 'A' to 'C' in 8-bit cells of 2 rows: 12 + 3 + 6 bytes.
    tools::Font font;
    font.first = 'A';
    font.height = 2;
    font.glyphs = {Glyph(3, {"###"}), Glyph(4, {"####"}), Glyph(8, {"########"})};
    const std::vector<uint8_t> good = tools::FontBytes(font);
    ASSERT_EQ(good.size(), 21u);
    const auto patch = [&](size_t at, std::vector<uint8_t> values) {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; i < values.size(); ++i) b[at + i] = values[i];
        return b;
    };
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"a count of 0", patch(2, {0, 0})},
        {"a cell width of 0", patch(4, {0, 0})},
        {"a cell width of 12", patch(4, {12, 0})},
        {"a height of 0", patch(6, {0, 0})},
        {"a width above the cell", patch(12 + 2, {9})},
        {"characters past 255", patch(0, {254, 0})},
        {"glyphs of more than 65535 bytes", patch(4, {0xF8, 0xFF, 22, 0})},
        {"glyphs cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"widths cut short", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
    };
    for (const Row& row : rows) {
        const std::string name = "bad" + std::to_string(&row - rows);
        RegisterFont(name, row.bytes);
        const int16_t handles = XMemHandleCount, pointers = XMemPointerCount;
        const uint16_t blocks = LiveBlocks();
        EXPECT_EQ(XFontLoad(name.c_str(), 2), 0) << row.what;
        EXPECT_EQ(XFontGetSlot(2), nullptr) << row.what;
        EXPECT_EQ(XMemHandleCount, handles) << row.what;
        EXPECT_EQ(XMemPointerCount, pointers) << row.what;
        EXPECT_EQ(LiveBlocks(), blocks) << row.what;
        EXPECT_EQ(XMemLockCount, 0) << row.what;
        EXPECT_EQ(machine->dos().openFiles(), 0u) << row.what;
    }
    // The same slot takes the good font afterwards; a missing name gives 0.
    RegisterFont("good", good);
    EXPECT_EQ(XFontLoad("good", 2), 1);
    EXPECT_EQ(XFontLoad("missing", 3), 0);
    EXPECT_EQ(XFontGetSlot(3), nullptr);
}

TEST_F(XFontTest, SlotsSettingsCursorAndAlignment) {
    Load(Measure(), 0);
    const XFont* font = XFontGetSlot(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->first, 'X');
    EXPECT_EQ(font->count, 2);
    EXPECT_EQ(font->bytesPerGlyph, 4);
    EXPECT_EQ(font->altColour, 2);
    EXPECT_EQ(font->shadowColour, 16);
    EXPECT_EQ(XFontGetShadow(0), 0);
    int16_t spacing = 0, line = 0;
    XFontGetSpacing(0, &spacing, &line);
    EXPECT_EQ(spacing, 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(XFontSetShadowColour(0, 40), 16);
    EXPECT_EQ(XFontGetShadowColour(0), 40);
    EXPECT_EQ(XFontSetAltColour(0, 41), 2);
    EXPECT_EQ(XFontGetAltColour(0), 41);
    EXPECT_EQ(XFontSetColour(7), 15);

    // A created font in slot 1 has the defaults; selection answers the slot before.
    XFont* created = XFontCreate(1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->first, 32);
    EXPECT_EQ(created->count, 0);
    EXPECT_EQ(XFontSelect(1), 0);
    EXPECT_EQ(XFontGetSelected(), 1);
    EXPECT_EQ(XFontStringWidth("XY"), 0);  // holds no characters
    // Freeing the selected font leaves none selected: nothing is measured or drawn.
    XFontFreeSlot(1);
    EXPECT_EQ(XFontGetSelected(), -1);
    XFontSetCursor(10, 10);
    EXPECT_EQ(XFontDrawString("XY"), 0);
    EXPECT_EQ(CursorX(), 10);
    XFontSelect(0);

    // The cursor and the line origin.
    XFontSetCursor(10, 20);
    XFontMoveCursor(5, 3);
    int16_t x = 0, y = 0;
    XFontGetCursor(&x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{15, 23}));
    XFontNewLine(8);
    XFontGetCursor(&x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{10, 31}));
    XFontHomeCursor();
    XFontGetCursor(&x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{10, 20}));
    // Alignment moves the cursor, not the origin: "XY" is 12 x 4.
    struct Row {
        int16_t horizontal, vertical, x, y;
    };
    for (const Row& row : {Row{0, 0, 100, 50}, Row{1, 1, 114, 58}, Row{2, 2, 128, 66}}) {
        XFontAlignCursor("XY", P(Rect(100, 50, 140, 70)), row.horizontal, row.vertical);
        XFontGetCursor(&x, &y);
        EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{row.x, row.y})) << row.horizontal;
    }
    XFontHomeCursor();
    XFontGetCursor(&x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{10, 20}));

    // XFontDrawInRect selects, colours and centres; XFontDrawAt keeps the origin.
    Clear(0);
    EXPECT_EQ(XFontDrawInRect("X", P(Rect(0, 0, 9, 6)), 0, 3), 1);
    EXPECT_EQ(At(Rect(0, 0, 9, 3)), ".........\n..33333..\n..3...3..\n");
    EXPECT_EQ(XFontDrawAt("Y", 40, 40, 0, 4), 1);
    EXPECT_EQ(CursorX(), 47);
    EXPECT_EQ(XFontGetColour(), 4);
    XFontSetCursor(60, 60);
    XFontDrawChar('X');
    EXPECT_EQ(CursorX(), 66);
}

TEST_F(XFontTest, ChecksOfTheModule) {
    Load(Measure(), 0);
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    const Row rows[] = {
        {"started twice", XERR_CREATE_MODULE, [] { XFontInit(); }},
        {"a slot past 5", XERR_BOUNDS, [] { XFontCreate(6); }},
        {"a slot below 0", XERR_BOUNDS, [] { XFontSelect(-1); }},
        {"selecting an empty slot", XERR_POINTER, [] { XFontSelect(4); }},
        {"a setting of an empty slot", XERR_POINTER, [] { XFontShadowOn(5); }},
        {"loading into a held slot", XERR_NOT_IN_LIST, [] { XFontLoad("font", 0); }},
        {"no string", XERR_STRING, [] { XFontDrawString(nullptr); }},
        {"no name", XERR_STRING, [] { XFontLoad(nullptr, 1); }},
    };
    for (const Row& row : rows) ExpectFontCheck(row.what, row.code, row.body);
    ExpectFontCheck("not started", XERR_NOT_CREATED, [] {
        XFontShutdown();
        XFontStringWidth("XY");
    });
}

}  // namespace
