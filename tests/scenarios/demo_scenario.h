// What the scenarios that fly DEMO.QEN share: its groups by number, the
// mission clock in seconds and the craft of a group.
#pragma once

#include <cstdint>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/sim/objtable.h"

namespace demo_scenario {

// DEMO.QEN's groups (tools/lib/demo_missions.cpp).
enum : uint16_t {
    kAlpha, kRaiders, kHeavies, kCarrier, kVipers, kFreight, kShuttle, kEscort,
    kMines, kRelay, kRocks, kPlanet, kMoon, kNebula, kBandits, kHelpers,
    kTender, kWasps, kPatrol, kMechanic,
};

inline uint32_t Seconds() { return MissionClock.hours * 3600u + MissionClock.minutes * 60u + MissionClock.seconds; }

// The craft slots of group g in slot order.
inline std::vector<uint16_t> CraftOf(uint16_t g) {
    std::vector<uint16_t> slots;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == g && ObjectTable[s].slotClass < 6)
            slots.push_back(s);
    }
    return slots;
}

}  // namespace demo_scenario
