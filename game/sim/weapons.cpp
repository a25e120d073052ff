/*
 * Runs the weapon, shield and power systems of every craft each frame, and creates the projectiles
 * they fire. UpdatePlayerSystems is the per-frame entry. It updates the player's warhead lock and
 * beam, recharges shields and lasers once per kTicksPerSecond ticks, counts down laser and warhead
 * timers, lets AI laser groups and turret mounts fire, and lets static objects fire. Player fire
 * goes FirePlayerWeapons, then FireLaserGroup or FireWeapon and FireMount, then SpawnProjectile;
 * FireFromStaticObject builds its own shot. The player globals below are shared across these calls
 * and cleared by ResetPlayerWeaponState. WarningState lets only one incoming-warhead warning
 * through.
 */
#include "game/sim/weapons.h"

#include <algorithm>

#include "game/flight/controls.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/flight/playerloss.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"

// ------------------------------------------------------------------ the weapon table

namespace {


// Serves as the recharge pass interval, the multiplier from a weapon's range to a projectile
// lifetime, and the divisor from lock timer to homing level.
constexpr uint16_t kTicksPerSecond = 236;

// General timers.
constexpr uint16_t kRechargeTimer = 6;
// This and the other timer constants are indexes into GeneralTimers, not durations.
constexpr uint16_t kWarningTimer = 9;
constexpr uint16_t kBeamTimer = 15;

// Lock ranges and times.
constexpr uint32_t kLockRange = 101805;
// Used only when the target is a craft slot of slot class 3 to 5.
constexpr uint32_t kLargeLockRange = 244332;
// At kTicksPerSecond ticks per second, 590 ticks is 2.5 seconds and 1180 ticks is 5 seconds.
constexpr int16_t kFastLockTicks = 590;
constexpr int16_t kLockTicks = 1180;
// Compared with the player's craft type, not the target's.
constexpr uint8_t kFastLockCraftType = 11;  // the craft type of object type 12

// The beam.
constexpr uint16_t kBeamDrainPeriod = 59;
// Every kBeamDrainPeriod ticks a running beam loses this much energy, floored at 0.
constexpr uint16_t kBeamDrain = 83;
// RechargePass clamps the player's beam energy to this ceiling.
constexpr uint16_t kMaxBeamEnergy = 9999;
// Starting value of the nearest-distance search, so only craft closer than this can be held.
constexpr uint32_t kBeamReach = 0x20000;
// Only this bit of beamFlags survives the per-frame clearing in UpdateBeam; the held bits are set
// again on the chosen target.
constexpr uint8_t kBeamOn = 0x80;
constexpr uint8_t kHeldByBeamOne = 0x01;
// A craft carrying this bit is skipped by the countdown in UpdatePlayerSystems, so its timers stop
// and it cannot fire.
constexpr uint8_t kHeldByBeamTwo = 0x02;

// Charges.
constexpr int32_t kMaxCharge = 127;
// A mount with at least this charge fires object type laserKind + 1 instead of laserKind.
constexpr uint8_t kChargedBoltCharge = 64;
// Turret mounts are not recharged; they fire through FireCapitalTurrets whenever they hold a lock.
constexpr uint8_t kTurretMount = 2;

// Reloads and recharges.
constexpr uint16_t kWarheadReload = 472;
// FireLaserGroup sets recharge to shots × 78 + 2, so two shots give 158 ticks. FireWeapon sets a
// warhead reload of 472 ticks.
constexpr uint16_t kRechargePerShot = 78;

// Messages and sounds.
constexpr uint16_t kSystemMessage = 24;
// Message 24 is shown with MessageParams set to a system name (launcher or laser group) followed
// by this tail.
constexpr uint16_t kSystemMessageTail = 25;
constexpr uint16_t kLauncherName = 31;
constexpr uint16_t kFirstLaserName = 29;
// The message shown is this value plus the number of warheads launched, so two shots give 108.
constexpr uint16_t kWarheadFiredMessage = 106;
constexpr uint16_t kIncomingMessage = 51;
constexpr uint16_t kBoostOffMessage = 212;
constexpr uint8_t kBoostOffSound = 108;
constexpr uint16_t kIncomingClip = 40;
constexpr uint16_t kIncomingReplyClip = 75;
// Loaded into GeneralTimers[kWarningTimer] when an incoming warning is raised.
constexpr uint16_t kIncomingWarningTicks = 1416;

// boostSwitch 0 means boost is on; this value switches it off.
constexpr uint16_t kBoostOff = 0xFFFF;
// Added to z after the static object's coordinates are scaled by 256.
constexpr uint16_t kStaticLaunchRise = 384;

// Floors at zero instead of wrapping.
uint16_t SubtractTicks(uint16_t value, uint16_t ticks) { return value > ticks ? value - ticks : 0; }

// Sums in 32 bits and caps at 0xFFFF. For example, 0xFFF0 + 0x20 gives 0xFFFF.
uint16_t AddSaturated(uint16_t value, uint32_t n) { return static_cast<uint16_t>(std::min<uint32_t>(value + n, 0xFFFF)); }

uint8_t AddSaturated8(uint8_t value, uint32_t n) { return static_cast<uint8_t>(std::min<uint32_t>(value + n, 0xFF)); }

// The mounts the laser groups take: 0 .. total laser mounts - 1.
uint16_t LaserMountLimit(const CraftState& craft) {
    // The cap keeps every mount loop inside the mounts array, whatever totalLaserMounts holds.
    return std::min<uint16_t>(craft.totalLaserMounts, CraftMountCount);
}

// Whether the mount range of a group lies inside the sixteen mounts.
bool ValidRange(uint8_t first, uint8_t last) { return first <= last && last < CraftMountCount; }

}  // namespace

uint8_t WeaponWarheadKind(uint16_t objectType) {
    const WeaponRow* row = GetWeaponRow(objectType);
    // A nonzero result marks the type as a warhead; bolts and unknown types give 0.
    return row != nullptr ? row->warheadKind : 0;
}

bool IsIonWeapon(uint16_t objectType) { return objectType == 141 || objectType == 142; }

// ------------------------------------------------------------------ state

uint16_t BeamTarget = 0xFFFF;
uint16_t PlayerTargetComponent = 0;
// 0 lets WarnIncomingWarhead speak; it is set to 1 after a warning. In this file only the reset
// clears it again.
uint8_t WarningState = 0;
uint16_t WarningSlot = 0;
// Values 0 and 1 select a group; any larger value blocks player firing and clears the lock.
uint8_t PlayerWeaponGroup = 0;
// When nonzero, the fire button launches warheads and UpdateWarheadLock runs.
uint8_t PlayerWarheadMode = 0;
// 0 no lock, 1 acquiring, 2 locked.
uint8_t LockState = 0;
// A nonzero value stops the beam.
uint8_t PlayerEjected = 0;
PlayerShotTotalsRecord PlayerShotTotals;

void ResetPlayerWeaponState() {
    BeamTarget = 0xFFFF;
    PlayerTargetComponent = 0;
    WarningState = 0;
    WarningSlot = 0;
    PlayerWeaponGroup = 0;
    PlayerWarheadMode = 0;
    LockState = 0;
    PlayerEjected = 0;
    PlayerShotTotals = {};
}

void ResetWeaponsState() { ResetPlayerWeaponState(); }

// ------------------------------------------------------------------ the per-frame pass

namespace {

// The ammunition checked is the sum over the group's first warhead mount and the mount after it.
// While the target stays in range and in sight, lockTimer grows by FrameTicks each frame.
void UpdateWarheadLock() {
    CraftState* craft = PlayerCraftState();
    ObjectSlot* player = PlayerSlot();
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (type == nullptr || PlayerWeaponGroup >= 2) {
        LockState = 0;
        return;
    }
    const uint8_t m = type->firstWarheadMount[PlayerWeaponGroup];
    uint32_t ammo = 0;
    if (m < CraftMountCount) ammo += craft->mounts[m].ammunition;
    if (m + 1 < CraftMountCount) ammo += craft->mounts[m + 1].ammunition;
    const uint16_t target = CurrentTarget;
    const ObjectSlot* targetSlot = GetObjectSlot(target);
    // Any failing check zeroes lockTimer, so the lock restarts from nothing on the next target.
    if (ammo == 0 || target == NoObject || !GetObjectPosition(target, 0)) {
        craft->lockTimer = 0;
        LockState = 0;
        return;
    }
    const WorldVec at = ObjectPos;
    const VectorAngles toTarget =
        VectorToAngles(Wrap32(int64_t{at.x} - player->position.x), Wrap32(int64_t{at.y} - player->position.y),
                       Wrap32(int64_t{at.z} - player->position.z));
    const bool large = target < CraftSlotCount && targetSlot != nullptr && targetSlot->slotClass >= 3 &&
                       targetSlot->slotClass <= 5;
    const uint32_t range = large ? kLargeLockRange : kLockRange;
    if (toTarget.distance < range && IsTargetInSights(target, 0) != 0) {
        // The clamp at MaxLockTimer keeps the int16_t timer from wrapping to a negative value.
        craft->lockTimer = static_cast<int16_t>(std::min<int32_t>(int32_t{craft->lockTimer} + FrameTicks, MaxLockTimer));
        const int16_t needed = PlayerRefs.craftType == kFastLockCraftType ? kFastLockTicks : kLockTicks;
        LockState = craft->lockTimer >= needed ? 2 : 1;
    } else {
        // Outside range or sight the timer decays by the frame's ticks instead of resetting. A
        // lock at 800 ticks lost for one 20-tick frame resumes from 780.
        craft->lockTimer = static_cast<int16_t>(std::max<int32_t>(int32_t{craft->lockTimer} - FrameTicks, 0));
        LockState = 0;
    }
}

// The beam runs only while the beam system works, the switch is on, energy is left and the pilot
// has not ejected. It holds the nearest craft-like object in the sights.
void UpdateBeam() {
    CraftState* craft = PlayerCraftState();
    const uint16_t player = PlayerRefs.slotIndex;
    const bool runs = craft != nullptr && (craft->primaryWorking & SystemBeam) != 0 &&
                      (craft->beamFlags & kBeamOn) != 0 && craft->beamEnergy > 0 && PlayerEjected == 0;
    if (!runs) {
        SetLockTone(0);
        BeamTarget = NoObject;
        return;
    }
    // When the timer has reached zero it is re-armed with kBeamDrainPeriod, and one drain step is
    // taken.
    if (GeneralTimers[kBeamTimer] == 0) {
        GeneralTimers[kBeamTimer] = kBeamDrainPeriod;
        craft->beamEnergy = SubtractTicks(craft->beamEnergy, kBeamDrain);
    }
    uint16_t best = NoObject;
    uint32_t nearest = kBeamReach;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& object = ObjectTable[s];
        if (object.objectType == 0 || s == player) continue;
        // Held bits are cleared on every occupied slot before the craft-like and sight filters, so
        // a craft that is no longer chosen is released.
        CraftStates[s].beamFlags &= kBeamOn;
        const ObjectTypeRow* row = GetObjectType(object.objectType);
        if (row == nullptr || (row->kindBits & KindCraftLike) == 0) continue;
        if (IsTargetInSights(s, 0) == 0) continue;
        const uint32_t d = ApproxObjectDistance(player, s);
        if (d < nearest) {
            nearest = d;
            best = s;
        }
    }
    BeamTarget = best;
    // The beam kind picks which held bit is set; only kHeldByBeamTwo stops the target's firing
    // countdown.
    if (best != NoObject) CraftStates[best].beamFlags |= craft->beamKind == 2 ? kHeldByBeamTwo : kHeldByBeamOne;
    SetLockTone(1);
}

// AI craft set their own power: shields by how full the front shield is,
// lasers by the mean charge of their mounts.
void ChoosePowerSettings(const CraftTypeRow& type, CraftState& craft) {
    // The shield ceiling is twice shieldStrength. An empty front shield, or a ratio below 0x4000,
    // asks for power 4; below the ceiling asks for 3; a full shield asks for 2.
    if ((craft.primaryPresent & SystemShields) != 0) {
        const uint32_t full = 2 * uint32_t{type.shieldStrength};
        if (craft.frontShield == 0 || RatioFrac16Wide(craft.frontShield, full) < 0x4000) {
            craft.shieldPower = 4;
        } else if (craft.frontShield < full) {
            craft.shieldPower = 3;
        } else {
            craft.shieldPower = 2;
        }
    }
    uint32_t sum = 0;
    uint32_t count = 0;
    for (uint16_t m = 0; m < LaserMountLimit(craft); ++m) {
        if (craft.mounts[m].kind == 0) continue;
        sum += craft.mounts[m].charge;
        ++count;
    }
    if (count == 0) return;
    const uint32_t mean = sum / count;
    // Mounts of kind 0 are left out of the mean; turret mounts count. Charges 20 and 100 give a
    // mean of 60, so laserPower is 3.
    craft.laserPower = mean < 32 ? 4 : mean < 96 ? 3 : 2;
}

// Power 2 is neutral. Shields gain 20 per power step above 2 and lose 20 per step below, and laser
// charge gains 2 per step.
void RechargeOnce(uint16_t slot, CraftState& craft, const CraftTypeRow& type) {
    if (!IsPlayerSlot(slot)) ChoosePowerSettings(type, craft);
    if ((craft.primaryWorking & SystemShields) != 0) {
        const int32_t amount = (int32_t{craft.shieldPower} - 2) * 20;
        if (amount != 0) {
            // shieldBalance 0 feeds the front shield and 2 the rear; any other value splits the
            // amount evenly. Power 4 gives +40, split as 20 and 20.
            if (craft.shieldBalance == 0) {
                ChargeShields(slot, 0, amount);
            } else if (craft.shieldBalance == 2) {
                ChargeShields(slot, 1, amount);
            } else {
                ChargeShields(slot, 0, amount / 2);
                ChargeShields(slot, 1, amount / 2);
            }
        }
    }
    const bool boost = craft.boostSwitch == 0;
    if ((craft.primaryWorking & SystemLaserRecharge) != 0) {
        // Boost costs 8 charge per pass. At laserPower 4 with boost on, the step is 4 − 8 = −4.
        const int32_t step = 2 * (int32_t{craft.laserPower} - 2) - (boost ? 8 : 0);
        for (uint16_t m = 0; m < LaserMountLimit(craft); ++m) {
            WeaponMount& mount = craft.mounts[m];
            if (mount.kind == 0 || mount.kind == kTurretMount) continue;
            mount.charge = static_cast<uint8_t>(std::clamp<int32_t>(int32_t{mount.charge} + step, 0, kMaxCharge));
        }
    }
    // Once every mount in the laser range is at zero charge, boost switches itself off with the
    // message and sound, for AI craft as for the player.
    if (boost) {
        bool charged = false;
        for (uint16_t m = 0; m < LaserMountLimit(craft); ++m) charged = charged || craft.mounts[m].charge > 0;
        if (!charged) {
            craft.boostSwitch = kBoostOff;
            ShowMessage(kBoostOffMessage);
            PlayObjectSound(kBoostOffSound, NoObject);
        }
    }
}

void RechargePass() {
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& object = ObjectTable[s];
        // Only live craft slots (status 0) of slot class 0 or 1 are recharged.
        if (object.objectType == 0 || object.status != 0 || object.slotClass > 1) continue;
        const CraftTypeRow* type = GetCraftType(CraftStates[s].craftType);
        if (type == nullptr) continue;
        RechargeOnce(s, CraftStates[s], *type);
    }
    CraftState* player = PlayerCraftState();
    if (player != nullptr && (player->primaryWorking & SystemBeam) != 0) {
        // Beam power above 2 adds 125 energy per step, and below 2 drains it. Power 4 adds 250,
        // clamped to 0 to 9999.
        const int32_t energy = int32_t{player->beamEnergy} + (int32_t{player->beamPower} - 2) * 125;
        player->beamEnergy = static_cast<uint16_t>(std::clamp<int32_t>(energy, 0, kMaxBeamEnergy));
    }
}

// Timers count down for every craft, but only AI groups fire here; player groups fire through
// FirePlayerWeapons.
void CountDownAndFire(uint16_t slot, CraftState& craft) {
    const uint16_t ticks = FrameTicks;
    const uint8_t groups = std::min<uint8_t>(craft.laserGroupCount, 2);
    for (uint8_t g = 0; g < groups; ++g) {
        craft.recharge[g] = SubtractTicks(craft.recharge[g], ticks);
        // A group fires when less than one frame of recharge remains and it has a fire mode set.
        if (IsPlayerSlot(slot) || craft.recharge[g] >= ticks || craft.fireMode[g] == 0) continue;
        if ((craft.primaryWorking & SystemLaserRecharge) != 0 && craft.status == 0) FireLaserGroup(slot, g);
        if (craft.burstShots[g] > 0) --craft.burstShots[g];
        // Added after FireLaserGroup has set recharge to shots × 78 + 2. The burst count still
        // drops even when the recharge system is down and nothing was fired.
        craft.recharge[g] = AddSaturated(craft.recharge[g], 2 * uint32_t{ticks});
        if (craft.burstShots[g] == 0) craft.fireMode[g] = 0;
    }
    // Turret mounts fire every frame they hold a lock, with no recharge check in this loop.
    for (uint16_t m = 0; m < LaserMountLimit(craft); ++m) {
        const WeaponMount& mount = craft.mounts[m];
        if (mount.kind == kTurretMount && mount.lock != NoObject) FireCapitalTurrets(slot, static_cast<uint8_t>(m), mount.lock);
    }
    for (uint16_t& reload : craft.warheadReload) reload = SubtractTicks(reload, ticks);
}

}  // namespace

// The lock is updated first and the beam second, because UpdateBeam sets the held bits that the
// countdown loop reads in the same frame.
void UpdatePlayerSystems() {
    if (PlayerWarheadMode != 0 && PlayerCraftState() != nullptr) UpdateWarheadLock();
    UpdateBeam();
    if (GeneralTimers[kRechargeTimer] == 0) {
        GeneralTimers[kRechargeTimer] = kTicksPerSecond;
        RechargePass();
    }
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& object = ObjectTable[s];
        CraftState& craft = CraftStates[s];
        if (object.objectType == 0 || object.status != 0) continue;
        // Jammed craft and craft held by the second beam kind get no countdown at all, so their
        // recharge and warhead timers stay frozen.
        if ((craft.beamFlags & kHeldByBeamTwo) != 0 || craft.jammingTimer != 0) continue;
        CountDownAndFire(s, craft);
    }
    // Only static objects of slot class 8 get a fire update.
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        if (StaticObjects[n].objectType != 0 && StaticObjects[n].slotClass == 8) UpdateStaticObjectFire(n);
    }
}

// The base ceiling is twice shieldStrength. At Difficulty 0 the player gets four times
// shieldStrength, iff 0 and 4 are scaled by FracMul32 with 0xA000, and iff 1 gets 1.5 times. With
// strength 100 the base is 200, the player gets 400, and iff 1 gets 300.
uint16_t ShieldLimit(uint16_t slot) {
    const CraftState* craft = GetCraftState(slot);
    const ObjectSlot* object = GetObjectSlot(slot);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (type == nullptr || object == nullptr) return 0;
    int64_t limit = 2 * int64_t{type->shieldStrength};
    if (Difficulty == 0) {
        if (IsPlayerSlot(slot)) {
            limit = 4 * int64_t{type->shieldStrength};
        } else if (object->iff == 0 || object->iff == 4) {
            limit = FracMul32(static_cast<uint32_t>(limit), 0xA000);
        } else if (object->iff == 1) {
            limit = limit * 3 / 2;
            if (limit > 0x7FFF) limit = 30000;
        }
    }
    // A shield past a signed 16-bit value would read as negative.
    return static_cast<uint16_t>(std::min<int64_t>(limit, 0x7FFF));
}

void ChargeShields(uint16_t slot, uint8_t side, int32_t amount) {
    CraftState* craft = GetCraftState(slot);
    if (craft == nullptr || GetCraftType(craft->craftType) == nullptr) return;
    const int64_t limit = ShieldLimit(slot);
    uint16_t& shield = side == 0 ? craft->frontShield : craft->rearShield;
    // The shield is read as signed, so a negative amount drains it to 0 at most. A ceiling of 0
    // pins the shield at 0.
    const int64_t value = int64_t{AsInt16(shield)} + amount;
    shield = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, limit));
}

// ------------------------------------------------------------------ firing

void FirePlayerWeapons() {
    // Fire is allowed only when less than one frame of reload or recharge would remain. Otherwise
    // the function returns without writing, because the countdown itself happens in
    // CountDownAndFire.
    CraftState* craft = PlayerCraftState();
    const uint16_t slot = PlayerRefs.slotIndex;
    const uint8_t g = PlayerWeaponGroup;
    if (craft == nullptr || g >= 2) return;
    const uint16_t ticks = FrameTicks;
    if (PlayerWarheadMode != 0) {
        const uint16_t r = SubtractTicks(craft->warheadReload[g], ticks);
        if (r >= ticks) return;
        craft->warheadReload[g] = r;
        if ((craft->primaryWorking & SystemLauncher) == 0) {
            MessageParams[0] = kLauncherName;
            MessageParams[1] = kSystemMessageTail;
            ShowMessage(kSystemMessage);
            return;
        }
        FireWeapon(slot, g);
        // FireWeapon has just set a reload of 472, so the group waits 472 plus this frame's ticks.
        craft->warheadReload[g] = AddSaturated(craft->warheadReload[g], ticks);
        return;
    }
    const uint16_t r = SubtractTicks(craft->recharge[g], ticks);
    if (r >= ticks) return;
    craft->recharge[g] = r;
    if ((craft->primaryWorking & SystemLaserRecharge) == 0) {
        // Message parameter 29 or 30 names laser group 0 or 1.
        MessageParams[0] = static_cast<uint16_t>(kFirstLaserName + g);
        MessageParams[1] = kSystemMessageTail;
        ShowMessage(kSystemMessage);
        return;
    }
    FireLaserGroup(slot, g);
    craft->recharge[g] = AddSaturated(craft->recharge[g], ticks);
}

// Fire mode 1 fires one mount and steps through the range, wrapping to the first. Mode 2 fires
// every other mount. Mode 3 fires all of them. Each shot spends mount charge, and the group's
// recharge is set from the shot count.
void FireLaserGroup(uint16_t slot, uint8_t g) {
    CraftState* craft = GetCraftState(slot);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (type == nullptr || g >= 2 || craft->holdFire != 0) return;
    const uint8_t first = type->firstLaserMount[g];
    const uint8_t last = type->lastLaserMount[g];
    if (!ValidRange(first, last)) return;

    uint8_t toFire[CraftMountCount];
    uint16_t count = 0;
    uint8_t& current = craft->currentMount[g];
    // A stale current mount, for example after the group's range changed, restarts at the first
    // mount.
    if (current < first || current > last) current = first;
    switch (craft->fireMode[g]) {
        case 1:
            toFire[count++] = current;
            current = current == last ? first : static_cast<uint8_t>(current + 1);
            break;
        // With mounts 0 to 3, the first call fires mounts 0 and 2 and sets current to 1; the next
        // call fires 1 and 3 and sets current back to 0.
        case 2: {
            const uint8_t old = current;
            current ^= 1;
            if (current < first || current > last) current = first;
            const uint16_t pairs = static_cast<uint16_t>((last - first + 1) / 2);
            for (uint16_t k = 0; k < pairs && old + 2 * k <= last; ++k) toFire[count++] = static_cast<uint8_t>(old + 2 * k);
            break;
        }
        case 3:
            for (uint16_t m = first; m <= last; ++m) toFire[count++] = static_cast<uint8_t>(m);
            break;
        default:
            break;
    }

    const bool player = IsPlayerSlot(slot);
    const uint8_t kind = craft->laserKind[g];
    uint16_t shots = 0;
    for (uint16_t k = 0; k < count; ++k) {
        WeaponMount& mount = craft->mounts[toFire[k]];
        if (mount.kind == 0 || mount.charge == 0) continue;
        const uint8_t type = static_cast<uint8_t>(kind + (mount.charge >= kChargedBoltCharge ? 1 : 0));
        if (GetWeaponRow(kind) == nullptr || GetWeaponRow(type) == nullptr) continue;
        const uint16_t shot = SpawnProjectile(slot, toFire[k], type);
        if (shot == NoObject) continue;
        // The player spends 4 charge per shot, or none with UnlimitedWarheadsOption; AI craft
        // spend 1.
        const uint8_t spent = player ? (UnlimitedWarheadsOption != 0 ? 0 : 4) : 1;
        mount.charge = static_cast<uint8_t>(mount.charge > spent ? mount.charge - spent : 0);
        // Only the first two shots of a volley play a sound.
        if (shots < 2) PlayWeaponSound(shot);
        if (ProjectileInfo* info = GetProjectileInfo(shot); info != nullptr) info->targetId = player ? CurrentTarget : craft->targetId;
        ++shots;
    }
    if (IsIonWeapon(kind)) {
        craft->ionShots = AddSaturated(craft->ionShots, shots);
        if (player) PlayerShotTotals.ionShots = AddSaturated(PlayerShotTotals.ionShots, shots);
    } else {
        craft->laserShots = AddSaturated(craft->laserShots, shots);
        if (player) PlayerShotTotals.laserShots = AddSaturated(PlayerShotTotals.laserShots, shots);
    }
    // The recharge is overwritten, not added to: no shots give 2 ticks, three shots give 236.
    craft->recharge[g] = static_cast<uint16_t>(shots * kRechargePerShot + 2);
}

// If the low bits of fireSide are 3, both mounts fire. Otherwise bit 7 picks the second mount, and
// FireMount flips that bit after each shot, so single shots alternate sides.
void FireWeapon(uint16_t slot, uint8_t g) {
    CraftState* craft = GetCraftState(slot);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (type == nullptr || g >= 2) return;
    const uint8_t m = type->firstWarheadMount[g];
    const uint8_t kind = craft->warheadKind[g];
    uint16_t shots = 0;
    bool failed = false;
    auto fire = [&](uint16_t mount) {
        if (mount >= CraftMountCount) return;
        const bool armed = craft->mounts[mount].ammunition != 0;
        if (FireMount(slot, static_cast<uint8_t>(mount), kind, g) != NoObject) {
            ++shots;
        } else if (armed) {
            // Only a mount that had ammunition and still failed to spawn a shot counts as a
            // failure; empty mounts are simply skipped.
            failed = true;
        }
    };
    if ((craft->fireSide[g] & 0x7F) == 3) {
        fire(m);
        fire(m + 1);
    } else {
        fire((craft->fireSide[g] & 0x80) != 0 ? m + 1 : m);
    }
    // The reload is set even when no shot left a mount.
    craft->warheadReload[g] = kWarheadReload;
    if (IsPlayerSlot(slot) && !failed) {
        MessageParams[0] = GetWeaponMessage(kind);
        // Without a failure the message still shows, with a shot count that may be 0.
        ShowMessage(static_cast<uint16_t>(kWarheadFiredMessage + shots));
    }
}

// A shot needs a mount of nonzero kind with ammunition. Group values of 2 or more skip both the
// side flip and the homing level.
uint16_t FireMount(uint16_t slot, uint8_t m, uint8_t type, uint16_t g) {
    CraftState* craft = GetCraftState(slot);
    if (craft == nullptr || m >= CraftMountCount) return NoObject;
    WeaponMount& mount = craft->mounts[m];
    if (mount.kind == 0 || mount.ammunition == 0) return NoObject;
    const uint16_t shot = SpawnProjectile(slot, m, type);
    if (shot == NoObject) return NoObject;
    const bool player = IsPlayerSlot(slot);
    if (g < 2) craft->fireSide[g] ^= 0x80;
    craft->warheadsFired = AddSaturated8(craft->warheadsFired, 1);
    if (player) PlayerShotTotals.warheadsFired = AddSaturated8(PlayerShotTotals.warheadsFired, 1);
    PlayWeaponSound(shot);
    // The ammunition count stays unchanged for the player when the unlimited option is set.
    if (!(player && UnlimitedWarheadsOption != 0)) --mount.ammunition;
    ProjectileInfo* info = GetProjectileInfo(shot);
    // The homing level is lockTimer divided by kTicksPerSecond, clamped to 0 to 6. A timer of 1180
    // gives level 5.
    if (g < 2) info->homingLevel = static_cast<uint8_t>(std::clamp<int32_t>(craft->lockTimer / kTicksPerSecond, 0, 6));
    info->targetId = player ? CurrentTarget : craft->targetId;
    info->targetComponent = player ? PlayerTargetComponent : craft->targetComponent;
    WarnIncomingWarhead(static_cast<uint16_t>(shot - ProjectileSlotFirst));
    return shot;
}

// The launcher's own orientation is refreshed here, so the shot takes the launcher's current axes.
uint16_t SpawnProjectile(uint16_t launcher, uint8_t m, uint8_t type) {
    ObjectSlot* from = GetObjectSlot(launcher);
    const CraftState* craft = GetCraftState(launcher);
    const CraftTypeRow* craftType = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    const WeaponRow* weapon = GetWeaponRow(type);
    if (from == nullptr || craftType == nullptr || weapon == nullptr || m >= CraftMountCount) return NoObject;
    // Player shots take slot class 6 and all other shots class 7. A full class yields NoObject
    // before any state changes.
    const uint16_t slot = AllocObjectSlot(IsPlayerSlot(launcher) ? 6 : 7);
    if (slot == NoObject) return NoObject;

    // The launch point, with the launcher's axes brought up to date.
    const CraftTypeMount& mount = craftType->mounts[m];
    // RotateToWorld receives the mount offset; WorldOffset is added to the launcher's position
    // right after to give the launch point.
    RotateToWorld(launcher, mount.side, mount.up, mount.forward);
    RefreshSlotOrientation(*from);
    const WorldVec launch = {Wrap32(int64_t{from->position.x} + WorldOffset.x),
                             Wrap32(int64_t{from->position.y} + WorldOffset.y),
                             Wrap32(int64_t{from->position.z} + WorldOffset.z)};

    ObjectSlot& shot = ObjectTable[slot];
    const ObjectSlot source = *from;
    shot = ObjectSlot{};
    shot.status = 1;
    shot.slotClass = IsPlayerSlot(launcher) ? 6 : 7;
    shot.objectType = type;
    shot.ownerSlot = launcher;
    shot.ownerType = source.objectType;
    shot.age = 1;
    shot.iff = source.iff;
    shot.flightGroup = source.flightGroup;
    shot.heading = source.heading;
    shot.pitch = source.pitch;
    shot.roll = source.roll;
    // Launcher speed and weapon speed are summed and wrapped to 16 bits.
    shot.speed = Wrap16(int32_t{source.speed} + weapon->speed);
    const uint32_t impact = uint32_t{source.speed} + weapon->impact;
    // If the sum passes 0xFFFF, the weapon's own impact is used alone: 0xFFF0 + 0x20 gives 0x20.
    shot.impactValue = impact > 0xFFFF ? weapon->impact : static_cast<uint16_t>(impact);
    shot.lifetime = static_cast<uint16_t>(weapon->range * kTicksPerSecond);
    shot.previous = launch;

    const uint8_t sourceClass = source.slotClass;
    // Warheads launched from slot classes 3 to 5 leave straight along z, up or down by the sign of
    // the mount's up offset, with their axes marked stale for recomputation.
    if (weapon->warheadKind != 0 && sourceClass >= 3 && sourceClass <= 5) {
        const bool up = mount.up >= 0;
        shot.position = launch;
        shot.position.z = Wrap32(int64_t{launch.z} + (up ? weapon->muzzleOffset : -int32_t{weapon->muzzleOffset}));
        shot.pitch = up ? 0 : 0x8000;
        shot.forwardStale = 1;
        shot.orientStale = 1;
    } else {
        // The forward components are Q15. A muzzle offset of 100 with forward[0] = 0x4000 moves x
        // by 100 × 16384 >> 15 = 50.
        const int64_t muzzle = weapon->muzzleOffset;
        shot.position = {Wrap32(launch.x + (muzzle * source.forward[0] >> 15)),
                         Wrap32(launch.y + (muzzle * source.forward[1] >> 15)),
                         Wrap32(launch.z + (muzzle * source.forward[2] >> 15))};
        std::copy(std::begin(source.forward), std::end(source.forward), shot.forward);
        std::copy(std::begin(source.orient), std::end(source.orient), shot.orient);
    }

    // The info is left with no target and homing level 0; FireLaserGroup, FireMount and
    // FireFromStaticObject fill it in afterwards.
    ProjectileInfo& info = *GetProjectileInfo(slot);
    info = ProjectileInfo{};
    info.homingLevel = 0;
    info.targetComponent = NoObject;
    info.targetId = NoObject;
    info.launchSpeed = shot.speed;
    return slot;
}

uint16_t FireFromStaticObject(uint16_t n, uint16_t target) {
    const StaticObject* object = GetStaticObject(n);
    const FlightGroup* group = object != nullptr ? GetFlightGroup(object->flightGroup) : nullptr;
    if (group == nullptr || object->objectType == 0) return NoObject;
    const uint8_t code = static_cast<uint8_t>(group->warheadCode);
    // An out-of-range warhead code gives type 0, which GetWeaponRow must reject for the function
    // to return NoObject.
    const uint8_t type = code < WarheadCodeCount ? WarheadObjectTypes[code] : 0;
    const WeaponRow* weapon = GetWeaponRow(type);
    if (weapon == nullptr) return NoObject;
    uint16_t slot = AllocObjectSlot(7);
    // When class 7 is full, the first class-7 slot holding a non-warhead, or a warhead of another
    // iff, is overwritten.
    if (slot == NoObject) {
        // Take over a bolt, or a warhead of another side.
        const SlotClassRange range = SlotClassRanges[7];
        for (uint16_t s = range.first; s < range.limit && slot == NoObject; ++s) {
            if (WeaponWarheadKind(ObjectTable[s].objectType) == 0 || ObjectTable[s].iff != group->iff) slot = s;
        }
        if (slot == NoObject) return NoObject;
    }
    ObjectSlot& shot = ObjectTable[slot];
    shot = ObjectSlot{};
    shot.status = 1;
    shot.slotClass = 7;
    shot.objectType = type;
    shot.age = 1;
    shot.ownerSlot = static_cast<uint16_t>(StaticIdBase + n);
    shot.ownerType = 0;
    shot.iff = group->iff;
    shot.flightGroup = object->flightGroup;
    shot.speed = weapon->speed;
    shot.impactValue = weapon->impact;
    shot.lifetime = static_cast<uint16_t>(weapon->range * kTicksPerSecond);
    // Static coordinates are scaled by 256 into world units, then the launch point is raised on z.
    shot.position = {int32_t{object->x} * 256, int32_t{object->y} * 256, int32_t{object->z} * 256 + kStaticLaunchRise};
    shot.previous = shot.position;
    shot.forwardStale = 1;
    shot.orientStale = 1;
    ProjectileInfo& info = *GetProjectileInfo(slot);
    info = ProjectileInfo{};
    info.launchSpeed = weapon->speed;
    const uint16_t r = GetRandom();
    // The homing level is random, from 3 to 6.
    info.homingLevel = static_cast<uint8_t>((r & 3) + 3);
    info.targetId = target;
    info.targetComponent = NoObject;
    WarnIncomingWarhead(static_cast<uint16_t>(slot - ProjectileSlotFirst));
    return slot;
}

// Takes an index relative to ProjectileSlotFirst. A PlayerRefs.slotIndex of 0xFF means there is no
// player to warn.
void WarnIncomingWarhead(uint16_t i) {
    if (i >= ProjectileInfoCount || PlayerRefs.slotIndex == 0xFF) return;
    // Only a projectile aimed at the player raises the warning, and only while no warning is
    // active.
    if (ProjectileInfos[i].targetId != PlayerRefs.slotIndex || WarningState != 0) return;
    ShowMessage(kIncomingMessage);
    PlaySpeechClip(kIncomingClip);
    PlaySpeechClip(kIncomingClip);
    // The callsign and the reply clip follow only when a craft of the player's side exists.
    if (AnyCraftOfPlayerSide() != 0) {
        SpeakCraftCallsign(PlayerRefs.slotIndex, 0);
        PlaySpeechClip(kIncomingReplyClip);
    }
    // The index is converted back to an absolute object slot for WarningSlot.
    WarningSlot = static_cast<uint16_t>(ProjectileSlotFirst + i);
    WarningState = 1;
    GeneralTimers[kWarningTimer] = kIncomingWarningTicks;
}
