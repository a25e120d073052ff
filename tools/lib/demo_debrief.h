// The debrief room of the demo, our own art:
//   RESOURCE\DEBRIEF.PQD  FILM "debrief": the room (DELT "dbroom", A 1:
//       drawn only when changed), the exit door (ANIM "dbdoor", A 2, B 0)
//       over the continue hot-spot and the hangar gate (ANIM "dbgate",
//       A 2, B 1) over fly-again; reactive actors (A 3) of every B the
//       room's hook knows: the officer rising from his chair (B 0,
//       "dbofficr", 8 cels), his desk lamp (B 1, "dblamp", 4 cels), his
//       screen (B 2, "dbscreen", 4 cels), the agent's monitor (B 4,
//       "dbagent", 4 cels) and the side signs of B 3, 5, 6, 7 and 8
//       (DELT "dbsign3".."dbsign8"); the caption plates (A 4, B 0
//       "dbcapt" and B 1 "dbcapt2").
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

PqdContainer DemoDebriefPqd();
// DEBRIEF.PQD of both trees.
void DemoWriteDebriefRoom(DemoTree& tree);

}  // namespace tools
