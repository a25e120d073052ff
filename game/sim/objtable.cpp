/*
 * Holds the flight's object tables and the functions that reach them by id or index. Each accessor
 * answers nullptr for an out-of-range index, and GetObjectPosition builds on them to turn a slot,
 * static or waypoint id into a world position in ObjectPos, which the caller reads after a true
 * result. The allocators only find a free entry; the caller marks it used by setting its object
 * type. ResetObjectTables restores every table, the serial and the player references.
 */
#include "game/sim/objtable.h"

#include "game/render/random.h"
#include "game/sim/arrival.h"
#include "game/sim/mission.h"

std::array<ObjectSlot, ObjectSlotCount> ObjectTable;
std::array<CraftState, CraftSlotCount> CraftStates;
std::array<ProjectileInfo, ProjectileInfoCount> ProjectileInfos;
std::array<StaticObject, StaticObjectCount> StaticObjects;

// Classes 0-5 share the craft range, so a search for any of them scans slots 0..31. A {0, 0} class
// makes AllocObjectSlot's loop run zero times and return NoObject.
const std::array<SlotClassRange, SlotClassCount> SlotClassRanges = {{
    {0, 32},    // 0 craft
    {0, 32},    // 1
    {0, 32},    // 2
    {0, 32},    // 3
    {0, 32},    // 4
    {0, 32},    // 5 platforms
    {32, 48},   // 6 the player's projectiles
    {48, 80},   // 7 other projectiles and warheads
    {0, 0},     // 8 static objects
    {0, 0},     // 9 static objects
    {0, 0},     // 10 static objects
    {80, 96},   // 11 bitmap objects and debris
    {0, 0},     // 12 backdrop objects
    {96, 112},  // 13 explosions
    {0, 0},     // 14 placed directly by their users
    {0, 0},     // 15
}};

uint16_t NextObjectSerial = 0;
WorldVec ObjectPos;
PlayerRefsRecord PlayerRefs;

// ------------------------------------------------------------------ checked accessors

ObjectSlot* GetObjectSlot(uint16_t id) { return id < ObjectSlotCount ? &ObjectTable[id] : nullptr; }

CraftState* GetCraftState(uint16_t slot) { return slot < CraftSlotCount ? &CraftStates[slot] : nullptr; }

ProjectileInfo* GetProjectileInfo(uint16_t slot) {
    // Slot 32 maps to record 0 and slot 79 to record 47.
    if (slot < ProjectileSlotFirst || slot >= ProjectileSlotFirst + ProjectileInfoCount) return nullptr;
    return &ProjectileInfos[slot - ProjectileSlotFirst];
}

StaticObject* GetStaticObject(uint16_t n) { return n < StaticObjectCount ? &StaticObjects[n] : nullptr; }

StaticObject* GetStaticObjectById(uint16_t id) {
    // This check keeps the unsigned subtraction from wrapping. Id 0x3805 gives static object 5,
    // while 0x3840 gives index 64 and so nullptr.
    if (id < StaticIdBase) return nullptr;
    return GetStaticObject(static_cast<uint16_t>(id - StaticIdBase));
}

ObjectSlot* PlayerSlot() { return GetObjectSlot(PlayerRefs.slotIndex); }

CraftState* PlayerCraftState() { return GetCraftState(PlayerRefs.slotIndex); }

// Without the 0xFF test, a slot argument of 0xFF would count as the player's while no player craft
// exists.
bool IsPlayerSlot(uint16_t slot) { return PlayerRefs.slotIndex != 0xFF && slot == PlayerRefs.slotIndex; }

// ------------------------------------------------------------------ free-entry searches

uint16_t AllocObjectSlot(uint16_t slotClass) {
    if (slotClass >= SlotClassCount) return NoObject;
    const SlotClassRange range = SlotClassRanges[slotClass];
    for (uint16_t n = range.first; n < range.limit; ++n) {
        ObjectSlot& slot = ObjectTable[n];
        // Nothing here sets objectType, so until the caller fills the slot, a second call returns
        // the same index.
        if (slot.objectType != 0) continue;
        slot.ownerSlot = 0;
        slot.explosionSizeStep = 0;
        return n;
    }
    return NoObject;
}

uint16_t AllocStaticObject() {
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        if (StaticObjects[n].objectType == 0) return n;
    }
    return NoObject;
}

// ------------------------------------------------------------------ positions

namespace {

bool WaypointPosition(uint16_t id, uint16_t flightGroup) {
    // The group's current waypoint replaces a bare 0x8000. The replacement must itself carry the
    // waypoint bit and a number below 15, or the result is false.
    if (id == WaypointIdBit) id = GetFlightGroupCurrentWaypoint(flightGroup);
    const uint16_t n = id & 0x7FFF;
    if ((id & WaypointIdBit) == 0 || n >= WaypointCount) return false;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    if (!GetFlightGroupWaypoint(flightGroup, n, x, y, z)) return false;
    // The mission file stores the y axis of waypoints with the opposite sign.
    ObjectPos = {x * 256, -(y * 256), z * 256};
    return true;
}

}  // namespace

bool GetObjectPosition(uint16_t id, uint16_t flightGroup) {
    ObjectPos = {};
    if (id == NoObject) return false;
    // Ids 120..0x37FF also take this branch and fail in GetObjectSlot.
    if (id < StaticIdBase) {
        const ObjectSlot* slot = GetObjectSlot(id);
        if (slot == nullptr) return false;
        ObjectPos = slot->position;
        return true;
    }
    if (id < WaypointIdBit) {
        const StaticObject* object = GetStaticObjectById(id);
        if (object == nullptr) return false;
        // Static coordinates are in steps of 256 world units, so a stored (1, -2, 3) becomes (256,
        // -512, 768).
        ObjectPos = {object->x * 256, object->y * 256, object->z * 256};
        return true;
    }
    return WaypointPosition(id, flightGroup);
}

// ------------------------------------------------------------------ bounded random

uint16_t RandomBelow(uint16_t n) {
    // Keeps the modulo from dividing by zero.
    if (n == 0) return 0;
    const uint16_t r = GetRandom();
    return static_cast<uint16_t>(r % n);
}

void ResetObjectTables() {
    // Default-constructed records have object type 0, so every slot and static object is free
    // afterwards, and PlayerRefs returns to slot index 0xFF.
    ObjectTable.fill(ObjectSlot{});
    CraftStates.fill(CraftState{});
    ProjectileInfos.fill(ProjectileInfo{});
    StaticObjects.fill(StaticObject{});
    NextObjectSerial = 0;
    ObjectPos = WorldVec{};
    PlayerRefs = PlayerRefsRecord{};
}
