// A capital ship under attack, flown frame by frame through the systems,
// collision, object, dust and animation passes: its components wear out
// and blow up at their centres, its turrets answer with heavy and ion
// bolts, a dying fighter sheds debris and blasts, every explosion plays its
// frames and frees its slot, the dust stays around the player; the flight
// runs alike twice.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/sim/collide.h"
#include "game/sim/explode.h"
#include "game/sim/motion.h"
#include "game/sim/partanim.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"
#include "tools/lib/flighthash.h"

namespace {

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

constexpr WorldVec kShipAt = {0, 6000, 0};

// The hull, two engine blocks behind it (worn first, destroyable) and a
// turret on top.
tools::Model Carrier() {
    tools::Model model;
    model.size = 6000;
    model.scaleShift = 1;
    model.meshes = {tools::BoxMesh({-200, -1000, -200}, {200, 1000, 200}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-150, 1000, -150}, {-10, 1200, 150}, kMeshFlatOriented, 2),
                    tools::BoxMesh({10, 1000, -150}, {150, 1200, 150}, kMeshFlatOriented, 2),
                    tools::BoxMesh({-60, -60, 200}, {60, 60, 300}, kMeshFlatOriented, 3)};
    tools::ModelPart hull;
    hull.lods = {{0x7FFFFFFF, 0}};
    model.parts.push_back(hull);
    for (size_t m : {1u, 2u}) {
        tools::ModelPart engine;
        engine.kind = 4;
        engine.damageFlags = 3;
        engine.lods = {{0x7FFFFFFF, m}};
        model.parts.push_back(engine);
    }
    tools::ModelPart turret;
    turret.kind = kTurretPartKind;
    turret.lods = {{0x7FFFFFFF, 3}};
    turret.pivot = tools::ModelPivot{};
    model.parts.push_back(turret);
    return model;
}

// A fighter of a body, two wings and a burning tail, all but the body
// breaking off.
tools::Model Fighter3() {
    tools::Model model;
    model.size = 400;
    model.scaleShift = 1;
    model.meshes = {tools::BoxMesh({-20, -60, -10}, {20, 60, 10}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-100, 0, -5}, {-20, 40, 5}, kMeshFlatOriented, 1),
                    tools::BoxMesh({20, 0, -5}, {100, 40, 5}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-5, 40, 10}, {5, 60, 40}, kMeshFlatOriented, 1)};
    const std::pair<uint16_t, uint8_t> parts[] = {{1, 0}, {2, 2}, {2, 2}, {3, 2}};
    for (size_t k = 0; k < 4; ++k) {
        tools::ModelPart part;
        part.kind = parts[k].first;
        part.damageFlags = parts[k].second;
        part.lods = {{0x7FFFFFFF, k}};
        model.parts.push_back(part);
    }
    return model;
}

struct FightLog {
    std::vector<uint64_t> hashes;
    std::vector<WorldVec> componentBlasts;  // where the 129s of the carrier appeared
    std::set<uint8_t> turretBolts;
    int explosionsMade = 0;
    int explosionsEnded = 0;
    int debrisPieces = 0;
    int blasts = 0;
    bool dustAway = false;  // a dust particle more than 2600 from the player after the first second
};

class CapitalFight : public CombatScene {
protected:
    void Stage() {
        Group(0, 1, 0);    // the player
        Group(1, 1, 0);    // the attackers
        Group(2, 41, 2);   // the carrier
        Group(3, 2, 2);    // the dying fighter
        LoadShape(FlightGroupObjectType(2), Carrier());
        LoadShape(FlightGroupObjectType(3), Fighter3());
        ObjectType[FlightGroupObjectType(3)].radius = 300;
        ObjectType[FlightGroupObjectType(2)].radius = 3000;

        Fighter(0, 0, V(0, -3000, 0));
        MakePlayer(0);
        SpaceDustOption = 1;

        CraftState& attacker = Fighter(1, 1, V(0, 2000, 0), 100);
        ArmLasers(1, 137, 4);
        attacker.targetId = 4;
        attacker.fireMode[0] = 3;
        attacker.burstShots[0] = 12;
        attacker.laserPower = 2;

        CraftState& ship = Fighter(4, 2, kShipAt);
        std::fill(std::begin(ship.componentStrength), std::end(ship.componentStrength), 255);
        ship.componentStrength[1] = 2;
        ship.componentStrength[2] = 2;
        ship.frontShield = 30000;
        ship.hullStrengthA = ship.hullStrengthB = 60000;
        ship.aiState = 3;
        ship.skillFraction = 0xC000;
        CraftTypeRow& row = CraftType[ship.craftType];
        row.laserKind[0] = 145;
        row.firstLaserMount[0] = 0;
        row.lastLaserMount[0] = 1;
        row.laserMountCount[0] = 2;
        row.mounts[0] = CraftTypeMount{-40, 350, 0, 0xFF, 3};
        row.mounts[1] = CraftTypeMount{40, 350, 0, 0xFF, 3};
        ship.laserGroupCount = 0;
        ship.totalLaserMounts = 2;
        ship.mounts[0] = WeaponMount{2, 0, 0, 0, 1};  // the test sets the turrets' target
        ship.mounts[1] = WeaponMount{2, 30, 1, 0, 1};  // an ion turret

        CraftState& dying = Fighter(2, 3, V(3000, 4000, 0), 200);
        dying.status = 3;
        dying.componentState[4] = 2;
        ObjectTable[2].lifetime = 236 * 6;
        GeneralTimers[6] = 236;
    }

    FightLog Fly(int frames) {
        Stage();
        FightLog log;
        const WorldVec player = ObjectTable[0].position;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame == frames - 150) {
                // The turrets let go; what burns now burns out.
                CraftStates[4].mounts[0].lock = NoObject;
                CraftStates[4].mounts[1].lock = NoObject;
            }
            std::array<ObjectSlot, ObjectSlotCount> before = ObjectTable;
            UpdateFlightTimers();
            UpdatePlayerSystems();
            UpdateSpaceDust();
            ScanCollisions();
            UpdateObjects();
            AnimateObjectParts();
            for (uint16_t s = 0; s < ObjectSlotCount; ++s) {
                const ObjectSlot& was = before[s];
                const ObjectSlot& o = ObjectTable[s];
                const bool wasBlast = was.objectType >= 127 && was.objectType <= 132 && was.slotClass == 13;
                const bool isBlast = o.objectType >= 127 && o.objectType <= 132 && o.slotClass == 13;
                const bool fresh = isBlast && (!wasBlast || was.objectType != o.objectType);
                if (fresh) ++log.explosionsMade;
                if (wasBlast && o.objectType == 0) ++log.explosionsEnded;
                if (fresh && o.objectType == 129 && s >= 96 && o.speed == ObjectTable[4].speed)
                    log.componentBlasts.push_back(o.position);
                if (was.objectType == 0 && o.objectType == 89) ++log.debrisPieces;
                if (was.objectType == 0 && (o.objectType == 133 || o.objectType == 134)) ++log.blasts;
                if (was.objectType == 0 && o.objectType != 0 && o.slotClass == 7 && o.ownerSlot == 4) log.turretBolts.insert(o.objectType);
            }
            if (frame > 60) {
                for (uint16_t s = FirstDustSlot; s < ObjectSlotCount; ++s) {
                    const ObjectSlot& d = ObjectTable[s];
                    if (ApproxDistance(d.position.x - player.x, d.position.y - player.y, d.position.z - player.z) > 2600)
                        log.dustAway = true;
                }
            }
            log.hashes.push_back(tools::FlightStateHash());
        }
        return log;
    }
};

TEST_F(CapitalFight, ComponentsBlowUpTurretsAnswerAndEveryExplosionEnds) {
    const FightLog first = Fly(700);
    const CraftState& ship = CraftStates[4];
    EXPECT_EQ(ship.componentState[1], 2);
    EXPECT_EQ(ship.componentState[2], 2);
    ASSERT_EQ(first.componentBlasts.size(), 2u);
    // The engine blocks' centres: model (-80 or 80, 1100, 0), behind the
    // ship (model y is its rear).
    for (const WorldVec& at : first.componentBlasts) {
        EXPECT_NEAR(std::abs(at.x), 80, 4);
        EXPECT_NEAR(at.y, kShipAt.y - 1100, 4);
        EXPECT_NEAR(at.z, 0, 4);
    }
    EXPECT_EQ(first.turretBolts, (std::set<uint8_t>{142, 145}));
    EXPECT_GE(first.debrisPieces, 3);
    EXPECT_GT(first.blasts, 0);
    EXPECT_GT(first.explosionsMade, 10);
    EXPECT_EQ(first.explosionsEnded, first.explosionsMade) << "every explosion freed by its animation";
    EXPECT_FALSE(first.dustAway);
    for (uint16_t s = FirstDustSlot; s < ObjectSlotCount; ++s) {
        EXPECT_GE(ObjectTable[s].objectType, 110);
        EXPECT_LE(ObjectTable[s].objectType, 113);
    }

    TearDown();
    SetUp();
    const FightLog second = Fly(700);
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t k = 0; k < first.hashes.size(); ++k) ASSERT_EQ(first.hashes[k], second.hashes[k]) << "frame " << k;
}

}  // namespace
