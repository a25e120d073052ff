// The demo missions, in MISSION\ of the installed tree and of the CD:
//   DEMO.QEN      the campaign mission: the player's group with wingmen,
//                 hostile waves, a carrier that launches fighters, freighters
//                 with cargo, a shuttle's docking errand, an escort, a mine
//                 grid, a relay, an asteroid field, three backdrop objects,
//                 messages and goals at all three levels;
//   TRAIN.QEN     the training course (the player in group 0, the gates'
//                 group 1);
//   HYPER.QEN     the player's group flies craft with a hyperdrive and no
//                 mothership: the flight starts with the hyperspace arrival;
//   OLDSTYLE.QEN  a mission in the older layout (no marker, fixed texts).
#pragma once

#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/qen.h"

namespace tools {

struct DemoMissionFile {
    const char* fileName;
    QenLayout layout;
    QenMission mission;
    const char* note;
};

std::vector<DemoMissionFile> DemoMissionFiles();

// A flight group that arrives at the start (trigger 1 "always", trigger 2
// "never", either suffices) and never leaves, its waypoint 0 at the origin.
FlightGroup DemoFlightGroup(const char* name, int8_t code, int8_t count, uint8_t iff, uint8_t skill = 2);

// DEMO.QEN's battle as CONVOY flies it, decided by the player. His group
// waits where it starts, away from the convoy's route; the raiders go for
// the nearest craft of his side or the traders' and stay on it; the heavies
// jump in early and go for the freighters, with the escort and the strike
// group behind them. Left alone, the raiders and the heavies wear the
// freighters down before the end of their route; a player who flies at the
// raiders draws them off, and a freighter gets out.
void DemoConvoyBattle(QenMission& m);

void DemoWriteMissions(DemoTree& tree);

}  // namespace tools
