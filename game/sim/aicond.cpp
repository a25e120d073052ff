/*
 * Runs the AI's numbered condition routines for the craft that AiContext currently describes. Each
 * routine reads and updates that craft's state and answers a byte, mostly 0 or 1, that the caller
 * treats as the condition's outcome. The routines cover evasion, gun and warhead fire, turret and
 * point-defence locks, target choice, loss of the leader, homecoming, landing, hyperspace
 * departure, deliveries and order steps. They share the craft's lastAttacker, targetId,
 * commandedTarget and maneuver fields, and many act only while the craft flies its state's own
 * maneuver. kRoutines fixes the routines in condition-number order; AiConditionTable is a mutable
 * copy that RunAiCondition indexes and ResetAiConditionTable restores.
 */
#include "game/sim/aicond.h"

#include <algorithm>

#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/render/random.h"
#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/aisearch.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"

namespace {

// Used for condition slots 0 and 44 of the table; Always fills slot 17.
uint8_t Never() { return 0; }
uint8_t Always() { return 1; }

// The low ten bits of primaryWorking. SystemsWork treats a craft as functional while any of them
// is set, DisableSelf clears exactly these bits and CountDeliveries restores them from
// primaryPresent.
constexpr uint16_t kSystemsMask = 0x3FF;
// Waypoint 13 of the group, as a target id. ApproachHome steers to it when that waypoint is set,
// and ExitPointTargeted tests for it.
constexpr uint16_t kExitPoint = WaypointIdBit + 13;

// Dereferences AiContext.craft with no check, so AiContext must be filled for the craft before any
// routine that uses it runs.
CraftState& Craft() { return *AiContext.craft; }
ObjectSlot& Self() { return ObjectTable[AiContext.slot]; }
uint8_t SelfClass() { return Self().slotClass; }
// Clamped to 2 so that the value always indexes within the three-entry skill tables at the end of
// the file.
uint16_t SkillClass() { return std::min<uint16_t>(AiContext.skillClass, 2); }
FlightGroup* Group() { return GetFlightGroup(AiContext.flightGroup); }
bool SystemsWork(const CraftState& c) { return (c.primaryWorking & kSystemsMask) != 0; }
// An objectType of 0 marks a free slot throughout this file.
bool InUse(uint16_t slot) { return ObjectTable[slot].objectType != 0; }
// False whenever there is no player flight group, so the IgnoreTarget exclusions below apply only
// to the player's own group.
bool InPlayerGroup() { return PlayerRefs.flightGroup != NoFlightGroup && AiContext.flightGroup == PlayerRefs.flightGroup; }
// An attack run with guns or warheads (the maneuvers the conditions ask about).
bool Attacking(uint8_t maneuver) { return maneuver == ManeuverAttackRun || maneuver == ManeuverWarheadRun; }
// The routines that act only as the state's own maneuver: not while an
// evasion started by another condition runs.
bool OwnManeuver() { return Craft().maneuver == AiContext.stateManeuver; }

// The maneuver is stored before StartManeuver runs, so StartManeuver sees the new value.
void NewManeuver(uint8_t maneuver) {
    Craft().maneuver = maneuver;
    StartManeuver();
}

// The reach of turrets and point defence from a mount point: ApproxDistance
// (the largest component plus a quarter of each of the others), not the AI's
// measure by halves.
uint32_t MountDistance(const WorldVec& mount, const WorldVec& p) {
    // Each difference is taken in 64 bits and wrapped back to 32, so coordinates on either side of
    // the wrap point still give a small difference.
    return static_cast<uint32_t>(ApproxDistance(Wrap32(int64_t{p.x} - mount.x), Wrap32(int64_t{p.y} - mount.y),
                                                Wrap32(int64_t{p.z} - mount.z)));
}

// A homing projectile in use aimed at `target`, by its info.
const ProjectileInfo* HomingAt(uint16_t slot, uint16_t target) {
    // The slot is checked for use before its info row is read. Callers pass only slots from the
    // projectile range, so slot - ProjectileSlotFirst stays inside ProjectileInfos.
    if (!InUse(slot)) return nullptr;
    const ProjectileInfo& info = ProjectileInfos[slot - ProjectileSlotFirst];
    return info.homingLevel != 0 && info.targetId == target ? &info : nullptr;
}

// PointDefenceTarget uses this count to skip craft that already have two or more homing shots
// aimed at them.
uint16_t HomingCountAt(uint16_t target) {
    uint16_t count = 0;
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
        if (HomingAt(s, target) != nullptr) ++count;
    }
    return count;
}

// Classes 3 to 5 count as capital. In FireWeapons this picks warhead kind 2, an in-flight limit of
// 6 and the longer lock range.
bool IsCapitalClass(uint8_t slotClass) { return slotClass >= 3 && slotClass <= 5; }

// A commanded target (other than none and "cancelled") that is still valid
// becomes the target; an invalid one is dropped.
bool TakeCommand() {
    // A CancelledCommand is left untouched here, so that CancelCommand can act on it.
    CraftState& c = Craft();
    if (c.commandedTarget == NoTarget || c.commandedTarget == CancelledCommand) return false;
    if (IsValidTarget(c.commandedTarget)) {
        c.targetId = c.commandedTarget;
        return true;
    }
    // An invalid command is cleared, so later calls do not test it again.
    c.commandedTarget = NoTarget;
    return false;
}

// Whether some mount of the craft's warhead groups has ammunition; wanted
// kind 0 takes every group with a warhead type, else the groups of that
// warhead kind.
bool WarheadAmmunition(uint8_t wantedKind) {
    const CraftState& c = Craft();
    const CraftTypeRow* type = GetCraftType(c.craftType);
    if (type == nullptr) return false;
    // At most two warhead groups are scanned, however large warheadGroupCount is.
    for (uint8_t k = 0; k < std::min<uint8_t>(c.warheadGroupCount, 2); ++k) {
        const uint8_t weapon = c.warheadKind[k];
        if (weapon == 0 || (wantedKind != 0 && WeaponWarheadKind(weapon) != wantedKind)) continue;
        // The table's last mount is clamped to the final mount index. The loop is inclusive, and
        // when the first mount lies beyond the last it checks nothing.
        const uint8_t last = std::min<uint8_t>(type->lastWarheadMount[k], CraftMountCount - 1);
        for (uint8_t m = type->firstWarheadMount[k]; m <= last; ++m) {
            if (c.mounts[m].ammunition != 0) return true;
        }
    }
    return false;
}

// Where mount m of the context craft is in the world.
WorldVec MountPoint(uint8_t m) {
    // Falls back to the craft's own position when the type is unknown or m is out of range.
    const CraftTypeRow* type = GetCraftType(Craft().craftType);
    WorldVec p = AiContext.position;
    if (type == nullptr || m >= CraftMountCount) return p;
    const CraftTypeMount& mount = type->mounts[m];
    // RotateToWorld leaves the mount's offset, turned into world axes, in WorldOffset. It is then
    // added to the craft's position, wrapping in 32 bits.
    RotateToWorld(AiContext.slot, mount.side, mount.up, mount.forward);
    p.x = Wrap32(int64_t{p.x} + WorldOffset.x);
    p.y = Wrap32(int64_t{p.y} + WorldOffset.y);
    p.z = Wrap32(int64_t{p.z} + WorldOffset.z);
    return p;
}

// Clamped so that loops over laser mounts never index past the mount array.
uint8_t LaserMountCount() { return std::min<uint8_t>(Craft().totalLaserMounts, CraftMountCount); }

// ------------------------------------------------------------------ evasion

// A homing warhead at the craft within the alarm range becomes the last
// attacker, and the craft breaks away from it (dead ahead) or turns to face
// it. False when there is none.
bool EvadeWarhead() {
    // Projectiles are scanned in slot order, and the first homing one in range wins.
    CraftState& c = Craft();
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
        if (HomingAt(s, AiContext.slot) == nullptr) continue;
        // The alarm range grows with skill: 1024, 2048 or 4096. Projectiles of object type 144 get
        // three times that, for example 6144 at skill class 1.
        uint32_t range = WarheadAlarmTable[SkillClass()];
        if (ObjectTable[s].objectType == 144) range *= 3;
        if (!ApproxDistanceFromAi(s, range)) continue;
        c.lastAttacker = s;
        const VectorAngles toward = GetObjectDistance(AiContext.slot, s);
        // Code 0 means the relative heading's top three bits are 0 or 7; in BearingCodeTable that
        // is the eighth on either side of straight ahead.
        const bool ahead = BearingCode(static_cast<Angle16>(toward.heading - Self().heading)) == 0;
        NewManeuver(ahead ? ManeuverBreakAway : ManeuverFaceAttacker);
        return true;
    }
    return false;
}

// The first fighter near the craft's tail and aimed at it: of another side
// (condition 2, never the player), or of the side opposite the craft's
// (condition 31, the player too). NoTarget when there is none.
uint16_t FindPursuer(bool oppositeSide) {
    // Returns none while the craft's own status is nonzero. Only slots of class 0 that are in use
    // are candidates.
    if (Craft().status != 0) return NoTarget;
    const uint8_t iff = Self().iff;
    for (uint16_t p = 0; p < CraftSlotCount; ++p) {
        const ObjectSlot& other = ObjectTable[p];
        if (other.objectType == 0 || other.slotClass != 0) continue;
        if (!oppositeSide && IsPlayerSlot(p)) continue;
        // With oppositeSide, only the side equal to the craft's iff with its low bit flipped
        // counts; for iff 2 that is iff 3. Without it, any iff other than the craft's counts.
        if (oppositeSide ? other.iff != (iff ^ 1) : other.iff == iff) continue;
        if (!ApproxDistanceFromAi(p, TailAlarmTable[SkillClass()])) continue;
        // The pursuer counts as aimed when its own heading and pitch are each within 0x2000 of the
        // bearing from it to the craft.
        const VectorAngles toward = GetObjectDistance(p, AiContext.slot);
        if (FoldedDifference(toward.heading, other.heading) < 0x2000 &&
            FoldedDifference(toward.pitch, other.pitch) < 0x2000) {
            return p;
        }
    }
    return NoTarget;
}

// The evasion against the last attacker, by where it is and how fast it is.
void EvadeAttacker() {
    // The maneuver is picked from where the attacker bears relative to the craft's heading, its
    // distance, a random number and a speed comparison.
    CraftState& c = Craft();
    const uint16_t attacker = c.lastAttacker;
    const VectorAngles toward = GetObjectDistance(AiContext.slot, attacker);
    const uint8_t bearing = BearingCode(static_cast<Angle16>(toward.heading - Self().heading));
    // Rating 900 applies to attackers that are not craft slots, such as projectiles, and to craft
    // with nonzero status. A craft with an unknown type rates 0, so the jink test's speed check
    // always passes.
    uint16_t rating = 900;
    if (attacker < CraftSlotCount && ObjectTable[attacker].status == 0) {
        const CraftTypeRow* type = GetCraftType(CraftStates[attacker].craftType);
        rating = type != nullptr ? type->maxSpeed : 0;
    }
    const uint16_t r = GetRandom();
    uint8_t maneuver;
    // Side bearing: the craft faces the attacker only when it is closer than 0x2000 and r is below
    // 0x4000 (about a quarter of draws). Otherwise the low two bits of r pick a side evasion; r =
    // 0x9003 gives entry 3.
    if (bearing == 1) {
        maneuver = toward.distance < 0x2000 && r < 0x4000 ? uint8_t{ManeuverFaceAttacker} : SideEvasionTable[r & 3];
    } else if (bearing == 0) {
        maneuver = r > 0x8000 ? uint8_t{ManeuverTurnOnAttacker} : SideEvasionTable[r & 3];
    } else {
        maneuver = c.cruiseSpeed >= rating && toward.distance > 0x8000 ? uint8_t{ManeuverJink} : TailEvasionTable[r & 7];
    }
    NewManeuver(maneuver);
}

// Only classes 0 and 1 evade, and only while flying the state's own maneuver. A warhead is checked
// first, then a pursuer, and the routine always answers 0, so its only effect is the new maneuver.
uint8_t EvadeThreat() {
    if (SelfClass() > 1 || !OwnManeuver()) return 0;
    CraftState& c = Craft();
    if (IsNoObject(c.lastAttacker) && EvadeWarhead()) return 0;
    if (IsNoObject(c.lastAttacker)) c.lastAttacker = FindPursuer(false);
    if (!IsNoObject(c.lastAttacker)) EvadeAttacker();
    return 0;
}

// Runs only during an evasion, meaning a maneuver other than the state's own, that has an
// attacker. Answering 1 clears lastAttacker so the state's behaviour can resume.
uint8_t ThreatOver() {
    CraftState& c = Craft();
    if (OwnManeuver() || IsNoObject(c.lastAttacker)) return 0;
    const uint16_t a = c.lastAttacker;
    bool over;
    if (a < CraftSlotCount) {
        // A craft attacker is over once its slot is free or it has left the skill's clear range:
        // 32768, 49152 or 57344.
        over = !InUse(a) || !ApproxDistanceFromAi(a, ThreatClearTable[SkillClass()]);
    } else {
        // A projectile is over once it has no info, its slot is free, or it is now aimed at
        // something other than this craft.
        over = GetProjectileInfo(a) == nullptr || !InUse(a) || ProjectileInfos[a - ProjectileSlotFirst].targetId != AiContext.slot;
    }
    if (!over) return 0;
    c.lastAttacker = NoTarget;
    return 1;
}

uint8_t EvadeFromBehind() {
    CraftState& c = Craft();
    if (!OwnManeuver() || IsNoObject(c.lastAttacker)) return 0;
    const VectorAngles toward = GetObjectDistance(AiContext.slot, c.lastAttacker);
    // Bearing code 2 is the quarter behind the craft: table entries 3 and 4.
    if (BearingCode(static_cast<Angle16>(toward.heading - Self().heading)) != 2) return 0;
    static constexpr uint8_t kTurns[4] = {ManeuverFaceAttacker, ManeuverCorkscrewClimb, ManeuverWeave, ManeuverDiveAway};
    const uint16_t r = GetRandom() & 3;
    NewManeuver(kTurns[r]);
    return 0;
}

// Classes 3 and 4 never jink. Class 2 may record a pursuer but returns before jinking. The routine
// always answers 0.
uint8_t JinkAndWatch() {
    const uint8_t cls = SelfClass();
    if (cls == 3 || cls == 4 || !OwnManeuver()) return 0;
    CraftState& c = Craft();
    if (IsNoObject(c.lastAttacker) && EvadeWarhead()) return 0;
    bool search = true;
    // During an attack run, the routine does nothing while the target is nearer than 0x6000.
    // Farther out it skips the pursuer search but still jinks if an attacker is already recorded.
    if (Attacking(c.maneuver)) {
        if (GetAiTargetDistance() < 0x6000) return 0;
        search = false;
    }
    if (search && IsNoObject(c.lastAttacker)) c.lastAttacker = FindPursuer(true);
    if (IsNoObject(c.lastAttacker) || cls == 2) return 0;
    // Each axis gets a random magnitude from 0x100 to 0x1FF, scaled by FracMul16 with the craft's
    // speed-to-cruise ratio. The top bit of a second random draw picks the sign.
    const Frac16 f = RatioFrac16(Self().speed, c.cruiseSpeed);
    int32_t* axes[3] = {&c.pendingShift.x, &c.pendingShift.y, &c.pendingShift.z};
    for (int32_t* axis : axes) {
        const uint16_t size = GetRandom() & 0xFF;
        const uint16_t a = FracMul16(static_cast<uint16_t>(0x100 + size), f);
        const uint16_t sign = GetRandom();
        *axis = static_cast<int16_t>((sign & 0x8000) != 0 ? -a : a);
    }
    return 0;
}

uint8_t CheckCollisionCourse() {
    CraftState& c = Craft();
    // While already avoiding, the answer is 1 once shortTimer reaches 0, which ends the avoidance.
    if (c.maneuver == ManeuverAvoidCollision) return c.shortTimer == 0;
    const uint16_t hit = PredictPathCollision(AiContext.slot, 6);
    // A predicted hit on the craft itself or on the object it carries is ignored.
    if (hit == NoObject || hit == AiContext.slot || hit == c.carriedObject) return 0;
    // During an attack run, a predicted hit on the target itself is ignored unless that target's
    // object type is 49 or 53.
    if (hit == c.targetId && Attacking(c.maneuver)) {
        const ObjectSlot* object = GetObjectSlot(hit);
        const uint8_t type = object != nullptr ? object->objectType : 0;
        if (type != 49 && type != 53) return 0;
    }
    const ObjectSlot& self = Self();
    // Odd and even numberInGroup turn 0x4000 in opposite directions, so wingmates split apart.
    // Pitch turns up when the old pitch target was at most 0x4000, otherwise down.
    c.headingController.target = static_cast<uint16_t>(self.heading + ((c.numberInGroup & 1) != 0 ? 0x4000 : -0x4000));
    c.pitchController.target =
        static_cast<uint16_t>(self.pitch + (c.pitchController.target <= 0x4000 ? 0x4000 : -0x4000));
    NewManeuver(ManeuverAvoidCollision);
    return 0;
}

// ------------------------------------------------------------------ fire control

uint8_t FireWeapons() {
    // Sets laser fire modes first, then, against craft slots, decides whether to launch warheads.
    // The routine always answers 0.
    CraftState& c = Craft();
    // With no working systems, the fire modes are left exactly as they were.
    if (!SystemsWork(c)) return 0;
    const uint16_t target = c.targetId;
    const uint8_t laserGroups = std::min<uint8_t>(c.laserGroupCount, 2);
    if (!IsValidTarget(target)) {
        for (uint8_t i = 0; i < laserGroups; ++i) c.fireMode[i] = 0;
        return 0;
    }
    const uint16_t cls = SkillClass();
    const ObjectSlot& self = Self();
    // Gun range by skill class: 24576, 32768 or 40960. It shrinks by 0x4000 when the target's
    // heading is within 0x2000 of the craft's, and by 0x2000 within 0x5000; skill 0 with close
    // headings gives 8192.
    int64_t range = GunRangeTable[cls];
    if (target < ObjectSlotCount) {
        const uint16_t d = FoldedDifference(self.heading, ObjectTable[target].heading);
        if (d < 0x2000) {
            range -= 0x4000;
        } else if (d < 0x5000) {
            range -= 0x2000;
        }
    }
    const VectorAngles toward = GetObjectDistance(AiContext.slot, target);
    const uint16_t headingError = FoldedDifference(toward.heading, self.heading);
    const uint16_t pitchError = FoldedDifference(toward.pitch, c.pitchCommand);
    const uint32_t length = toward.distance;
    uint8_t mode = 0;
    uint8_t shots = 0;
    // Guns fire only within 0x800 of heading and pitch and inside range. Closer targets get higher
    // modes: a length of 0x3000 gives mode 2.
    if (headingError < 0x800 && pitchError < 0x800 && int64_t{length} < range) {
        mode = length < 0x2000 ? 3 : length < 0x4000 ? 2 : 1;
        shots = BurstShotsTable[cls];
    }
    const bool disabling = c.baseState == 19;
    for (uint8_t i = 0; i < laserGroups; ++i) {
        // Disabling is base state 19. Only groups of laser kind 0x8D fire when disabling, and only
        // the other groups fire otherwise; the burst count is set on every group either way.
        const bool ion = c.laserKind[i] == 0x8D;
        c.fireMode[i] = ion == disabling ? mode : 0;
        c.burstShots[i] = shots;
    }

    // Warheads are considered only against targets in craft slots.
    if (target >= CraftSlotCount) return 0;
    const uint8_t targetClass = ObjectTable[target].slotClass;
    const bool capital = IsCapitalClass(targetClass);
    const uint8_t wanted = capital ? 2 : 1;
    const uint16_t inFlightLimit = capital ? 6 : 2;
    const uint32_t lockRange = capital ? 203610 : 101805;

    if (disabling) {
        const CraftState& victim = CraftStates[target];
        // The need is the target's front shield plus a quarter of its hull damage. Loaded matching
        // groups count one impact each, divided by 16 against classes 4 and 5 and by 4 against
        // class 3, and homing shots already in flight add their full impact. For example, need
        // 100+40/4=110 against 200/4+64=114 holds fire.
        const uint32_t needed = uint32_t{victim.frontShield} + victim.hullDamage / 4;
        uint32_t sum = 0;
        for (uint8_t k = 0; k < std::min<uint8_t>(c.warheadGroupCount, 2); ++k) {
            if (WeaponWarheadKind(c.warheadKind[k]) != wanted) continue;
            uint32_t impact = GetWeaponRow(c.warheadKind[k])->impact;
            if (targetClass == 4 || targetClass == 5) {
                impact >>= 4;
            } else if (targetClass == 3) {
                impact >>= 2;
            }
            sum += impact;
        }
        for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
            if (HomingAt(s, target) == nullptr) continue;
            const WeaponRow* row = GetWeaponRow(ObjectTable[s].objectType);
            if (row != nullptr) sum += row->impact;
        }
        if (sum >= needed) return 0;
    }

    uint16_t inFlight = 0;
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
        if (HomingAt(s, target) != nullptr && WeaponWarheadKind(ObjectTable[s].objectType) == wanted) ++inFlight;
    }
    // No launch once the number of homing warheads of the wanted kind already aimed at the target
    // reaches the limit.
    if (inFlight >= inFlightLimit) return 0;
    // A launch needs a warhead run, no jamming, beamFlags bit 0x02 clear and fewer launches than
    // the wanted count.
    if (c.maneuver != ManeuverWarheadRun || c.jammingTimer != 0 || (c.beamFlags & 0x02) != 0 ||
        c.warheadsLaunched >= wanted) {
        return 0;
    }

    // A negative decisionReload counts as 0, so the lock timer never moves backwards within the
    // cone.
    const int32_t reload = std::max<int16_t>(c.decisionReload, 0);
    if (headingError < 0x300 && pitchError < 0x300 && length < lockRange) {
        // Inside the tighter 0x300 cone and lock range, the lock grows by FracMul16 of the reload
        // with 0xC000, capped at MaxLockTimer. Outside it, the lock decays by the whole reload
        // down to 0.
        const int32_t grown = int32_t{c.lockTimer} + FracMul16(static_cast<uint16_t>(reload), 0xC000);
        c.lockTimer = static_cast<int16_t>(std::min<int32_t>(grown, MaxLockTimer));
        if (c.lockTimer < WarheadLockNeeded(cls)) return 0;
        const CraftTypeRow* type = GetCraftType(c.craftType);
        for (uint8_t k = 0; k < std::min<uint8_t>(c.warheadGroupCount, 2); ++k) {
            if (c.warheadReload[k] != 0 || WeaponWarheadKind(c.warheadKind[k]) != wanted || type == nullptr) continue;
            const uint8_t m = type->firstWarheadMount[k];
            // The group's first mount fires when it holds at least as much ammunition as the next
            // mount; otherwise the side is 0x81.
            const bool first = m + 1 < CraftMountCount && c.mounts[m].ammunition >= c.mounts[m + 1].ammunition;
            c.fireSide[k] = first ? 1 : 0x81;
            c.targetComponent = PickTargetComponent(target);
            FireWeapon(AiContext.slot, k);
            ++c.warheadsLaunched;
            // The lock restarts only after launching at class 0 or 1 targets, so capital targets
            // can take further launches without rebuilding the lock.
            if (targetClass <= 1) c.lockTimer = 0;
        }
    } else {
        c.lockTimer = static_cast<int16_t>(std::max<int32_t>(c.lockTimer - reload, 0));
    }
    return 0;
}

uint8_t HasMatchingWarheads() {
    const uint16_t target = Craft().targetId;
    // Uses the same kind choice as FireWeapons: kind 2 for capital craft, kind 1 otherwise,
    // including non-craft targets.
    const bool capital = target < CraftSlotCount && IsCapitalClass(ObjectTable[target].slotClass);
    return WarheadAmmunition(capital ? 2 : 1);
}

// ------------------------------------------------------------------ turrets and point defence

uint8_t AimTurrets() {
    // Every turret (mount kind 2) loses its lock and its ammunition flag on each call. The locks
    // are then rebuilt, and AssignTurretTargets fills the turrets left unlocked.
    CraftState& c = Craft();
    const uint8_t mounts = LaserMountCount();
    for (uint8_t m = 0; m < mounts; ++m) {
        if (c.mounts[m].kind != 2) continue;
        c.mounts[m].lock = NoObject;
        c.mounts[m].ammunition = 0;
    }
    // With status 3, no working systems or jamming, the turrets stay cleared.
    if (c.status == 3 || !SystemsWork(c) || c.jammingTimer != 0) return 0;
    for (uint8_t m = 0; m < mounts; ++m) {
        WeaponMount& mount = c.mounts[m];
        if (mount.kind != 2) continue;
        const WorldVec point = MountPoint(m);
        const uint16_t a = c.lastAttacker;
        if (IsValidTarget(a)) {
            // GetObjectPosition leaves the attacker's position in ObjectPos, which is then
            // measured from this mount.
            GetObjectPosition(a, AiContext.flightGroup);
            if (MountDistance(point, ObjectPos) < 0x10000) {
                // The attacker is not locked when it is also the craft's target and either the
                // base state is 35 or the craft is disabling (19) a craft whose front shield is
                // already down.
                const bool spared = a == c.targetId &&
                                    (c.baseState == 35 ||
                                     (c.baseState == 19 && a < CraftSlotCount && CraftStates[a].frontShield == 0));
                if (!spared) mount.lock = a;
            }
        } else {
            // A last attacker that is no longer valid is forgotten.
            c.lastAttacker = NoTarget;
        }
        if (mount.lock != NoObject) continue;
        // Otherwise the nearest craft on an attack run against this craft, within 0x10000 of the
        // mount, takes the lock.
        uint32_t best = 0x10000;
        for (uint16_t s = 0; s < CraftSlotCount; ++s) {
            if (!InUse(s) || CraftStates[s].targetId != AiContext.slot || !Attacking(CraftStates[s].maneuver)) continue;
            const uint32_t d = MountDistance(point, ObjectTable[s].position);
            if (d < best) {
                best = d;
                mount.lock = s;
            }
        }
    }
    return 0;
}

uint8_t AssignTurretTargets() {
    CraftState& c = Craft();
    if (c.status == 3 || !SystemsWork(c)) return 0;
    // The search starts from each mount's own point, and nearer results are preferred.
    AiContext.disableMode = 0;
    AiContext.searchFlags = SearchFromPoint | SearchNear;
    const FlightGroupOrder* order = CurrentAiOrder();
    const uint8_t base = c.baseState;
    for (uint8_t m = 0; m < LaserMountCount(); ++m) {
        WeaponMount& mount = c.mounts[m];
        // Turrets locked by AimTurrets keep their lock.
        if (mount.kind != 2 || mount.lock != NoObject) continue;
        AiContext.searchPoint = MountPoint(m);
        // Base states 60 and 61 use the defence search. Others use the current order's selections,
        // in disable mode for 19 and 63, and a missing order leaves the turret unlocked.
        if (base == 60 || base == 61) {
            mount.lock = FindDefenceTarget(AiContext.orderStep);
        } else if (order != nullptr) {
            if (base == 19 || base == 63) AiContext.disableMode = 1;
            mount.lock = SearchOrderSelections(NearestToMount, *order);
        }
        // For base states 63 and 19 the ammunition flag is set whether or not a lock was found.
        if (base == 63 || base == 19) mount.ammunition = 1;
    }
    return 0;
}

// Whether a heavy homing shot (level 5 or more) other than `except` is aimed
// at `target`.
bool HeavyShotAt(uint16_t target, uint16_t except) {
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
        // Skipping `except` lets a caller ask about shots other than a given one.
        const ProjectileInfo* info = s == except ? nullptr : HomingAt(s, target);
        if (info != nullptr && info->homingLevel >= 5) return true;
    }
    return false;
}

// What point-defence mount at `point` shoots at: the nearest warhead coming
// at the craft, else the nearest craft attacking it.
uint16_t PointDefenceTarget(const WorldVec& point) {
    const CraftState& c = Craft();
    uint16_t lock = NoObject;
    uint32_t best = 0x40000;
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
        // HeavyShotAt(s, s) skips a warhead that already has a homing shot of level 5 or more
        // aimed at it. Only warheads farther than 0x4000 and nearer than 0x40000 are chosen,
        // nearest first.
        if (HomingAt(s, AiContext.slot) == nullptr || HeavyShotAt(s, s)) continue;
        const uint32_t d = MountDistance(point, ObjectTable[s].position);
        if (d > 0x4000 && d < best) {
            best = d;
            lock = s;
        }
    }
    if (lock != NoObject) return lock;
    best = 0x40000;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (!InUse(s)) continue;
        const CraftState& other = CraftStates[s];
        const bool attacks = other.targetId == AiContext.slot && Attacking(other.maneuver);
        // Craft qualify when they are attacking this craft or are its last attacker. They must be
        // valid targets with fewer than two homing shots already on them.
        if ((!attacks && s != c.lastAttacker) || !IsValidTarget(s) || HomingCountAt(s) >= 2) continue;
        const uint32_t d = MountDistance(point, ObjectTable[s].position);
        if (d < best) {
            best = d;
            lock = s;
        }
    }
    return lock;
}

// Fires the point-defence mounts (kinds 144 and 149) of both warhead groups at the targets
// PointDefenceTarget picks. The routine always answers 0.
uint8_t PointDefence() {
    CraftState& c = Craft();
    if (c.status == 3 || !SystemsWork(c) || c.jammingTimer != 0) return 0;
    const CraftTypeRow* type = GetCraftType(c.craftType);
    if (type == nullptr) return 0;
    for (uint8_t k = 0; k < std::min<uint8_t>(c.warheadGroupCount, 2); ++k) {
        const uint8_t last = std::min<uint8_t>(type->lastWarheadMount[k], CraftMountCount - 1);
        for (uint8_t m = type->firstWarheadMount[k]; m <= last; ++m) {
            WeaponMount& mount = c.mounts[m];
            const uint8_t component = type->mounts[m].component;
            // Mounts whose component has a nonzero damage state are skipped.
            if (component < CraftComponentCount && c.componentState[component] != 0) continue;
            if ((mount.kind != 144 && mount.kind != 149) || mount.ammunition == 0) continue;
            // reloadCount counts down once per call, and the mount fires again only when it
            // reaches 0.
            if (mount.reloadCount != 0) {
                --mount.reloadCount;
                continue;
            }
            mount.lock = PointDefenceTarget(MountPoint(m));
            if (mount.lock == NoObject) continue;
            // targetId is swapped to the lock only for the duration of the shot, so
            // PickTargetComponent and FireMount aim at it. The craft's own target is then
            // restored.
            const uint16_t kept = c.targetId;
            c.targetId = mount.lock;
            c.targetComponent = PickTargetComponent(mount.lock);
            const uint16_t shot = FireMount(AiContext.slot, m, mount.kind, NoObject);
            if (ProjectileInfo* info = GetProjectileInfo(shot)) {
                const uint16_t r = GetRandom();
                // Shots get a homing level from 3 to 6. Levels 5 and 6 count as heavy in
                // HeavyShotAt, so other defences leave those warheads alone.
                info->homingLevel = static_cast<uint8_t>((r & 3) + 3);
                // When no projectile info comes back, no reload is set and the mount tries again
                // on the next call.
                mount.reloadCount = 20;
            }
            c.targetId = kept;
        }
    }
    return 0;
}

// ------------------------------------------------------------------ targets

uint8_t FindOrderTarget() {
    if (!OwnManeuver()) return 0;
    if (TakeCommand()) return 1;
    CraftState& c = Craft();
    const uint8_t base = c.baseState;
    // Disable mode is set only for base 19. Bases 7 and 19 search attack targets, 8 searches
    // escort targets, and every other base searches defence targets.
    AiContext.disableMode = base == 19;
    AiContext.searchFlags = SearchSkipCrowded | SearchOrderMark | SearchInRange;
    uint16_t found;
    if (base == 7 || base == 19) {
        found = FindAttackTarget(AiContext.orderStep);
    } else if (base == 8) {
        found = FindEscortTarget(AiContext.orderStep);
    } else {
        found = FindDefenceTarget(AiContext.orderStep);
    }
    if (found == NoObject) return 0;
    c.targetId = found;
    return 1;
}

uint8_t TargetInRange() {
    // The range is the craft's skillFraction plus 0x20000; a skillFraction of 0x1000 gives
    // 0x21000.
    return OwnManeuver() && ApproxDistanceFromAi(Craft().targetId, uint32_t{Craft().skillFraction} + 0x20000);
}

uint8_t TargetLost() {
    CraftState& c = Craft();
    // In the player's group an IgnoreTarget target counts as lost, like an invalid one, and both
    // are cleared.
    if ((InPlayerGroup() && c.targetId == IgnoreTarget) || !IsValidTarget(c.targetId)) {
        c.targetId = NoTarget;
        return 1;
    }
    // When disabling, a craft target whose systems are all off reports lost, but targetId is kept.
    return c.baseState == 19 && c.targetId < CraftSlotCount && !SystemsWork(CraftStates[c.targetId]);
}

uint8_t LeaderLost() {
    CraftState& c = Craft();
    const CraftState* leader = AiContext.leader;
    if (leader == nullptr) return 0;
    const uint16_t old = AiContext.leaderSlot;
    // The leader is gone when its slot is free, its status is 3 or 4, or its hull damage has
    // reached hullStrengthB.
    const bool gone = !InUse(old) || leader->status == 3 || leader->status == 4 || leader->hullDamage >= leader->hullStrengthB;
    if (!gone) {
        // While the leader is alive and in state 49, decisionReload is set to 59.
        if (leader->aiState == 49) c.decisionReload = 59;
        return 0;
    }
    uint16_t chosen = AiContext.slot;
    // The player takes over a player-group flight unless the lost leader was the player. Otherwise
    // this craft leads, marked by 0xFF, and inherits the old leader's spacing, waypoint and
    // target.
    if (InPlayerGroup() && PlayerCraftState() != nullptr && !IsPlayerSlot(old)) chosen = PlayerRefs.slotIndex;
    if (chosen == AiContext.slot) {
        c.leader = 0xFF;
        c.formationSpacing = leader->formationSpacing;
        c.currentWaypoint = leader->currentWaypoint;
        c.targetId = leader->targetId;
        UpdateTargetPoint();
    }
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        // Every craft that followed the old leader now follows the chosen one; the chosen craft
        // itself gets 0xFF. AiContext is then refreshed from this craft's new leader.
        if (CraftStates[s].leader == old) CraftStates[s].leader = s == chosen ? 0xFF : static_cast<uint8_t>(chosen);
    }
    AiContext.leaderSlot = Craft().leader;
    AiContext.leader = GetCraftState(AiContext.leaderSlot);
    return 1;
}

uint8_t DefendLeader() {
    CraftState& c = Craft();
    const CraftState* leader = AiContext.leader;
    if (leader == nullptr) return 0;
    const uint16_t a = leader->lastAttacker;
    // The leader's last attacker is taken if it is an in-use craft of class 0 or 1, the leader's
    // status is 0, and the attacker is not the ignored target in the player's group.
    if (a < CraftSlotCount && InUse(a) && leader->status == 0 && ObjectTable[a].slotClass <= 1 &&
        !(InPlayerGroup() && a == IgnoreTarget)) {
        c.targetId = a;
        return 1;
    }
    // Only base 7 goes on to search for any class 0 or 1 craft targeting the leader. When the
    // player leads, craft in base state 28 are passed over; the first match in slot order wins.
    if (c.baseState != 7) return 0;
    const bool playerLeads = IsPlayerSlot(AiContext.leaderSlot);
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (!InUse(s) || ObjectTable[s].slotClass > 1 || CraftStates[s].targetId != AiContext.leaderSlot) continue;
        if (InPlayerGroup() && s == IgnoreTarget) continue;
        if (playerLeads && CraftStates[s].baseState == 28) continue;
        c.targetId = s;
        return 1;
    }
    return 0;
}

uint8_t AssistLeader() {
    CraftState& c = Craft();
    const bool disabling = c.baseState == 19;
    AiContext.disableMode = disabling;
    const CraftState* leader = AiContext.leader;
    if (leader == nullptr) return 0;
    const bool playerLeads = IsPlayerSlot(AiContext.leaderSlot);
    // Acts only while the leader is on an attack run, or whenever the player leads.
    if (!Attacking(leader->maneuver) && !playerLeads) return 0;
    if (c.commandedTarget != NoTarget && c.commandedTarget != CancelledCommand) {
        if (IsValidTarget(c.commandedTarget)) {
            // When the player leads, a commanded target farther than 0x50000 gives 0 and the
            // command is kept for later.
            if (playerLeads && ApproxObjectDistance(AiContext.slot, c.commandedTarget) > 0x50000) return 0;
            c.targetId = c.commandedTarget;
            return 1;
        }
        c.commandedTarget = NoTarget;
    }
    const bool ignoring = InPlayerGroup();
    uint16_t reference = NoTarget;
    if (playerLeads) {
        const uint8_t playerIff = ObjectTable[AiContext.leaderSlot].iff;
        for (uint16_t s = 0; s < CraftSlotCount; ++s) {
            if (!InUse(s) || (disabling && !SystemsWork(CraftStates[s])) || s == IgnoreTarget) continue;
            // When the player leads, the reference is the last craft in slot order that was last
            // attacked by the player and is of another iff.
            if (CraftStates[s].lastAttacker == AiContext.leaderSlot && ObjectTable[s].iff != playerIff) reference = s;
        }
    } else {
        reference = leader->targetId;
    }
    if (IsNoObject(reference)) return 0;
    const uint8_t group = ObjectFlightGroup(reference);
    // For a static reference, the scan starts at the next static object and wraps, so the
    // reference itself comes last. Objects with no strength are skipped when disabling, and the
    // ignored target in the player's group.
    if (const StaticObject* first = GetStaticObjectById(reference)) {
        const uint16_t start = static_cast<uint16_t>(first - StaticObjects.data());
        for (uint16_t i = 1; i <= StaticObjectCount; ++i) {
            const uint16_t n = (start + i) % StaticObjectCount;
            const StaticObject& object = StaticObjects[n];
            const uint16_t id = static_cast<uint16_t>(StaticIdBase + n);
            if ((disabling && object.strength == 0) || (ignoring && id == IgnoreTarget)) continue;
            if (object.objectType == 0 || object.flightGroup != group) continue;
            if (!InEngagementRangeExt(id, 1) || !MatchesOrderTargets(id)) continue;
            c.targetId = id;
            return 1;
        }
        return 0;
    }
    if (reference >= CraftSlotCount) return 0;
    // Starting at the reference plus numberInGroup spreads wingmates over different members of the
    // group; reference 10 and number 2 start at slot 12. A start past the last slot restarts at 0.
    uint16_t start = static_cast<uint16_t>(reference + c.numberInGroup);
    if (start >= CraftSlotCount) start = 0;
    for (uint16_t i = 0; i < CraftSlotCount; ++i) {
        const uint16_t s = (start + i) % CraftSlotCount;
        if ((disabling && !SystemsWork(CraftStates[s])) || (ignoring && s == IgnoreTarget)) continue;
        if (!InUse(s) || ObjectTable[s].flightGroup != group || !InEngagementRangeExt(s, 1)) continue;
        // The order's target filter applies only to base 7 and to disabling.
        if ((c.baseState == 7 || disabling) && !MatchesOrderTargets(s)) continue;
        c.targetId = s;
        return 1;
    }
    return 0;
}

uint8_t AbortCheck() {
    // Class 5 never aborts. abortFlag is set first and stays set whenever a group abort condition
    // answers 1.
    if (SelfClass() == 5) return 0;
    CraftState& c = Craft();
    c.abortFlag = 1;
    const FlightGroup* group = Group();
    const uint8_t code = group != nullptr ? group->abortCondition : 0;
    const bool shieldsDown = c.frontShield == 0 && c.rearShield == 0;
    const uint8_t cls = SelfClass();
    switch (code) {
        case 1:
            // Condition 1: the shield system is off, or a class 3 or 4 craft has both shields
            // down.
            if ((c.primaryWorking & SystemShields) == 0 || ((cls == 3 || cls == 4) && shieldsDown)) return 1;
            break;
        case 2:
            if ((c.primaryWorking & SystemLaserRecharge) == 0) return 1;
            break;
        case 3:
            if ((c.primaryWorking & SystemLauncher) == 0 || !WarheadAmmunition(0)) return 1;
            break;
        case 4:
            // Condition 4: hull damage at half of hullStrengthA, computed in 32 bits.
            if (uint32_t{c.hullDamage} * 2 >= c.hullStrengthA) return 1;
            break;
        case 5:
            if (c.hitMarks != 0) return 1;
            break;
        default: break;
    }
    c.abortFlag = 0;
    // Apart from the group's condition, a class 0 craft with both shields down aborts at three
    // quarters damage; hullStrengthA 200 gives 150.
    if (cls == 0 && shieldsDown && uint32_t{c.hullDamage} * 4 >= uint32_t{c.hullStrengthA} * 3) {
        c.abortFlag = 1;
        return 1;
    }
    return 0;
}

uint8_t LeaderRetreating() {
    const CraftState* leader = AiContext.leader;
    return leader != nullptr && (leader->aiState == 45 || leader->aiState == 47);
}

uint8_t ExitPointTargeted() {
    if (SelfClass() == 5) return 0;
    const CraftState* leader = AiContext.leader;
    // With a leader, the leader's target is tested instead of the craft's own.
    return (leader != nullptr ? leader->targetId : Craft().targetId) == kExitPoint;
}

uint8_t FindProtectedAttacker() {
    if (!OwnManeuver()) return 0;
    if (TakeCommand()) return 1;
    CraftState& c = Craft();
    const FlightGroupOrder* order = CurrentAiOrder();
    // A nonzero amountB in the current order makes the player and the player's led wingmen qualify
    // directly.
    const bool againstPlayer = order != nullptr && order->amountB != 0;
    uint16_t best = NoObject;
    uint32_t bestDistance = 0x40000;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (s == AiContext.slot || !InUse(s)) continue;
        const CraftState& other = CraftStates[s];
        const bool playerSide = IsPlayerSlot(s) || (PlayerRefs.flightGroup != NoFlightGroup &&
                                                    ObjectTable[s].flightGroup == PlayerRefs.flightGroup &&
                                                    other.leader < CraftSlotCount);
        bool qualifies = againstPlayer && playerSide;
        if (!qualifies) {
            const uint16_t t = other.targetId;
            const bool inUse = (t < CraftSlotCount && InUse(t)) ||
                               (GetStaticObjectById(t) != nullptr && GetStaticObjectById(t)->objectType != 0);
            // Otherwise a craft qualifies when its target, craft or static object, is in use and
            // belongs to the protected group. The nearest qualifying craft under 0x40000 that
            // passes TargetNotCrowded wins.
            qualifies = inUse && ObjectFlightGroup(t) == c.protectedGroup;
        }
        if (!qualifies || !TargetNotCrowded(s)) continue;
        const uint32_t d = ApproxObjectDistance(AiContext.slot, s);
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    if (best == NoObject) return 0;
    c.targetId = best;
    return 1;
}

uint8_t ClaimOrderTarget() {
    // Unlike FindOrderTarget, this routine does not require the state's own maneuver.
    if (TakeCommand()) return 1;
    const uint16_t found = FindUnclaimedOrderTarget(AiContext.orderStep);
    if (found == NoObject) return 0;
    Craft().targetId = found;
    return 1;
}

uint8_t DockTargetLost() {
    CraftState& c = Craft();
    // From maneuver phase 3 on, loss of the dock target is no longer checked.
    if (c.maneuverPhase >= 3) return 0;
    const uint16_t t = c.targetId;
    bool gone;
    if (const StaticObject* object = GetStaticObjectById(t)) {
        gone = object->objectType == 0;
    } else if (const ObjectSlot* object = GetObjectSlot(t)) {
        // A craft-slot target is gone when its slot is free or its status is 5; an id that is
        // neither counts as gone only if it is the no-object id.
        gone = object->objectType == 0 || object->status == 5;
    } else {
        gone = IsNoObject(t);
    }
    // The craft's own failed systems also end the docking. It then clears its pending shift and
    // heads for the base waypoint id.
    if (!gone && SystemsWork(c)) return 0;
    c.pendingShift = WorldVec{};
    c.targetId = WaypointIdBit;
    UpdateTargetPoint();
    return 1;
}

uint8_t NearTargetPoint() { return GetAiTargetDistance() < 0x4000; }

uint8_t CancelCommand() {
    CraftState& c = Craft();
    // Acts only on a cancelled command while flying the state's own maneuver; both target and
    // command are cleared.
    if (!OwnManeuver() || c.commandedTarget != CancelledCommand) return 0;
    c.targetId = NoTarget;
    c.commandedTarget = NoTarget;
    return 1;
}

uint8_t TakeCommandedTarget() {
    // Only the player's group takes commands here, and the routine always answers 0.
    if (InPlayerGroup()) TakeCommand();
    return 0;
}

// ------------------------------------------------------------------ homes

// The leader of flight group g; none for a byte that names no group.
uint16_t LeaderOfGroup(uint8_t g) { return g < FlightGroupCount() ? FindGroupLeader(g) : NoObject; }

// The two points of a hangar that homecoming craft steer to: the exit
// direction point in front of it (approach) and the exit point (landing).
enum class HangarPoint { ExitDirection, Exit };

// A point of home leader h's hangar becomes the target point; answers the
// distance to it.
uint32_t SteerToHangar(uint16_t h, HangarPoint which) {
    CraftState& c = Craft();
    c.targetId = h;
    const CraftTypeRow* type = GetCraftType(CraftStates[h].craftType);
    if (type != nullptr) {
        // The hangar exit point is the type's docking port.
        const int16_t* p = which == HangarPoint::Exit ? type->dockingPort : type->exitDirection;
        // The offset is rotated by the home leader's orientation. An unknown type leaves a zero
        // offset, so the point is the leader's own position.
        RotateToWorld(h, p[0], p[1], p[2]);
    } else {
        WorldOffset = WorldVec{};
    }
    const WorldVec& p = ObjectTable[h].position;
    // The target point is written directly rather than through UpdateTargetPoint; targetId becomes
    // the home leader's slot.
    c.targetPoint = WorldVec{Wrap32(int64_t{p.x} + WorldOffset.x), Wrap32(int64_t{p.y} + WorldOffset.y),
                             Wrap32(int64_t{p.z} + WorldOffset.z)};
    return GetAiTargetDistance();
}

// The leader of the craft's home: the capture mothership's for a captured
// craft, else the departure mothership's and, failing that, the other
// mothership's (only when its flag is set, if `flagged`).
uint16_t HomeLeader(bool flagged) {
    const FlightGroup* group = Group();
    if (group == nullptr) return NoObject;
    if (Craft().capturedMark != 0) return LeaderOfGroup(group->captureMothership);
    const uint16_t home = LeaderOfGroup(group->departureMothership);
    // Without `flagged` the other mothership is always tried after the departure one. With it, a
    // cleared flag returns the departure result even when that is none.
    if (home != NoObject || (flagged && group->otherMothershipFlag == 0)) return home;
    return LeaderOfGroup(group->otherMothership);
}

uint8_t ApproachHome() {
    CraftState& c = Craft();
    c.formationSpacing = 1;
    uint16_t home = HomeLeader(false);
    // A home inside the player's flight group is refused, as if there were none.
    if (home < CraftSlotCount && PlayerRefs.flightGroup != NoFlightGroup &&
        ObjectTable[home].flightGroup == PlayerRefs.flightGroup) {
        home = NoObject;
    }
    if (home >= CraftSlotCount) {
        // With no home, the craft heads for the exit waypoint when the group has waypoint 13 set,
        // else for the base waypoint id.
        c.targetId = GroupWaypointSet(AiContext.flightGroup, 13) ? kExitPoint : WaypointIdBit;
        UpdateTargetPoint();
        return 0;
    }
    const uint32_t d = SteerToHangar(home, HangarPoint::ExitDirection);
    // The calls overlap, so the lowest threshold passed wins: at d = 0x3000 all three run and the
    // throttle ends at 75.
    if (d < 0x10000) ThrottleForSpeed(AiContext.slot, 150);
    if (d < 0x8000) ThrottleForSpeed(AiContext.slot, 100);
    if (d < 0x4000) ThrottleForSpeed(AiContext.slot, 75);
    // Answers 1 once the approach point is nearer than 0x800.
    return d < 0x800;
}

// The craft in `slot` lands in its mothership and leaves the flight.
void LandCraft(uint16_t slot) {
    // The event is reported and counted before the slot is freed, while its data is still in
    // place.
    ReportCraftEvent(slot, &CraftStates[slot], 109);
    CountFlightGroupEvent(slot, ObjectTable[slot].flightGroup, EventLanded);
    ObjectTable[slot].objectType = 0;
}

uint8_t LandAtHome() {
    CraftState& c = Craft();
    c.formationSpacing = 1;
    c.decisionReload = 59;
    const uint16_t home = HomeLeader(true);
    // With no home, the craft slows to 35 and answers 1.
    if (home >= CraftSlotCount) {
        ThrottleForSpeed(AiContext.slot, 35);
        return 1;
    }
    const uint32_t d = SteerToHangar(home, HangarPoint::Exit);
    const uint16_t homeSpeed = ObjectTable[home].speed;
    // The craft matches the home's speed plus 25, so a home at speed 60 gives 85; homes slower
    // than 25 give 40.
    ThrottleForSpeed(AiContext.slot, homeSpeed >= 25 ? static_cast<uint16_t>(homeSpeed + 25) : 40);
    if (d >= 0x200) return 0;
    // Within 0x200, the group's wingmen that are keeping formation land along with this craft.
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (s == AiContext.slot || !InUse(s) || ObjectTable[s].flightGroup != AiContext.flightGroup) continue;
        if (CraftStates[s].leader < CraftSlotCount && CraftStates[s].maneuver == ManeuverKeepFormation) LandCraft(s);
    }
    // The carried object is read before this craft's slot is freed. It is counted as captured and
    // landed, then removed.
    const uint16_t carried = c.carriedObject;
    LandCraft(AiContext.slot);
    ObjectSlot* object = carried < ObjectSlotCount ? GetObjectSlot(carried) : nullptr;
    if (object == nullptr || object->objectType == 0) return 0;
    CountFlightGroupEvent(carried, object->flightGroup, EventCaptured);
    CountGroupEvent(object->flightGroup, GetCraftState(carried), EventLanded);
    object->objectType = 0;
    return 0;
}

bool AllCreated(uint8_t g) {
    // A number that names no group counts as fully created.
    if (g >= FlightGroupCount()) return true;
    const FlightGroupStatusRecord& status = FlightGroupStatus[g];
    return status.countersA[EventCreated] == status.countersA[EventTotal];
}

uint8_t HomesFilled() {
    const CraftState& c = Craft();
    const CraftTypeRow* type = GetCraftType(c.craftType);
    const FlightGroup* group = Group();
    // Needs a target that is not a craft slot, a hyperdrive and a flight group.
    if (c.targetId < CraftSlotCount || type == nullptr || type->hyperdriveFlag == 0 || group == nullptr) return 0;
    if (c.capturedMark != 0) return group->captureMothershipFlag != 0 && AllCreated(group->captureMothership);
    // Each mothership the group uses must have created all its craft; unused ones are ignored.
    return (group->departsToMothership == 0 || AllCreated(group->departureMothership)) &&
           (group->otherMothershipFlag == 0 || AllCreated(group->otherMothership));
}

uint8_t CanJumpOut() {
    CraftState& c = Craft();
    const CraftTypeRow* type = GetCraftType(c.craftType);
    const FlightGroup* group = Group();
    if (type == nullptr || group == nullptr || type->hyperdriveFlag == 0) return 0;
    // Craft returning to a mothership never jump out.
    const uint8_t returns = c.capturedMark != 0 ? group->captureMothershipFlag : group->departsToMothership;
    if (returns != 0) return 0;
    const CraftState* leader = AiContext.leader;
    // Answers 1 with no leader, an abort, or state 47; the caller then handles the departure.
    if (leader == nullptr || c.abortFlag != 0 || c.aiState == 47) return 1;
    // A wingman follows its leader only once the leader's status is 5. It then enters the jump
    // itself: state 51, status 5, controllers reset, jump timers set and full throttle.
    if (leader->status != 5) return 0;
    c.aiState = 51;
    c.status = 5;
    c.pitchController.state = 0;
    c.rollController.state = 0;
    c.headingController.state = 0;
    c.maneuver = ManeuverJumpOut;
    c.pendingShift = WorldVec{};
    c.maneuverPhase = 1;
    c.shortTimer = 944;
    c.maneuverTimer = 2360;
    SetThrottle(AiContext.slot, 0xFFFF);
    return 0;
}

uint8_t HomeAssigned() {
    const FlightGroup* group = Group();
    return group != nullptr && group->departsToMothership != 0;
}

uint8_t DepartureDue() {
    const FlightGroup* group = Group();
    if (SelfClass() == 5 || group == nullptr) return 0;
    // A departure time of 0:00 means none. Otherwise, with a time of 3:30, the clock at 3:29 is
    // not due, and 3:30 or 4:00 is.
    if (group->departureMinutes != 0 || group->departureSeconds != 0) {
        if (MissionClock.minutes > group->departureMinutes ||
            (MissionClock.minutes == group->departureMinutes && MissionClock.seconds >= group->departureSeconds)) {
            return 1;
        }
    }
    // Otherwise only the lowest bit of the departure trigger's result counts.
    return group->departure.condition != 0 && (EvaluateTrigger(group->departure, 0) & 1) != 0;
}

uint8_t GoToArrivalPoint() {
    const FlightGroupOrder* order = CurrentAiOrder();
    // amountB is a flight group number plus one, and 0 means none.
    if (order == nullptr || order->amountB == 0 || order->amountB - 1 >= FlightGroupCount()) return 0;
    const uint16_t g = static_cast<uint16_t>(order->amountB - 1);
    // Acts only before that group has created any craft; the target point is its first member's
    // position raised by 932 in z.
    if (FlightGroupStatus[g].countersA[EventCreated] != 0) return 0;
    GetGroupMemberPosition(g, 0, NoObject);
    CraftState& c = Craft();
    c.targetPoint = ObjectPos;
    c.targetPoint.z = Wrap32(int64_t{c.targetPoint.z} + 932);
    const uint32_t d = GetAiTargetDistance();
    // Throttle drops to 0xC000 inside 0x4000 and to 0x6000 inside 0x1000. Arrival inside 0x800
    // resets currentWaypoint to 0 and answers 1.
    if (d < 0x4000) SetThrottle(AiContext.slot, 0xC000);
    if (d < 0x1000) SetThrottle(AiContext.slot, 0x6000);
    if (d >= 0x800) return 0;
    c.currentWaypoint = 0;
    return 1;
}

// ------------------------------------------------------------------ deliveries

uint8_t CountDeliveries() {
    CraftState& c = Craft();
    // cargoState 2 marks one delivery received.
    if (c.cargoState != 2) return 0;
    ++c.deliveriesReceived;
    // The per-step count is kept only for steps 0 to 2.
    if (AiContext.orderStep < 3) ++c.orderCount[AiContext.orderStep];
    const FlightGroupOrder* order = CurrentAiOrder();
    const uint8_t wanted = order != nullptr ? order->amountA : 0;
    // Before the wanted count is reached, cargoState returns to 0 so the next delivery can
    // register. With amountA 3, the first two deliveries reset it.
    if (c.deliveriesReceived < wanted) {
        c.cargoState = 0;
        return 0;
    }
    // Reaching the count restores the system bits that DisableSelf cleared, from primaryPresent.
    // The event is reported only at exactly the wanted count, in base state 42, with amountA below
    // 0x80.
    c.primaryWorking = static_cast<uint16_t>((c.primaryWorking & ~kSystemsMask) | (c.primaryPresent & kSystemsMask));
    if (static_cast<int8_t>(wanted) >= 0 && c.deliveriesReceived == wanted && c.baseState == 42) {
        ReportCraftEvent(AiContext.slot, &c, 100);
    }
    return 0;
}

uint8_t DisableSelf() {
    Craft().primaryWorking &= static_cast<uint16_t>(~kSystemsMask);
    return 0;
}

// ------------------------------------------------------------------ orders

// Order step k becomes the craft's: base state and saved state by the
// order's code.
void TakeOrderStep(uint16_t k) {
    // The order's code sets the base state. The saved state is the leader's form for a craft with
    // no leader and the wingman's form otherwise; a missing order uses code 0.
    CraftState& c = Craft();
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    const uint8_t code = order != nullptr ? order->code : 0;
    c.orderStep = static_cast<uint8_t>(k);
    AiContext.orderStep = k;
    c.baseState = OrderLeaderState(code);
    AiContext.savedState = AiContext.leader == nullptr ? OrderLeaderState(code) : OrderWingmanState(code);
}

uint8_t OrderCode(uint16_t k) {
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    return order != nullptr ? order->code : 0;
}

uint8_t OrdersComplete() {
    CraftState& c = Craft();
    const uint16_t step = AiContext.orderStep;
    // Only steps 0 to 2 can complete, and completion is marked with 2.
    if (step >= 3 || !OrderComplete(c.baseState, step)) return 0;
    c.orderDone[step] = 2;
    // Class 5 records the completion but never answers 1.
    if (SelfClass() == 5) return 0;
    for (uint16_t k = 0; k < 3; ++k) {
        // Steps with code 0 are empty and do not block completion.
        if (OrderCode(k) != 0 && c.orderDone[k] != 2) return 0;
    }
    return 1;
}

uint8_t NextOrder() {
    const CraftState& c = Craft();
    const uint16_t step = AiContext.orderStep;
    // Advances only from steps 0 and 1, and only when the next step exists.
    if (step >= 2 || c.orderDone[step] != 2 || OrderCode(step + 1) == 0) return 0;
    TakeOrderStep(step + 1);
    return 1;
}

uint8_t FollowLeaderOrder() {
    const CraftState* leader = AiContext.leader;
    // A leader on step 3 or beyond is not followed.
    if (leader == nullptr || leader->orderStep == Craft().orderStep || leader->orderStep >= 3) return 0;
    TakeOrderStep(leader->orderStep);
    return 1;
}

uint8_t SkipToCombatOrder() {
    for (uint16_t k = AiContext.orderStep + 1; k < 3; ++k) {
        const uint8_t code = OrderCode(k);
        // Codes 7 to 17 count here as combat steps; the first later step in that range is taken.
        if (code < 7 || code > 17) continue;
        TakeOrderStep(k);
        return 1;
    }
    return 0;
}

uint8_t ResumeOrder() {
    const CraftState& c = Craft();
    const uint16_t step = std::min<uint16_t>(AiContext.orderStep, 3);
    // Earlier unfinished steps are resumed, in order, when their errand still has an unclaimed
    // target or their combat still has a target.
    for (uint16_t k = 0; k < step; ++k) {
        if (c.orderDone[k] == 2) continue;
        const uint8_t b = OrderLeaderState(OrderCode(k));
        const bool errand = (b >= 28 && b <= 32) || b == 34 || b == 68;
        const bool combat = b == 7 || b == 8 || b == 9 || b == 19;
        if ((errand && HasUnclaimedOrderTarget(k)) || (combat && OrderHasTarget(k))) {
            TakeOrderStep(k);
            return 1;
        }
    }
    return 0;
}

// The index is the condition number passed to RunAiCondition. Slots 0 and 44 never hold, and 26
// and 29 share one test.
constexpr std::array<AiConditionRoutine, AiConditionCount> kRoutines = {
    Never,                  // 0
    StepManeuver,           // 1
    EvadeThreat,            // 2
    ThreatOver,             // 3
    ApproachHome,           // 4
    FireWeapons,            // 5
    AimTurrets,             // 6
    AssignTurretTargets,    // 7
    PointDefence,           // 8
    FindOrderTarget,        // 9
    TargetInRange,          // 10
    TargetLost,             // 11
    LeaderLost,             // 12
    DefendLeader,           // 13
    AssistLeader,           // 14
    AbortCheck,             // 15
    EvadeFromBehind,        // 16
    Always,                 // 17
    PickEscortGroup,        // 18
    LeaderRetreating,       // 19
    CanJumpOut,             // 20
    LandAtHome,             // 21
    ExitPointTargeted,      // 22
    FindProtectedAttacker,  // 23
    ClaimOrderTarget,       // 24
    DockTargetLost,         // 25
    NearTargetPoint,        // 26
    CountDeliveries,        // 27
    DisableSelf,            // 28
    NearTargetPoint,        // 29
    HasMatchingWarheads,    // 30
    JinkAndWatch,           // 31
    ReturnsDone,            // 32
    LaunchesDone,           // 33
    CancelCommand,          // 34
    TakeCommandedTarget,    // 35
    CheckCollisionCourse,   // 36
    HomeAssigned,           // 37
    DepartureDue,           // 38
    OrdersComplete,         // 39
    NextOrder,              // 40
    FollowLeaderOrder,      // 41
    SkipToCombatOrder,      // 42
    ResumeOrder,            // 43
    Never,                  // 44
    GoToArrivalPoint,       // 45
    HomesFilled,            // 46
};

}  // namespace

// A mutable copy, so single entries can be replaced at run time; ResetAiConditionTable puts
// kRoutines back.
std::array<AiConditionRoutine, AiConditionCount> AiConditionTable = kRoutines;

// Numbers outside the table answer 0 without calling anything.
uint8_t RunAiCondition(uint8_t number) { return number < AiConditionCount ? AiConditionTable[number]() : 0; }

uint8_t PickEscortGroup() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return 0;
    // Cleared first, so a craft whose order finds nothing protects no group. The routine always
    // answers 0.
    craft->protectedGroup = NoFlightGroup;
    const FlightGroupOrder* order = CurrentAiOrder();
    if (order == nullptr) return 0;
    const uint16_t found = SearchOrderSelections(ProtectedGroupSearch, *order);
    if (found != NoObject) craft->protectedGroup = ObjectFlightGroup(found);
    return 0;
}

namespace {

// Whether every group (other than the craft's, present at this difficulty)
// tied to the craft's group by `tied` has arrived, has no waves left and,
// when `gone` is asked, has no craft left in the flight.
template <typename Tied>
uint8_t EveryTiedGroup(Tied tied, bool gone) {
    // Answers 1 when no group is tied to the craft's own.
    const uint16_t own = AiContext.flightGroup;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup* group = GetFlightGroup(g);
        if (g == own || group == nullptr || !GroupPresentAtDifficulty(g) || !tied(*group, own)) continue;
        const FlightGroupStatusRecord& status = FlightGroupStatus[g];
        if (status.arrived == 0 || status.wavesLeft != 0) return 0;
        if (!gone) continue;
        for (uint16_t s = 0; s < CraftSlotCount; ++s) {
            if (ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == g) return 0;
        }
    }
    return 1;
}

}  // namespace

uint8_t ReturnsDone() {
    // Returning groups must also have no craft left in the flight.
    return EveryTiedGroup(
        [](const FlightGroup& g, uint16_t own) { return g.departsToMothership != 0 && g.departureMothership == own; },
        true);
}

uint8_t LaunchesDone() {
    // Launched groups need only have arrived with no waves left.
    return EveryTiedGroup(
        [](const FlightGroup& g, uint16_t own) { return g.arrivesByMothership != 0 && g.arrivalMothership == own; },
        false);
}

// These tables are indexed by SkillClass, 0 to 2; a higher class gives a longer gun range, more
// burst shots and wider alarm and clear ranges.
const std::array<uint32_t, 3> GunRangeTable = {24576, 32768, 40960};
const std::array<uint8_t, 3> BurstShotsTable = {3, 4, 5};
const std::array<uint32_t, 3> WarheadAlarmTable = {1024, 2048, 4096};
const std::array<uint32_t, 3> TailAlarmTable = {8192, 12288, 16384};
const std::array<uint32_t, 3> ThreatClearTable = {32768, 49152, 57344};
// Indexed by the top three bits of a relative bearing. Code 0 covers entries 0 and 7, code 2
// covers entries 3 and 4, and code 1 the rest.
const std::array<uint8_t, 8> BearingCodeTable = {0, 1, 1, 2, 2, 1, 1, 0};
const std::array<uint8_t, 4> SideEvasionTable = {13, 14, 15, 3};
const std::array<uint8_t, 8> TailEvasionTable = {1, 4, 1, 3, 1, 4, 15, 4};

// For example, a relative bearing of 0x9000 shifts to 4, which gives code 2; 0x2100 shifts to 1,
// which gives code 1.
uint8_t BearingCode(Angle16 relativeBearing) { return BearingCodeTable[static_cast<uint16_t>(relativeBearing) >> 13]; }

void ResetAiConditionTable() { AiConditionTable = kRoutines; }
