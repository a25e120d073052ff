// Flight-group arrivals and object creation: the per-group runtime state
// (FlightGroupStatus) and the working values of the group being brought in
// (ArrivalContext) that the rest of the flight reads.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"
#include "game/sim/mission.h"

constexpr uint16_t EventCounterCount = 18;
constexpr uint16_t NoWaveNumber = 0xFFFF;  // SpawnFlightGroup: the whole group

// The runtime record of one flight group (48 bytes in this order).
struct FlightGroupStatusRecord {
    uint8_t arrived = 0;
    uint8_t wavesLeft = 0;
    uint16_t delayCountdown = 0;  // seconds
    uint8_t delayPending = 0;
    uint8_t spare5 = 0;
    uint16_t currentWaypoint = 0x8000;  // 0x8000 + waypoint number
    // Event counters over all craft (A) and over the special craft (B):
    // [0] total of all waves, [1] created, the others per event kind.
    uint8_t countersA[EventCounterCount] = {};
    uint8_t countersB[EventCounterCount] = {};
    uint8_t goalStates[3] = {};  // primary, secondary, bonus; 4 = pending
    uint8_t spare47 = 0;
    bool operator==(const FlightGroupStatusRecord&) const = default;
};
extern std::array<FlightGroupStatusRecord, MaxFlightGroups> FlightGroupStatus;

// The working values of the group being brought in; SpawnFlightGroup and
// SetupCraft read them.
struct ArrivalContextRecord {
    uint16_t currentGroup = 0;
    WorldVec start;
    int16_t staticPosition[3] = {};  // units of 256
    uint8_t staticOrientation[3] = {};
    uint16_t craftNumber = 0;
    Angle16 heading = 0;
    Angle16 pitch = 0;
    uint8_t spacing = 0;
    uint8_t statusCode = 0;
    uint8_t mothershipLaunch = 0;
    uint8_t hyperspaceEntry = 0;
    uint8_t slotClass = 0;
    uint8_t formation = 0;
    uint8_t newStatus = 0;
    uint8_t skill = 0;
    uint8_t leader = 0xFF;  // 0xFF none
    uint8_t iff = 0;
    uint8_t lastIff = 0;
    uint8_t objectType = 0;
    bool operator==(const ArrivalContextRecord&) const = default;
};
extern ArrivalContextRecord ArrivalContext;

// The current-waypoint word of a flight group (0x8000 + n for waypoint n);
// 0x8000 for a group that does not exist.
uint16_t GetFlightGroupCurrentWaypoint(uint16_t group);

// Brings in the group ArrivalContext.currentGroup: NoWaveNumber the whole
// group, another number only that craft or static object. Answers 1.
uint8_t SpawnFlightGroup(uint16_t number);

// Every record as at program start (test fixtures).
void ResetArrivalState();
