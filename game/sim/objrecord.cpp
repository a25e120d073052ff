/*
 * Converts the four object-table records to and from their fixed stored form. Each record type has
 * one Layout overload that names its fields in stored order to a visitor, and kLayout hands
 * whichever record it is given to the matching overload. The recordio helpers use that same walk
 * to size, write and read a record, so a record's field order is defined in one place. The
 * static_asserts tie each walk's total to the size constant the header publishes, and Validate
 * bounds each field that later serves as a table index.
 */
#include "game/sim/objrecord.h"

#include "game/sim/recordio.h"
#include "game/sim/types.h"

namespace {

// ------------------------------------------------------------------ layouts
// Each lists the record's fields in stored order; the stored offset of a
// field is the sum of the sizes before it (comments give some of them).

template <class V, class W>
constexpr void VecLayout(V& v, W& w) {
    // Components go x, y, z; the offsets noted in the layouts count 12 bytes per vector.
    v.field(w.x);
    v.field(w.y);
    v.field(w.z);
}

// The constraint accepts both const and mutable ObjectSlot, so one list serves writing from a
// const record and reading into a mutable one. Worked offset: heading follows 6 header bytes and
// two 12-byte vectors, 6 + 12 + 12 = 30. The walk totals 88 including the 4 trailing spare bytes.
template <class V, class R>
constexpr void Layout(V& v, R& s) requires std::is_same_v<std::remove_const_t<R>, ObjectSlot> {
    v.field(s.serial);
    v.field(s.status);
    v.field(s.slotClass);
    v.field(s.objectType);
    v.field(s.explosionSizeStep);
    VecLayout(v, s.position);  // 6
    VecLayout(v, s.previous);  // 18
    v.field(s.heading);        // 30
    v.field(s.pitch);
    v.field(s.roll);
    v.field(s.spin);
    v.field(s.speed);
    v.field(s.speedFraction);
    v.field(s.impactValue);
    v.field(s.lifetime);
    v.field(s.age);
    v.field(s.ownerSlot);  // 48
    v.field(s.ownerType);
    v.field(s.iff);
    v.field(s.colourScheme);
    v.field(s.flightGroup);
    v.field(s.animationCursor);
    v.field(s.debrisFlameIndex);
    v.field(s.forwardStale);  // 56
    // The pad byte after each stale flag puts forward at 56 + 1 + 1 = 58 and orient at 64 + 1 + 1
    // = 66.
    v.spare(1);
    v.field(s.forward);
    v.field(s.orientStale);  // 64
    v.spare(1);
    v.field(s.orient);  // 66
    v.spare(4);         // 84: the extension, derived from the slot index
}

// Each controller takes ten bytes, so the three controllers start at 112, 122 and 132.
template <class V, class C>
constexpr void ControllerLayout(V& v, C& c) {
    v.field(c.rate);
    v.field(c.scaleA);
    v.field(c.state);
    v.field(c.extra);
    v.field(c.target);
    v.field(c.scaleB);
}

// Accepts both const and mutable records, like the ObjectSlot layout. The two spare bytes after
// the skill fraction place pitchCommand at 1 + 1 + 2 + 2 = 6.
template <class V, class R>
constexpr void Layout(V& v, R& c) requires std::is_same_v<std::remove_const_t<R>, CraftState> {
    v.field(c.craftType);
    v.field(c.leader);
    v.field(c.skillFraction);
    v.spare(2);
    v.field(c.pitchCommand);  // 6
    v.field(c.headingCopy);
    v.field(c.targetSerial);  // 10: working storage
    v.field(c.savedTargetId);
    v.field(c.savedTargetSerial);
    v.field(c.savedTargetMark);
    v.field(c.dockingFlags);
    v.field(c.spinMarker);
    v.field(c.warningTimer);
    v.field(c.workingStorage);
    v.field(c.beamFlags);  // 26
    v.field(c.holdFire);
    v.field(c.orderStep);
    v.field(c.orderDone);
    v.field(c.orderCount);
    v.field(c.aiState);  // 35
    v.field(c.baseState);
    v.field(c.currentWaypoint);
    v.field(c.heldState);
    v.spare(1);
    v.field(c.decisionReload);  // 40
    v.field(c.decisionCountdown);
    v.field(c.targetId);  // 44
    v.field(c.targetComponent);
    VecLayout(v, c.targetPoint);  // 48
    v.field(c.commandedTarget);   // 60
    v.field(c.carriedObject);
    v.field(c.protectedGroup);
    v.spare(1);
    v.field(c.lastAttacker);  // 66
    v.field(c.bumpPartner);
    v.field(c.abortFlag);  // 70
    v.field(c.warheadsLaunched);
    v.field(c.hitsTaken);
    v.field(c.deliveriesReceived);
    v.field(c.handledCount);  // 74
    v.spare(1);
    v.field(c.handled);  // 76
    v.field(c.status);   // 96
    v.field(c.maneuver);
    v.field(c.maneuverPhase);
    v.spare(1);
    v.field(c.maneuverTimer);  // 100
    v.field(c.shortTimer);
    v.field(c.cruiseSpeed);  // 106
    v.field(c.cruiseWord);
    v.field(c.climbCommand);  // 110
    v.field(c.descentCommand);
    ControllerLayout(v, c.pitchController);    // 112
    ControllerLayout(v, c.rollController);     // 122
    ControllerLayout(v, c.headingController);  // 132
    v.field(c.formationNumber);                // 142
    v.field(c.formationSpacing);
    v.field(c.numberInGroup);
    v.spare(1);
    VecLayout(v, c.pendingShift);  // 146
    v.field(c.throttle);           // 158
    v.field(c.boostSwitch);
    v.field(c.hullDamage);
    v.field(c.hullStrengthB);
    v.field(c.hullStrengthA);
    v.field(c.secondaryPresent);  // 168
    v.field(c.secondaryWorking);
    v.field(c.primaryPresent);
    v.field(c.primaryWorking);
    v.field(c.jammingWord);  // 176
    v.field(c.jammingTimer);
    v.field(c.hitMarksByte);  // 180
    v.field(c.hitMarks);
    v.field(c.disabledMark);
    v.field(c.capturedMark);
    v.field(c.inspected);  // 184
    v.field(c.cargoState);
    v.field(c.cargoText);    // 186
    v.field(c.frontShield);  // 202
    v.field(c.rearShield);
    v.field(c.shieldPower);
    v.field(c.shieldBalance);
    v.field(c.laserGroupCount);  // 208
    v.field(c.laserPower);
    v.field(c.totalLaserMounts);
    v.field(c.laserKind);
    v.field(c.fireMode);
    v.field(c.burstShots);
    v.field(c.currentMount);
    v.spare(1);
    v.field(c.recharge);           // 220
    v.field(c.warheadGroupCount);  // 224
    v.field(c.warheadKind);
    v.field(c.fireSide);
    v.spare(1);
    v.field(c.warheadReload);  // 230
    v.field(c.lockTimer);
    v.field(c.beamKind);  // 236
    v.field(c.beamPower);
    v.field(c.beamEnergy);
    v.field(c.laserShots);  // 240
    v.field(c.laserHits);
    v.field(c.ionShots);
    v.field(c.ionHits);
    v.field(c.warheadsFired);
    v.field(c.warheadHits);
    // The 69 kill counters starting at 250 end at 319, and the spare byte after them brings
    // otherKills to 320.
    v.field(c.kills);  // 250
    v.spare(1);
    v.field(c.otherKills);          // 320
    // Each mount is stored field by field in 6 bytes, so the 16 mounts span offsets 322..417.
    for (auto& mount : c.mounts) {  // 322
        v.field(mount.kind);
        v.field(mount.charge);
        v.field(mount.ammunition);
        v.field(mount.reloadCount);
        v.field(mount.lock);
    }
    v.field(c.componentState);  // 418
    v.field(c.componentTurn);
    // The three 40-byte component arrays end the record at 418 + 120 = 538. view is left out of
    // the walk, so it is neither written nor read.
    v.field(c.componentStrength);
}

template <class V, class R>
constexpr void Layout(V& v, R& p) requires std::is_same_v<std::remove_const_t<R>, ProjectileInfo> {
    // homingLevel and one spare byte are followed by three words, 8 bytes in all.
    v.field(p.homingLevel);
    v.spare(1);
    v.field(p.targetComponent);
    v.field(p.targetId);
    v.field(p.launchSpeed);
}

template <class V, class R>
constexpr void Layout(V& v, R& s) requires std::is_same_v<std::remove_const_t<R>, StaticObject> {
    // There is no status, previous position or extension in this record. heading, pitch and roll
    // are single bytes at offsets 10, 11 and 12, and the walk totals 18.
    v.field(s.serial);
    v.field(s.slotClass);
    v.field(s.objectType);
    v.field(s.x);
    v.field(s.y);
    v.field(s.z);
    v.field(s.heading);
    v.field(s.pitch);
    v.field(s.roll);
    v.field(s.flightGroup);
    v.field(s.strength);
    v.field(s.animationCursor);
    v.field(s.fireControl);
}

// The layout of whichever record it is given.
constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };

// Compile-time check that each walk totals its published size. Changing a field's size, or adding
// or removing one without updating the constant, stops the build.
static_assert(StoredSizeOf<ObjectSlot>(kLayout) == ObjectSlotSize);
static_assert(StoredSizeOf<CraftState>(kLayout) == CraftStateSize);
static_assert(StoredSizeOf<ProjectileInfo>(kLayout) == ProjectileInfoSize);
static_assert(StoredSizeOf<StaticObject>(kLayout) == StaticObjectSize);

// A type value is usable as an index into arrays of ObjectTypeCount entries.
bool IsObjectType(uint16_t t) { return t < ObjectTypeCount; }

}  // namespace

// ------------------------------------------------------------------ validation

bool Validate(const ObjectSlot& slot) {
    // Checks only the fields that index a table: both type bytes, the slot class against
    // SlotClassRanges, and the colour scheme 0..2.
    return IsObjectType(slot.objectType) && IsObjectType(slot.ownerType) && slot.slotClass < SlotClassCount &&
           slot.colourScheme <= 2;
}

bool Validate(const CraftState& c) {
    // These counts appear only here: aiState and baseState must be below 69, maneuver below 31,
    // and each power setting must be 0..4.
    constexpr uint8_t kAiStates = 69;
    constexpr uint8_t kManeuvers = 31;
    constexpr uint8_t kPowerSettings = 5;
    if (c.craftType >= CraftTypeCount) return false;
    // 0xFF is the leader marker and passes; any other value must name a craft slot 0..31.
    if (c.leader >= CraftSlotCount && c.leader != 0xFF) return false;
    if (c.orderStep >= 3 || c.aiState >= kAiStates || c.baseState >= kAiStates) return false;
    if (c.currentWaypoint >= WaypointCount || c.maneuver >= kManeuvers) return false;
    if (c.handledCount >= HandledListLength) return false;
    // Each group count must be 0..2, but the loop below checks both groups' entries whatever the
    // counts, so unused entries must also hold in-range values.
    if (c.laserGroupCount > 2 || c.warheadGroupCount > 2 || c.totalLaserMounts > CraftMountCount) return false;
    if (c.shieldPower >= kPowerSettings || c.laserPower >= kPowerSettings || c.beamPower >= kPowerSettings)
        return false;
    for (int g = 0; g < 2; ++g) {
        if (c.currentMount[g] >= CraftMountCount) return false;
        if (!IsObjectType(c.laserKind[g]) || !IsObjectType(c.warheadKind[g])) return false;
    }
    // Every mount is checked, empty ones included; kind 0 passes.
    for (const WeaponMount& mount : c.mounts) {
        if (!IsObjectType(mount.kind)) return false;
    }
    return true;
}

// Level 0 means not homing; levels 1..6 are added to a homing group base to index the homing
// tables.
bool Validate(const ProjectileInfo& info) { return info.homingLevel <= 6; }

bool Validate(const StaticObject& object) {
    return IsObjectType(object.objectType) && object.slotClass < SlotClassCount;
}

// ------------------------------------------------------------------ writers and readers

bool WriteRecord(const ObjectSlot& slot, uint8_t* out, size_t size) { return WriteLaidOut(slot, out, size, kLayout); }
// Each writer and reader only routes its record through the shared layout; size checks and byte
// order are left to WriteLaidOut and ReadLaidOut.
bool WriteRecord(const CraftState& craft, uint8_t* out, size_t size) { return WriteLaidOut(craft, out, size, kLayout); }
bool WriteRecord(const ProjectileInfo& info, uint8_t* out, size_t size) {
    return WriteLaidOut(info, out, size, kLayout);
}
bool WriteRecord(const StaticObject& object, uint8_t* out, size_t size) {
    return WriteLaidOut(object, out, size, kLayout);
}

bool ReadRecord(const uint8_t* in, size_t size, ObjectSlot& slot) { return ReadLaidOut(in, size, slot, kLayout); }
bool ReadRecord(const uint8_t* in, size_t size, CraftState& craft) { return ReadLaidOut(in, size, craft, kLayout); }
bool ReadRecord(const uint8_t* in, size_t size, ProjectileInfo& info) { return ReadLaidOut(in, size, info, kLayout); }
bool ReadRecord(const uint8_t* in, size_t size, StaticObject& object) { return ReadLaidOut(in, size, object, kLayout); }
