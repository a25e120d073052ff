// The briefing room and the launch screen of the demo, our own art:
//   RESOURCE\BRIEF.PQD    FILM "brief": the briefing room (DELT "brroom",
//       drawn only when changed), its wall screen framing the map's
//       quadrilateral; a console strip under the caption (always drawn);
//       the officer (A 5), the agent (A 1), the agent's lamp lit (A 3, B 0)
//       and dark (A 3, B 1), the sealed-orders sign (A 7); the projector
//       shutter (A 4, B 0: replay) and the launch hatch (A 4, B 1), six
//       cels each; the caption plate (A 6). PLTT "brieftag" gives entries
//       224..255 the map's four colour ramps (green, red, purple, blue).
//   RESOURCE\PLAYER.PQD   ANIM "iconsgrn", "iconsred", "iconsblu",
//       "iconspur": the large icon of craft code c at frame c - 1 and the
//       small one at c - 1 + 88, for every craft code the demo missions
//       use (the other frames without cel); DELT "stars" (320 x 150).
//   RESOURCE\LAUNCH.PQD   the launch screen's pictures (DemoAddLaunchScreen).
//   RESOURCE\SHIP1.PQD    FILM "lscreen1", the launch screen's film
//       (DemoAddLaunchScreenFilm): the bay "lsbay", the beam (A 1, ANIM
//       "lsbeam": frames 7 and 8 the ion and the tractor beam), the warhead
//       (A 2, ANIM "lswarhd", frames 0..5), the held arrow (A 3, "lsarrow",
//       frames 0..3), "no beam" (A 4) and "no warhead" (A 5) and the held
//       launch or back button (A 6, "lsgo", frames 0 and 1).
//   MISSION\CONVOY.QEN    the briefing (DemoAddConvoyBriefing).
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"
#include "tools/lib/qen.h"

namespace tools {

// The craft codes the demo missions use (sorted, without 0).
std::vector<int> DemoMissionCraftCodes();

PqdContainer DemoBriefPqd();
PqdContainer DemoPlayerPqd();
void DemoAddLaunchScreen(PqdContainer& launch);
void DemoAddLaunchScreenFilm(PqdContainer& ship, const std::string& film);

// CONVOY.QEN's briefing: a script of every event code (moves and zooms at
// once and later, highlights of groups of four IFF kinds, labels with
// highlights, titles with "$" breaks and ">" lines, captions that set voice
// lines 1 to 5, page marks, clears, code 34 last), its tags, texts and
// answers; the map positions (waypoint 14) spread out from waypoint 0; the
// player's group with warhead 3 and beam 1, so that the launch screen runs.
void DemoAddConvoyBriefing(QenMission& mission);
// The script's length in frames.
constexpr int16_t kDemoConvoyBriefingLength = 320;

// BRIEF.PQD and PLAYER.PQD of both trees.
void DemoWriteBriefingRoom(DemoTree& tree);

}  // namespace tools
