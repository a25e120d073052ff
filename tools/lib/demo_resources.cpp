// Test resources: a palette and a font in RESOURCE\TEST.PQD, and a second
// container that shadows the palette. The installed tree and the CD carry
// the same resource folders, so both get the files.
#include "tools/lib/demo.h"
#include "tools/lib/lebytes.h"

namespace tools {

namespace {

void PutColour(std::vector<uint8_t>& out, int r, int g, int b) {
    PutU8(out, static_cast<uint8_t>(r));
    PutU8(out, static_cast<uint8_t>(g));
    PutU8(out, static_cast<uint8_t>(b));
}

// A PLTT resource for entries 0 to 254 without colour cycles: 2 + 255 x 3 +
// 1 = 768 bytes. Entries 0..15 are the sixteen text-mode colours, 16..31 a
// grey ramp, the rest hue ramps in seven brightness steps. `invert` gives the
// shadowing palette its own colours.
std::vector<uint8_t> TestPalette(bool invert) {
    static const uint8_t text[16][3] = {{0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                        {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                        {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                        {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::vector<uint8_t> out = {0, 254};
    for (int i = 0; i <= 254; ++i) {
        int r, g, b;
        if (i < 16) {
            r = text[i][0];
            g = text[i][1];
            b = text[i][2];
        } else if (i < 32) {
            r = g = b = (i - 16) * 17;
        } else {
            int hue = (i - 32) / 7;         // 0..31 around the wheel
            int level = 64 + (i - 32) % 7 * 31;  // 64..250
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
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
        PutColour(out, r, g, b);
    }
    out.push_back(0);  // no colour cycles
    return out;
}

// A FONT resource of characters 32 to 163 in 8x8 cells: a 12-byte header,
// 132 widths and 132 glyphs of 8 one-byte rows, 1200 bytes in all. The glyphs
// are a test pattern: a frame with the character code's bits inside.
std::vector<uint8_t> TestFont() {
    const int first = 32;
    const int count = 132;
    const int height = 8;
    std::vector<uint8_t> out;
    PutU16(out, first);
    PutU16(out, count);
    PutU16(out, 8);  // cell width in bits
    PutU16(out, height);
    PutU16(out, 0);
    PutU16(out, 0);
    for (int c = first; c < first + count; ++c) {
        out.push_back(c == ' ' ? 4 : 7);
    }
    for (int c = first; c < first + count; ++c) {
        for (int row = 0; row < height; ++row) {
            uint8_t bits = 0;
            if (c != ' ') {
                if (row == 0 || row == 6) {
                    bits = 0xFC;
                } else if (row < 6) {
                    bits = static_cast<uint8_t>(0x84 | (((c >> (row - 1)) & 3) << 4));
                }
            }
            out.push_back(bits);
        }
    }
    return out;
}

}  // namespace

void DemoWriteTestResources(DemoTree& tree) {
    PqdContainer test;
    PqdAdd(test, "PLTT", "TEST", TestPalette(false));
    PqdAdd(test, "FONT", "TEST", TestFont());
    PqdContainer shadow;
    PqdAdd(shadow, "PLTT", "TEST", TestPalette(true));
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "TEST.PQD", test, PqdForm::Directory,
                     "test palette PLTT TEST (768 bytes) and font FONT TEST (1200 bytes)");
        DemoWritePqd(tree, root / "RESOURCE" / "SHADOW.PQD", shadow, PqdForm::Directory,
                     "PLTT TEST again with other colours: shadows TEST.PQD's when registered later");
    }
}

}  // namespace tools
