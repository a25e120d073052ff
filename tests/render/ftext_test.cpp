// Flight text: both fonts at 320x200 and 640x480 with inline colour codes,
// wrapping, erasing, shadows and clipping, and the string rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/render/flightvid_fixture.h"
#include "tools/lib/flightfont.h"
#include "tests/support/programstate.h"

namespace {

// The logical text colours: entries 64..95 of the remap, written out.
uint8_t ModelRemap(uint8_t c) {
    static const uint8_t table[32] = {44, 45, 46, 47, 48,  49,  50,  51,  52, 53, 54, 55, 56, 57, 58, 59,
                                      60, 61, 62, 63, 213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47};
    // Only codes 64..95 are looked up, at c - 64, and every other code comes back unchanged. So 70
    // gives table[6] = 50, 66 gives 46, 84 gives table[20] = 213 and 95 gives table[31] = 47,
    // which are the values the tests below expect.
    return c >= 64 && c < 96 ? table[c - 64] : c;
}

// Independent text drawing from the font file's bytes.
struct TextModel {
    ScreenModel& screen;
    const std::vector<uint8_t>& font;
    tools::FlightFontLayout layout;
    bool upper;
    int32_t x, y;
    uint8_t fg, bg;
    // The window is half-open, so right and bottom are excluded. The defaults reach so far that
    // nothing is clipped unless a test narrows them.
    int32_t left = 0, top = 0, right = 1 << 20, bottom = 1 << 20;
    // With opaque set, a cell's unset pixels take bg; without it they keep what the screen already
    // holds.
    bool wrap = false, erase = false, shadow = false, opaque = true;
    uint8_t shadowColour = 0;

    // Reads column i of row j of a glyph bitmap, with the leftmost column in the top bit. Rows
    // outside 0..rowCount-1 and negative columns read as unset, so the shadow test can look at (j
    // - 1, i - 1) without its own bounds checks. Two-byte rows use only their first byte (8
    // columns); otherwise four bytes are assembled low byte first, so column 0 is the top bit of
    // r[3].
    bool Bit(const uint8_t* rows, int32_t rowCount, int32_t j, int32_t i) const {
        if (j < 0 || i < 0 || j >= rowCount) return false;
        const uint8_t* r = rows + j * layout.rowBytes;
        if (layout.rowBytes == 2) return i < 8 && ((r[0] << i) & 0x80) != 0;
        const uint32_t v = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
        return i < 32 && ((v << i) & 0x80000000u) != 0;
    }
    // Fills the half-open rectangle after clipping it to the window.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
        for (int32_t yy = std::max(y0, top); yy < std::min(y1, bottom); ++yy)
            for (int32_t xx = std::max(x0, left); xx < std::min(x1, right); ++xx) screen.Set(xx, yy, c);
    }
    // With erase on, the rest of the current line up to the right edge is cleared to bg before the
    // pen returns to the left edge. `down` is the row count of the glyph that caused the wrap.
    void NewLine(int32_t down) {
        if (erase && x < right) Fill(x, y, right, y + layout.lineHeight, bg);
        x = left;
        y += down;
    }
    // A record is an advance byte, a row-count byte, then the bitmap, found at (c - 32) *
    // recordSize. Wrapping happens before a glyph that would reach the right edge and again after
    // one that ends on it. A shadow widens the cell by one column and lands where the pixel up and
    // to the left is set, which puts it one pixel down and right of the glyph.
    void Glyph(uint8_t c) {
        if (upper && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        const size_t at = size_t(c - 32) * size_t(layout.recordSize);
        if (at + size_t(layout.recordSize) > font.size()) return;  // past the font: nothing, advance 0
        const int32_t advance = font[at], rows = font[at + 1];
        const uint8_t* bits = &font[at + 2];
        if (wrap && x + advance >= right) NewLine(rows);
        for (int32_t j = 0; j < rows; ++j) {
            for (int32_t i = 0; i < advance + (shadow ? 1 : 0); ++i) {
                const int32_t px = x + i, py = y + j;
                if (px < left || px >= right || py < top || py >= bottom) continue;
                if (Bit(bits, rows, j, i)) {
                    screen.Set(px, py, fg);
                } else if (shadow && Bit(bits, rows, j - 1, i - 1)) {
                    screen.Set(px, py, shadowColour);
                } else if (opaque) {
                    screen.Set(px, py, bg);
                }
            }
        }
        x += advance;
        if (wrap && x >= right) NewLine(rows);
    }
    // Byte 254 takes the next byte as a remapped colour, and bytes 1..15 set the colour directly;
    // that includes 10, so a newline only changes colour. Other bytes below 32 are ignored, and
    // 254 is tested before the glyph range.
    void Draw(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            const uint8_t b = uint8_t(s[i]);
            if (b == 254) {
                fg = ModelRemap(uint8_t(s[++i]));
            } else if (b >= 1 && b <= 15) {
                fg = b;
            } else if (b >= 32) {
                Glyph(b);
            }
        }
    }
};

// Owns the font bytes for as long as FlightFonts points into them. Slot 0 holds the large font and
// slot 1 the small one; the 640x480 mode uses the 64 variants.
struct LoadedFonts {
    std::vector<uint8_t> large, small;
    tools::FlightFontLayout largeLayout, smallLayout;
    explicit LoadedFonts(bool wide) {
        const tools::FlightFont l = wide ? tools::FlightFont::Tiny64 : tools::FlightFont::Tiny;
        const tools::FlightFont s = wide ? tools::FlightFont::Micro64 : tools::FlightFont::Micro;
        large = tools::FlightFontFile(l);
        small = tools::FlightFontFile(s);
        largeLayout = tools::FlightFontLayoutOf(l);
        smallLayout = tools::FlightFontLayoutOf(s);
        FlightFonts[0] = {large.data(), int32_t(large.size())};
        FlightFonts[1] = {small.data(), int32_t(small.size())};
    }
};

// \xFE\x46 is code 70 (remapped to 50) and \x03 is a direct colour. \xFE\x20 is code 32, which is
// below 64 and so kept as 32. The bytes from 0x80 up go through the glyph path.
const std::string kLine1 =
    std::string("Flight 7: ok ") + "\xFE\x46" + "Mixed" + "\x03" + "case" + "\xFE\x20" + " z{|}~ jpqy" + "\x80\xE9\xF0";
// \xFE\x54 is code 84, which remaps to 213, the foreground the test checks once the line is drawn.
const std::string kLine2 = std::string("abc XYZ 123 ") + "\x05" + "end" + "\xFE\x54" + "!?";

class FlightTextTest : public FlightVideoTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(FlightTextTest, BothFontsWithInlineColoursAreDrawnByteExact) {
    const uint16_t mode = GetParam();
    Display(mode);
    const bool wide = mode == kFlightMode640;
    LoadedFonts fonts(wide);
    Run([&] {
        SelectFlightFont(1);
        SetTextColor(66);
        SetTextBackColor(17);
        SetTextPos(3, 4);
        DrawFlightText(kLine1.c_str());
        SelectFlightFont(2);
        SetTextColor(250);
        SetTextBackColor(18);
        SetTextPos(5, wide ? 100 : 40);
        DrawFlightText(kLine2.c_str());
    });
    ScreenModel want(FlightScreen.width, FlightScreen.height);
    // SetTextColor(66) is expected to store the remapped 46, while 250 passes through for the
    // second line.
    TextModel first{want, fonts.large, fonts.largeLayout, false, 3, 4, 46, 17};
    first.Draw(kLine1);
    TextModel second{want, fonts.small, fonts.smallLayout, true, 5, wide ? 100 : 40, 250, 18};
    second.Draw(kLine2);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    // The game's pen must end exactly where the model's pen ends.
    EXPECT_EQ(FlightText.x, second.x);
    EXPECT_EQ(FlightText.foreground, 213);                           // 254 and 84
    EXPECT_GT(std::count(got.begin(), got.end(), uint8_t(50)), 20);  // "Mixed" in the colour of 70
}

TEST_P(FlightTextTest, WrapEraseShadowAndTheWindowClip) {
    const uint16_t mode = GetParam();
    Display(mode);
    const bool wide = mode == kFlightMode640;
    LoadedFonts fonts(wide);
    const int32_t scale = wide ? 2 : 1;
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abc";
    Run([&] {
        FlightText.background = 200;
        ActiveVideoDriver.clearWindow();
        SelectFlightFont(1);
        // Coordinates double in the 640x480 mode. The start position lies above and left of the
        // window, so the first glyphs are partly clipped.
        SetTextWindow(int16_t(20 * scale), int16_t(10 * scale), int16_t(80 * scale), int16_t(40 * scale));
        SetTextWrap(1);
        SetTextClearToEol(1);
        FlightText.shadow = 1;
        SetTextShadowColor(7);
        SetTextColor(14);
        SetTextBackColor(9);
        SetTextPos(int16_t(15 * scale), int16_t(8 * scale));  // above and left of the window
        DrawFlightText(text.c_str());
    });
    // The screen was cleared to 200 first, so every pixel the text does not touch must stay 200.
    ScreenModel want(FlightScreen.width, FlightScreen.height, 200);
    TextModel model{want, fonts.large, fonts.largeLayout, false, 15 * scale, 8 * scale, 14, 9};
    model.left = 20 * scale;
    model.top = 10 * scale;
    model.right = 80 * scale;
    model.bottom = 40 * scale;
    model.wrap = model.erase = model.shadow = true;
    model.shadowColour = 7;
    model.Draw(text);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    EXPECT_EQ(FlightText.y, model.y);
    EXPECT_GT(std::count(got.begin(), got.end(), uint8_t(7)), 10);  // shadows were drawn
}

// With the cells not opaque only the glyphs' own pixels (and shadows) are
// written: what was there shows between them, and the opaque text drawn
// next to it fills its cells again.
TEST_P(FlightTextTest, CellsThatAreNotOpaqueKeepWhatIsBelow) {
    const uint16_t mode = GetParam();
    Display(mode);
    const bool wide = mode == kFlightMode640;
    LoadedFonts fonts(wide);
    const std::string text = "0123 Wq";
    Run([&] {
        FlightText.background = 200;
        ActiveVideoDriver.clearWindow();
        SelectFlightFont(2);
        FlightText.shadow = 1;
        SetTextShadowColor(7);
        SetTextColor(14);
        SetTextBackColor(9);
        SetTextOpaque(0);
        SetTextPos(4, 6);
        DrawFlightText(text.c_str());
        SetTextOpaque(1);
        DrawFlightText(text.c_str());
    });
    ScreenModel want(FlightScreen.width, FlightScreen.height, 200);
    TextModel model{want, fonts.small, fonts.smallLayout, true, 4, 6, 14, 9};
    model.shadow = true;
    model.shadowColour = 7;
    model.opaque = false;
    model.Draw(text);
    model.opaque = true;
    model.Draw(text);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    // Both passes advance the same width from x = 4, so half of the final pen x still lies inside
    // the first, transparent pass. Row 6 there must show the cleared 200 somewhere.
    const int32_t halfway = model.x / 2;
    int32_t kept = 0;
    for (int32_t x = 4; x < halfway; ++x) kept += got[size_t(6) * FlightScreen.width + x] == 200 ? 1 : 0;
    EXPECT_GT(kept, 0) << "the transparent half shows the screen below";
}

INSTANTIATE_TEST_SUITE_P(Modes, FlightTextTest, ::testing::Values(kFlightMode320, kFlightMode640));

TEST_F(FlightVideoTest, TheStringRulesOfTheTextOperations) {
    Display(kFlightMode320);
    LoadedFonts fonts(false);
    // The first byte of a record is its advance. The large 320x200 font is read here with records
    // of 20 bytes.
    auto advance = [&](const std::vector<uint8_t>& font, int32_t size, char c) {
        return int32_t(font[size_t(uint8_t(c) - 32) * size_t(size)]);
    };
    const int32_t a = advance(fonts.large, 20, 'A'), b = advance(fonts.large, 20, 'B');
    Run([&] {
        SelectFlightFont(1);
        // 254 and 70: the colour becomes the remap entry of 70.
        SetTextWindow(0, 0, 320, 200);
        SetTextColor(3);
        SetTextPos(10, 10);
        DrawFlightText("AB\xFE\x46");
        EXPECT_EQ(FlightText.foreground, 50);
        EXPECT_EQ(FlightText.x, 10 + a + b);
        // Colour codes add nothing to the measured width.
        EXPECT_EQ(FlightTextWidth("AB\xFE\x46"), a + b);
        // A newline byte is colour 10 and starts no line.
        SetTextPos(10, 10);
        DrawFlightText("A\nB");
        EXPECT_EQ(FlightText.foreground, 10);
        EXPECT_EQ(FlightText.y, 10);
        EXPECT_EQ(FlightText.x, 10 + a + b);
        EXPECT_EQ(FlightTextWidth("AB\nCD"), a + b);  // the width stops at a newline
        // A colour code at the very end stops there.
        SetTextPos(10, 10);
        DrawFlightText("A\xFE");
        EXPECT_EQ(FlightText.x, 10 + a);
        EXPECT_EQ(FlightTextWidth("A\xFE"), a);
        // Centring a string wider than the window puts it at the left edge.
        SetTextWindow(40, 0, 60, 200);
        DrawFlightTextCentred("ABABABAB");
        // The string is wider than 20 pixels, so it starts at the window's left edge of 40 and the
        // pen ends four "AB" widths further on.
        EXPECT_EQ(FlightText.x, 40 + 4 * (a + b));
        SetTextWindow(40, 0, 140, 200);
        DrawFlightTextCentred("AB");
        // The window 40..140 centres on 90, so the text starts at 90 - (a + b) / 2 and the pen
        // ends one string width later.
        EXPECT_EQ(FlightText.x, 90 - (a + b) / 2 + a + b);
        // Right-aligned in a window whose right edge is the width + 1.
        SetTextWindow(0, 0, int16_t(a + b + 1), 200);
        DrawFlightTextRight("AB");
        EXPECT_EQ(FlightText.x, a + b);
        SetTextWindow(5, 0, int16_t(a + b + 1), 200);
        // The start is held at the window's left edge of 5, so the pen ends at 5 + a + b.
        DrawFlightTextRight("AB");
        EXPECT_EQ(FlightText.x, 5 + a + b);
        SetTextWindow(0, 0, 320, 200);
        SetTextPos(0, 0);
        DrawFlightTextRight("AB");
        EXPECT_EQ(FlightText.x, 320 - 2);
        // The small font shows lower case as upper case; the large has both.
        EXPECT_NE(FlightTextWidth("l"), FlightTextWidth("L"));
        SelectFlightFont(2);
        EXPECT_EQ(FlightTextWidth("abc"), FlightTextWidth("ABC"));
        // The small font's metrics after selecting it are 5 rows per line and 12-byte records.
        EXPECT_EQ(FlightText.lineHeight, 5);
        EXPECT_EQ(FlightText.recordSize, 12);
        // Any other number keeps the font and its metrics.
        SelectFlightFont(7);
        // Number 7 is stored but leaves the metrics of font 2 in place.
        EXPECT_EQ(FlightText.fontNumber, 7);
        EXPECT_EQ(FlightText.recordSize, 12);
        // Colour setters remap 64 and above.
        SetTextColor(63);
        EXPECT_EQ(FlightText.foreground, 63);
        SetTextBackColor(95);
        EXPECT_EQ(FlightText.background, 47);
        SetTextShadowColor(84);
        EXPECT_EQ(FlightText.shadowColour, 213);
        SetTextColor(200);
        EXPECT_EQ(FlightText.foreground, 200);
    });
}

TEST_F(FlightVideoTest, GlyphsPastTheFontOrWithTooManyRowsStayInsideTheirRecord) {
    Display(kFlightMode320);
    // Ten records (characters 32..41); record 1 ('!') claims 200 rows of
    // solid pixels, and its advance is 3.
    std::vector<uint8_t> font(10 * 20, 0);
    // Record 1 starts at byte 20 with an advance of 3 and a claimed 200 rows. Only its 18 bitmap
    // bytes, 9 rows of two bytes, lie inside the record.
    font[20] = 3;
    font[21] = 200;
    // 0xE0 sets the top three bits: three solid columns in each of the 9 rows.
    for (int r = 0; r < 9; ++r) font[20 + 2 + size_t(r) * 2] = 0xE0;
    Run([&] {
        FlightText.background = 90;
        ActiveVideoDriver.clearWindow();
        FlightFonts[0] = {font.data(), int32_t(font.size())};
        SelectFlightFont(1);
        SetTextColor(4);
        SetTextBackColor(5);
        SetTextPos(10, 10);
        DrawFlightText("!Z!");  // 'Z' lies past the font
        // The two '!' glyphs advance 3 each and 'Z' advances 0, so the pen goes from 10 to 16.
        EXPECT_EQ(FlightText.x, 16);
        EXPECT_EQ(FlightTextWidth("ZZ!"), 3);
    });
    ScreenModel want(320, 200, 90);
    // Only the 9 rows inside the record are drawn, and all three columns of each are set. So
    // neither the background 5 nor any pixel below row 18 shows.
    for (int y = 10; y < 19; ++y)
        for (int x = 10; x < 16; ++x) want.Set(x, y, 4);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
}

class StrBufTest : public ProgramStateTest {};

// StrBuf keeps at most 39 characters. Setting from null empties it, and appends that do not fit
// are cut at the limit: 38 'q' plus "rs" keeps only the 'r'.
TEST_F(StrBufTest, KeepsAtMost39Characters) {
    StrBufSet("Flight group");
    StrBufAppend(" Alpha");
    StrBufAppendChar('!');
    EXPECT_STREQ(StrBuf, "Flight group Alpha!");
    StrBufSet(nullptr);
    EXPECT_STREQ(StrBuf, "");
    StrBufAppend("abc");
    EXPECT_STREQ(StrBuf, "abc");
    const std::string longText(50, 'x');
    StrBufSet(longText.c_str());
    EXPECT_EQ(std::strlen(StrBuf), 39u);
    StrBufAppend("y");
    StrBufAppendChar('z');
    EXPECT_EQ(std::string(StrBuf), std::string(39, 'x'));
    StrBufSet(std::string(38, 'q').c_str());
    StrBufAppend("rs");
    EXPECT_EQ(std::string(StrBuf), std::string(38, 'q') + "r");
}

}  // namespace
