// The object table: all objects of a flight live in fixed tables, named by a
// 16-bit ObjectId whose range says which table holds them.
//
//   0x0000..0x37FF  slot n of ObjectTable (only 0..119 exist)
//   0x3800 + n      static object n (0..63)
//   0x8000 | n      waypoint n (0..14) of a flight group named separately;
//                   0x8000 itself means the group's current waypoint
//   0xFFFF          no object
//
// Slot classes (SlotClassRanges): craft 0-31, the player's projectiles 32-47,
// other projectiles 48-79, bitmap objects and debris 80-95, explosions
// 96-111; slots 112-119 are the space dust, placed directly. A slot or static
// object is free when its object type is 0.
//
// The records are plain data shared by the whole flight. Reach them by id or
// index only through the checked accessors below: an index outside its table
// (a "none" value such as 0xFF or 0xFFFF, or an id read from a file) answers
// nullptr or false. Their stored form is in game/sim/objrecord.h.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"

constexpr uint16_t ObjectSlotCount = 120;
constexpr uint16_t CraftSlotCount = 32;       // slots 0..31 have a CraftState
constexpr uint16_t ProjectileSlotFirst = 32;  // slots 32..79 have a ProjectileInfo
constexpr uint16_t ProjectileInfoCount = 48;
constexpr uint16_t StaticObjectCount = 64;
constexpr uint16_t SlotClassCount = 16;

constexpr uint16_t StaticIdBase = 0x3800;
constexpr uint16_t WaypointIdBit = 0x8000;
constexpr uint16_t NoObject = 0xFFFF;
constexpr uint16_t WaypointCount = 15;

// ------------------------------------------------------------------ records

// One dynamic object. The slot's extension (its CraftState for slots 0-31,
// its ProjectileInfo for slots 32-79) is derived from the slot index.
struct ObjectSlot {
    uint16_t serial = 0;  // NextObjectSerial when the object was created
    uint8_t status = 0;   // 0 live, 1 projectile in flight, 3 debris, 5 explosion, 6 training gate
    uint8_t slotClass = 0;
    uint8_t objectType = 0;         // 0: the slot is free
    uint8_t explosionSizeStep = 0;  // steps of 64 units
    WorldVec position;
    WorldVec previous;  // position at the start of the frame's movement
    Angle16 heading = 0;
    Angle16 pitch = 0;  // 0 up, 0x4000 level, below 0x8000
    Angle16 roll = 0;
    int16_t spin = 0;    // roll rate
    uint16_t speed = 0;  // 0..3600
    Frac16 speedFraction = 0;
    uint16_t impactValue = 0;
    uint16_t lifetime = 0;  // flight ticks; 0 = does not expire
    uint16_t age = 0;       // seconds
    uint16_t ownerSlot = 0;
    uint8_t ownerType = 0;
    uint8_t iff = 0;
    uint8_t colourScheme = 0;  // 0..2
    uint8_t flightGroup = 0;
    uint8_t animationCursor = 0;
    uint8_t debrisFlameIndex = 0;
    uint8_t forwardStale = 0;  // 0: forward is valid
    Unit15 forward[3] = {};    // first row of the orientation
    uint8_t orientStale = 0;   // 0: orient is valid
    Unit15 orient[9] = {};     // OrientMatrix: forward row, side row, up row
    bool operator==(const ObjectSlot&) const = default;
};

// One of the three attitude controllers of a craft. `extra` is the
// over-the-top flag of the pitch controller and a spare byte in the others.
struct AttitudeController {
    uint16_t rate = 0;
    Frac16 scaleA = 0;
    uint8_t state = 0;
    uint8_t extra = 0;
    uint16_t target = 0;
    Frac16 scaleB = 0;
    bool operator==(const AttitudeController&) const = default;
};

struct WeaponMount {
    uint8_t kind = 0;  // 0 empty, 2 turret, else the object type fired
    uint8_t charge = 0;
    uint8_t ammunition = 0;
    uint8_t reloadCount = 0;
    uint16_t lock = 0;  // the mount's target id, 0xFFFF none
    bool operator==(const WeaponMount&) const = default;
};

constexpr uint16_t CraftComponentCount = 40;
constexpr uint16_t CraftMountCount = 16;
constexpr uint16_t CraftKillCount = 69;
constexpr uint16_t HandledListLength = 10;

// The docking-flags bit of a craft being carried by another: the tow errand
// sets it, the carrier letting go (destroyed, landed, jumped) clears it.
constexpr uint8_t DockingFlagCarried = 0x40;

// The craft part of a craft slot (slot n uses record n).
//
// The record's sixteen bytes of working storage (stored at offsets 10..25)
// hold the fields that the flight keeps for a craft beyond the named ones:
//   10 target serial (u16)          12 saved target id (u16)
//   14 saved target serial (u16)    16 saved-target mark (byte)
//   17 docking flags (byte; DockingFlagCarried: being carried)
//   18 spin marker (u16)            20 warning timer (u16, flight ticks)
//   22..25 free working storage
// `view` is not part of the stored record: the frame renderer writes the
// craft's camera-space x, y and depth there for every drawn frame before
// anything reads it.
struct CraftState {
    uint8_t craftType = 0;
    uint8_t leader = 0;  // slot of the group leader, 0xFF for a leader
    Frac16 skillFraction = 0;
    uint16_t pitchCommand = 0;
    uint16_t headingCopy = 0;
    // -- working storage
    uint16_t targetSerial = 0;
    uint16_t savedTargetId = 0;
    uint16_t savedTargetSerial = 0;
    uint8_t savedTargetMark = 0;
    uint8_t dockingFlags = 0;
    uint16_t spinMarker = 0;
    uint16_t warningTimer = 0;
    uint8_t workingStorage[4] = {};
    // --
    uint8_t beamFlags = 0;
    uint8_t holdFire = 0;
    uint8_t orderStep = 0;  // 0..2
    uint8_t orderDone[3] = {};
    uint8_t orderCount[3] = {};
    uint8_t aiState = 0;          // 0..68
    uint8_t baseState = 0;        // 0..68
    uint8_t currentWaypoint = 0;  // 0..14
    uint8_t heldState = 0;
    int16_t decisionReload = 0;
    int16_t decisionCountdown = 0;
    uint16_t targetId = 0;
    uint16_t targetComponent = 0;
    WorldVec targetPoint;
    uint16_t commandedTarget = 0;
    uint16_t carriedObject = 0;
    uint8_t protectedGroup = 0;
    uint16_t lastAttacker = 0;
    uint16_t bumpPartner = 0;
    uint8_t abortFlag = 0;
    uint8_t warheadsLaunched = 0;
    uint8_t hitsTaken = 0;
    uint8_t deliveriesReceived = 0;
    uint8_t handledCount = 0;  // 0..9
    uint16_t handled[HandledListLength] = {};
    uint8_t status = 0;    // craft status: 0 flying, 2 stopping, 3 dying, 4 exploding, ...
    uint8_t maneuver = 0;  // 0..30
    uint8_t maneuverPhase = 0;
    int32_t maneuverTimer = 0;
    uint16_t shortTimer = 0;
    uint16_t cruiseSpeed = 0;
    uint16_t cruiseWord = 0;  // the word after the cruise speed, 0xFFFF at creation
    uint8_t climbCommand = 0;
    uint8_t descentCommand = 0;
    AttitudeController pitchController;
    AttitudeController rollController;
    AttitudeController headingController;
    uint8_t formationNumber = 0;
    uint8_t formationSpacing = 0;
    uint8_t numberInGroup = 0;
    WorldVec pendingShift;
    Frac16 throttle = 0;
    uint16_t boostSwitch = 0;  // 0 on, 0xFFFF off
    uint16_t hullDamage = 0;
    uint16_t hullStrengthB = 0;
    uint16_t hullStrengthA = 0;
    uint16_t secondaryPresent = 0;
    uint16_t secondaryWorking = 0;
    uint16_t primaryPresent = 0;
    uint16_t primaryWorking = 0;
    uint16_t jammingWord = 0;  // the word before the jamming timer
    uint16_t jammingTimer = 0;
    uint8_t hitMarksByte = 0;  // the byte before the hit marks
    uint8_t hitMarks = 0;
    uint8_t disabledMark = 0;
    uint8_t capturedMark = 0;
    uint8_t inspected = 0;
    uint8_t cargoState = 0;
    uint8_t cargoText[16] = {};
    uint16_t frontShield = 0;
    uint16_t rearShield = 0;
    uint8_t shieldPower = 0;  // 0..4
    uint8_t shieldBalance = 0;
    uint8_t laserGroupCount = 0;  // 0..2
    uint8_t laserPower = 0;       // 0..4
    uint8_t totalLaserMounts = 0;
    uint8_t laserKind[2] = {};
    uint8_t fireMode[2] = {};
    uint8_t burstShots[2] = {};
    uint8_t currentMount[2] = {};
    uint16_t recharge[2] = {};
    uint8_t warheadGroupCount = 0;  // 0..2
    uint8_t warheadKind[2] = {};
    uint8_t fireSide[2] = {};
    uint16_t warheadReload[2] = {};
    int16_t lockTimer = 0;
    uint8_t beamKind = 0;
    uint8_t beamPower = 0;  // 0..4
    uint16_t beamEnergy = 0;
    uint16_t laserShots = 0;
    uint16_t laserHits = 0;
    uint16_t ionShots = 0;
    uint16_t ionHits = 0;
    uint8_t warheadsFired = 0;
    uint8_t warheadHits = 0;
    uint8_t kills[CraftKillCount] = {};
    uint16_t otherKills = 0;
    WeaponMount mounts[CraftMountCount];
    uint8_t componentState[CraftComponentCount] = {};
    uint8_t componentTurn[CraftComponentCount] = {};
    uint8_t componentStrength[CraftComponentCount] = {};
    int32_t view[3] = {};  // not stored: see above
    bool operator==(const CraftState&) const = default;
};

// Bits of a CraftState's primary-systems masks (present and working); a
// craft whose working mask is 0 is disabled.
constexpr uint16_t SystemShields = 0x001;
constexpr uint16_t SystemEjection = 0x002;
constexpr uint16_t SystemTargeting = 0x004;
constexpr uint16_t SystemLauncher = 0x008;
constexpr uint16_t SystemLaserRecharge = 0x010;
constexpr uint16_t SystemFlightControl = 0x020;
constexpr uint16_t SystemEngine = 0x040;
constexpr uint16_t SystemHyperdrive = 0x080;
constexpr uint16_t SystemBeam = 0x100;

// The projectile part of slots 32..79 (slot s uses record s - 32).
struct ProjectileInfo {
    uint8_t homingLevel = 0;       // 0 not homing, 1..6
    uint16_t targetComponent = 0;  // 0xFFFF none
    uint16_t targetId = 0;         // 0xFFFF none
    uint16_t launchSpeed = 0;
    bool operator==(const ProjectileInfo&) const = default;
};

// An object that never moves (id 0x3800 + n).
struct StaticObject {
    uint16_t serial = 0;
    uint8_t slotClass = 0;
    uint8_t objectType = 0;  // 0: free
    int16_t x = 0;           // units of 256 world units
    int16_t y = 0;
    int16_t z = 0;
    uint8_t heading = 0;  // 1/256 of a turn
    uint8_t pitch = 0;
    uint8_t roll = 0;
    uint8_t flightGroup = 0;
    uint16_t strength = 0;
    uint8_t animationCursor = 0;
    uint8_t fireControl = 0;
    bool operator==(const StaticObject&) const = default;
};

// ------------------------------------------------------------------ tables

extern std::array<ObjectSlot, ObjectSlotCount> ObjectTable;
extern std::array<CraftState, CraftSlotCount> CraftStates;
extern std::array<ProjectileInfo, ProjectileInfoCount> ProjectileInfos;
extern std::array<StaticObject, StaticObjectCount> StaticObjects;

struct SlotClassRange {
    uint16_t first;
    uint16_t limit;  // one past the last slot; first == limit: no slots
};
// Indexed by slot class: 0-5 craft (0..32), 6 the player's projectiles
// (32..48), 7 other projectiles (48..80), 11 bitmap objects and debris
// (80..96), 13 explosions (96..112); the other classes have no range.
extern const std::array<SlotClassRange, SlotClassCount> SlotClassRanges;

// The serial the next craft or static object takes; 0 after the per-mission
// reset.
extern uint16_t NextObjectSerial;

// The result of GetObjectPosition.
extern WorldVec ObjectPos;

// The player references. Only the slot index is kept; the slot and its
// CraftState are derived from it (PlayerSlot, PlayerCraftState).
struct PlayerRefsRecord {
    uint8_t slotIndex = 0xFF;    // 0xFF before the player's craft exists
    uint8_t flightGroup = 0xFF;  // 0xFF none
    uint8_t craftType = 0;
    uint8_t craftTypeByte = 0;  // copied from the craft type at set-up
};
extern PlayerRefsRecord PlayerRefs;

// ------------------------------------------------------------------ checked accessors

// Slot 0..119 by id; nullptr for any other id.
ObjectSlot* GetObjectSlot(uint16_t id);
// The CraftState of craft slot 0..31; nullptr for any other slot.
CraftState* GetCraftState(uint16_t slot);
// The ProjectileInfo of projectile slot 32..79; nullptr for any other slot.
ProjectileInfo* GetProjectileInfo(uint16_t slot);
// Static object n (0..63) by index; nullptr for any other index.
StaticObject* GetStaticObject(uint16_t n);
// Static object by id (0x3800..0x383F); nullptr for any other id.
StaticObject* GetStaticObjectById(uint16_t id);
// The player's slot and CraftState; nullptr while there is no player craft.
ObjectSlot* PlayerSlot();
CraftState* PlayerCraftState();
// Whether a slot id is the player's craft.
bool IsPlayerSlot(uint16_t slot);

// ------------------------------------------------------------------ operations

// The first free slot of a slot class's range, with its owner slot and
// explosion size step cleared; 0xFFFF when the range is full or empty or the
// class does not exist.
uint16_t AllocObjectSlot(uint16_t slotClass);
// The first free static object (0..63), unchanged; 0xFFFF when all are in use.
uint16_t AllocStaticObject();

// The world position of any id into ObjectPos; the flight group is read only
// for waypoint ids. Answers false, with ObjectPos (0, 0, 0), for an id that
// names nothing: a slot id of 120 or more, a static id above 0x383F, a
// waypoint number above 14, a group without that waypoint, or 0xFFFF.
bool GetObjectPosition(uint16_t id, uint16_t flightGroup);

// 0..n-1 from one GetRandom draw (r mod n); 0 without a draw when n is 0.
uint16_t RandomBelow(uint16_t n);

// Puts the object, craft, projectile and static tables, the serial and the player references back as the program starts (tests call it first).
void ResetObjectTables();
