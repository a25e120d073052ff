// The training screen's demo data, our own art:
//   RESOURCE\TRAIN.PQD    FILMs "trainbrf" (from the training scene) and
//       "train" (back from the training results): the room (DELT "tsbg",
//       A 20), the display's panel (DELT "tspanel", drawn every frame), the
//       simulator sign (DELT "tssign", A 10, sliding in on "trainbrf"), the
//       caption plate (A 1), the launch button (ANIM "tsgo", A 5, B 6,
//       cels 2 and 3 released and pressed) and the back button (ANIM
//       "tsback", A 5, B 7), the launch shutters (ANIM "tslaunch", A 12,
//       hidden), the held arrows (ANIM "tsarrow", A 15, 8 cels: 2k the
//       pressed arrow k + 1, 2k + 1 its lit face) and a radar (ANIM
//       "tsidle", A 16). PLTT "tspal" gives entries 64..127 four shading
//       ramps of 16, darkest first, on which the craft preview's bands lie;
//       PLTT "tsspace" makes entry 251, the renderer's space, black.
//   RESOURCE\TOTRAIN.PQD  the training scene's film "totrn_f" (a cut-scene
//       film of demo_scenes).
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"
#include "tools/lib/pqd.h"

namespace tools {

// Entries 64..127: four ramps of 16 colours, each brighter than the last.
Pltt DemoTrainingPalette();
// Entry 251 black.
constexpr int kDemoSpaceColour = 251;
Pltt DemoTrainingSpace();
PqdContainer DemoTrainPqd();
// DELT "train<n>": craft n's picture on the training screen, in its ship file.
void DemoAddTrainingPicture(PqdContainer& ship, int n);
// TRAIN.PQD of both trees.
void DemoWriteTraining(DemoTree& tree);

}  // namespace tools
