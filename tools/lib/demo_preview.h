// The craft preview's demo data: the recorded paths of RESOURCE\MATRIX.PQD,
// the course gate of RESOURCE\SPECIES.PQD and the SHIP models of the craft
// files, made from the demo models.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"
#include "tools/lib/pqd.h"

namespace tools {

// "trnfly1": the course's gates coming at a craft flying through them;
// "cmbtfly1".."cmbtfly4": two to four craft circling in a fight.
PqdContainer DemoMatrixContainer();
// SHIP "OBSTRT", the course gate, and the models of catalogue set 1.
PqdContainer DemoSpeciesContainer();
// The SHIP resource of a demo model of an object type.
std::vector<uint8_t> DemoShipModel(uint16_t objectType);
// The SHIP models the craft text of ship n names (its groups 1 to 3).
void DemoAddShipModels(PqdContainer& container, int ship);
// Palette entries 64..127 as four shading ramps of 16, darkest first, each
// ramp tinted by its (red, green, blue) at full brightness: the colours the
// preview's band table draws craft in, on the training and combat screens.
Pltt DemoPreviewRamps(const int (&tints)[4][3]);
// Shade k (0 darkest .. 15) of ramp 0..3 of those palettes.
inline int DemoPreviewShade(int ramp, int k) { return 64 + 16 * ramp + (k < 0 ? 0 : k > 15 ? 15 : k); }
// MATRIX.PQD and SPECIES.PQD in both trees.
void DemoWritePreview(DemoTree& tree);

}  // namespace tools
