// The type tables: what an object is (ObjectType, 161 rows, by object type)
// and what a craft is (CraftType, 69 rows, by craft type; craft type c
// belongs to object type c + 1).
//
// The base rows are constant data of the program and describe the demo data
// set's objects: which model or bitmap set lies in which bank entry, how
// large and how armed each craft is. They are the one place for these
// values; the demo data builder writes the model banks from them
// (tools/lib/modelbank.h). The flight works on per-flight copies, rebuilt from the base rows
// by ResetTypeTables at every flight start; the model loader fills radii,
// shape handles, display names, weapon columns, docking points and extents
// into the copies, and the backdrop placement changes bank entries and colour
// tables.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"

constexpr uint16_t ObjectTypeCount = 161;
constexpr uint16_t CraftTypeCount = 69;
constexpr uint8_t NotCraft = 0xFF;  // the craft-type column of an object type that is not a craft

// Use byte.
constexpr uint8_t UseInUse = 0x01;
constexpr uint8_t UseModelBank = 0x02;  // the shape is an entry of a model bank
// Flags.
constexpr uint8_t TypePolygonModel = 0x01;
constexpr uint8_t TypeBitmapFrames = 0x02;
constexpr uint8_t TypeAlwaysLoaded = 0x08;
constexpr uint8_t TypeNeeded = 0x10;  // needed by the current mission
constexpr uint8_t TypeTrainingOnly = 0x40;
// Kind bits.
constexpr uint8_t KindCraftLike = 0x01;
constexpr uint8_t KindAiTarget = 0x02;
constexpr uint8_t KindBackdrop = 0x20;
constexpr uint8_t KindStaticGroup = 0x80;

// Model banks.
constexpr uint8_t BankCraft = 0;    // "SPECIES": craft models
constexpr uint8_t BankObjects = 1;  // "SPECIES2": static objects, gates, the model warhead
constexpr uint8_t BankFrames = 2;   // "SPECIES3": bitmap frame sets

// The backdrop object with colour variants: its variant v is the bank entry
// of its own row + v.
constexpr uint16_t PlanetObjectType = 87;
constexpr uint8_t PlanetColourVariants = 8;

// Animation sequence entries.
constexpr uint16_t AnimationFrame(uint16_t objectType, uint16_t frame) {
    return static_cast<uint16_t>(0x8000 | objectType << 7 | frame);
}
constexpr uint16_t AnimationJump(uint16_t entry) { return static_cast<uint16_t>(0xFF00 + entry); }
constexpr uint16_t AnimationRestart = 0xFFFD;
constexpr uint16_t AnimationNothing = 0xFFFE;
constexpr uint16_t AnimationEnd = 0xFFFF;

struct ObjectTypeRow {
    uint8_t useByte = 0;  // 0 not in use; UseInUse, plus UseModelBank for a bank entry
    uint8_t flags = 0;
    uint8_t category = 0;  // 0 craft, 1 projectiles, 2-3 static and bitmap, 4 backdrop, 5 explosions, 6 gates
    uint8_t slotClass = 0;
    uint16_t radius = 0;  // world units
    uint16_t innerRadius = 0;
    uint16_t shapeHandle = 0;              // memory handle of the loaded shape, 0 = not loaded
    const uint16_t* animation = nullptr;   // animation sequence, or none
    const uint8_t* colourTable = nullptr;  // 16 palette indexes of a bitmap object, or none
    uint8_t kindBits = 0;
    uint8_t craftType = NotCraft;
    uint8_t modelBank = 0;
    uint8_t bankEntry = 0;
    bool operator==(const ObjectTypeRow&) const = default;
};

struct CraftTypeMount {
    int16_t side = 0;  // offsets in the model's local axes
    int16_t up = 0;
    int16_t forward = 0;
    uint8_t muzzleVertex = 0xFF;  // 0xFF none
    uint8_t component = 0;        // the model component that carries a turret
    bool operator==(const CraftTypeMount&) const = default;
};

struct CraftTypeRow {
    char shortName[10] = {};  // short designation, NUL-padded
    const char* displayName = nullptr;
    uint8_t killPoints = 0;
    uint8_t playerByte = 0;      // copied into the player references at set-up
    uint8_t hyperdriveFlag = 0;  // 0: no hyperdrive
    uint8_t shieldFlag = 0;      // 0: no shields
    uint16_t shieldStrength = 0;
    uint8_t evasion = 0;  // hits taken before an attack run breaks off
    uint16_t hullStrengthA = 0;
    uint16_t hullStrengthB = 0;
    uint16_t maxSpeed = 0;
    uint16_t acceleration = 0;  // speed units per second
    Frac16 deceleration = 0;
    uint16_t headingRate = 0;  // Angle16 per second
    Frac16 bankCoupling = 0;
    uint16_t rollRate = 0;
    uint16_t pitchRate = 0;
    uint16_t spinLimit = 0;
    uint16_t shiftRate = 0;
    char modelName[9] = {};     // base name of the cockpit files and model, NUL-padded
    uint8_t laserKind[2] = {};  // object type of the bolt, 0 = no group
    uint8_t firstLaserMount[2] = {};
    uint8_t lastLaserMount[2] = {};
    uint8_t laserMountCount[2] = {};
    uint8_t laserFireKind[2] = {};  // 2 turret mounts, 1 ion, 0 other
    uint8_t warheadKind[2] = {};
    uint8_t firstWarheadMount[2] = {};
    uint8_t lastWarheadMount[2] = {};
    uint8_t warheadMountCount[2] = {};
    uint8_t warheadsPerMount[2] = {};
    CraftTypeMount mounts[16];
    int16_t viewpointForward = 0;
    int16_t viewpointUp = 0;
    int16_t dockingOffsets[5] = {};
    int16_t dockingPort[3] = {};  // side, up, forward
    int16_t exitDirection[3] = {};
    uint16_t modelScaleShift = 0;
    int16_t halfExtent[3] = {};  // x, y, z
    bool operator==(const CraftTypeRow&) const = default;
};

// The per-flight tables.
extern std::array<ObjectTypeRow, ObjectTypeCount> ObjectType;
extern std::array<CraftTypeRow, CraftTypeCount> CraftType;

// Checked access to the per-flight rows: nullptr for an index outside the
// table.
ObjectTypeRow* GetObjectType(uint16_t objectType);
CraftTypeRow* GetCraftType(uint16_t craftType);

// The constant base rows (for the demo data builder too); nullptr for an
// index outside the table.
const ObjectTypeRow* GetBaseObjectType(uint16_t objectType);
const CraftTypeRow* GetBaseCraftType(uint16_t craftType);

// Entries of object type t's animation sequence; 0 for a type without one.
uint16_t AnimationLength(uint16_t objectType);

// Rebuilds the per-flight tables from the base rows (flight start).
void ResetTypeTables();
