// Weapons and craft systems: laser groups by fire mode and charge, bursts,
// warheads, projectiles and their slots, static launchers, the recharge
// pass, shields, the beam and the warhead lock.
#include <gtest/gtest.h>

#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/render/orient.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"

namespace {

// Runs the weapon code on a CombatScene holding two fighter groups, group 0 on side 1 and group 1
// on side 2, and checks shot slots, charges, timers and counters after each call. Lasers are fired
// through FireLaserGroup, FirePlayerWeapons or the bursts in UpdatePlayerSystems, and warheads
// through FireWeapon, FireMount and FireFromStaticObject. Each projectile takes an ObjectTable
// slot, 32 to 47 for the player and 48 to 79 for other craft, and its ProjectileInfos entry sits
// at slot − 32. UpdatePlayerSystems also runs the recharge pass gated by GeneralTimers[6], the
// beam gated by GeneralTimers[15], and the lock.
constexpr uint8_t kFighterCode = 1;
constexpr uint8_t kCorvetteCode = 41;

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// Adds the two fighter groups to the base scene, plus helpers that count live shots in a slot
// range and arm warhead group 0 of a craft.
class WeaponsScene : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        Group(0, kFighterCode, 1);
        Group(1, kFighterCode, 2);
    }
    // Counts the slots in [first, limit) with a non-zero object type, that is, the live shots in a
    // projectile range.
    static uint16_t LiveShots(uint16_t first, uint16_t limit) {
        uint16_t n = 0;
        for (uint16_t s = first; s < limit; ++s) n += ObjectTable[s].objectType != 0 ? 1 : 0;
        return n;
    }
    // Arms warhead group 0 of a craft: mounts m and m + 1 of type `type`.
    static void ArmWarheads(uint16_t slot, uint8_t type, uint8_t m, uint8_t ammunition) {
        CraftState& craft = CraftStates[slot];
        // Both the type row and the craft's own state get the group, and the type mounts get
        // positions: the first field is −30 for mount m and +30 for mount m + 1, up is −20 for
        // both, and the muzzle vertex is 0xFF as in the base table.
        CraftTypeRow& row = CraftType[craft.craftType];
        row.warheadKind[0] = type;
        row.firstWarheadMount[0] = m;
        row.lastWarheadMount[0] = static_cast<uint8_t>(m + 1);
        craft.warheadKind[0] = type;
        craft.warheadGroupCount = 1;
        for (uint8_t k = m; k < m + 2; ++k) {
            craft.mounts[k] = WeaponMount{type, 0, ammunition, 0, NoObject};
            row.mounts[k] = CraftTypeMount{static_cast<int16_t>(k == m ? -30 : 30), -20, 40, 0xFF, 0};
        }
    }
};

// Each row sets the charge, whether the craft is the player, and the unlimited-warheads option. At
// 64 the bolt is type 138 and at 63 it is 137. An AI shot costs 1 charge and a player shot 4, so
// 127 drops to 123 and 3 drops to 0. With the option set, the player pays nothing. Zero charge
// fires nothing but still sets the recharge to 2.
TEST_F(WeaponsScene, ChargeChoosesTheBoltAndFiringSpendsIt) {
    struct {
        uint8_t charge;
        bool player;
        uint8_t unlimited;
        uint8_t type;
        uint8_t after;
    } rows[] = {
        {64, false, 0, 138, 63}, {63, false, 0, 137, 62}, {127, true, 0, 138, 123},
        {3, true, 0, 137, 0},    {64, true, 1, 138, 64},  {0, false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "charge " << int(row.charge) << " player " << row.player);
        ResetProgramState();
        Group(0, kFighterCode, 1);
        Fighter(0, 0, V(0, 0, 0), 100);
        if (row.player) MakePlayer(0);
        ArmLasers(0, 137, 1, row.charge);
        CraftStates[0].fireMode[0] = 1;
        UnlimitedWarheadsOption = row.unlimited;
        FireLaserGroup(0, 0);
        // The first free slot of each range: 32 for the player, 48 for an AI craft.
        const uint16_t slot = row.player ? 32 : 48;
        EXPECT_EQ(ObjectTable[slot].objectType, row.type);
        EXPECT_EQ(CraftStates[0].mounts[0].charge, row.after);
        if (row.type == 0) {
            EXPECT_EQ(CraftStates[0].recharge[0], 2);
            continue;
        }
        const ObjectSlot& shot = ObjectTable[slot];
        // Player shots take slot class 6, and all other shots slot class 7.
        EXPECT_EQ(shot.slotClass, row.player ? 6 : 7);
        EXPECT_EQ(shot.ownerSlot, 0);
        // Both speed and impact come out 100 above the weapon row's values in this scene.
        EXPECT_EQ(shot.speed, 100 + GetWeaponRow(row.type)->speed);
        EXPECT_EQ(shot.impactValue, 100 + GetWeaponRow(row.type)->impact);
        // Lifetime is the weapon row's range times 236; a range of 10 would give 2360.
        EXPECT_EQ(shot.lifetime, GetWeaponRow(row.type)->range * 236);
        // The shot starts 2048 ahead of the mount, along +y.
        EXPECT_NEAR(shot.position.y - shot.previous.y, 2048, 2);
        // A shot sets the recharge to 80, 78 more than the 2 set when nothing fires.
        EXPECT_EQ(CraftStates[0].recharge[0], 78 + 2);
        EXPECT_EQ(CraftStates[0].laserShots, 1);
    }
}

// The launcher's angles change while its cached matrix and forward vector are marked stale. The
// shot must carry the matrix and forward vector that RefreshSlotOrientation computes from the new
// angles, with its own stale flag cleared, so it does not fly along the old cache.
TEST_F(WeaponsScene, ShotsTakeTheLaunchersAttitudeBroughtUpToDate) {
    Fighter(0, 0, V(0, 0, 0));
    ArmLasers(0, 137, 1, 100);
    ObjectSlot& launcher = ObjectTable[0];
    launcher.heading = 0x2000;
    launcher.pitch = 0x3000;
    launcher.roll = 0x1000;
    launcher.forwardStale = launcher.orientStale = 1;
    CraftStates[0].fireMode[0] = 1;
    FireLaserGroup(0, 0);
    ObjectSlot expected = launcher;
    // The stale flags are set again on the copy so that it is refreshed even if firing already
    // refreshed the launcher.
    expected.orientStale = expected.forwardStale = 1;
    RefreshSlotOrientation(expected);
    const ObjectSlot& shot = ObjectTable[48];
    EXPECT_EQ(shot.orientStale, 0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(shot.orient[k], expected.orient[k]) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(shot.forward[k], expected.forward[k]) << k;
    EXPECT_EQ(shot.roll, 0x1000);
}

TEST_F(WeaponsScene, FireModesWalkTheMounts) {
    Fighter(0, 0, V(0, 0, 0));
    ArmLasers(0, 137, 4, 100);
    CraftState& craft = CraftStates[0];
    // Returns the digits of the mounts that lost charge since the last call, then refills them and
    // empties the AI shot range so each call is read on its own.
    const auto fired = [&] {
        std::string s;
        for (uint8_t m = 0; m < 4; ++m) {
            if (craft.mounts[m].charge != 100) s += char('0' + m);
            craft.mounts[m].charge = 100;
        }
        for (uint16_t slot = 48; slot < 80; ++slot) ObjectTable[slot] = ObjectSlot{};
        return s;
    };
    // Dual fire, mode 2, alternates between mounts 0 and 2 and mounts 1 and 3. Single fire, mode
    // 1, carries on with the next mount in turn, and mode 3 fires all four.
    craft.fireMode[0] = 2;
    std::string dual;
    for (int k = 0; k < 3; ++k) {
        FireLaserGroup(0, 0);
        dual += fired() + " ";
    }
    EXPECT_EQ(dual, "02 13 02 ");
    craft.fireMode[0] = 1;
    std::string single;
    for (int k = 0; k < 5; ++k) {
        FireLaserGroup(0, 0);
        single += fired();
    }
    EXPECT_EQ(single, "12301");  // on from where the dual fire left off
    craft.fireMode[0] = 3;
    FireLaserGroup(0, 0);
    EXPECT_EQ(fired(), "0123");
    // laserShots counts every bolt: three dual volleys of two, five singles and one volley of
    // four, 15 in all.
    EXPECT_EQ(craft.laserShots, 2 + 2 + 2 + 5 + 4);
    // Hold fire: nothing.
    craft.holdFire = 1;
    FireLaserGroup(0, 0);
    EXPECT_EQ(fired(), "");
}

TEST_F(WeaponsScene, AFullProjectileRangeFiresNothingAndSpendsNothing) {
    Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, 5000, 0));
    MakePlayer(0);
    ArmLasers(0, 137, 4, 100);
    ArmLasers(1, 137, 4, 100);
    // Filling all sixteen player slots leaves the player no room. The volley keeps every charge
    // and counter, and the recharge is set to 2, the same as with no charge.
    for (uint16_t s = 32; s < 48; ++s) Shot(s, 137, 0, V(0, 0, 0), V(0, 0, 0));
    CraftStates[0].fireMode[0] = 3;
    FireLaserGroup(0, 0);
    for (uint8_t m = 0; m < 4; ++m) EXPECT_EQ(CraftStates[0].mounts[m].charge, 100);
    EXPECT_EQ(CraftStates[0].laserShots, 0);
    EXPECT_EQ(PlayerShotTotals.laserShots, 0);
    EXPECT_EQ(CraftStates[0].recharge[0], 2);
    // Other craft still fire into their own range.
    CraftStates[1].fireMode[0] = 3;
    FireLaserGroup(1, 0);
    EXPECT_EQ(LiveShots(48, 80), 4);
    EXPECT_EQ(CraftStates[1].laserShots, 4);
}

// Bursts are fired by UpdatePlayerSystems. A non-zero jamming timer holds them, and once it is
// cleared the two armed bursts on four mounts make eight bolts within 200 frames, after which the
// fire mode and burst count are back to 0.
TEST_F(WeaponsScene, ArmedBurstsFireUntilSpent) {
    Fighter(0, 0, V(0, 0, 0));
    ArmLasers(0, 137, 4, 127);
    CraftState& craft = CraftStates[0];
    craft.primaryWorking = craft.primaryPresent = 0x3FF & ~SystemShields;
    craft.fireMode[0] = 3;
    craft.burstShots[0] = 2;
    craft.jammingTimer = 100;
    UpdatePlayerSystems();
    EXPECT_EQ(LiveShots(48, 80), 0);  // jammed
    craft.jammingTimer = 0;
    for (int frame = 0; frame < 200; ++frame) UpdatePlayerSystems();
    EXPECT_EQ(LiveShots(48, 80), 8);
    EXPECT_EQ(craft.fireMode[0], 0);
    EXPECT_EQ(craft.burstShots[0], 0);
    // Without laser recharge an armed burst runs down without a shot.
    for (uint16_t s = 48; s < 80; ++s) ObjectTable[s] = ObjectSlot{};
    // Losing only SystemLaserRecharge lets the armed burst count down and clear its fire mode
    // without firing a bolt.
    craft.primaryWorking &= ~SystemLaserRecharge;
    craft.fireMode[0] = 3;
    craft.burstShots[0] = 2;
    for (int frame = 0; frame < 200; ++frame) UpdatePlayerSystems();
    EXPECT_EQ(LiveShots(48, 80), 0);
    EXPECT_EQ(craft.fireMode[0], 0);
}

TEST_F(WeaponsScene, ThePlayersFireButtonNamesALostSystem) {
    Fighter(0, 0, V(0, 0, 0));
    MakePlayer(0);
    ArmLasers(0, 137, 2, 100);
    CraftState& craft = CraftStates[0];
    craft.fireMode[0] = 1;
    FirePlayerWeapons();
    EXPECT_EQ(LiveShots(32, 48), 1);
    // The player's recharge after a shot is 80 plus FrameTicks, and further presses fire nothing
    // until it reaches 0.
    EXPECT_EQ(craft.recharge[0], 80 + FrameTicks);
    // Not again before the recharge runs out.
    FirePlayerWeapons();
    EXPECT_EQ(LiveShots(32, 48), 1);
    craft.recharge[0] = 0;
    // With the recharge at 0 but SystemLaserRecharge lost, the press fires nothing and instead
    // shows message 24 with parameters 29 and 25.
    craft.primaryWorking &= ~SystemLaserRecharge;
    FirePlayerWeapons();
    EXPECT_EQ(LiveShots(32, 48), 1);
    EXPECT_TRUE(Shown(24));
    EXPECT_EQ(MessageParams[0], 29);
    EXPECT_EQ(MessageParams[1], 25);
}

TEST_F(WeaponsScene, WarheadsAlternateHomeByTheLockAndWarnThePlayer) {
    Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, 20000, 0));
    MakePlayer(0);
    // The hostile holds a lock on component 3 of the player's craft. The warhead copies the target
    // and the component into its ProjectileInfos entry, takes one round from mount 4, and sets the
    // reload to 472.
    ArmWarheads(1, 143, 4, 2);
    CraftState& hostile = CraftStates[1];
    hostile.targetId = 0;
    hostile.targetComponent = 3;
    hostile.lockTimer = 2000;
    FireWeapon(1, 0);
    const ObjectSlot& first = ObjectTable[48];
    EXPECT_EQ(first.objectType, 143);
    EXPECT_EQ(ProjectileInfos[48 - 32].homingLevel, 6);  // 2000 / 236, at most 6
    EXPECT_EQ(ProjectileInfos[48 - 32].targetId, 0);
    EXPECT_EQ(ProjectileInfos[48 - 32].targetComponent, 3);
    EXPECT_EQ(hostile.mounts[4].ammunition, 1);
    EXPECT_EQ(hostile.warheadReload[0], 472);
    EXPECT_EQ(hostile.warheadsFired, 1);
    // The warning for the player.
    EXPECT_EQ(WarningState, 1);
    EXPECT_EQ(WarningSlot, 48);
    EXPECT_EQ(GeneralTimers[9], 1416);
    EXPECT_TRUE(Shown(51));
    // The next launch takes the other mount; the single-mount fire of the
    // AI does not home.
    FireWeapon(1, 0);
    EXPECT_EQ(hostile.mounts[5].ammunition, 1);
    // FireMount fires one given mount directly and returns the slot it used, here 50, after 48 and
    // 49. That shot gets homing level 0 even while the lock is held.
    EXPECT_EQ(FireMount(1, 4, 143, 0xFFFF), 50);
    EXPECT_EQ(ProjectileInfos[50 - 32].homingLevel, 0);
    // Both together.
    hostile.fireSide[0] = 3;
    FireWeapon(1, 0);
    EXPECT_EQ(hostile.mounts[4].ammunition, 0);
    EXPECT_EQ(hostile.mounts[5].ammunition, 0);
    EXPECT_EQ(LiveShots(48, 80), 4);
    EXPECT_EQ(hostile.warheadsFired, 4);
}

TEST_F(WeaponsScene, LargeCraftLaunchWarheadsVertically) {
    // Code 41 is passed through Group just like the fighter code. Raising mount 1's up value to 20
    // puts the two mounts on opposite sides in up, so they launch in opposite directions.
    Group(2, kCorvetteCode, 2);
    Fighter(2, 2, V(0, 0, 0));
    ArmWarheads(2, 151, 0, 1);
    CraftType[CraftStates[2].craftType].mounts[1].up = 20;
    CraftStates[2].fireSide[0] = 3;
    FireWeapon(2, 0);
    // Mount 0 (up -20) launches down, mount 1 up, 512 from the mount.
    EXPECT_EQ(ObjectTable[48].pitch, 0x8000);
    EXPECT_EQ(ObjectTable[48].position.z - ObjectTable[48].previous.z, -512);
    EXPECT_EQ(ObjectTable[49].pitch, 0);
    EXPECT_EQ(ObjectTable[49].position.z - ObjectTable[49].previous.z, 512);
}

TEST_F(WeaponsScene, StaticLaunchersTakeOverASlotWhenTheRangeIsFull) {
    // Warhead code 4 selects type 143. The fighter is made the player so the launch can set the
    // warning slot.
    Group(2, 75, 2).warheadCode = 4;  // 143
    Static(3, 2, 75, 10, 20, 30);
    Fighter(0, 0, V(0, 0, 0));
    MakePlayer(0);
    for (uint16_t s = 48; s < 80; ++s) Shot(s, 143, 1, V(0, 0, 0), V(0, 0, 0));
    // Every AI slot holds a warhead on iff 2, the static group's side, so the only slot that can
    // be taken is 60, which is turned into a bolt below.
    for (uint16_t s = 48; s < 80; ++s) ObjectTable[s].iff = 2;
    ObjectTable[60].objectType = 137;  // a bolt may be taken over
    EXPECT_EQ(FireFromStaticObject(3, 0), 60);
    const ObjectSlot& shot = ObjectTable[60];
    EXPECT_EQ(shot.objectType, 143);
    EXPECT_EQ(shot.ownerSlot, StaticIdBase + 3);
    // The shot starts at the static object's coordinates times 256, with z raised by 384, and it
    // homes at a level from 3 to 6.
    EXPECT_EQ(shot.position.z, 30 * 256 + 384);
    EXPECT_EQ(shot.previous.x, 10 * 256);
    EXPECT_GE(ProjectileInfos[60 - 32].homingLevel, 3);
    EXPECT_LE(ProjectileInfos[60 - 32].homingLevel, 6);
    EXPECT_EQ(WarningSlot, 60);
    // Every slot a warhead of the group's side: no shot.
    EXPECT_EQ(FireFromStaticObject(3, 0), NoObject);
    // A group without a warhead fires nothing.
    Mission.groups[2].warheadCode = 0;
    for (uint16_t s = 48; s < 80; ++s) ObjectTable[s] = ObjectSlot{};
    EXPECT_EQ(FireFromStaticObject(3, 0), NoObject);
}

// The front shield is charged far past any cap so that the cap can be read off. From a strength of
// 1000, the player gets 4000 on difficulty 0 and 2000 on difficulty 1; AI craft get 1250 on sides
// 0 and 4, 3000 on side 1 and 2000 on side 2. Charging adds and stops at 0, so +300 and then −400
// leaves 0.
TEST_F(WeaponsScene, ShieldLimitsByDifficultyAndSide) {
    struct {
        uint8_t difficulty;
        bool player;
        uint8_t iff;
        uint16_t limit;
    } rows[] = {
        {1, true, 1, 2000},  {0, true, 1, 4000},  {0, false, 0, 1250},
        {0, false, 4, 1250}, {0, false, 1, 3000}, {0, false, 2, 2000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "difficulty " << int(row.difficulty) << " iff " << int(row.iff));
        ResetProgramState();
        Group(0, kFighterCode, row.iff);
        Fighter(0, 0, V(0, 0, 0));
        if (row.player) MakePlayer(0);
        CraftType[CraftStates[0].craftType].shieldStrength = 1000;
        Difficulty = row.difficulty;
        ChargeShields(0, 0, 100000);
        EXPECT_EQ(CraftStates[0].frontShield, row.limit);
        ChargeShields(0, 1, 300);
        EXPECT_EQ(CraftStates[0].rearShield, 300);
        ChargeShields(0, 1, -400);
        EXPECT_EQ(CraftStates[0].rearShield, 0);
    }
}

// Shield power 4 split over front and rear gives 20 to each. Laser power 4 adds 4 to a mount at
// 120, and beam power 4 lifts the beam energy from 9990 to its cap of 9999. The pass then sets
// GeneralTimers[6] to 236 and does not run again until that timer is 0.
TEST_F(WeaponsScene, TheOnceASecondPassRechargesByThePowerSettings) {
    Fighter(0, 0, V(0, 0, 0));
    MakePlayer(0);
    ArmLasers(0, 137, 2, 120);
    CraftState& craft = CraftStates[0];
    CraftType[craft.craftType].shieldStrength = 1000;
    craft.shieldPower = 4;
    craft.shieldBalance = 1;  // split
    craft.laserPower = 4;
    craft.boostSwitch = 0xFFFF;
    craft.beamKind = 1;
    craft.beamPower = 4;
    craft.beamEnergy = 9990;
    UpdatePlayerSystems();
    EXPECT_EQ(craft.frontShield, 20);
    EXPECT_EQ(craft.rearShield, 20);
    EXPECT_EQ(craft.mounts[0].charge, 124);
    EXPECT_EQ(craft.beamEnergy, 9999);
    EXPECT_EQ(GeneralTimers[6], 236);
    // Not again within the second.
    UpdatePlayerSystems();
    EXPECT_EQ(craft.mounts[0].charge, 124);
    GeneralTimers[6] = 0;
    UpdatePlayerSystems();
    // The second pass adds 4 again but stops at 127.
    EXPECT_EQ(craft.mounts[0].charge, 127);
    // Boost drains the lasers and goes off when they are empty.
    craft.laserPower = 2;
    craft.boostSwitch = 0;
    craft.beamPower = 0;
    craft.beamEnergy = 100;
    for (auto& mount : craft.mounts) mount.charge = std::min<uint8_t>(mount.charge, 8);
    GeneralTimers[6] = 0;
    UpdatePlayerSystems();
    EXPECT_EQ(craft.mounts[0].charge, 0);
    EXPECT_EQ(craft.boostSwitch, 0xFFFF);
    EXPECT_TRUE(Shown(212));
    EXPECT_EQ(craft.beamEnergy, 0);
}

TEST_F(WeaponsScene, AHeldCraftStaysHeldUntilTheBeamRunsAgain) {
    Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, -3000, 0));  // behind the player: never in the cone
    MakePlayer(0);
    CraftState& player = CraftStates[0];
    player.beamKind = 1;
    player.beamEnergy = 0;
    player.beamFlags = 0x80;
    // Craft 1 keeps flag 0x01 from an earlier beam run, and only a run of the player's beam clears
    // it.
    CraftStates[1].beamFlags = 0x01;
    GeneralTimers[6] = 100;
    UpdatePlayerSystems();  // no energy: the beam does not run
    EXPECT_EQ(CraftStates[1].beamFlags, 0x01);
    EXPECT_EQ(BeamTarget, NoObject);
    player.beamEnergy = 500;
    UpdatePlayerSystems();
    // One run costs 83 energy and sets GeneralTimers[15] to 59. The beam does not run again while
    // that timer is set, so the energy stays put on the next update.
    EXPECT_EQ(player.beamEnergy, 500 - 83);
    EXPECT_EQ(GeneralTimers[15], 59);
    EXPECT_EQ(CraftStates[1].beamFlags, 0);  // not in the cone now
    UpdatePlayerSystems();
    EXPECT_EQ(player.beamEnergy, 500 - 83);  // once per 59 ticks
}

TEST_F(WeaponsScene, TheLockNeedsATargetAndAmmunition) {
    Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, -3000, 0));  // behind the player: never in the cone
    MakePlayer(0);
    ArmWarheads(0, 143, 4, 2);
    CraftState& craft = CraftStates[0];
    PlayerWarheadMode = 1;
    CurrentTarget = 1;
    craft.lockTimer = 30;
    // With warhead mode on and the target out of the cone, each update lowers the lock timer by
    // FrameTicks and drops LockState to 0. Ten more updates leave it at 0, never wrapping below.
    LockState = 1;
    UpdatePlayerSystems();  // out of the cone: the timer falls
    EXPECT_EQ(craft.lockTimer, 30 - FrameTicks);
    EXPECT_EQ(LockState, 0);
    for (int k = 0; k < 10; ++k) UpdatePlayerSystems();
    EXPECT_EQ(craft.lockTimer, 0);
    craft.lockTimer = 500;
    // With both warhead mounts empty, a lock timer of 500 is cleared in a single update.
    craft.mounts[4].ammunition = craft.mounts[5].ammunition = 0;
    UpdatePlayerSystems();
    EXPECT_EQ(craft.lockTimer, 0);
}

}  // namespace
