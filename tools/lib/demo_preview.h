// The craft preview's demo data: the recorded paths of RESOURCE\MATRIX.PQD,
// the course gate of RESOURCE\SPECIES.PQD and the SHIP models of the craft
// files, made from the demo models.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/demo.h"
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
// MATRIX.PQD and SPECIES.PQD in both trees.
void DemoWritePreview(DemoTree& tree);

}  // namespace tools
