// The presentation library's resource files: DRAVON.PQD (the game's shell
// resources, on both trees), INSTALL.PQD (the installer's, on the CD) and
// the test palettes of TEST.PQD.
#include "tools/lib/demo_present.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tools/lib/font.h"

namespace tools {

namespace {

// Narrows each component to a byte. The callers here pass 0..63 for palette entries and up to 255
// for the 8-bit reference colours.
PlttColour Colour(int red, int green, int blue) {
    return PlttColour{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

using Rows = std::vector<std::string>;

// The 7 x 7 shapes of the dialog pieces ('x' ink).
const Rows kUpArrow = {"...x...", "..xxx..", ".xxxxx.", "xxxxxxx", "..xxx..", "..xxx..", "..xxx.."};

// Reverses the row order, turning a shape upside down. The up arrow becomes the down arrow.
Rows FlipRows(Rows rows) { return Rows(rows.rbegin(), rows.rend()); }

// out[x][y] = rows[y][x]. This needs at least one row and rows of equal length. The up arrow's tip
// at row 0, column 3 moves to column 0, row 3, so it points left.
Rows Transpose(const Rows& rows) {
    Rows out(rows[0].size(), std::string(rows.size(), '.'));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) out[x][y] = rows[y][x];
    return out;
}

// Reverses each row, turning the left arrow into the right arrow.
Rows MirrorRows(Rows rows) {
    for (std::string& row : rows) row = std::string(row.rbegin(), row.rend());
    return rows;
}

// Fourteen 7 x 7 shapes in a fixed order. DemoIconFrames makes two frames of each, so shape i is
// frames 2i and 2i + 1, which gives the 28 icon frames.
std::vector<Rows> PieceShapes() {
    const Rows left = Transpose(kUpArrow);
    return {
        kUpArrow,
        FlipRows(kUpArrow),
        left,
        MirrorRows(left),
        {"......x", ".....xx", "x...xx.", "xx.xx..", ".xxx...", "..x....", "......."},  // check
        {"x.....x", ".x...x.", "..x.x..", "...x...", "..x.x..", ".x...x.", "x.....x"},  // cross
        {"...x...", "...x...", "...x...", "xxxxxxx", "...x...", "...x...", "...x..."},  // plus
        {".......", ".......", ".......", "xxxxxxx", ".......", ".......", "......."},  // minus
        {".......", "..xxx..", ".xxxxx.", ".xxxxx.", ".xxxxx.", "..xxx..", "......."},  // dot
        {"xxxxxxx", "x.....x", "x.....x", "x.....x", "x.....x", "x.....x", "xxxxxxx"},  // box
        {"...x...", "..xxx..", ".xxxxx.", "xxxxxxx", ".xxxxx.", "..xxx..", "...x..."},  // diamond
        {"...x...", "..xxx..", ".xxxxx.", "...x...", "..xxx..", ".xxxxx.", "xxxxxxx"},  // page up
        FlipRows({"...x...", "..xxx..", ".xxxxx.", "...x...", "..xxx..", ".xxxxx.", "xxxxxxx"}),
        {"xxxxxxx", "xxxxxxx", ".......", "xxxxxxx", "xxxxxxx", ".......", "xxxxxxx"},  // grip
    };
}

// The shape's ink in one colour at (dx, dy) of a 9 x 9 picture.
CelPicture Piece(const Rows& shape, int dx, int dy, char ink) {
    // With a 7 x 7 shape the offset may be at most 2, or the ink runs past the 9 x 9 canvas.
    Rows rows(9, std::string(9, '.'));
    for (size_t y = 0; y < shape.size(); ++y)
        for (size_t x = 0; x < shape[y].size(); ++x)
            if (shape[y][x] == 'x') rows[y + size_t(dy)][x + size_t(dx)] = ink;
    return DemoPicture(0, 0, rows);
}

}  // namespace

// The rows are written top to bottom, and the width comes from the first row. An empty list gives
// a 0 x 0 picture.
CelPicture DemoPicture(int left, int top, const std::vector<std::string>& rows) {
    CelPicture p;
    p.left = left;
    p.top = top;
    p.height = int(rows.size());
    p.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string& row : rows) {
        if (int(row.size()) != p.width) throw std::runtime_error("DemoPicture: rows of different lengths");
        for (char c : row) {
            // '.' and '0' both give 0, '1'..'9' give 1..9, and 'a'..'z' give 10..35 (so 'f' is
            // 15). Any other character gives 15.
            const int v = c == '.' ? 0 : c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 15;
            p.pixels.push_back(static_cast<uint8_t>(v));
        }
    }
    return p;
}

std::vector<std::vector<uint8_t>> DemoIconFrames() {
    std::vector<std::vector<uint8_t>> frames;
    for (const Rows& shape : PieceShapes()) {
        // Each shape is drawn plain at offset (1, 1) in colour 1 and pressed at (2, 2) in colour
        // 15.
        frames.push_back(CelBytes(Piece(shape, 1, 1, '1')));  // dark blue
        frames.push_back(CelBytes(Piece(shape, 2, 2, 'f')));  // pressed: white, one pixel down and right
    }
    return frames;
}

std::vector<std::vector<uint8_t>> DemoCursorFrames() {
    const Rows arrow = {"1...........", "11..........", "1f1.........", "1ff1........", "1fff1.......",
                        "1ffff1......", "1fffff1.....", "1ffffff1....", "1fffffff1...", "1ffffffff1..",
                        "1fffff11111.", "1ff1ff1.....", "1f1.1ff1....", "11..1ff1....", "1....1ff1...",
                        ".....1111..."};
    const Rows busy = {"11111111111", "1fffffffff1", ".1fffffff1.", "..1fffff1..", "...1fff1...",
                       "....1f1....", ".....1.....", "....1f1....", "...1f1f1...", "..1f1f1f1..",
                       ".1f1f1f1f1.", "1fffffffff1", "11111111111"};
    const Rows cross = {"......1......", "......1......", "......1......", "......1......", "......f......",
                        ".............", "1111f...f1111", ".............", "......f......", "......1......",
                        "......1......", "......1......", "......1......"};
    // The origins are (0, 0) for the arrow's tip, (-5, -6) for the middle pixel of the 11 x 13
    // hourglass, and (-6, -6) for the centre of the 13 x 13 cross.
    return {CelBytes(DemoPicture(0, 0, arrow)), CelBytes(DemoPicture(-5, -6, busy)),
            CelBytes(DemoPicture(-6, -6, cross))};
}

CelPicture DemoBackground(int width, int height) {
    CelPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A vertical ramp over colours 16..31. For height 200, y = 100 gives 24. Diagonal
            // stripes in colour 26 appear where (x + y) % 32 < 3, and the 4-pixel border in colour
            // 1 overrides both.
            uint8_t v = static_cast<uint8_t>(16 + y * 16 / height);
            if ((x + y) % 32 < 3) v = 26;
            if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) v = 1;
            p.pixels[size_t(y) * size_t(width) + size_t(x)] = v;
        }
    return p;
}

Pltt DemoInstallerStandardPalette() {
    Pltt p = DemoStandardPalette();
    // The standard palette is truncated to the entries below kDemoInstallerBackFirst, so it never
    // overlaps the back palette that starts there.
    p.colours.resize(kDemoInstallerBackFirst);
    return p;
}

Pltt DemoInstallerBackPalette() {
    Pltt p;
    p.first = static_cast<uint8_t>(kDemoInstallerBackFirst);
    // 128..191: the sky from near black at the top to a deep blue-violet.
    for (int k = 0; k < kDemoInstallerSkyShades; ++k)
        p.colours.push_back(Colour(1 + k * 10 / 63, 1 + k * 4 / 63, 4 + k * 22 / 63));
    // 192..255: the stars, from faint to bright, the brightest a little warm.
    for (int k = 0; k < 256 - kDemoInstallerStarFirst; ++k) {
        // Star brightness runs from 16 at k = 0 to 63 at k = 63. Blue starts 6 above that and
        // loses one every 8 steps, so the last star is (63, 63, 62), a little warm.
        const int v = 16 + k * 47 / 63;
        p.colours.push_back(Colour(v, v, std::min(63, v + 6 - k / 8)));
    }
    return p;
}

CelPicture DemoInstallerBackground(int width, int height) {
    CelPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Each row gets one sky entry, stepping through the sky shades from top to bottom.
        const uint8_t sky = static_cast<uint8_t>(kDemoInstallerBackFirst + y * kDemoInstallerSkyShades / height);
        for (int x = 0; x < width; ++x) p.pixels[size_t(y) * size_t(width) + size_t(x)] = sky;
    }
    // Where the menu's buttons and panel sit (in 640 x 480 coordinates) the
    // sky stays calm.
    const auto calm = [&](int x, int y) {
        // Coordinates are scaled to 640 x 480, so both sizes keep the same calm areas: a central
        // panel (200..439, 140..299) and a strip along the bottom from y 372.
        const int sx = x * 640 / width, sy = y * 480 / height;
        return (sx >= 200 && sx < 440 && sy >= 140 && sy < 300) || (sx >= 16 && sx < 624 && sy >= 372);
    };
    // The seed depends only on the size, so each picture comes out the same on every build while
    // the two sizes differ. The returned value drops the seed's low 8 bits.
    uint32_t seed = 0x5EED1234u ^ uint32_t(width * 7 + height);
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // One star per 400 pixels: 768 at 640 x 480, 160 at 320 x 200.
    const int stars = width * height / 400;
    for (int i = 0; i < stars; ++i) {
        const int x = int(next() % uint32_t(width)), y = int(next() % uint32_t(height));
        const int shade = int(next() % uint32_t(256 - kDemoInstallerStarFirst));
        // Calm positions are skipped only after all three draws, so which stars land elsewhere
        // does not depend on the calm test.
        if (calm(x, y)) continue;
        p.pixels[size_t(y) * size_t(width) + size_t(x)] = static_cast<uint8_t>(kDemoInstallerStarFirst + shade);
        // The brightest stars get four faint rays.
        if (shade < 56 || x < 1 || y < 1 || x + 1 >= width || y + 1 >= height) continue;
        const uint8_t ray = static_cast<uint8_t>(kDemoInstallerStarFirst + shade / 3);
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            p.pixels[size_t(y + dy) * size_t(width) + size_t(x + dx)] = ray;
    }
    return p;
}

std::vector<DemoCel> DemoTestCels() {
    CelOptions packed, unpacked, zeros;
    packed.packing = CelPacking::Packed;
    unpacked.packing = CelPacking::Unpacked;
    zeros.packing = CelPacking::Packed;
    // "literal" alone sets transparent to 255. Every other cel keeps CelOptions' default for it.
    zeros.transparent = 255;
    return {
        {"runs", DemoPicture(0, 0, {"99999999aaaa", "aaaa99999999", "777777777777", "123455555432"}), packed},
        {"literal", DemoPicture(0, 0, {"10203045", "0a0b0c0d", "00000000"}), zeros},
        {"unpacked", DemoPicture(0, 0, {"123456", "654321", "1.1.1."}), unpacked},
        {"gaps", DemoPicture(0, 0, {"333....55555..22", "..44444444....66"}), CelOptions{}},
        {"negative",
         DemoPicture(-4, -3, {"....e....", "....e....", "....e....", "eeeefeeee", "....e....", "....e....", "....e...."}),
         packed},
        {"rawsrc", DemoPicture(0, 0, {"8888888888", "8777777778", "87777..778", "8777777778", "8888888888"}),
         CelOptions{}},
    };
}

CelPicture DemoTestFramePicture(int frame) {
    if (frame == 0) {
        // A 10 x 10 box of colour 4 with a colour-2 border on every side.
        Rows rows(10, "2444444442");
        rows.front() = rows.back() = std::string(10, '2');
        return DemoPicture(0, 0, rows);
    }
    // A 15 x 15 square of colour 12 with a colour-13 diagonal, at (5, 5).
    Rows rows(15, std::string(15, 'c'));
    for (size_t i = 0; i < 15; ++i) rows[i][i] = 'd';
    return DemoPicture(5, 5, rows);
}

std::vector<std::vector<uint8_t>> DemoTestFrames() {
    // Four frames: a box, an empty byte vector, the diagonal square, and CelEmptyBytes.
    return {CelBytes(DemoTestFramePicture(0)), {}, CelBytes(DemoTestFramePicture(2)), CelEmptyBytes()};
}

PlttColour DemoReferenceColour8(int logical) {
    static const int levels[6] = {42, 84, 126, 168, 210, 255};
    // Components lit by each hue: grey, red, green, blue, magenta, yellow.
    static const int hues[6][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};
    // Logical 1..36 is six hues times six levels. Logical 8 is hue (7 / 6) = 1, red, at level
    // levels[7 % 6] = 84, giving (84, 0, 0). 0 and anything outside 1..36 give black.
    if (logical <= 0 || logical > 36) return Colour(0, 0, 0);
    const int* hue = hues[(logical - 1) / 6];
    const int level = levels[(logical - 1) % 6];
    return Colour(hue[0] * level, hue[1] * level, hue[2] * level);
}

// The entries are 0..15 for the text colours, 16..31 for greys 6..63, 32..68 for the 37 reference
// colours (logical 0..36) taken to 6 bits by >> 2, and 69..255 for 17 hues of 11 shades.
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
        // Hues 0..5 add a quarter of the level as the second component, 6..11 a half, and 12..16
        // three quarters. Entry 110 (i = 41) is hue 3, shade 8: level 52, sector 3, rise 13,
        // giving (0, 13, 52).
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
    // Two cycles, one over each 16-entry block, the second's range given from high to low.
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

void DemoAddTestCels(PqdContainer& test) {
    for (const DemoCel& cel : DemoTestCels()) PqdAdd(test, "DELT", cel.name, DeltBytes(cel.picture, cel.options));
    PqdAdd(test, "ANIM", "frames", AnimBytes(DemoTestFrames()));
}

std::vector<TextGroup> DemoTestTextGroups() {
    return {
        {"a", "bc"},
        {"The quick brown fox", "jumps over the \x02lazy\x01 dog", "Mission %d of %d"},
        {},
        {"A line long enough to be cut short by the small buffer of a reader"},
    };
}

void DemoAddTestText(PqdContainer& test) { PqdAdd(test, "TEXT", "test", TextBytes(DemoTestTextGroups())); }

void DemoWritePresent(DemoTree& tree) {
    // Fonts and icons are encoded once and shared by both containers.
    const std::vector<uint8_t> font8 = FontBytes(DemoFont8()), font6 = FontBytes(DemoFont6());
    const std::vector<uint8_t> icons = AnimBytes(DemoIconFrames());
    PqdContainer shell;
    PqdAdd(shell, "PLTT", "standard", PlttBytes(DemoStandardPalette()));
    PqdAdd(shell, "ANIM", "icons", icons);
    PqdAdd(shell, "ANIM", "cursors", AnimBytes(DemoCursorFrames()));
    PqdAdd(shell, "FONT", "font8", font8);
    PqdAdd(shell, "FONT", "font6", font6);
    // DRAVON.PQD goes to both trees, INSTALL.PQD only to the CD.
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "DRAVON.PQD", shell, PqdForm::Directory,
                     "the game's shell resources: PLTT standard, ANIM icons (28 frames) and cursors (3), "
                     "FONT font8 and font6");
    }
    PqdContainer install;
    PqdAdd(install, "PLTT", "standard", PlttBytes(DemoInstallerStandardPalette()));
    PqdAdd(install, "PLTT", "back", PlttBytes(DemoInstallerBackPalette()));
    // "back" and "backlow" get identical palettes. Only their DELT pictures differ in size.
    PqdAdd(install, "PLTT", "backlow", PlttBytes(DemoInstallerBackPalette()));
    PqdAdd(install, "DELT", "back", DeltBytes(DemoInstallerBackground(640, 480)));
    PqdAdd(install, "DELT", "backlow", DeltBytes(DemoInstallerBackground(320, 200)));
    PqdAdd(install, "ANIM", "icons", icons);
    PqdAdd(install, "FONT", "font8", font8);
    PqdAdd(install, "FONT", "font6", font6);
    DemoWritePqd(tree, tree.cd / "RESOURCE" / "INSTALL.PQD", install, PqdForm::Directory,
                 "the installer's resources: PLTT standard (entries 0 to 127), back and backlow (128 to 255), "
                 "DELT back (640 x 480) and backlow (320 x 200), ANIM icons, FONT font8 and font6");
}

}  // namespace tools
