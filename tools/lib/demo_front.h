// The front end's career data of the demo, in both trees:
//   RESOURCE\SHIP1.PQD, SHIP2.PQD, SHIP6.PQD    TEXT "shipN": group 0 the
//       craft's name; groups 1..3 the training, combat and blueprint
//       previews (file, model, and "x y z" or the blueprint's lines); group
//       4 the launch scene's and the launch screen's film names; group 5
//       the combat missions; groups 6.. each mission's lines. SHIP1 is the
//       craft the demo missions' player flies.
//   RESOURCE\BATTLE1.PQD .. BATTLE3.PQD          TEXT "battleN": group 0 the
//       tour's title (and its title once complete), group 1 titles by page,
//       group 2 the picture, its caption and the panel rectangle "left top
//       right bottom", group 3 the tour's missions, groups 4.. their lines;
//       and the picture (demo_tourdesk.h).
//       Tour 1 (BATTLE2) has six missions; its fifth, "CONVOY", is the demo
//       pilot's next.
//   MISSION\CONVOY.QEN                           DEMO.QEN's battle with
//       mission flags 1 (side 0) and waypoint 14 of every group but the
//       backdrop objects set, for the briefing map.
// Every mission a text names is a file of MISSION\.
#pragma once

#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"
#include "tools/lib/qen.h"
#include "tools/lib/text.h"

namespace tools {

// The ship numbers and battle numbers the demo writes.
extern const int kDemoShips[3];
extern const int kDemoBattles[3];

// The last of a craft's or a species' blueprint lines (group 3 from string
// 2, a shipset group from string 2): the blueprint screen draws the lines
// bottom-aligned above y 160, so that the last one would lie over the name
// strip (y 153..161); the demo keeps that line blank. The lines are short
// enough for the training screen's display (192 pixels in font8).
extern const char* const kBlankLine;

std::vector<TextGroup> DemoShipText(int ship);
std::vector<TextGroup> DemoBattleText(int battle);
// "SHIPN.PQD" / "BATTLEN.PQD" with their TEXT: other writers add their
// resources (films, pictures) to these containers.
PqdContainer DemoShipContainer(int ship);
PqdContainer DemoBattleContainer(int battle);

QenMission DemoConvoyMission();

void DemoWriteFront(DemoTree& tree);

}  // namespace tools
