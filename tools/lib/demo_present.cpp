// The presentation library's resource files: DRAVON.PQD (the game's shell
// resources, on both trees), INSTALL.PQD (the installer's, on the CD) and
// the test palettes of TEST.PQD.
#include "tools/lib/demo_present.h"

namespace tools {

namespace {

PlttColour Colour(int red, int green, int blue) {
    return PlttColour{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

}  // namespace

PlttColour DemoReferenceColour8(int logical) {
    static const int levels[6] = {42, 84, 126, 168, 210, 255};
    // Components lit by each hue: grey, red, green, blue, magenta, yellow.
    static const int hues[6][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};
    if (logical <= 0 || logical > 36) return Colour(0, 0, 0);
    const int* hue = hues[(logical - 1) / 6];
    const int level = levels[(logical - 1) % 6];
    return Colour(hue[0] * level, hue[1] * level, hue[2] * level);
}

Pltt DemoStandardPalette() {
    static const int text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    Pltt p;
    p.first = 0;
    for (const auto& c : text) p.colours.push_back(Colour(c[0], c[1], c[2]));
    for (int k = 0; k < 16; ++k) {
        const int v = 6 + k * 57 / 15;  // 6 .. 63
        p.colours.push_back(Colour(v, v, v));
    }
    for (int logical = 0; logical <= 36; ++logical) {
        const PlttColour c = DemoReferenceColour8(logical);
        p.colours.push_back(Colour(c.red >> 2, c.green >> 2, c.blue >> 2));
    }
    // 69..255: 187 entries of hue ramps, eleven shades of seventeen hues.
    for (int i = 0; p.colours.size() < 256; ++i) {
        const int hue = i / 11, shade = i % 11;
        const int level = 12 + shade * 5;  // 12 .. 62
        const int sector = hue % 6, rise = (hue / 6 + 1) * level / 4;
        const int table[6][3] = {{level, rise, 0}, {rise, level, 0}, {0, level, rise},
                                 {0, rise, level}, {rise, 0, level}, {level, 0, rise}};
        p.colours.push_back(Colour(table[sector][0], table[sector][1], table[sector][2]));
    }
    return p;
}

Pltt DemoCyclingPalette() {
    Pltt p;
    p.first = 96;
    for (int k = 0; k < 16; ++k) p.colours.push_back(Colour(k * 4, 63 - k * 4, 20));
    for (int k = 0; k < 16; ++k) p.colours.push_back(Colour(10, k * 4, 63 - k * 2));
    p.cycles = {{4915, 96, 111}, {1229, 127, 112}};
    return p;
}

Pltt DemoPartialPalette() {
    Pltt p;
    p.first = 16;
    for (int k = 0; k < 16; ++k) p.colours.push_back(Colour(8 + k * 55 / 15, k, k / 2));
    return p;
}

void DemoAddTestPalettes(PqdContainer& test) {
    PqdAdd(test, "PLTT", "cycling", PlttBytes(DemoCyclingPalette()));
    PqdAdd(test, "PLTT", "partial", PlttBytes(DemoPartialPalette()));
}

void DemoWritePresent(DemoTree& tree) {
    PqdContainer shell;
    PqdAdd(shell, "PLTT", "standard", PlttBytes(DemoStandardPalette()));
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "DRAVON.PQD", shell, PqdForm::Directory,
                     "the game's shell resources: PLTT standard");
    }
    PqdContainer install;
    PqdAdd(install, "PLTT", "standard", PlttBytes(DemoStandardPalette()));
    DemoWritePqd(tree, tree.cd / "RESOURCE" / "INSTALL.PQD", install, PqdForm::Directory,
                 "the installer's resources: PLTT standard");
}

}  // namespace tools
