// The blueprint and film screens' demo data, our own art:
//   RESOURCE\BLUEPRNT.PQD  FILM "blueprnt": the drawing office (DELT
//       "bpback", A 20), the desk drawn every frame under the arrows, the
//       strips and the indicator (DELT "bpdesk"), the arrows' pressed
//       picture (ANIM "bparrow", A 3, 4 cels placed for x -32 and 19), the
//       catalogue indicator (ANIM "bpindic", A 5, B 0, one row of 11
//       cels), the hatch's frame (DELT "bppanel", A 10), the hatch opening
//       (ANIM "bphatch", A 15, 6 cels) and the exit caption's plate (DELT
//       "bpcapt", A 25, hidden).
//   RESOURCE\SHIPSET1.PQD, SHIPSET2.PQD  TEXT "shipset1", "shipset2": one
//       group a species (name, SHIP model, data sheet lines), their
//       models in RESOURCE\SPECIES.PQD and SPECIES2.PQD. No SHIPSET3 or 4.
//   RESOURCE\FILMVIEW.PQD  FILM "filmview": the projection room (DELT
//       "fvback") with a projector's light flickering (ANIM "fvlight").
#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"
#include "tools/lib/text.h"

namespace tools {

// The length of the film "filmview" in frames.
constexpr int kDemoFilmViewFrames = 12;

PqdContainer DemoBlueprintPqd();
PqdContainer DemoFilmViewPqd();
// The groups of "shipset<n>" (n 1 or 2): name, model, lines.
std::vector<TextGroup> DemoShipsetText(int set);
// The SHIP models set n names (SPECIES.PQD for set 1, SPECIES2.PQD for 2).
void DemoAddSpeciesModels(PqdContainer& container, int set);
// BLUEPRNT.PQD, the shipsets and SPECIES2.PQD in both trees (SPECIES.PQD
// is the preview's, which holds set 1's models).
void DemoWriteBlueprint(DemoTree& tree);
// FILMVIEW.PQD in both trees.
void DemoWriteFilmView(DemoTree& tree);

}  // namespace tools
