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

void DemoWriteMissions(DemoTree& tree);

}  // namespace tools
