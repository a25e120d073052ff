// Damage: shields, hull, systems and components by attacker and class,
// ion shots, jamming, friendly fire, destruction and the player's loss,
// kills and hit statistics.
#include <gtest/gtest.h>

#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/render/random.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"

namespace {

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

class DamageScene : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        Group(0, 1, 1);  // the player's side
        Group(1, 1, 2);
    }
    // A target of craft code `code` in slot 1 that survives anything: its
    // shields as given, hull strengths at their top.
    CraftState& Target(int8_t code, uint16_t front = 0, uint16_t rear = 0) {
        Group(2, code, 2);
        CraftState& craft = Fighter(1, 2, V(0, 0, 0), 100);
        craft.frontShield = front;
        craft.rearShield = rear;
        craft.hullStrengthA = craft.hullStrengthB = 0xFFFF;
        return craft;
    }
    // An attacking shot in slot 48 with the given impact value.
    static uint16_t Hitter(uint16_t impact, uint8_t type = 137) {
        Fighter(2, 1, V(0, -5000, 0));
        ObjectSlot& shot = Shot(48, type, 2, V(0, 0, 0), V(0, 0, 0), 1);
        shot.impactValue = impact;
        return 48;
    }
};

TEST_F(DamageScene, DamageByAttackerAndClass) {
    struct Row {
        const char* name;
        int8_t code;  // 1 class 0, 41 class 3, 42 class 4, 60 class 5
        uint16_t attacker;
        uint16_t impact;
        uint16_t front, rear;
        uint8_t rearSide;
        uint16_t frontAfter, rearAfter, hull;
    };
    const Row rows[] = {
        {"partial shield hit", 1, 48, 300, 1000, 500, 0, 700, 500, 0},
        {"exact shield hit", 1, 48, 1000, 1000, 500, 0, 0, 500, 0},
        {"rear shield", 1, 48, 300, 1000, 500, 1, 1000, 200, 0},
        {"through the shield", 1, 48, 1500, 1000, 0, 0, 0, 0, 500},
        {"class 3 takes a quarter", 41, 48, 4000, 0, 0, 0, 0, 0, 1000},
        {"class 4 takes a sixteenth", 42, 48, 4000, 0, 0, 0, 0, 0, 250},
        {"class 5 takes a sixteenth", 60, 48, 4000, 0, 0, 0, 0, 0, 250},
        {"anonymous on class 0", 1, AnonymousAttacker, 0, 0, 0, 0, 0, 0, 0x7FFE},
        {"anonymous on class 3", 41, AnonymousAttacker, 0, 0, 0, 0, 0, 0, 0x7FFE},
        {"anonymous on class 4", 42, AnonymousAttacker, 0, 0, 0, 0, 0, 0, 0x2000},
        {"anonymous on class 5", 60, AnonymousAttacker, 0, 0, 0, 0, 0, 0, 0x2000},
        {"mine: four times its radius", 1, StaticIdBase + 2, 0, 0, 0, 0, 0, 0, 4 * 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetProgramState();
        Group(0, 1, 1);
        Group(1, 1, 2);
        CraftState& craft = Target(row.code, row.front, row.rear);
        if (row.attacker == 48) Hitter(row.impact);
        Static(2, 1, 75, 0, 0, 0);
        ApplyDamage(1, 0xFFFF, row.attacker, row.rearSide);
        EXPECT_EQ(craft.frontShield, row.frontAfter);
        EXPECT_EQ(craft.rearShield, row.rearAfter);
        EXPECT_EQ(craft.hullDamage, row.hull);
        EXPECT_EQ(craft.status, 0);
    }
}

TEST_F(DamageScene, IonShotsTakeSystemsInOrderAndDisable) {
    CraftState& craft = Target(1);
    craft.primaryPresent = craft.primaryWorking = 0x002 | 0x080 | 0x010;
    Hitter(400, 141);
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(craft.primaryWorking, 0x010);  // two of 200: ejection, then hyperdrive
    EXPECT_EQ(craft.hullDamage, 0);
    EXPECT_EQ(craft.disabledMark, 0);
    ObjectTable[48].impactValue = 1;
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(craft.primaryWorking, 0);
    EXPECT_EQ(craft.disabledMark, 1);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDisabled], 1);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDestroyed], 0);
    // A disabled craft takes no more from ion shots.
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDisabled], 1);
    // Object types 5..7 are finished off when disabled.
    ResetProgramState();
    Group(0, 1, 1);
    Group(1, 1, 2);
    CraftState& small = Target(5);
    small.primaryPresent = small.primaryWorking = 0x001;
    Hitter(200, 142);
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(ObjectTable[1].lifetime, 60);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDestroyed], 1);
    EXPECT_EQ(CraftStates[2].kills[small.craftType], 1);
}

TEST_F(DamageScene, ACraftIsDestroyedOnce) {
    CraftState& craft = Target(1);
    craft.hullStrengthA = 100;
    craft.hullStrengthB = 0xFFFF;
    Hitter(150);
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_TRUE(craft.status == 3 || craft.status == 4);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDestroyed], 1);
    EXPECT_EQ(CraftStates[2].kills[craft.craftType], 1);
    EXPECT_EQ(CraftKillCounters[craft.craftType][2], 1);  // the killer's side
    EXPECT_TRUE(Reported(98));
    // Dying, it still takes damage, but is not destroyed again.
    const uint16_t hull = craft.hullDamage;
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(craft.hullDamage, hull + 150);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDestroyed], 1);
    EXPECT_EQ(CraftStates[2].kills[craft.craftType], 1);

    // A craft of object types 5..7 that its disabling destroyed keeps its
    // craft status for its last 60 ticks; a hit in them that reaches its hull
    // strength does not destroy and count it again.
    ResetProgramState();
    Group(0, 1, 1);
    Group(1, 1, 2);
    CraftState& small = Target(5);
    small.hullStrengthA = 100;
    small.primaryPresent = small.primaryWorking = 0x001;
    Hitter(200, 142);
    ApplyDamage(1, 0xFFFF, 48, 0);
    ASSERT_EQ(ObjectTable[1].lifetime, 60);
    ASSERT_EQ(small.status, 0);
    ObjectTable[48].objectType = 137;
    ObjectTable[48].impactValue = 150;
    ApplyDamage(1, 0xFFFF, 48, 0);
    EXPECT_EQ(small.hullDamage, 150);
    EXPECT_EQ(FlightGroupStatus[2].countersA[EventDestroyed], 1);
    EXPECT_EQ(CraftStates[2].kills[small.craftType], 1);
    EXPECT_EQ(CraftKillCounters[small.craftType][2], 1);
}

TEST_F(DamageScene, DestroyedCraftTumbleOrBlowUp) {
    // A craft standing still blows up on the next frame; a large craft
    // dies slowly, spinning within its type's limit.
    struct {
        int8_t code;
        uint16_t speed;
    } rows[] = {{1, 0}, {41, 100}};
    for (const auto& row : rows) {
        ResetProgramState();
        Group(0, 1, 1);
        Group(1, 1, 2);
        CraftState& craft = Target(row.code);
        ObjectTable[1].speed = row.speed;
        craft.hullStrengthA = 10;
        ApplyDamage(1, 0xFFFF, AnonymousAttacker, 0);
        if (row.code == 1) {
            EXPECT_EQ(craft.status, 4);
            EXPECT_EQ(ObjectTable[1].lifetime, 1);
        } else {
            EXPECT_EQ(craft.status, 3);
            EXPECT_LT(ObjectTable[1].spin, 0);
            EXPECT_LE(-ObjectTable[1].spin, CraftType[craft.craftType].spinLimit);
            EXPECT_GE(ObjectTable[1].lifetime, 8 * 236);
            EXPECT_LE(ObjectTable[1].lifetime, 15 * 236);
        }
    }
}

// A fighter's model with a fin of kind 2 on each side (centres x = -100
// and x = 100) and a hull of kind 1.
tools::Model FinnedFighter() {
    tools::Model model;
    model.size = 280;
    model.scaleShift = 1;
    model.meshes = {tools::BoxMesh({-40, -100, -20}, {40, 100, 20}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-120, 0, -5}, {-80, 60, 5}, kMeshFlatOriented, 1),
                    tools::BoxMesh({80, 0, -5}, {120, 60, 5}, kMeshFlatOriented, 1)};
    for (size_t k = 0; k < 3; ++k) {
        tools::ModelPart part;
        part.kind = k == 0 ? 1 : 2;
        part.lods = {{0x7FFFFFFF, k}};
        model.parts.push_back(part);
    }
    return model;
}

TEST_F(DamageScene, TumblingCraftShedAFinAndSpinAwayFromIt) {
    // Without a model no piece breaks off: the craft spins negative and
    // keeps its heading. With fins, the fin of the drawn side breaks off
    // and the craft spins the other way, turned back by half the piece's turn.
    for (const bool finned : {false, true}) {
        SCOPED_TRACE(finned ? "finned" : "no model");
        bool tumbled = false;
        if (finned) LoadShape(FlightGroupObjectType(2), FinnedFighter());
        for (int skip = 0; skip < 8 && !tumbled; ++skip) {
            ResetRandomState();
            CraftState& craft = Target(1);
            ObjectTable[1].heading = 0x1000;
            craft.hullStrengthA = 10;
            for (int k = 0; k < skip; ++k) GetRandom();
            ApplyDamage(1, 0xFFFF, AnonymousAttacker, 0);
            if (craft.status != 3) continue;
            tumbled = true;
            const ObjectSlot& object = ObjectTable[1];
            EXPECT_NE(object.spin, 0);
            EXPECT_LE(std::abs(int32_t{object.spin}), CraftType[craft.craftType].spinLimit);
            EXPECT_GE(object.lifetime, 236);
            EXPECT_LE(object.lifetime, 16 * 236);
            if (!finned) {
                EXPECT_LT(object.spin, 0);
                EXPECT_EQ(object.heading, 0x1000);
                continue;
            }
            const bool left = craft.componentState[1] == 4;
            EXPECT_NE(left, craft.componentState[2] == 4);  // one fin, the drawn side's
            EXPECT_EQ(craft.componentState[0], 0);
            const int32_t turned = AsInt16(int32_t{object.heading} - 0x1000);
            if (left) {
                EXPECT_GT(object.spin, 0);
                EXPECT_GE(turned, 0x400);
                EXPECT_LT(turned, 0x800);
            } else {
                EXPECT_LT(object.spin, 0);
                EXPECT_LE(turned, -0x400);
                EXPECT_GT(turned, -0x800);
            }
        }
        EXPECT_TRUE(tumbled);
    }
}

TEST_F(DamageScene, FriendsShotByThePlayerTurnOnIt) {
    struct {
        uint8_t type;
        int turnsAfter;
    } rows[] = {{137, 5}, {143, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.type));
        ResetProgramState();
        Group(0, 1, 1);
        Group(1, 17, 1);  // of the player's side, slot class 1
        Fighter(0, 0, V(0, -5000, 0));
        MakePlayer(0);
        CraftState& friendly = Fighter(1, 1, V(0, 0, 0));
        friendly.frontShield = 60000;
        for (int k = 1; k <= row.turnsAfter; ++k) {
            Shot(32, row.type, 0, V(0, -600, 0), V(0, 600, 0), 1).impactValue = 1;
            ResolveProjectileHit(32, 1, 0xFFFF);
            EXPECT_EQ(friendly.lastAttacker, k < row.turnsAfter ? NoTarget : 0) << k;
        }
        EXPECT_NE(friendly.hitMarks & 0x80, 0);
    }
    // A hostile remembers the first launcher at once.
    ResetProgramState();
    Group(0, 1, 1);
    Group(1, 1, 2);
    Fighter(0, 0, V(0, -5000, 0));
    MakePlayer(0);
    CraftState& hostile = Fighter(1, 1, V(0, 0, 0));
    hostile.frontShield = 60000;
    Shot(32, 137, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ResolveProjectileHit(32, 1, 0xFFFF);
    EXPECT_EQ(hostile.lastAttacker, 0);
}

TEST_F(DamageScene, JammingWarheadsJamAndDoNoDamage) {
    Fighter(0, 0, V(0, -5000, 0));
    MakePlayer(0);
    ArmLasers(0, 137, 3, 100);
    CraftState& fighter = Target(1, 500);
    Shot(32, JammingWarheadType, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ResolveProjectileHit(32, 1, 0xFFFF);
    EXPECT_EQ(fighter.jammingTimer, 4720);
    EXPECT_EQ(fighter.frontShield, 500);
    EXPECT_EQ(ObjectTable[32].objectType, 129);
    // The timer does not wrap.
    fighter.jammingTimer = 0xFFFF - 100;
    Shot(32, JammingWarheadType, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ResolveProjectileHit(32, 1, 0xFFFF);
    EXPECT_EQ(fighter.jammingTimer, 0xFFFF - 100);
    // On the player it empties the laser mounts.
    Shot(48, JammingWarheadType, 1, V(0, -4000, 0), V(0, -5000, 0), 0);
    ResolveProjectileHit(48, 0, 0xFFFF);
    for (uint8_t m = 0; m < 3; ++m) EXPECT_EQ(CraftStates[0].mounts[m].charge, 0);
    EXPECT_TRUE(Shown(210));
}

TEST_F(DamageScene, ThePlayersLossByEjectionAndRescue) {
    struct {
        const char* name;
        bool ejection;
        bool enemyNear;
        uint8_t state;
    } rows[] = {
        {"ejected and rescued", true, false, 2},
        {"ejected, captured", true, true, 1},
        {"no ejection system", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetProgramState();
        Group(0, 1, 1);
        Group(1, 17, 0);  // slot class 1, an enemy side
        CraftState& player = Fighter(0, 0, V(0, 0, 0), 100);
        MakePlayer(0);
        player.hullStrengthA = 100;
        player.hullStrengthB = 0xFFFF;
        if (!row.ejection) player.primaryWorking &= ~SystemEjection;
        if (row.enemyNear) Fighter(1, 1, V(0, 2000, 0));
        MissionState = 0xFF;
        ApplyDamage(0, 0xFFFF, AnonymousAttacker, 0);
        EXPECT_EQ(MissionState, row.state);
        if (!row.ejection) {
            EXPECT_TRUE(ObjectTable[0].objectType == 127 || ObjectTable[0].objectType == 128);
            EXPECT_EQ(ObjectTable[0].slotClass, 13);
            EXPECT_EQ(player.status, 4);
        }
    }
}

TEST_F(DamageScene, HitsAreCountedByWeaponClass) {
    Fighter(0, 0, V(0, -5000, 0));
    MakePlayer(0);
    const uint8_t types[] = {137, 140, 141, 142, 143, 144, 148, 154, 145, 147};
    for (uint8_t t : types) {
        Shot(32, t, 0, V(0, 0, 0), V(0, 0, 0));
        RecordShotHit(32);
    }
    EXPECT_EQ(CraftStates[0].laserHits, 2);
    EXPECT_EQ(CraftStates[0].ionHits, 2);
    EXPECT_EQ(CraftStates[0].warheadHits, 4);
    EXPECT_EQ(PlayerShotTotals.laserHits, 2);
    EXPECT_EQ(PlayerShotTotals.ionHits, 2);
    EXPECT_EQ(PlayerShotTotals.warheadHits, 4);
    // A static launcher's shot counts for nobody.
    Shot(48, 137, StaticIdBase + 1, V(0, 0, 0), V(0, 0, 0));
    RecordShotHit(48);
    EXPECT_EQ(CraftStates[0].laserHits, 2);
}

TEST_F(DamageScene, KillsOfFriendsAndUnnamedVictims) {
    Fighter(0, 0, V(0, -5000, 0));
    MakePlayer(0);
    CraftState& friendly = Fighter(1, 0, V(0, 0, 0));
    RecordKill(0, 1);
    EXPECT_EQ(PlayerFriendlyKills, 1);
    EXPECT_TRUE(Shown(208));
    EXPECT_EQ(CraftKillCounters[friendly.craftType][1], 1);
    RecordKill(0, NoObject);
    EXPECT_EQ(CraftStates[0].otherKills, 1);
    // Static and anonymous killers credit nobody.
    RecordKill(StaticIdBase + 1, 1);
    RecordKill(AnonymousAttacker, 1);
    EXPECT_EQ(CraftKillCounters[friendly.craftType][1], 1);
    // Saturating bytes.
    CraftStates[0].kills[friendly.craftType] = 255;
    Group(1, 1, 2);
    Fighter(2, 1, V(0, 0, 0));
    RecordKill(0, 2);
    EXPECT_EQ(CraftStates[0].kills[friendly.craftType], 255);
}

}  // namespace
