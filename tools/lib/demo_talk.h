// The talking heads of the demo, our own art:
//   RESOURCE\TALK.PQD   FILM "brf_off" and "dbrf_off": the officer's office
//       (DELT "offbak", "doffbak") with his eyes (ANIM "eyes", 10 cels: 0
//       open, 4 shut, 5 raised, 6 narrowed, 7 narrowed shut, 9 wide, the
//       rest in between) and mouth (ANIM "mouth", 4 cels: 0 at rest, 1 a
//       smile, 2 a frown, 3 open); FILM "brf_ss" and "dbrf_ss": the agent on
//       a monitor (DELT "ssbak", "dssbak") with her face (ANIM "ssface", 8
//       cels: 0 at rest, 4 shut, 5 smiling, 6 stern, 7 stern shut).
//   CONVOY.QEN's 20 answer texts (sets 0..3 of five: the officer's and the
//       agent's briefing, then their debriefings), written by
//       DemoConvoyAnswers: conditions by codes 4 and 5, colour codes 1 and 2,
//       expression codes 3, and one answer of 12 lines.
#pragma once

#include <array>
#include <string>

#include "game/sim/mission.h"
#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

void DemoConvoyAnswers(std::array<std::string, BriefingAnswerCount>& answers);
PqdContainer DemoTalkPqd();
// TALK.PQD of both trees.
void DemoWriteTalkRoom(DemoTree& tree);

}  // namespace tools
