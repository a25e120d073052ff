// The AI conditions on hand-built scenes: evasion, threat over, fire control
// with the warhead lock, leaders, aborts, collision courses and orders.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/flight/resources.h"
#include "game/sim/aicond.h"
#include "game/sim/aimove.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"
#include "tools/lib/demo_craft.h"

namespace {

class AiConditionTest : public CombatScene {
protected:
    // Runs condition n for the craft in `slot`.
    static uint8_t Run(uint16_t slot, uint8_t n) {
        SetAiContext(slot);
        return RunAiCondition(n);
    }
    // The same, with the craft flying its state's own maneuver (no evasion
    // running).
    static uint8_t RunOwn(uint16_t slot, uint8_t n) {
        SetAiContext(slot);
        AiContext.stateManeuver = CraftStates[slot].maneuver;
        return RunAiCondition(n);
    }

    // Our fighter in slot 0 (group 0, side 0) at the origin, flying along +y.
    static CraftState& Us(Frac16 skill = 0) {
        Group(0, 1, 0);
        Group(1, 1, 1);
        CraftState& c = Fighter(0, 0, {0, 0, 0});
        c.skillFraction = skill;
        c.pitchCommand = 0x4000;
        c.maneuver = ManeuverFlyRoute;
        c.aiState = 3;
        return c;
    }

    // A homing warhead of `type` aimed at `target` in projectile slot s.
    static void Warhead(uint16_t s, uint8_t type, WorldVec at, uint16_t target, uint8_t level = 3) {
        Shot(s, type, 1, at, at, target);
        ProjectileInfos[s - ProjectileSlotFirst].homingLevel = level;
    }

    // Warhead group 0 of a craft: `type` on mounts 0 and 1, `ammo` each.
    static void ArmWarheads(uint16_t slot, uint8_t type, uint8_t ammo = 4) {
        CraftState& craft = CraftStates[slot];
        CraftTypeRow& row = CraftType[craft.craftType];
        row.warheadKind[0] = type;
        row.firstWarheadMount[0] = 0;
        row.lastWarheadMount[0] = 1;
        row.warheadMountCount[0] = 2;
        craft.warheadGroupCount = 1;
        craft.warheadKind[0] = type;
        for (uint8_t m = 0; m < 2; ++m) {
            craft.mounts[m] = WeaponMount{type, 0, ammo, 0, NoObject};
            row.mounts[m] = CraftTypeMount{static_cast<int16_t>(m == 0 ? -40 : 40), 0, 80, 0xFF, 0};
        }
    }

    static uint16_t ShotsInFlight() {
        uint16_t n = 0;
        for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s)
            if (ObjectTable[s].objectType != 0) ++n;
        return n;
    }
};

TEST_F(AiConditionTest, AWarheadDeadAheadStartsABreakAwayAndFromElsewhereATurnToFaceIt) {
    struct Case {
        WorldVec at;
        uint8_t type;
        uint8_t maneuver;  // ManeuverFlyRoute: no reaction
    } cases[] = {
        {{0, 1000, 0}, 144, ManeuverBreakAway},
        {{1000, 0, 0}, 144, ManeuverFaceAttacker},
        {{-1000, 100, 0}, 144, ManeuverFaceAttacker},
        {{0, -1000, 0}, 144, ManeuverFaceAttacker},
        {{0, 2500, 0}, 144, ManeuverBreakAway},  // type 144: three times the alarm range
        {{0, 2500, 0}, 148, ManeuverFlyRoute},   // other warheads: 1024 at class 0
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        Fighter(1, 1, {0, 40000, 0});
        Warhead(50, k.type, k.at, 0);
        EXPECT_EQ(RunOwn(0, 2), 0);
        EXPECT_EQ(c.maneuver, k.maneuver) << k.at.x << "," << k.at.y;
        EXPECT_EQ(c.lastAttacker, k.maneuver == ManeuverFlyRoute ? NoTarget : 50);
        EXPECT_EQ(c.aiState, 3) << "the state stays";
    }
}

TEST_F(AiConditionTest, PursuersOfTheCraftsTail) {
    // A fighter 5000 behind, flying the same way: aimed at our tail.
    struct Case {
        bool player;
        uint8_t iff;
        uint8_t condition;
        bool picked;
    } cases[] = {
        {false, 1, 2, true},  {true, 1, 2, false},  // condition 2 never picks the player
        {true, 1, 31, true},  {false, 1, 31, true},  // 31: the side opposite ours, the player too
        {false, 2, 31, false}, {false, 2, 2, true},
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        Group(1, 1, k.iff);
        Fighter(1, 1, {0, -5000, 0}, 300);
        if (k.player) MakePlayer(1);
        RunOwn(0, k.condition);
        EXPECT_EQ(c.lastAttacker, k.picked ? 1 : NoTarget) << int(k.condition) << " player " << k.player;
    }
    // A pursuer off to the side is not aimed at us.
    Fresh();
    CraftState& c = Us();
    Fighter(1, 1, {6000, -5000, 0}, 300);
    RunOwn(0, 2);
    EXPECT_EQ(c.lastAttacker, NoTarget);
}

TEST_F(AiConditionTest, JinkAndWatchSlidesByTheSpeedOnlyWithAnAttacker) {
    CraftState& c = Us();
    c.cruiseSpeed = 1000;
    ObjectTable[0].speed = 1000;
    RunOwn(0, 31);
    EXPECT_EQ(c.pendingShift, WorldVec{}) << "no attacker, nothing";
    c.lastAttacker = 1;
    Fighter(1, 1, {0, -20000, 0});
    RunOwn(0, 31);
    for (int32_t v : {c.pendingShift.x, c.pendingShift.y, c.pendingShift.z}) {
        EXPECT_GE(std::abs(v), 0xFF);
        EXPECT_LE(std::abs(v), 0x200);
    }
}

TEST_F(AiConditionTest, EvasionsStartOnlyAsTheStatesOwnManeuver) {
    CraftState& c = Us();
    Fighter(1, 1, {0, 40000, 0});
    Warhead(50, 144, {0, 500, 0}, 0);
    SetAiContext(0);
    AiContext.stateManeuver = ManeuverAttackRun;  // an evasion runs
    EXPECT_EQ(RunAiCondition(2), 0);
    EXPECT_EQ(c.maneuver, ManeuverFlyRoute);
    EXPECT_EQ(c.lastAttacker, NoTarget);
}

TEST_F(AiConditionTest, ThreatOverByDistanceOrAShotNoLongerComing) {
    struct Case {
        uint16_t attacker;
        WorldVec at;
        uint16_t shotTarget;  // for a projectile attacker
        uint8_t over;
    } cases[] = {
        {1, {0, 30000, 0}, 0, 0},   // within 32768 at class 0
        {1, {0, 33000, 0}, 0, 1},
        {50, {0, 1000, 0}, 0, 0},   // still coming at us
        {50, {0, 1000, 0}, 1, 1},   // after somebody else
        {0x3802, {0, 0, 0}, 0, 1},  // a static attacker is over at once
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        Fighter(1, 1, k.attacker == 1 ? k.at : WorldVec{0, 90000, 0});
        if (k.attacker == 50) Warhead(50, 144, k.at, k.shotTarget);
        c.lastAttacker = k.attacker;
        c.maneuver = ManeuverWeave;
        SetAiContext(0);
        AiContext.stateManeuver = ManeuverFlyRoute;
        EXPECT_EQ(RunAiCondition(3), k.over) << k.attacker << " " << k.at.y;
        EXPECT_EQ(c.lastAttacker, k.over ? NoTarget : k.attacker);
    }
}

TEST_F(AiConditionTest, GunsFireWithinTheGunRangeLessTheTargetsHeadingShare) {
    struct Case {
        Angle16 targetHeading;
        int32_t distance;
        uint8_t mode;
    } cases[] = {
        {0, 8100, 3},       {0, 8300, 0},        // same heading: 24576 - 0x4000
        {0x3000, 16000, 2}, {0x3000, 16500, 0},  // within 0x5000: - 0x2000
        {0x8000, 24000, 1}, {0x8000, 24700, 0},  // head on: the whole range
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        c.baseState = 7;
        ArmLasers(0, 137, 2);
        c.targetId = 1;
        Fighter(1, 1, {0, k.distance, 0});
        ObjectTable[1].heading = k.targetHeading;
        Run(0, 5);
        EXPECT_EQ(c.fireMode[0], k.mode) << k.targetHeading << " at " << k.distance;
        EXPECT_EQ(c.burstShots[0], k.mode != 0 ? 3 : 0);
    }
}

TEST_F(AiConditionTest, IonGroupsFireOnlyUnderDisableOrders) {
    for (uint8_t base : {7, 19}) {
        Fresh();
        CraftState& c = Us();
        c.baseState = base;
        c.laserGroupCount = 2;
        c.laserKind[0] = 137;
        c.laserKind[1] = 0x8D;
        c.targetId = 1;
        Fighter(1, 1, {0, 3000, 0});
        Run(0, 5);
        EXPECT_EQ(c.fireMode[0], base == 19 ? 0 : 3);
        EXPECT_EQ(c.fireMode[1], base == 19 ? 3 : 0);
        c.targetId = 5;  // gone: every group stops
        Run(0, 5);
        EXPECT_EQ(c.fireMode[0] | c.fireMode[1], 0);
    }
}

TEST_F(AiConditionTest, TheWarheadLockBuildsOverDecisionsAndFiresOnTheSixth) {
    CraftState& c = Us(0x8000);  // skill class 1
    c.decisionReload = 236;
    c.maneuver = ManeuverWarheadRun;
    c.targetId = 1;
    ArmWarheads(0, 144);
    Fighter(1, 1, {0, 20000, 0});
    for (int k = 1; k <= 5; ++k) {
        Run(0, 5);
        EXPECT_EQ(c.lockTimer, 177 * k);
        EXPECT_EQ(c.warheadsLaunched, 0);
    }
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 1) << "at 1062, past 944";
    EXPECT_EQ(ShotsInFlight(), 1u);
    EXPECT_EQ(c.lockTimer, 0) << "a fighter target resets the lock";

    // Off the nose (in a new run): the lock falls by a whole decision, not
    // below 0.
    c.warheadsLaunched = 0;
    c.lockTimer = 500;
    ObjectTable[1].position = {8000, 20000, 0};
    Run(0, 5);
    EXPECT_EQ(c.lockTimer, 264);
    Run(0, 5);
    Run(0, 5);
    EXPECT_EQ(c.lockTimer, 0);
}

TEST_F(AiConditionTest, CapitalTargetsKeepTheLockButTakeTwoPerRunAndSixInFlight) {
    CraftState& c = Us();
    c.decisionReload = 236;
    c.maneuver = ManeuverWarheadRun;
    c.targetId = 1;
    ArmWarheads(0, 148, 10);
    Group(1, 26, 1);  // slot class 3
    Fighter(1, 1, {0, 60000, 0});
    c.lockTimer = 2000;
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 1);
    EXPECT_GT(c.lockTimer, 2000) << "kept and grown";
    c.warheadReload[0] = 0;
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 2);
    c.warheadReload[0] = 0;
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 2) << "two per run";

    // A new run, but six heavy warheads already fly at the target.
    for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s)
        ObjectTable[s].objectType = 0;
    c.warheadsLaunched = 0;
    for (uint16_t k = 0; k < 6; ++k) Warhead(static_cast<uint16_t>(60 + k), 148, {0, 30000, 0}, 1);
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 0);
    ObjectTable[65].objectType = 0;
    Run(0, 5);
    EXPECT_EQ(c.warheadsLaunched, 1);
}

TEST_F(AiConditionTest, DisableOrdersStopLaunchingAtShieldPlusAQuarterOfHullDamage) {
    // A heavy warhead's 15000 counts 937 against a class 4 target.
    struct Case {
        uint16_t shield, hull;
        bool lightInFlight;
        bool launches;
    } cases[] = {
        {900, 0, false, false},   {937, 0, false, false}, {938, 0, false, true},
        {900, 200, false, true},  {900, 144, false, false},
        {5000, 0, true, true},    {3900, 0, true, false},  // a flying 144 counts its whole 3000
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        c.baseState = 19;
        c.decisionReload = 236;
        c.maneuver = ManeuverWarheadRun;
        c.targetId = 1;
        c.lockTimer = 3000;
        ArmWarheads(0, 148);
        Group(1, 42, 1);  // slot class 4
        CraftState& victim = Fighter(1, 1, {0, 60000, 0});
        victim.frontShield = k.shield;
        victim.hullStrengthA = victim.hullStrengthB = 1000;
        victim.hullDamage = k.hull;
        if (k.lightInFlight) Warhead(70, 144, {0, 30000, 0}, 1);
        Run(0, 5);
        EXPECT_EQ(c.warheadsLaunched, k.launches ? 1 : 0) << k.shield << "/" << k.hull;
    }
}

TEST_F(AiConditionTest, APlayerLeaderLostMakesTheFirstWingmanLeadTheRest) {
    Group(0, 1, 1);
    for (uint16_t s = 0; s < 4; ++s) {
        CraftState& c = Fighter(s, 0, {int32_t(s) * 500, 0, 0});
        c.leader = s == 0 ? 0xFF : 0;
    }
    MakePlayer(0);
    CraftStates[0].hullDamage = CraftStates[0].hullStrengthB;
    CraftStates[0].targetId = 0x8005;
    CraftStates[0].currentWaypoint = 5;
    EXPECT_EQ(Run(2, 12), 1);
    EXPECT_EQ(CraftStates[2].leader, 0xFF);
    EXPECT_EQ(CraftStates[2].targetId, 0x8005);
    EXPECT_EQ(CraftStates[2].currentWaypoint, 5);
    EXPECT_EQ(CraftStates[1].leader, 2);
    EXPECT_EQ(CraftStates[3].leader, 2);
    EXPECT_EQ(Run(1, 12), 0) << "the new leader lives";
    EXPECT_EQ(Run(2, 12), 0) << "a leader has no leader to lose";

    // The leader alive and landing: decisions every quarter second.
    CraftStates[2].aiState = 49;
    EXPECT_EQ(Run(3, 12), 0);
    EXPECT_EQ(CraftStates[3].decisionReload, 59);
}

TEST_F(AiConditionTest, AbortCodes) {
    struct Case {
        uint8_t code;
        uint16_t hullDamage;
        uint16_t working;
        uint8_t hitMarks;
        uint16_t shields;
        uint8_t holds;
    } cases[] = {
        {4, 50, 0x3FF, 0, 100, 1}, {4, 49, 0x3FF, 0, 100, 0},  // exactly half of hull strength A
        {1, 0, 0x3FE, 0, 100, 1},  {1, 0, 0x3FF, 0, 100, 0},
        {2, 0, 0x3EF, 0, 100, 1},  {3, 0, 0x3F7, 0, 100, 1},
        {3, 0, 0x3FF, 0, 100, 0},  // warheads left
        {5, 0, 0x3FF, 1, 100, 1},  {5, 0, 0x3FF, 0, 100, 0},
        {0, 75, 0x3FF, 0, 0, 1},   {0, 74, 0x3FF, 0, 0, 0},  // any code: a fighter without shields at 3/4
        {0, 75, 0x3FF, 0, 1, 0},
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& c = Us();
        ArmWarheads(0, 144);
        Mission.groups[0].abortCondition = k.code;
        c.hullDamage = k.hullDamage;
        c.primaryWorking = k.working;
        c.hitMarks = k.hitMarks;
        c.frontShield = c.rearShield = k.shields;
        EXPECT_EQ(Run(0, 15), k.holds) << int(k.code) << " " << k.hullDamage;
        EXPECT_EQ(c.abortFlag, k.holds);
    }
}

TEST_F(AiConditionTest, TheLaunchApproachFailsWithoutAGroupToLaunch) {
    CraftState& c = Us();
    c.targetPoint = {0, 0, 0};
    Mission.groups[0].orders[0] = FlightGroupOrder{};
    Mission.groups[0].orders[0].code = 18;
    for (uint8_t b : {0, 3, 40}) {  // none, and groups at or above the count
        Mission.groups[0].orders[0].amountB = b;
        EXPECT_EQ(Run(0, 45), 0) << int(b);
    }
}

TEST_F(AiConditionTest, CollisionCoursesSplitOddAndEvenNumbersApart) {
    for (uint8_t number : {1, 2}) {
        Fresh();
        CraftState& c = Us();
        c.numberInGroup = number;
        c.pitchController.target = 0x4000;
        ObjectTable[0].speed = 1000;
        ObjectTable[0].heading = 0x1000;
        Group(2, 26, 0);
        Fighter(2, 2, {0, 1500, 0});
        ObjectTable[0].heading = 0;
        Run(0, 36);
        ASSERT_EQ(c.maneuver, ManeuverAvoidCollision) << "course to the corvette";
        EXPECT_EQ(c.headingController.target, number == 1 ? 0x4000 : 0xC000);
        EXPECT_EQ(c.pitchController.target, 0x8000);
        c.shortTimer = 5;
        EXPECT_EQ(Run(0, 36), 0);
        c.shortTimer = 0;
        EXPECT_EQ(Run(0, 36), 1);
    }
}

TEST_F(AiConditionTest, OrderStepsAndTheirCompletion) {
    // A platform (class 5) marks its order done but never holds.
    Group(0, 60, 0);
    CraftState& platform = Craft(0, 0, {0, 0, 0});
    Mission.groups[0].orders[0].code = 1;
    platform.baseState = 66;
    platform.maneuverTimer = 0;
    EXPECT_EQ(Run(0, 39), 0);
    EXPECT_EQ(platform.orderDone[0], 2);

    // A fighter holds when every order with a code is done.
    Fresh();
    CraftState& c = Us();
    c.baseState = 66;
    Mission.groups[0].orders[0].code = 1;
    EXPECT_EQ(Run(0, 39), 1);
    Mission.groups[0].orders[2].code = 9;
    EXPECT_EQ(Run(0, 39), 0) << "a later order is left";

    // The next combat order skips codes 18 and above, done or not.
    struct Case {
        uint8_t codes[3];
        uint8_t step;  // 0xFF: fails
    } cases[] = {
        {{2, 20, 9}, 2}, {{2, 7, 9}, 1}, {{2, 18, 0}, 0xFF}, {{2, 17, 0}, 1}, {{2, 6, 33}, 0xFF},
    };
    for (const Case& k : cases) {
        Fresh();
        CraftState& craft = Us();
        for (int i = 0; i < 3; ++i) Mission.groups[0].orders[i].code = k.codes[i];
        craft.orderDone[1] = 2;
        EXPECT_EQ(Run(0, 42), k.step != 0xFF);
        EXPECT_EQ(craft.orderStep, k.step != 0xFF ? k.step : 0);
        if (k.step != 0xFF) {
            EXPECT_EQ(craft.baseState, OrderLeaderState(k.codes[k.step]));
        }
    }
}

TEST_F(AiConditionTest, CommandedTargetsAreTakenDroppedOrCancelled) {
    CraftState& c = Us();
    Fighter(1, 1, {0, 5000, 0});
    c.commandedTarget = 1;
    EXPECT_EQ(RunOwn(0, 9), 1);
    EXPECT_EQ(c.targetId, 1);
    c.commandedTarget = 7;  // nobody there
    c.targetId = NoTarget;
    RunOwn(0, 9);
    EXPECT_EQ(c.commandedTarget, NoTarget);
    c.commandedTarget = CancelledCommand;
    RunOwn(0, 9);
    EXPECT_EQ(c.commandedTarget, CancelledCommand) << "left for the cancel condition";
    EXPECT_EQ(RunOwn(0, 34), 1);
    EXPECT_EQ(c.commandedTarget, NoTarget);
    EXPECT_EQ(c.targetId, NoTarget);
}

TEST_F(AiConditionTest, PointDefenceSkipsNearWarheadsAndReloadsForTwentyEvaluations) {
    Group(0, 26, 0);  // a corvette
    Group(1, 1, 1);
    CraftState& c = Fighter(0, 0, {0, 0, 0});
    ArmWarheads(0, 149);
    CraftType[c.craftType].lastWarheadMount[0] = 0;  // one mount
    Fighter(1, 1, {0, 200000, 0});
    auto shotAt = [](uint16_t target) {
        for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s)
            if (ObjectTable[s].objectType != 0 && ProjectileInfos[s - ProjectileSlotFirst].targetId == target) return s;
        return NoObject;
    };
    Warhead(60, 144, {0, 0x3000, 0}, 0);
    Run(0, 8);
    EXPECT_EQ(shotAt(60), NoObject) << "too near to shoot at";
    EXPECT_EQ(c.mounts[0].reloadCount, 0);

    ObjectTable[60].position = {0, 0x8000, 0};
    Run(0, 8);
    const uint16_t shot = shotAt(60);
    ASSERT_NE(shot, NoObject);
    EXPECT_GE(ProjectileInfos[shot - ProjectileSlotFirst].homingLevel, 3);
    EXPECT_LE(ProjectileInfos[shot - ProjectileSlotFirst].homingLevel, 6);
    EXPECT_EQ(c.mounts[0].reloadCount, 20);
    EXPECT_EQ(c.targetId, NoTarget) << "the craft's own target is put back";

    ObjectTable[shot].objectType = 0;
    for (int k = 0; k < 20; ++k) Run(0, 8);
    EXPECT_EQ(shotAt(60), NoObject);
    Run(0, 8);
    EXPECT_NE(shotAt(60), NoObject) << "the 21st evaluation fires";
}

TEST_F(AiConditionTest, TurretsLockOnAttackersAndOrderTargetsWithinReach) {
    Group(0, 26, 0);
    Group(1, 1, 1);
    CraftState& c = Fighter(0, 0, {0, 0, 0});
    c.totalLaserMounts = 2;
    for (uint8_t m = 0; m < 2; ++m) {
        c.mounts[m] = WeaponMount{2, 0, 1, 0, 0x1234};
        CraftType[c.craftType].mounts[m] = CraftTypeMount{0, 0, static_cast<int16_t>(m == 0 ? 100 : -100), 0xFF, 0};
    }
    CraftState& attacker = Fighter(1, 1, {0, 0x8000, 0});
    attacker.targetId = 0;
    attacker.maneuver = ManeuverAttackRun;
    Fighter(2, 1, {0, -0xF000, 0});
    Run(0, 6);
    EXPECT_EQ(c.mounts[0].lock, 1);
    EXPECT_EQ(c.mounts[1].lock, 1);
    EXPECT_EQ(c.mounts[0].ammunition, 0) << "no ion fire";

    // Without attackers: the order's targets by the mount, within 0x10000.
    attacker.maneuver = ManeuverFlyRoute;
    Mission.groups[0].orders[0] = FlightGroupOrder{};
    Mission.groups[0].orders[0].code = 7;
    Mission.groups[0].orders[0].kind3 = 5;  // by side
    Mission.groups[0].orders[0].value3 = 1;
    Mission.groups[0].orders[0].primaryJoin = 1;
    ObjectTable[1].position = {0, 0x10100, 0};
    Run(0, 6);
    EXPECT_EQ(c.mounts[0].lock, NoObject);
    Run(0, 7);
    EXPECT_EQ(c.mounts[0].lock, 2) << "the one within reach";
    EXPECT_EQ(c.mounts[1].lock, 2);

    c.baseState = 19;
    Run(0, 6);
    Run(0, 7);
    EXPECT_EQ(c.mounts[0].ammunition, 1) << "ion fire under disable orders";
}

// Turret and point-defence reach is ApproxDistance from the mount (the
// largest offset component plus a quarter of each of the others): off the
// axes it reaches about a quarter farther than the AI's measure by halves.
TEST_F(AiConditionTest, TurretAndPointDefenceReachOffTheAxes) {
    // A corvette at the origin with one turret and one point-defence mount,
    // both at its centre.
    auto corvette = [] {
        Fresh();
        Group(0, 26, 0);
        Group(1, 1, 1);
        CraftState& c = Fighter(0, 0, {0, 0, 0});
        c.totalLaserMounts = 1;
        c.mounts[0] = WeaponMount{2, 0, 0, 0, NoObject};
        CraftType[c.craftType].mounts[0] = CraftTypeMount{0, 0, 0, 0xFF, 0};
        return &c;
    };
    struct Reach {
        WorldVec at;
        bool inReach;
    };
    // Condition 6: below 0x10000, for the last attacker and for attackers.
    const Reach turret[] = {
        {{0xFFFF, 0, 0}, true},     {{0, 0, 0x10000}, false},   {{0xC000, 0xC000, 0}, true},
        {{0xD000, 0xD000, 0}, false}, {{0x8000, 0x8000, 0x8000}, true}, {{-0xC000, 0, 0xC000}, true},
    };
    for (const Reach& r : turret) {
        for (bool lastAttacker : {true, false}) {
            CraftState& c = *corvette();
            CraftState& enemy = Fighter(1, 1, r.at);
            if (lastAttacker) {
                c.lastAttacker = 1;
            } else {
                enemy.targetId = 0;
                enemy.maneuver = ManeuverAttackRun;
            }
            Run(0, 6);
            EXPECT_EQ(c.mounts[0].lock, r.inReach ? 1 : NoObject)
                << r.at.x << "," << r.at.y << "," << r.at.z << (lastAttacker ? " last attacker" : " attacker");
        }
    }
    // Condition 7: the order's targets at most 0x10000 from the mount.
    const Reach order[] = {
        {{0x10000, 0, 0}, true},      {{0x10001, 0, 0}, false},   {{0xC000, 0xC000, 0}, true},
        {{0xC000, 0, -0xC000}, true}, {{0xD000, 0xD000, 0}, false},
    };
    for (const Reach& r : order) {
        CraftState& c = *corvette();
        Mission.groups[0].orders[0] = FlightGroupOrder{};
        Mission.groups[0].orders[0].code = 7;
        Mission.groups[0].orders[0].kind3 = SelectGroup;
        Mission.groups[0].orders[0].value3 = 1;
        Mission.groups[0].orders[0].primaryJoin = 1;
        Fighter(1, 1, r.at);
        Run(0, 7);
        EXPECT_EQ(c.mounts[0].lock, r.inReach ? 1 : NoObject) << r.at.x << "," << r.at.y << "," << r.at.z;
    }
    // Condition 8: warheads farther than 0x4000 and nearer than 0x40000.
    const Reach defence[] = {
        {{0, 0x3000, 0}, false},        {{0x3000, 0x3000, 0}, false},   {{0x3400, 0x3400, 0}, true},
        {{0x30000, 0x30000, 0}, true},  {{0x34000, 0x34000, 0}, false}, {{0, 0x3FFFF, 0}, true},
    };
    for (const Reach& r : defence) {
        CraftState& c = *corvette();
        ArmWarheads(0, 149);
        CraftType[c.craftType].lastWarheadMount[0] = 0;
        CraftType[c.craftType].mounts[0] = CraftTypeMount{0, 0, 0, 0xFF, 0};
        Warhead(60, 144, r.at, 0);
        Run(0, 8);
        EXPECT_EQ(c.mounts[0].reloadCount, r.inReach ? 20 : 0) << r.at.x << "," << r.at.y << "," << r.at.z;
    }
}

// A hardpoint of a model as the flight's loader reads it: the stored
// (side, up, forward) halved.
std::array<int32_t, 3> ModelPoint(const tools::Model& model, uint8_t code) {
    for (const tools::ModelPart& part : model.parts)
        for (const tools::ModelHardpoint& h : part.hardpoints)
            if (h.code == code) return {h.side >> 1, h.up >> 1, h.forward >> 1};
    ADD_FAILURE() << "no hardpoint " << int(code);
    return {};
}

TEST_F(AiConditionTest, LandingTakesTheWholeFormationHomeOnce) {
    Group(0, 1, 0);
    Group(2, 45, 0);  // the mothership: a carrier, level along +y
    Mission.groups[0].departureMothership = 2;
    Mission.groups[0].departsToMothership = 1;
    Fighter(5, 2, {0, 50000, 0});
    // Its hangar points from its model, through the flight's loader.
    const tools::Model carrier = tools::DemoModel(45, false);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::ModelEncode(carrier, bytes, error)) << error;
    ScanModelHardpoints(bytes.data(), int32_t(bytes.size()), CraftStates[5].craftType, 45);
    const std::array<int32_t, 3> exit = ModelPoint(carrier, tools::kHardpointHangarExit);
    const std::array<int32_t, 3> ahead = ModelPoint(carrier, tools::kHardpointHangarDirection);
    // Side, up and forward of a level craft heading along +y.
    const WorldVec hangar = {exit[0], 50000 + exit[2], exit[1]};
    const WorldVec approach = {ahead[0], 50000 + ahead[2], ahead[1]};
    ASSERT_GT(ApproxDistance(hangar.x - approach.x, hangar.y - approach.y, hangar.z - approach.z), 0x400)
        << "the two points must lie apart for the landing to tell them";
    for (uint16_t s = 0; s < 4; ++s) {
        CraftState& c = Fighter(s, 0, {int32_t(s) * 300, 0, 0});
        c.leader = s == 0 ? 0xFF : 0;
        c.maneuver = s == 3 ? ManeuverAttackRun : ManeuverKeepFormation;
    }
    // Coming home the craft aim at the point ahead of the hangar, landing at
    // the hangar itself.
    EXPECT_EQ(Run(0, 4), 0);
    EXPECT_NEAR(CraftStates[0].targetPoint.x, approach.x, 2);
    EXPECT_NEAR(CraftStates[0].targetPoint.y, approach.y, 2);
    EXPECT_NEAR(CraftStates[0].targetPoint.z, approach.z, 2);
    EXPECT_EQ(Run(0, 21), 0);
    EXPECT_EQ(CraftStates[0].targetId, 5);
    EXPECT_NEAR(CraftStates[0].targetPoint.x, hangar.x, 2);
    EXPECT_NEAR(CraftStates[0].targetPoint.y, hangar.y, 2);
    EXPECT_NEAR(CraftStates[0].targetPoint.z, hangar.z, 2);
    for (int32_t off : {0x300, 0x200}) {
        ObjectTable[0].position = {hangar.x + off, hangar.y, hangar.z};
        EXPECT_EQ(Run(0, 21), 0);
        EXPECT_NE(ObjectTable[0].objectType, 0) << "at " << off << " only steering";
    }
    ObjectTable[0].position = {hangar.x + 0x1FF, hangar.y, hangar.z};
    Run(0, 21);
    for (uint16_t s = 0; s < 3; ++s) EXPECT_EQ(ObjectTable[s].objectType, 0) << s;
    EXPECT_NE(ObjectTable[3].objectType, 0) << "not in formation";
    EXPECT_EQ(FlightGroupStatus[0].countersA[EventLanded], 3);

    // No mothership left: hold, so that the program sends the craft away.
    Fresh();
    Group(0, 1, 0);
    Mission.groups[0].departureMothership = 40;  // no such group
    Mission.groups[0].departsToMothership = 1;
    Fighter(0, 0, {0, 0, 0});
    EXPECT_EQ(Run(0, 21), 1);
}

}  // namespace
