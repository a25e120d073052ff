// The mission map's pictures of the demo, our own art:
//   RESOURCE\MAP.PQD   DELT "brfmap1" (the frame around the map window,
//       drawn only when changed), "brfmap2" (the status strip under the
//       window), "brfpnl" (the button panel, sliding up as the screen
//       opens); ANIM "pnlhldr" (3 cels: the panel's holder folding) and
//       "brfbutns" (8 cels: pause, play, step and back, plain then lit);
//       PLTT "range" (entries 224..239, the panel's steel ramp) and
//       "brfpnl" (240..255, its lamps).
// The results forms' pictures in the same file: DELT "trnmap1" and
// "cmbtmap1" (the frames of the training and combat results, the text
// window keyed), "trnmap3" and "cmbtmap3" (the status strips naming the
// form), "trntitle" and "title" (the plates under a status line),
// "cmbtmap2" (the combat map's background, 320 x 150); ANIM "cmbticns" (18
// cels: the six buttons plain then lit, then previous entry, next page and
// map plain then lit); PLTT "combatvr" (240..255, the combat map's lamps).
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

PqdContainer DemoMapPqd();
// MAP.PQD of both trees.
void DemoWriteMissionMap(DemoTree& tree);

}  // namespace tools
