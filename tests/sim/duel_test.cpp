// A duel flown frame by frame through the systems, collision and object
// passes: a fighter's armed burst shoots a victim craft down while a second
// fighter's bolts strike a corvette's model; the flight runs alike twice.
#include <gtest/gtest.h>

#include <vector>

#include "game/flight/missionflight.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/motion.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"
#include "tools/lib/flighthash.h"

namespace {

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// The corvette: stern (component 1) 200..1000 behind the centre, bow
// (component 2) 200..1000 ahead, both worn down by hits first.
tools::Model Corvette() {
    tools::Model model;
    model.size = 4800;
    model.scaleShift = 1;
    model.meshes = {tools::BoxMesh({-200, 200, -200}, {200, 1000, 200}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-200, -1000, -200}, {200, -200, 200}, kMeshFlatOriented, 1)};
    tools::ModelPart stern;
    stern.lods = {{0x7FFFFFFF, 0}};
    stern.damageFlags = 3;
    tools::ModelPart bow;
    bow.lods = {{0x7FFFFFFF, 1}};
    bow.damageFlags = 3;
    model.parts = {stern, bow};
    return model;
}

struct DuelLog {
    std::vector<uint64_t> hashes;
    int firstHitFrame = -1;      // the victim's first hit
    int shieldsDownFrame = -1;   // its front shield gone
    int systemLostFrame = -1;    // a secondary system lost
    int destroyedFrame = -1;     // craft status no longer 0
    int explodedFrame = -1;      // its slot an explosion
    bool tumbled = false;        // craft status 3 seen
    int boltsFlying = 0;         // most bolts in flight at once
    int boltsExpired = 0;        // bolts gone without a hit
    int corvetteImpacts = 0;     // impact explosions on the corvette
    int32_t impactLowY = 0x7FFFFFFF, impactHighY = -0x7FFFFFFF;
};

class DuelScene : public CombatScene {
protected:
    void Stage() {
        Group(0, 1, 1);    // the attackers
        Group(1, 1, 2);    // the target, a fighter
        Group(2, 41, 2);   // the corvette, slot class 3
        LoadShape(FlightGroupObjectType(2), Corvette());

        CraftState& attacker = Fighter(0, 0, V(0, -5000, 0));
        ArmLasers(0, 137, 4);
        attacker.targetId = 1;
        attacker.fireMode[0] = 3;
        attacker.burstShots[0] = 8;

        CraftState& victim = Fighter(1, 1, V(0, 0, 0), 60);
        victim.frontShield = 1500;
        victim.hullStrengthA = 3000;
        victim.hullStrengthB = 1000;
        victim.secondaryPresent = victim.secondaryWorking = 0xFFFF;

        CraftState& gunner = Fighter(2, 0, V(300, 14000, 0));
        ArmLasers(2, 137, 4);
        gunner.targetId = 3;
        gunner.fireMode[0] = 1;
        gunner.burstShots[0] = 4;

        CraftState& corvette = Fighter(3, 2, V(300, 20000, 0));
        std::fill(std::begin(corvette.componentStrength), std::end(corvette.componentStrength), 255);
        corvette.frontShield = 8000;
        corvette.hullStrengthA = corvette.hullStrengthB = 40000;
        for (uint16_t s = 0; s < 4; ++s) CraftStates[s].laserPower = 2;
        GeneralTimers[6] = 236;
    }

    DuelLog Fly(int frames) {
        Stage();
        DuelLog log;
        std::vector<uint16_t> bolts;  // serials of the bolts seen in flight
        const CraftState& victim = CraftStates[1];
        for (int frame = 0; frame < frames; ++frame) {
            UpdateFlightTimers();
            UpdatePlayerSystems();
            std::array<uint8_t, ObjectSlotCount> before{};
            for (uint16_t s = 0; s < ObjectSlotCount; ++s) before[s] = ObjectTable[s].objectType;
            ScanCollisions();
            for (uint16_t s = ProjectileSlotFirst; s < 80; ++s) {
                const ObjectSlot& o = ObjectTable[s];
                if (before[s] == 137 || before[s] == 138) {
                    if (o.objectType == 131 && std::abs(o.position.x - 300) < 400 && o.position.y > 15000) {
                        ++log.corvetteImpacts;
                        log.impactLowY = std::min(log.impactLowY, o.position.y);
                        log.impactHighY = std::max(log.impactHighY, o.position.y);
                    }
                }
            }
            UpdateObjects();
            int flying = 0;
            for (uint16_t s = ProjectileSlotFirst; s < 80; ++s) {
                const uint8_t t = ObjectTable[s].objectType;
                if (t == 137 || t == 138) ++flying;
                if ((before[s] == 137 || before[s] == 138) && t == 0) ++log.boltsExpired;
            }
            log.boltsFlying = std::max(log.boltsFlying, flying);
            if (log.firstHitFrame < 0 && victim.hitMarks != 0) log.firstHitFrame = frame;
            if (log.shieldsDownFrame < 0 && victim.frontShield == 0) log.shieldsDownFrame = frame;
            if (log.systemLostFrame < 0 && victim.secondaryWorking != 0xFFFF) log.systemLostFrame = frame;
            if (log.destroyedFrame < 0 && victim.status != 0) log.destroyedFrame = frame;
            if (victim.status == 3) log.tumbled = true;
            if (log.explodedFrame < 0 && ObjectTable[1].slotClass == 13) log.explodedFrame = frame;
            log.hashes.push_back(tools::FlightStateHash());
        }
        return log;
    }
};

TEST_F(DuelScene, ABurstShootsACraftDownAndTheFlightRepeats) {
    const DuelLog first = Fly(800);
    const CraftState& victim = CraftStates[1];

    // Shields, then hull and systems, then the kill.
    ASSERT_GE(first.firstHitFrame, 0);
    EXPECT_GE(first.shieldsDownFrame, first.firstHitFrame);
    EXPECT_GT(first.systemLostFrame, first.shieldsDownFrame);
    EXPECT_GT(first.destroyedFrame, first.systemLostFrame);
    EXPECT_GE(victim.hullDamage, victim.hullStrengthA);
    EXPECT_TRUE(first.tumbled);
    EXPECT_GT(first.explodedFrame, first.destroyedFrame);
    EXPECT_EQ(CraftStates[0].kills[victim.craftType], 1);
    EXPECT_EQ(CraftKillCounters[victim.craftType][1], 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventHit], 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventDestroyed], 1);
    EXPECT_GE(CraftStates[0].laserHits, 6);
    EXPECT_EQ(CraftStates[0].laserShots, 32);
    EXPECT_EQ(CraftStates[0].fireMode[0], 0);

    // Bolts flew several at a time; those past the dead craft expired.
    EXPECT_GE(first.boltsFlying, 4);
    EXPECT_GT(first.boltsExpired, 0);

    // The corvette was struck on its stern's rear face (y = 20000 - 1000),
    // each bolt taking a quarter of its impact off the shield.
    EXPECT_EQ(first.corvetteImpacts, 4);
    EXPECT_NEAR(first.impactLowY, 19000, 4);
    EXPECT_NEAR(first.impactHighY, 19000, 4);
    EXPECT_EQ(CraftStates[3].frontShield, 8000 - 4 * (500 / 4));

    TearDown();
    SetUp();
    const DuelLog second = Fly(800);
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t k = 0; k < first.hashes.size(); ++k) ASSERT_EQ(first.hashes[k], second.hashes[k]) << "frame " << k;
}

}  // namespace
