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
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"

namespace tools {

// The reference colour of logical colour 0 to 36, 8-bit components.
PlttColour DemoReferenceColour8(int logical);

Pltt DemoStandardPalette();
// Entries 96..127; cycle 0 moves 96..111 up every frame (rate 4915), cycle
// 1 moves 112..127 down every third frame (rate 1229, a = 127 > b = 112).
Pltt DemoCyclingPalette();
// Entries 16..31: a red ramp.
Pltt DemoPartialPalette();

// Adds "cycling" and "partial" to RESOURCE\TEST.PQD's container.
void DemoAddTestPalettes(PqdContainer& test);
// RESOURCE\DRAVON.PQD of both trees and RESOURCE\INSTALL.PQD of the CD
// with the standard palette.
void DemoWritePresent(DemoTree& tree);

}  // namespace tools
