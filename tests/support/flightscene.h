// Hand-built flight scenes: flight groups written straight into the mission
// tables, craft and static objects placed in the object table. The AI tests
// and the cockpit tests build their scenes with these.
#pragma once

#include <algorithm>
#include <cstdint>

#include "game/sim/ai.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"

namespace flightscene {

// Flight group g of craft code `code` (object type `code` for most codes:
// 1..16 fighters of slot class 0, 17..23 class 1, 26..41 class 3, 42..53
// class 4, 60.. platforms of class 5, 70 buoys) on side `iff`. Every group
// up to g exists afterwards.
inline FlightGroup& Group(uint16_t g, int8_t code = 1, uint8_t iff = 0) {
    FlightGroup& group = Mission.groups[g];
    group.craftCode = code;
    group.craftCount = 1;
    group.iff = iff;
    const uint16_t count = std::max<uint16_t>(Mission.loadedGroups, static_cast<uint16_t>(g + 1));
    Mission.loadedGroups = count;
    Mission.header.groupCount = static_cast<int16_t>(count);
    return group;
}

// Sets waypoint n of group g (world coordinates in units of 256).
inline void Waypoint(uint16_t g, uint16_t n, int16_t x, int16_t y, int16_t z) {
    FlightGroup& group = Mission.groups[g];
    group.waypointX[n] = x;
    group.waypointY[n] = static_cast<int16_t>(-y);  // the file keeps y with the opposite sign
    group.waypointZ[n] = z;
    group.waypointSet[n] = 1;
}

// A live craft of group g (the group's object type and slot class, the
// group's IFF) in `slot`, leading itself, fully working, no target, level
// and heading along +y.
inline CraftState& Craft(uint16_t slot, uint16_t g, WorldVec position) {
    ObjectSlot& object = ObjectTable[slot];
    object.objectType = FlightGroupObjectType(g);
    object.slotClass = GetObjectType(object.objectType)->slotClass;
    object.flightGroup = static_cast<uint8_t>(g);
    object.iff = Mission.groups[g].iff;
    object.position = position;
    object.serial = NextObjectSerial++;
    object.orientStale = 1;
    object.forwardStale = 1;
    object.pitch = 0x4000;
    CraftState& craft = CraftStates[slot];
    craft = CraftState{};
    craft.craftType = GetObjectType(object.objectType)->craftType;
    craft.leader = 0xFF;
    craft.hullStrengthA = 100;
    craft.hullStrengthB = 100;
    craft.primaryPresent = 0x3FF;
    craft.primaryWorking = 0x3FF;
    craft.targetId = NoTarget;
    craft.lastAttacker = NoTarget;
    craft.commandedTarget = NoTarget;
    craft.protectedGroup = 0xFF;
    craft.currentWaypoint = 4;
    craft.decisionReload = 708;
    craft.pitchCommand = 0x4000;
    return craft;
}

// Static object n of group g and type `type` at (x, y, z) x 256.
inline StaticObject& Static(uint16_t n, uint16_t g, uint8_t type, int16_t x, int16_t y, int16_t z) {
    StaticObject& object = StaticObjects[n];
    object.objectType = type;
    object.slotClass = GetObjectType(type)->slotClass;
    object.flightGroup = static_cast<uint8_t>(g);
    object.x = x;
    object.y = y;
    object.z = z;
    object.serial = NextObjectSerial++;
    return object;
}

inline uint16_t StaticId(uint16_t n) { return static_cast<uint16_t>(StaticIdBase + n); }

inline void MakePlayer(uint16_t slot) {
    PlayerRefs.slotIndex = static_cast<uint8_t>(slot);
    PlayerRefs.flightGroup = ObjectTable[slot].flightGroup;
}

}  // namespace flightscene
