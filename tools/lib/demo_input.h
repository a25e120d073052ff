// The demo input trees: TEST.PQD's INPT "test", three trees of nested
// levels that use every input class of the library and hold an entry with
// an empty text.
//
// Tree 0, a menu: INPT "menu" (0, 0, 320, 200) over BUTN "start" (id 1,
//   "Start"), SBTN "quit" (id 2, "Quit") and BACK "field", which holds
//   TEXT "name" ("Name:", colour 15) and STRG "entry" ("pilot", filter 3).
// Tree 1, a dialog of 200 x 100 centred both ways: FRAM "frame"
//   ("Options", colour 26) holding CHCK "sound" ("Sound", colour 15,
//   checked) and SLDR "volume" (0 to 10, held 3, page 2, no text); BUTN
//   "yes" (id 1, "Yes") and BUTN "blank" (id 2, text length 0).
// Tree 2, four levels: BACK "outer" > INPT "mid" > INPT "inner" > SBTN
//   "core" ("Core", action flag 1 and code 181).
#pragma once

#include <vector>

#include "tools/lib/inpt.h"
#include "tools/lib/pqd.h"

namespace tools {

std::vector<InptTree> DemoTestInputTrees();
// Adds INPT "test" to RESOURCE\TEST.PQD's container.
void DemoAddTestInput(PqdContainer& test);

}  // namespace tools
