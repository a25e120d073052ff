// What the scenarios that fly DEMO.QEN share: its groups by number, the
// mission clock in seconds and the craft of a group.
#pragma once

#include <cstdint>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/sim/aicond.h"
#include "game/sim/objtable.h"

namespace demo_scenario {

// DEMO.QEN's groups (tools/lib/demo_missions.cpp).
enum : uint16_t {
    kAlpha, kRaiders, kHeavies, kCarrier, kVipers, kFreight, kShuttle, kEscort,
    kMines, kRelay, kRocks, kPlanet, kMoon, kNebula, kBandits, kHelpers,
    kTender, kWasps, kPatrol, kMechanic, kGuns, kLancers,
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

// For the scripted scenarios that follow arrivals, goals and maneuvers step
// by step: the craft only fly their states' maneuvers and never fire, evade,
// pick targets or change orders, so that the script alone decides what
// happens. The test's reset puts the flight's conditions back.
inline void OnlyManeuvers() {
    for (uint8_t n = 0; n < AiConditionCount; ++n) {
        if (n != ConditionStepManeuver && n != ConditionAlways) AiConditionTable[n] = [] { return uint8_t{0}; };
    }
}

}  // namespace demo_scenario
