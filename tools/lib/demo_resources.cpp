// Test resources: palettes, a font, cels, a text and input trees in RESOURCE\TEST.PQD, and a second
// container that shadows the first palette. The installed tree and the CD carry
// the same resource folders, so both get the files.
#include "tools/lib/demo.h"
#include "tools/lib/demo_input.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_screenfilms.h"
#include "tools/lib/font.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

// A PLTT resource for entries 0 to 254 without colour cycles: 2 + 255 x 3 +
// 1 = 768 bytes. Entries 0..15 are the sixteen text-mode colours, 16..31 a
// grey ramp, the rest hue ramps in seven brightness steps. `invert` gives the
// shadowing palette its own colours.
std::vector<uint8_t> TestPalette(bool invert) {
    static const uint8_t text[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    Pltt palette;
    palette.first = 0;
    for (int i = 0; i <= 254; ++i) {
        int r, g, b;
        if (i < 16) {
            r = text[i][0];
            g = text[i][1];
            b = text[i][2];
        } else if (i < 32) {
            r = g = b = (i - 16) * 4 + (i - 16) / 5;
        } else {
            int hue = (i - 32) / 7;             // 0..31 around the wheel
            int level = 16 + (i - 32) % 7 * 7;  // 16..58
            int sector = hue / 6 % 6;
            int rise = (hue % 6) * level / 6;
            int fall = level - rise;
            int table[6][3] = {{level, rise, 0}, {fall, level, 0}, {0, level, rise},
                               {0, fall, level}, {rise, 0, level}, {level, 0, fall}};
            r = table[sector][0];
            g = table[sector][1];
            b = table[sector][2];
        }
        if (invert) {
            r = 63 - r;
            g = 63 - g;
            b = 63 - b;
        }
        palette.colours.push_back(
            PlttColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    }
    return PlttBytes(palette);
}

// A FONT resource of characters 32 to 163 in 8x8 cells: a 12-byte header,
// 132 widths and 132 glyphs of 8 one-byte rows, 1200 bytes in all. The glyphs
// are a test pattern: a frame with the character code's bits inside.
std::vector<uint8_t> TestFont() {
    Font font;
    font.first = 32;
    font.cellWidth = 8;
    font.height = 8;
    for (int c = 32; c < 32 + 132; ++c) {
        FontGlyph glyph;
        glyph.width = c == ' ' ? 4 : 7;
        if (c != ' ') {
            glyph.rows.assign(7, "#....#");
            glyph.rows[0] = glyph.rows[6] = "######";
            for (int row = 1; row < 6; ++row) {
                const int bits = (c >> (row - 1)) & 3;
                if (bits & 2) glyph.rows[size_t(row)][2] = '#';
                if (bits & 1) glyph.rows[size_t(row)][3] = '#';
            }
        }
        font.glyphs.push_back(glyph);
    }
    return FontBytes(font);
}

}  // namespace

void DemoWriteTestResources(DemoTree& tree) {
    PqdContainer test;
    PqdAdd(test, "PLTT", "test", TestPalette(false));
    PqdAdd(test, "FONT", "TEST", TestFont());
    DemoAddTestPalettes(test);
    DemoAddTestCels(test);
    DemoAddTestText(test);
    DemoAddTestInput(test);
    DemoAddTestFilms(test);
    PqdContainer shadow;
    PqdAdd(shadow, "PLTT", "test", TestPalette(true));
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "TEST.PQD", test, PqdForm::Directory,
                     "test palette PLTT test (768 bytes), font FONT TEST (1200 bytes), PLTT cycling and partial, "
                     "test cels DELT runs, literal, unpacked, gaps, negative, rawsrc and ANIM frames, TEXT test, "
                     "INPT test, FILM demo (with its PLTT filma, filmb, DELT stagea, stageb, ball, stripe, ANIM "
                     "spinner, VOIC chime), FILM opcodes, twodelt, noanim, GMID theme");
        DemoWritePqd(tree, root / "RESOURCE" / "SHADOW.PQD", shadow, PqdForm::Directory,
                     "PLTT test again with other colours: shadows TEST.PQD's when registered later");
    }
}

}  // namespace tools
