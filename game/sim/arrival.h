// Flight-group arrivals and object creation.
//
// A mission's craft and static objects come into the flight group by group:
// the groups present from the start during the mission reset, the others
// once a second when their arrival triggers hold and their delay has run
// out (UpdateArrivals), and again in waves while a group has waves left and
// none of its craft remains. A group of craft comes in formation at its
// current waypoint, through a hyperspace entry far behind it once the
// mission has run a second, or out of its mothership's hangar; static
// objects come as one object, a grid or a random field.
//
// FlightGroupStatus is the per-group runtime record (its stored form is part
// of the film snapshot); ArrivalContext holds the working values of the
// group being brought in, which SetupCraft and the AI's launch maneuver read
// and write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/render/fixmath.h"
#include "game/sim/mission.h"

constexpr uint16_t EventCounterCount = 18;
constexpr uint16_t NoWaveNumber = 0xFFFF;  // SpawnFlightGroup: the whole group
constexpr size_t FlightGroupStatusSize = 48;

// Indexes of the event counter rows (row B: the group's special craft).
enum : uint8_t {
    EventTotal = 0,  // craft of all waves (the reset's value)
    EventCreated = 1,
    EventDestroyed = 2,
    EventJumpedOut = 3,
    EventLanded = 4,
    EventHit = 5,
    EventLeftUnhit = 6,
    EventCaptured = 7,
    EventLeftUncaptured = 8,
    EventInspected = 9,
    EventLeftUninspected = 10,
    EventSupplied = 11,
    EventLeftUnsupplied = 12,
    EventDocked = 13,
    EventLeftUndocked = 14,
    EventDisabled = 15,
    EventLeftUndisabled = 16,
    EventUnused = 17,
};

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

// Adds n to an event counter, which stops at 0 and 255.
void AddToCounter(uint8_t& counter, int32_t n = 1);

// A current waypoint that names waypoint 0..14.
bool Validate(const FlightGroupStatusRecord& status);
// The stored form (little-endian, the fields in the order above); false,
// with nothing written or read, when `size` is below 48 or (reading) the
// record fails Validate.
bool WriteRecord(const FlightGroupStatusRecord& status, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, FlightGroupStatusRecord& status);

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

// ------------------------------------------------------------------ tables

constexpr uint16_t FormationCount = 13;
constexpr uint16_t FormationPlaces = 6;  // craft numbers 0..5 of each formation
// Side, forward and up multiples of the half-extents, entry 6 f + n for
// formation f and craft number n.
extern const std::array<int8_t, FormationCount * FormationPlaces> FormationSide;
extern const std::array<int8_t, FormationCount * FormationPlaces> FormationForward;
extern const std::array<int8_t, FormationCount * FormationPlaces> FormationUp;

constexpr uint8_t WarheadCodeCount = 8;
// The warhead object type and the warhead count factor of a warhead code.
extern const std::array<uint8_t, WarheadCodeCount> WarheadObjectTypes;
extern const std::array<Frac16, WarheadCodeCount> WarheadCountFactors;

// The starting strength of a model component that can be destroyed, by its
// kind (255: it cannot be worn down); kinds past the table read 255.
uint8_t ComponentStrengthForKind(uint16_t kind);

constexpr uint8_t FirstPlatformType = 60;
constexpr uint8_t LastPlatformType = 64;
constexpr uint8_t PlatformBeamPartCount = 12;
constexpr uint8_t NoBeamPart = 0xFF;
// The components a platform with a beam loses, by platform type 60..64 (a
// beam code of 1 removes the first six of the row).
extern const std::array<std::array<uint8_t, PlatformBeamPartCount>, 5> PlatformBeamParts;

// ------------------------------------------------------------------ places

// Where craft `number` of a formation stands from its leader, in the
// leader's frame (side, up, forward) and world units: the craft type's
// half-extents times the table entry times (spacing + 1), and with a spacing
// of 0 half a half-extent more on each axis. The formation index is 6 f + n
// (0 past the table). Rotated with the leader's orientation and shifted by
// the craft type's model scale shift into a world offset. Nothing (0, 0, 0)
// for a leader that is not a craft slot or a craft type that does not exist.
// SetupCraft, GetGroupMemberPosition and the wingmen's formation keeping
// place craft with it.
WorldVec FormationWorldOffset(uint16_t leaderSlot, uint8_t craftType, uint8_t formation, uint8_t spacing,
                              uint16_t number);

// The place of object `number` (numbered row by row) of group g's grid of
// static objects, in units of 256, around waypoint 0; false when the group
// does not exist.
bool StaticGridPlace(uint16_t group, uint16_t number, int16_t (&place)[3]);

// The current-waypoint word of a flight group (0x8000 + n for waypoint n);
// 0x8000 for a group that does not exist.
uint16_t GetFlightGroupCurrentWaypoint(uint16_t group);

// ------------------------------------------------------------------ operations

// Once per frame outside the training course: once a second (general timer
// 7) the arrival triggers and the waves of every group, once a second
// (general timer 8) the delays of the groups whose triggers held.
void UpdateArrivals();

// Brings in the group ArrivalContext.currentGroup: NoWaveNumber the whole
// group, another number only that craft or static object. Answers 1.
uint8_t SpawnFlightGroup(uint16_t number);

// The craft of group ArrivalContext.currentGroup: the whole group
// (NoWaveNumber, the leader chosen here) or only craft `number` (after the
// AI's launch maneuver has set the leader). 1 when done; 0 when a craft found
// no free slot or a mothership launch found no mothership.
uint8_t CreateGroupCraft(uint16_t number);

// Creates craft ArrivalContext.craftNumber of the current group from the
// context: its slot and CraftState as at creation, then enters its first AI
// state. The new slot, or 0xFFFF when its slot class has no free slot or the
// group's object type is not a craft.
uint16_t SetupCraft();

// The static objects of the current group: one object (class 9), a grid
// (class 8) or a random field (class 10) around waypoint 0.
void CreateStaticObjects(uint16_t number);

// A static object of group `group` at the context's static place and
// orientation; its index, or 0xFFFF when the static table is full.
uint16_t CreateStaticObject(uint16_t group, uint8_t slotClass, uint8_t objectType);

// Every record as at program start (test fixtures).
void ResetArrivalState();
