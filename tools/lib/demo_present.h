// The presentation library's demo resources: the standard palette of the
// game's and the installer's resource files, and the test palettes.
//
// "standard" (entries 0 to 255):
//   0..15    the sixteen text-mode colours: 1 dark blue, 2 green, 15 white
//   16..31   a grey ramp from near black (16) to white (31), 26 light grey
//   32..68   exact copies of the 37 reference colours of the logical
//            colours, in their order (so each logical colour finds one)
//   69..255  hue ramps
// TEST.PQD's "cycling" (entries 96 to 127, two cycles) and "partial"
// (entries 16 to 31, no cycles).
//
// The installer's palettes in INSTALL.PQD: "standard" holds entries 0 to
// 127 of the standard palette (text colours, greys, the logical colours),
// "back" and "backlow" entries 128 to 255 (128..191 the sky's shades from
// the top down, 192..255 the stars from faint to bright), so that showing
// the standard palette after the background one keeps both.
//
// Images: ANIM "icons" (14 dialog pieces of 9 x 9, frame 2p in state 0 and
// 2p + 1 in state 1) in DRAVON.PQD and INSTALL.PQD; ANIM "cursors" (arrow,
// busy, cross) in DRAVON.PQD; DELT "back" (640 x 480) and "backlow"
// (320 x 200), the installer's backgrounds (a starfield over a dark
// gradient, in entries 128 to 255 only), in INSTALL.PQD; the test cels of
// DemoTestCels and ANIM "frames" in TEST.PQD.
//
// Fonts: FONT "font8" (8 rows) and "font6" (6 rows), codes 32 to 126 in
// cells 8 wide (tools/lib/font.h), in DRAVON.PQD and INSTALL.PQD.
// Texts: TEST.PQD's TEXT "test" (DemoTestTextGroups).
#pragma once

#include <string>
#include <vector>

#include "tools/lib/cel.h"
#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"
#include "tools/lib/text.h"

namespace tools {

// The reference colour of logical colour 0 to 36, 8-bit components.
PlttColour DemoReferenceColour8(int logical);

Pltt DemoStandardPalette();
// The installer's: entries 0..127 of the standard palette, and the
// background's entries 128..255.
constexpr int kDemoInstallerBackFirst = 128;
constexpr int kDemoInstallerSkyShades = 64;
constexpr int kDemoInstallerStarFirst = kDemoInstallerBackFirst + kDemoInstallerSkyShades;
Pltt DemoInstallerStandardPalette();
Pltt DemoInstallerBackPalette();
// Entries 96..127; cycle 0 moves 96..111 up every frame (rate 4915), cycle
// 1 moves 112..127 down every third frame (rate 1229, a = 127 > b = 112).
Pltt DemoCyclingPalette();
// Entries 16..31: a red ramp.
Pltt DemoPartialPalette();

// A picture made from text rows: '.' is the key 0, '0' to '9' and 'a' to
// 'z' the colours 0 to 35, any other character colour 15.
CelPicture DemoPicture(int left, int top, const std::vector<std::string>& rows);

// The dialog pieces: 14 x 2 frames.
std::vector<std::vector<uint8_t>> DemoIconFrames();
// The pointer shapes: arrow (hot spot at its tip, the origin), busy and
// cross (centred on the origin: negative left and top).
std::vector<std::vector<uint8_t>> DemoCursorFrames();
// A test pattern of width x height: grey bands down the screen, a dark
// blue frame of 4 pixels and light grey diagonal stripes.
CelPicture DemoBackground(int width, int height);
// The installer's background of width x height: a starfield over a sky
// darkening upwards, in entries 128 to 255 only, without stars where the
// menu's buttons and panel sit (the middle and the bottom, in 640 x 480
// coordinates (200, 140)-(440, 300) and (16, 372)-(624, 480)).
CelPicture DemoInstallerBackground(int width, int height);

// The test cels of TEST.PQD, DELT resources each.
struct DemoCel {
    const char* name;
    CelPicture picture;
    CelOptions options;
};
// "runs" (packed runs), "literal" (packed literals with pixels of value 0,
// key 255), "unpacked", "gaps" (several spans a row), "negative" (left -4,
// top -3) and "rawsrc" (10 x 5 from the origin, a transparent gap: for RAW
// actors).
std::vector<DemoCel> DemoTestCels();
// TEST.PQD's ANIM "frames": frame 0 with bounds 0, 0, 9, 9; frame 1
// without cel; frame 2 with bounds 5, 5, 19, 19; frame 3 the empty cel
// (left and top -1).
std::vector<std::vector<uint8_t>> DemoTestFrames();
CelPicture DemoTestFramePicture(int frame);  // frames 0 and 2

// TEST.PQD's TEXT "test": group 0 "a" and "bc", group 1 three lines (one
// with the colour bytes 2 and 1, one with printf directives), group 2
// empty, group 3 one long line.
std::vector<TextGroup> DemoTestTextGroups();

// Adds "cycling" and "partial" to RESOURCE\TEST.PQD's container.
void DemoAddTestPalettes(PqdContainer& test);
// Adds the test cels and ANIM "frames" to it.
void DemoAddTestCels(PqdContainer& test);
// Adds TEXT "test" to it.
void DemoAddTestText(PqdContainer& test);
// RESOURCE\DRAVON.PQD of both trees (the standard palette, "icons",
// "cursors", the fonts) and RESOURCE\INSTALL.PQD of the CD (the
// installer's palettes "standard", "back" and "backlow", the backgrounds
// "back" and "backlow", "icons", the fonts).
void DemoWritePresent(DemoTree& tree);

}  // namespace tools
