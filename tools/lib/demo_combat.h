// The combat screen's demo data, our own art:
//   RESOURCE\COMBAT.PQD   FILM "combat": the room (DELT "csbg", A 20), the
//       display's panel and the plates under the choice and mission names
//       (DELTs "cspanel", "csname", "csmiss", drawn every frame), the
//       "COMBAT" sign (DELT "cssign", A 10, sliding in), the caption plate
//       (DELT "cscapt", A 1), the back button (ANIM "csback", A 5, B 8,
//       cels 0 and 1 released and pressed), the launch button (ANIM "csgo",
//       A 5, B 9, cels 2 and 3), the held arrows (ANIM "csarrow", A 15, 8
//       cels: 2k + 1 arrow k + 1 pressed, 2k its lit face) and the launch
//       doors closing over the screen (ANIM "cslaunch", A 12, hidden). PLTT
//       "cspal" gives entries 64..127 four shading ramps on which the craft
//       preview's bands lie; the film takes PLTT "tsspace" (the renderer's
//       space black) from TRAIN.PQD, which the screen opens beside it.
//   DELT "ship%d" of each demo craft file: the craft's picture beside the
//       display (layer 19).
//   RESOURCE\TOCOMBAT.PQD the combat scene's film "tocmbt_f" (a cut-scene
//       film of demo_scenes).
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"
#include "tools/lib/pqd.h"

namespace tools {

Pltt DemoCombatPalette();
PqdContainer DemoCombatPqd();
// DELT "shipN" into the craft file of ship N.
void DemoAddCombatPicture(PqdContainer& ship, int n);
// COMBAT.PQD of both trees.
void DemoWriteCombat(DemoTree& tree);

}  // namespace tools
