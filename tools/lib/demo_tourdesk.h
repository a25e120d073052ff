// The tour desk's demo data, our own art in the standard palette:
//   RESOURCE\TOURDESK.PQD  FILM "tourdesk": the desk (DELT "toddesk", 320 x
//       200, drawn once), the dark glass of the reveal (DELT "todglass" at
//       (72, 45), 184 x 75, drawn every frame under the reveal), the doors
//       (ANIM "lhdoor" over (0, 92, 54, 162) and "rhdoor" over (286, 64,
//       320, 120), five cels each from shut to open) and the rocker (ANIM
//       "todbttn" over (130, 132, 180, 196): cel 0 the lower half pressed,
//       1 at rest, 2 the upper half pressed); DELT "title", the caption
//       plate (132 x 16 at (186, 178)).
//   RESOURCE\BATTLE1..3.PQD  DELT "tour1".."tour3", each tour's picture
//       (112 x 56, its origin (8, 4): placed at the reveal it covers (80,
//       49, 192, 105)), the name group 2 string 0 of the tour's text gives.
#pragma once

#include <string>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

// The tour desk's file.
PqdContainer DemoTourDeskPqd();
// The picture of tour `battle` (1..3) under its name, for its battle file.
void DemoAddTourPicture(PqdContainer& battle, int number, const std::string& name);
// TOURDESK.PQD of both trees (the pictures come with the battle files).
void DemoWriteTourDesk(DemoTree& tree);

}  // namespace tools
