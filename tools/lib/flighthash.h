// A hash of the flight's simulation state: every record a film's snapshot
// holds of the objects (in their stored form), the random register, the
// player references and history, the group states and goals, the frame's
// time step, the clocks, timers and repair table, the player's controls,
// targets and weapon selection and the view the keys chose. Two flights that
// hash alike after every frame have run alike. Rendering (the camera's own
// angles, the chase ring) and sound are left out.
#pragma once

#include <cstdint>

namespace tools {

uint64_t FlightStateHash();

}  // namespace tools
