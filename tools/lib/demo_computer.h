// The pilot's computer's art, in RESOURCE\ of both trees, and the award
// sets the tests add:
//
//   COMPUTER.PQD  DELT "newtarm" (the pilot's arm at the lower left),
//                 "newtslev" (its sleeve), "newtscrn" (the screen, 86..273
//                 x 7..137), "computr" (the computer's body around it, the
//                 screen left open) and "medlbak" (the medal page's
//                 background); ANIM "button01" (Done and Quit, cels 0 and 1
//                 raised, 2 and 3 pressed), "compicns" (the tab icons: 0..3
//                 plain, 4..7 selected) and "tattoo" (six sleeve marks);
//                 PLTT "newtarm" (32..95), "newtscrn" (96..159), "computr"
//                 (160..223), "medlbak" (224..255). Entries 0..31 stay the
//                 shell's text colours.
//   AWARDS.PQD    ANIM "trnships" (6 training-ship badges), "medls-a" (3
//                 wings: bronze, silver, gold), "strsnbrs" (2), "sunrisea",
//                 "aniplnts", "star-1", "star-2" (1 each), "coins" (3);
//                 DELT "starsbak", "mdl-bak1", "mdl-bak2", "ani1-sta"
//                 (campaign medal backgrounds), "trnships" (the training
//                 ships' background), "raptrhed"; PLTT "trnshps",
//                 "medlbak", "brnzpal", "slvrpal", the award palettes
//                 (224..255).
// An award set (AWARDS1.PQD or AWARDS2.PQD, for the tests only; the demo
// has no battle texts 8..13): ANIM "mislboat" (2), "a-medals" or
// "b-medals" (3), "amed-obj" or "bmed-obj" (6 campaign medals), "coins"
// (3) and "comptat2" (6 sleeve marks).
//
// Every cel carries its place on the 320 x 200 screen in its bounds (the
// buttons, tab icons and coins excepted: they are drawn where the computer
// puts them, from the origin). The sleeve marks are drawn in colours of
// their own, one a mark, so that a picture shows which marks it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/cel.h"
#include "tools/lib/demo.h"
#include "tools/lib/pltt.h"
#include "tools/lib/pqd.h"

namespace tools {

// The colour of "tattoo" cel k and of the award set's "comptat2" cel k.
constexpr uint8_t kDemoMarkColours[6] = {80, 81, 82, 83, 84, 85};
constexpr uint8_t kDemoSetMarkColours[6] = {86, 87, 88, 89, 91, 92};
// The colour of the training-ship badge of "trnships" cel k (its ink).
constexpr uint8_t kDemoShipBadgeColours[6] = {130, 132, 134, 136, 138, 140};
// The ink of the coins: cel 0 (bonus goals), 1, 2 (secondary goals).
constexpr uint8_t kDemoCoinColours[3] = {250, 246, 242};

Pltt DemoComputerPalette(int which);  // 0 newtarm, 1 newtscrn, 2 computr, 3 medlbak
Pltt DemoAwardPalette(int which);     // 0 trnshps, 1 medlbak, 2 brnzpal, 3 slvrpal

// The sleeve mark pictures: "tattoo" cel k, the set's "comptat2" cel k.
CelPicture DemoMarkPicture(int cel);
CelPicture DemoSetMarkPicture(int cel);

PqdContainer DemoComputerContainer();
PqdContainer DemoAwardsContainer();
// Award set 1 ("a-medals", "amed-obj") or 2 ("b-medals", "bmed-obj").
PqdContainer DemoAwardSetContainer(int set);

// RESOURCE\COMPUTER.PQD and RESOURCE\AWARDS.PQD of both trees.
void DemoWriteComputer(DemoTree& tree);

}  // namespace tools
