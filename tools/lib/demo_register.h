// The pilot registration screen's demo data, our own art:
//   RESOURCE\REGISTER.PQD  FILMs "register" (state 100) and "reg2" (101):
//       PLTT "regramp" (entries 240..247, a green ramp, darkest first), the
//       room (DELT "reg-bak1", drawn once), the console with the roster's,
//       the name field's and the panel's frames and the page arrows (DELT
//       "reg-bak2"), the door over the enter button (ANIM "reg-dora", 8
//       cels, 0 closed) and the hatch under it (ANIM "reg-trpa", 6 cels, 0
//       closed); on "reg2" the console rises into place. ANIM "symbols":
//       the rank badges, cel r for rank r (0..5).
//   In C:\QENDEMO only, two more pilots: MERRICK.KPL, captured (outcome
//   byte 1), and TALLIS.KPL, killed (2).
#pragma once

#include "game/flight/pilot.h"
#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

constexpr const char* kDemoCapturedPilot = "MERRICK";
constexpr const char* kDemoKilledPilot = "TALLIS";
constexpr int kDemoRankBadges = 6;

PqdContainer DemoRegisterPqd();
// REGISTER.PQD of both trees.
void DemoWriteRegisterArt(DemoTree& tree);
// A pilot of the given outcome byte and rank, as the roster reads it.
PilotRecord DemoRosterPilot(uint8_t outcome, uint8_t rank);
// The captured and the killed pilot in the install directory.
void DemoWriteRosterPilots(DemoTree& tree);
// Both of the above.
void DemoWriteRegister(DemoTree& tree);

}  // namespace tools
