// The mission map's pictures of the demo, our own art:
//   RESOURCE\MAP.PQD   DELT "brfmap1" (the frame around the map window,
//       drawn only when changed), "brfmap2" (the status strip under the
//       window), "brfpnl" (the button panel, sliding up as the screen
//       opens); ANIM "pnlhldr" (3 cels: the panel's holder folding) and
//       "brfbutns" (8 cels: pause, play, step and back, plain then lit);
//       PLTT "range" (entries 224..239, the panel's steel ramp) and
//       "brfpnl" (240..255, its lamps).
// The results forms' pictures ("cmbtmap2" among them) come with those
// forms.
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

PqdContainer DemoMapPqd();
// MAP.PQD of both trees.
void DemoWriteMissionMap(DemoTree& tree);

}  // namespace tools
