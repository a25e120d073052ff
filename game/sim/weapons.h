// Weapons and craft systems: everything a craft fires and the energy it
// fires with. Laser groups fire bolts by their fire mode and the charge of
// each mount; warhead groups launch warheads that home on the target by the
// lock built up before the launch; the player's beam holds the nearest craft
// in its cone; shields, laser charges and the beam recharge once a second by
// the craft's power settings; static gun emplacements and turrets fire
// through their own fire controls. UpdatePlayerSystems runs once per frame,
// after the AI and before the craft motion; despite its name it manages the
// systems of every craft.
#pragma once

#include <array>
#include <cstdint>

// ------------------------------------------------------------------ the weapon table

// The weapon object types 137..154: 137/138, 139/140 and 141/142 the weak
// and charged bolt of three laser kinds (141 and 142 are ion weapons),
// 145..147 turret bolts, the others warheads (152 jams).
constexpr uint8_t FirstWeaponType = 137;
constexpr uint8_t LastWeaponType = 154;
constexpr uint8_t JammingWarheadType = 152;

struct WeaponRow {
    uint16_t speed;         // speed units, added to the launcher's speed
    uint16_t impact;        // what a hit deals
    uint8_t range;          // seconds: lifetime = range x 236 ticks
    uint16_t muzzleOffset;  // world units ahead of the mount (vertical for a launched warhead)
    uint8_t warheadKind;    // 0 a bolt, 1 light, 2 heavy warhead
    uint8_t homingGroup;    // the homing table's group base of a warhead
};
// clang-format off
inline constexpr std::array<WeaponRow, LastWeaponType - FirstWeaponType + 1> WeaponTable = {{
    // speed impact range muzzle warhead homing
    {1000,   250,   2, 2048, 0,  0},  // 137
    {1000,   500,   3, 2048, 0,  0},  // 138
    { 900,   200,   2, 2048, 0,  0},  // 139
    { 900,   400,   3, 2048, 0,  0},  // 140
    { 700,   200,   3, 2048, 0,  0},  // 141 ion
    { 800,   400,   4, 2048, 0,  0},  // 142 ion
    { 250, 10000,  60,  512, 2,  7},  // 143
    { 500,  3000,  30,  512, 1,  0},  // 144
    {1000,  1000,   3, 2048, 0,  0},  // 145 turret
    { 900,   800,   3, 2048, 0,  0},  // 146 turret
    { 400,   800,   5, 2048, 0,  0},  // 147 turret
    { 300, 15000,  50,  512, 2,  0},  // 148
    { 600,  6000,  25,  512, 1, 14},  // 149
    {  25, 65000, 120,   48, 2, 21},  // 150
    { 175, 35000,  90,  512, 2, 28},  // 151
    { 300,  3000,  45,  512, 1, 14},  // 152 jamming
    { 350,  6000,  40,  512, 1, 14},  // 153
    { 400,  9000,  35,  512, 2, 14},  // 154
}};
// clang-format on

// The row of a weapon object type; nullptr for any type outside 137..154.
constexpr const WeaponRow* GetWeaponRow(uint16_t objectType) {
    if (objectType < FirstWeaponType || objectType > LastWeaponType) return nullptr;
    return &WeaponTable[objectType - FirstWeaponType];
}
// The warhead kind of an object type (0 for bolts and every other type).
uint8_t WeaponWarheadKind(uint16_t objectType);
// Whether an object type is one of the ion bolts 141 and 142.
bool IsIonWeapon(uint16_t objectType);

// ------------------------------------------------------------------ state

// The craft the player's beam holds (its faces are highlighted), 0xFFFF none.
extern uint16_t BeamTarget;
// The model component of the current target the player aims at.
extern uint16_t PlayerTargetComponent;

// The one warning or prompt of the message line: 0 none, 1 incoming warhead
// (its projectile slot in WarningSlot), 2 docking or leave-the-battle
// prompt, 3 reinforcement prompt. General timer 9 times it out.
extern uint8_t WarningState;
extern uint16_t WarningSlot;

// The player's weapon selection: the group (0 or 1) and whether it is a
// warhead group (nonzero) or a laser group.
extern uint8_t PlayerWeaponGroup;
extern uint8_t PlayerWarheadMode;
// The warhead lock: 0 none, 1 locking, 2 locked.
extern uint8_t LockState;
// Set when the player has left the craft; the mission reset clears it.
extern uint8_t PlayerEjected;

// The player's shots and hits of this flight.
struct PlayerShotTotalsRecord {
    uint16_t laserShots = 0;
    uint16_t laserHits = 0;
    uint16_t ionShots = 0;
    uint16_t ionHits = 0;
    uint8_t warheadsFired = 0;
    uint8_t warheadHits = 0;
    bool operator==(const PlayerShotTotalsRecord&) const = default;
};
extern PlayerShotTotalsRecord PlayerShotTotals;

// The lock timer stops here: read as a signed value it would turn negative.
constexpr int16_t MaxLockTimer = 0x7FFF;

// ------------------------------------------------------------------ operations

// Once per frame, before the craft motion: the player's warhead lock and
// beam, the once-a-second recharge pass (general timer 6), every craft's
// recharge countdowns, armed bursts and turrets, the gun emplacements.
void UpdatePlayerSystems();
// The most either shield of the craft in `slot` holds: its type's shield
// strength x 2; at difficulty 0 x 4 for the player, x 1.25 for the sides 0
// and 4, x 3 for side 1; never above 0x7FFF. 0 for no craft.
uint16_t ShieldLimit(uint16_t slot);
// Adds a signed amount to the front (side 0) or rear (side 1) shield of a
// craft, within 0 and the craft's shield limit.
void ChargeShields(uint16_t slot, uint8_t side, int32_t amount);
// The player's fire button: fires the selected group when its recharge or
// reload has (nearly) run out; a lost system is named in message 24.
void FirePlayerWeapons();
// Fires the mounts of laser group g of a craft by the group's fire mode.
void FireLaserGroup(uint16_t slot, uint8_t g);
// Fires warhead group g of a craft from one mount or both, by its fire side.
void FireWeapon(uint16_t slot, uint8_t g);
// Fires one warhead mount m with object type `type`; g is the warhead group
// (0 or 1) or 0xFFFF for a single mount fired outside the groups. The new
// projectile slot, or 0xFFFF.
uint16_t FireMount(uint16_t slot, uint8_t m, uint8_t type, uint16_t g);
// Creates a projectile of object type `type` fired from mount m of a craft:
// slot class 6 for the player's shots, 7 for others. The new slot, or 0xFFFF
// when the class's range is full or nothing can be fired.
uint16_t SpawnProjectile(uint16_t launcher, uint8_t m, uint8_t type);
// A homing warhead of static object n's flight group fired at `target`; the
// new slot, or 0xFFFF.
uint16_t FireFromStaticObject(uint16_t n, uint16_t target);
// The incoming-warhead warning for the warhead of projectile record i (slot
// 32 + i) when it is aimed at the player and no warning is shown.
void WarnIncomingWarhead(uint16_t i);

// Puts the player's weapon state back for a fresh mission: selection, lock,
// beam, warning, ejection and shot totals.
void ResetPlayerWeaponState();
// The weapon state as at program start (tests call it first).
void ResetWeaponsState();
