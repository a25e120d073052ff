// The demo data set's fonts and text through the library: "font8" and
// "font6" from the game's and the installer's resource files, the test
// text's groups drawn with shadow and colour bytes, clipped and unclipped,
// the debug overlay in font8, and dialog pieces from "icons" on buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xformat.h"
#include "lib/present/xactanim.h"
#include "lib/present/xstyle.h"
#include "lib/present/xtext.h"
#include "lib/present/xviewadd.h"
#include "tests/present/font_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace {

using fonttest::Canvas;
using fonttest::Ink;

// Fixture that builds the demo drive tree into the fixture's drive root before each test and fills
// the demo cache from it.
class DemoFontsTest : public fonttest::FontFixture {
protected:
    // The base SetUp has to run first, because the tree is created under drives.root.
    void SetUp() override {
        FontFixture::SetUp();
        tools::DemoTree tree = tools::DemoTreeCreate(drives.root);
        demo_cache::Build(tree);
    }
    // Only files that opened are added to registered; a failed open returns null and adds nothing.
    XResFile* Open(const char* path) {
        XResFile* file = XResOpenFile(path);
        if (file != nullptr) registered.push_back(file);
        return file;
    }
};

// Each row opens one file and loads one font into slot 0, then frees the slot and closes the file
// before the next row, so each pass starts with an empty slot.
TEST_F(DemoFontsTest, BothFontsLoadFromTheGameAndTheInstallerFilesWithoutInkBeyondWidths) {
    struct Row {
        const char* path;
        const char* name;
        tools::Font font;
    };
    const Row rows[] = {
        {"C:\\QENDEMO\\RESOURCE\\DRAVON.PQD", "font8", tools::DemoFont8()},
        {"C:\\QENDEMO\\RESOURCE\\DRAVON.PQD", "font6", tools::DemoFont6()},
        {"D:\\QENDEMO\\RESOURCE\\INSTALL.PQD", "font8", tools::DemoFont8()},
        {"D:\\QENDEMO\\RESOURCE\\INSTALL.PQD", "font6", tools::DemoFont6()},
    };
    for (const Row& row : rows) {
        XResFile* file = Open(row.path);
        ASSERT_NE(file, nullptr) << row.path;
        // A result of 1 means the named font was loaded into the given slot.
        ASSERT_EQ(XFontLoad(row.name, 0), 1) << row.path << " " << row.name;
        const XFont* font = XFontGetSlot(0);
        EXPECT_EQ(font->first, 32);
        EXPECT_EQ(font->count, 95);
        EXPECT_EQ(font->cellWidth, 8);
        EXPECT_EQ(font->height, row.font.height);
        // Both handles stay locked while the bytes are read, and are unlocked again before the
        // slot is freed.
        const auto* widths = static_cast<const uint8_t*>(XMemHdlLock(font->widths));
        const auto* glyphs = static_cast<const uint8_t*>(XMemHdlLock(font->glyphs));
        for (int c = 0; c < 95; ++c) {
            EXPECT_EQ(widths[c], row.font.glyphs[size_t(c)].width) << c + 32;
            // Glyphs take `height` bytes each, one byte per row, so row r of character c is at c *
            // height + r. The mask 0xFF >> width keeps only the columns to the right of the width.
            // For example, width 5 gives 0x07, so the three rightmost columns of every row must be
            // clear.
            for (int r = 0; r < font->height; ++r)
                EXPECT_EQ(glyphs[c * font->height + r] & (0xFF >> widths[c]), 0) << "ink beyond the width of " << c + 32;
        }
        XMemHdlUnlock(font->glyphs);
        XMemHdlUnlock(font->widths);
        XFontFreeSlot(0);
        // The file opened for this row is the last entry in registered, so popping it keeps the
        // fixture's list from holding a file that is already closed.
        XResCloseFile(file);
        registered.pop_back();
    }
}

// Every group and string of "test" is compared with the reference groups. The test then runs one
// line through the formatter and draws another in both fonts, inside and across clip edges.
TEST_F(DemoFontsTest, TheTestTextDrawsInBothFontsWithShadowAndColourBytes) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\DRAVON.PQD"), nullptr);
    XResFile* test = Open("C:\\QENDEMO\\RESOURCE\\TEST.PQD");
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(XFontLoad("font8", 0), 1);
    ASSERT_EQ(XFontLoad("font6", 1), 1);
    const XHandle text = XTextLoad(test, "test");
    ASSERT_NE(text, 0);
    const std::vector<tools::TextGroup> groups = tools::DemoTestTextGroups();
    ASSERT_EQ(XTextGetGroupCount(text), groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        ASSERT_EQ(XTextCountStrings(text, int16_t(g)), int16_t(groups[g].size())) << g;
        for (size_t i = 0; i < groups[g].size(); ++i) {
            char line[128];
            XTextGetString(text, line, sizeof line, int16_t(g), int16_t(i));
            EXPECT_EQ(line, groups[g][i]) << g << "." << i;
        }
    }
    // A line with directives goes through the checked formatter.
    char format[64], formatted[64];
    XTextGetString(text, format, sizeof format, 1, 2);
    // matched is expected to be true, meaning the two integers were used by the line's directives.
    EXPECT_TRUE(XFormat(formatted, sizeof formatted, format, {XFmtInt(3), XFmtInt(12)}).matched);
    EXPECT_STREQ(formatted, "Mission 3 of 12");
    char line[128];
    XTextGetString(text, line, sizeof line, 1, 1);  // "jumps over the \x02lazy\x01 dog"
    // line is a local copy, so it can still be drawn after the text handle is freed.
    XTextFree(text);

    struct Row {
        int16_t slot;
        const tools::Font& font;
        int16_t x, y;
        XRect clip;
    };
    const tools::Font font8 = tools::DemoFont8(), font6 = tools::DemoFont6();
    const Row rows[] = {
        {0, font8, 10, 20, Rect(0, 0, 320, 200)},  // inside: drawn straight
        {1, font6, 10, 20, Rect(0, 0, 320, 200)},
        {0, font8, 10, 20, Rect(0, 0, 120, 25)},  // across the right and bottom of the clip
        {1, font6, -30, 195, Rect(0, 0, 320, 200)},  // across the canvas's left and bottom
    };
    // For each row, the canvas is cleared to 7, the clip is set, and the line is drawn in 15 with
    // shadow 8 and alternate colour 12. The reference is rendered on a full 320 by 200 canvas, and
    // only its pixels inside the clip are copied onto a background of 7. For the third row, every
    // pixel at x >= 120 or y >= 25 must therefore stay 7.
    for (const Row& row : rows) {
        Clear(7);
        XCanvasSetClip(&row.clip);
        XFontShadowOn(row.slot);
        XFontSetShadowColour(row.slot, 8);
        XFontSetAltColour(row.slot, 12);
        XFontDrawAt(line, row.x, row.y, row.slot, 15);
        Canvas all(320, 200, 7);
        Render(all, row.font, line, row.x, row.y, Ink{15, 12, 8, true, 1});
        std::vector<uint8_t> expected(size_t(320 * 200), 7);
        int alt = 0;
        for (int y = row.clip.top; y < row.clip.bottom; ++y)
            for (int x = row.clip.left; x < row.clip.right; ++x) {
                expected[size_t(y * 320 + x)] = all.pixels[size_t(y * 320 + x)];
                // Counts the pixels inside the clip that are in the alternate colour. At least one
                // is required, so every row must show some colour-byte text.
                alt += expected[size_t(y * 320 + x)] == 12;
            }
        EXPECT_EQ(Front(), expected) << row.slot << " at " << row.x << ", " << row.y;
        EXPECT_GT(alt, 0) << "the alternate colour shows";
    }
}

// The overlay is switched on for the current view, and the debug drawing is given 1234.
TEST_F(DemoFontsTest, TheFrameOverlayWritesItsNumbersInFont8) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\DRAVON.PQD"), nullptr);
    ASSERT_EQ(XFontLoad("font8", 0), 1);
    XViewGetCurrent()->frameOverlay = 1;
    XViewAddDrawDebug(1234);
    // "1234 (n)" in white at (240, 12) on black; the screen shows it at once.
    const std::vector<uint8_t> front = Front();
    int white = 0;
    // The 80 by 8 strip to the right of x = 240 must hold more than 20 white pixels. Only columns
    // 240 to 257 are compared pixel by pixel with a reference rendering of "1234".
    for (int y = 12; y < 20; ++y)
        for (int x = 240; x < 320; ++x) white += front[size_t(y * 320 + x)] == 15;
    EXPECT_GT(white, 20);
    Canvas expected(320, 200, 0);
    Render(expected, tools::DemoFont8(), "1234", 240, 12, Ink{15, 2, 16, false, 1});
    for (int y = 12; y < 20; ++y)
        for (int x = 240; x < 258; ++x)
            EXPECT_EQ(front[size_t(y * 320 + x)], expected.pixels[size_t(y * 320 + x)]) << x << ", " << y;
}

// The standard palette is shown and the remap is built first, so that XRemapColour returns entries
// of this palette when the expected pixels are worked out.
TEST_F(DemoFontsTest, IconsDrawAsDialogPiecesOnButtons) {
    ASSERT_NE(Open("D:\\QENDEMO\\RESOURCE\\INSTALL.PQD"), nullptr);
    XPalette* standard = XPalLoad("standard");
    ASSERT_NE(standard, nullptr);
    XPalShow(standard);
    XRemapBuild();
    const XRect world = Rect(0, 0, 320, 200);
    XActor* icons = XActAnimLoad("icons", &world, 0, 0, 0);
    ASSERT_NE(icons, nullptr);
    XStyleSetPieceActor(icons);
    const XRect button = Rect(100, 100, 115, 115);
    XStyleDrawOutlinedButton(&button, 1);
    // Pixel (108, 105) lies on row 105 and column 108, which is inside the 100..115 button.
    XStyleDrawPiece(0, &button, &world, 1);  // the up arrow, pressed: white
    const std::vector<uint8_t> front = Front();
    // The outline in black, the arrow's tip white in the middle column, the
    // pressed face dark grey around it.
    EXPECT_EQ(front[size_t(100 * 320 + 100)], XRemapColour(0));
    EXPECT_EQ(front[size_t(105 * 320 + 108)], 15);
    EXPECT_EQ(front[size_t(105 * 320 + 104)], XRemapColour(2));
    // Detaches the icons actor from the style before the test ends.
    XStyleClearPieceActor();
}

}  // namespace
