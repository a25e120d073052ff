// Combat on model components and static objects: component damage, turret
// fire, the static objects' collisions, hits and drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/flight/missionflight.h"
#include "game/render/random.h"
#include "game/sim/collide.h"
#include "game/sim/component.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/training.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"

namespace {

// Builds a WorldVec inline so the scenes below can give positions in one expression.
WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// Craft code given to group 2 in Ship(); that group's object type then has its shape replaced by
// TurretShip().
constexpr uint8_t kCorvetteCode = 41;

// A hull box (component 1, never worn), a destroyable gun block
// (component 2) on top of it and a turret (component 3, kind 21) with its
// pivot above the hull.
tools::Model TurretShip() {
    // Model coordinates are treated as world coordinates by the position checks below, so the
    // block's centre is expected at z 250 and the turret top at z 400.
    tools::Model model;
    model.size = 4000;
    model.scaleShift = 1;
    // Mesh 0 is the hull (z -200..200), mesh 1 the block sitting on its top face (z 200..300) and
    // mesh 2 the turret above that (z 300..400); each part's single LOD entry selects one of these
    // by index.
    model.meshes = {tools::BoxMesh({-200, -1000, -200}, {200, 1000, 200}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-100, -100, 200}, {100, 100, 300}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-60, -60, 300}, {60, 60, 400}, kMeshFlatOriented, 1)};
    // The hull keeps the default kind and damage flags; the "not destroyable" row below shows
    // component 1 wearing to 0 without reaching state 2.
    tools::ModelPart hull;
    hull.lods = {{0x7FFFFFFF, 0}};
    tools::ModelPart block;
    block.kind = 4;
    // With these flags the block reaches state 2 and spawns a blast when worn out.
    block.damageFlags = 3;
    block.lods = {{0x7FFFFFFF, 1}};
    tools::ModelPart turret;
    turret.kind = kTurretPartKind;
    turret.damageFlags = 3;
    turret.lods = {{0x7FFFFFFF, 2}};
    // The pivot's z of 600 is the muzzle height the turret tests expect when the muzzle vertex is
    // not used.
    turret.pivot = tools::ModelPivot{{0, 0, 600}, {0, 0, 32767}, {0, -32767, 0}, {32767, 0, 0}};
    model.parts = {hull, block, turret};
    return model;
}

class ComponentTest : public CombatScene {
protected:
    // Every component starts at strength 255, which the damage rows show passes all damage on
    // untouched, so a test must lower one strength before that component takes wear.
    CraftState& Ship(uint16_t slot = 4, WorldVec at = V(0, 0, 0)) {
        Group(2, kCorvetteCode, 2);
        LoadShape(FlightGroupObjectType(2), TurretShip());
        CraftState& craft = Fighter(slot, 2, at);
        std::fill(std::begin(craft.componentStrength), std::end(craft.componentStrength), 255);
        return craft;
    }

    // Counts occupied slots (non-zero objectType) of class `cls`; a `type` of 0 matches any type.
    // In these tests class 7 holds bolts and class 13 blasts.
    static uint16_t CountClass(uint8_t cls, uint8_t type = 0) {
        uint16_t n = 0;
        for (const ObjectSlot& s : ObjectTable)
            if (s.objectType != 0 && s.slotClass == cls && (type == 0 || s.objectType == type)) ++n;
        return n;
    }
    // Returns the lowest-index occupied slot of the class, or nullptr when there is none.
    static const ObjectSlot* FirstOfClass(uint8_t cls) {
        for (const ObjectSlot& s : ObjectTable)
            if (s.objectType != 0 && s.slotClass == cls) return &s;
        return nullptr;
    }
};

// ------------------------------------------------------------------ DamageComponent

TEST_F(ComponentTest, DamageWearsComponentsInUnitsOfSixteen) {
    // `component` is 1-based as DamageComponent takes it, hence the `- 1` when indexing the
    // strength and state arrays.
    struct Row {
        const char* what;
        uint8_t strength;
        int32_t damage;
        int32_t left;
        uint8_t strengthAfter;
        uint8_t stateAfter;
        uint16_t component;  // 1-based
    };
    // The rows expect damage counted in whole units of 16, with at least one unit taken: 15 takes
    // 1 point and 23*16 takes 23. Damage of 100 is 6 units, so strength 3 spends 3 and returns the
    // other 3 as 48, while strength 6 spends all 6 and returns 0, the 4 below a unit being lost.
    const Row rows[] = {
        {"15 takes one point", 24, 15, 0, 23, 0, 2},
        {"exactly one under", 24, 23 * 16, 0, 1, 0, 2},
        {"255 passes all on", 255, 5000, 5000, 255, 0, 2},
        {"0 passes all on", 0, 700, 700, 0, 0, 2},
        {"worn out, destroyed", 3, 100, 48, 0, 2, 2},
        {"worn out exactly", 6, 100, 0, 0, 2, 2},
        {"worn out, not destroyable", 3, 100, 48, 0, 0, 1},
    };
    // Rebuilding the fixture per row gives each case fresh pools, tables and a new shape handle.
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        CraftState& craft = Ship();
        // Speed and heading are set only so the blast can be checked for taking on the craft's
        // motion.
        ObjectTable[4].speed = 77;
        ObjectTable[4].heading = 0x1234;
        craft.componentStrength[r.component - 1] = r.strength;
        EXPECT_EQ(DamageComponent(4, r.component, r.damage), r.left) << r.what;
        EXPECT_EQ(craft.componentStrength[r.component - 1], r.strengthAfter) << r.what;
        EXPECT_EQ(craft.componentState[r.component - 1], r.stateAfter) << r.what;
        // A blast (class 13) must exist exactly when the component ends in state 2.
        const ObjectSlot* blast = FirstOfClass(13);
        ASSERT_EQ(blast != nullptr, r.stateAfter == 2) << r.what;
        if (blast == nullptr) continue;
        // At the block's centre (model (0, 0, 250), scale 1: world = model),
        // moving with the craft, its size step the part's size >> 8.
        ASSERT_TRUE(SelectShape(ObjectTable[4].objectType));
        // Part record 1 is the block, component 2 in DamageComponent's 1-based numbering.
        const uint16_t size = ShapeU16(ShapePartRecord(CurrentShape.address, 1) + 10);
        EXPECT_EQ(blast->objectType, 129) << r.what;
        EXPECT_EQ(blast->animationCursor, 2) << r.what;
        EXPECT_EQ(blast->position.x, 0) << r.what;
        EXPECT_EQ(blast->position.y, 0) << r.what;
        EXPECT_NEAR(blast->position.z, 250, 4) << r.what;
        EXPECT_EQ(blast->speed, 77) << r.what;
        EXPECT_EQ(blast->heading, 0x1234) << r.what;
        // The clamp keeps the expected step within the 8-bit field.
        EXPECT_EQ(blast->explosionSizeStep, std::min(size >> 8, 255)) << r.what;
    }
}

// Strength 1 and damage 16 make exactly one unit, enough to destroy the block. The expected
// countdown goes from 3:59 to 4:01, so the two seconds added carry into the minutes.
TEST_F(ComponentTest, TheTrainingCourseScoresADestroyedComponent) {
    CraftState& craft = Ship();
    TrainingFlight = 1;
    MissionCountdown = {3, 59};
    craft.componentStrength[1] = 1;
    craft.componentTurn[1] = 0x40;  // a bonus component, turned a quarter
    DamageComponent(4, 2, 16);
    EXPECT_EQ(TrainingHits, 1);
    EXPECT_EQ(TrainingScore, 100);
    EXPECT_EQ(MissionCountdown.minutes, 4);
    EXPECT_EQ(MissionCountdown.seconds, 1);
}

// PlayerTargetComponent behaves as a 0-based index here: 1 is the block that DamageComponent(4, 2,
// …) destroys, and 2 is the turret it moves on to.
TEST_F(ComponentTest, TheTargetedComponentMovesOnWhenDestroyed) {
    CraftState& craft = Ship();
    CurrentTarget = 4;
    PlayerTargetComponent = 1;
    craft.componentStrength[1] = 1;
    DamageComponent(4, 2, 16);
    EXPECT_EQ(PlayerTargetComponent, 2);
    // The last one left: the search wraps past the destroyed ones and ends on
    // the one it started from.
    craft.componentState[0] = 2;
    // The hull marked destroyed plus the block already destroyed leave the turret as the only
    // component left.
    craft.componentStrength[2] = 1;
    PlayerTargetComponent = 2;
    DamageComponent(4, 3, 16);
    EXPECT_EQ(PlayerTargetComponent, 2);
}

// With threshold 0 and argument 0 no blast appears, yet the random state must still advance.
TEST_F(ComponentTest, ComponentSparksWithoutAKindOneComponent) {
    Ship();
    ComponentSparkThreshold = 0;
    const uint16_t before = RandomState;
    ComponentSparks(4, 0);
    EXPECT_NE(RandomState, before) << "the threshold draw is made";
    EXPECT_EQ(CountClass(13), 0);
    // The final blast frees the first explosion slot and lands on the craft.
    ObjectTable[96].objectType = 129;
    ObjectTable[96].slotClass = 13;
    for (uint16_t s = 97; s < 112; ++s) ObjectTable[s] = ObjectTable[96];
    ComponentSparks(4, 1);
    EXPECT_EQ(CountClass(13), 16);
    EXPECT_EQ(ObjectTable[96].position, ObjectTable[4].position);
}

// ------------------------------------------------------------------ turrets

class TurretTest : public ComponentTest {
protected:
    // The ship gets one mount in laser group 0 of kind 145. Its charge starts at 0, so the turret
    // is ready on the first call, and Group(0, 1, 1) sets up the group for the target fighter.
    void SetUp() override {
        ComponentTest::SetUp();
        CraftState& ship = Ship();
        CraftTypeRow& row = CraftType[ship.craftType];
        row.mounts[0] = CraftTypeMount{0, 600, 0, 0xFF, 2};
        row.laserKind[0] = 145;
        row.firstLaserMount[0] = 0;
        row.lastLaserMount[0] = 0;
        ship.totalLaserMounts = 1;
        ship.mounts[0] = WeaponMount{2, 0, 0, 0, NoObject};
        Group(0, 1, 1);
    }
    // A fighter at rest at `at` as the turret's target; the new bolts.
    uint16_t FireAt(WorldVec at) {
        Fighter(0, 0, at);
        const uint16_t before = CountClass(7);
        FireCapitalTurrets(4, 0, 0);
        return static_cast<uint16_t>(CountClass(7) - before);
    }
};

// The target sits at the muzzle's height, so its distance is exactly its y: 0x20000 is fired at,
// one unit more is not. After firing, the low 7 bits of the charge restart at 59.
TEST_F(TurretTest, RangeEndsAt0x20000FromTheMuzzle) {
    EXPECT_EQ(FireAt(V(0, 0x20000, 600)), 1);
    const ObjectSlot* bolt = FirstOfClass(7);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->objectType, 145) << "heavy: the mount lies in a group of 145";
    EXPECT_EQ(bolt->ownerSlot, 4);
    EXPECT_EQ(bolt->lifetime, 3 * 708);
    EXPECT_EQ(bolt->previous.x, 0);
    EXPECT_EQ(bolt->previous.y, 0);
    EXPECT_NEAR(bolt->previous.z, 600, 1);
    EXPECT_EQ(ProjectileInfos[bolt - &ObjectTable[ProjectileSlotFirst]].targetId, 0);
    EXPECT_EQ(CraftStates[4].mounts[0].charge & 0x7F, 59);

    // The second case needs a fresh ship whose charge is ready again.
    TearDown();
    SetUp();
    EXPECT_EQ(FireAt(V(0, 0x20001, 600)), 0);
}

// Component index 2 is the turret, so strength 0 there counts as a destroyed turret.
TEST_F(TurretTest, NoFireFromADestroyedTurretThroughTheHullOrWhileCounting) {
    CraftStates[4].componentStrength[2] = 0;
    EXPECT_EQ(FireAt(V(0, 0x8000, 600)), 0) << "destroyed turret";
    CraftStates[4].componentStrength[2] = 255;
    // A target far below the hull is blocked, but the countdown still restarts to 59.
    EXPECT_EQ(FireAt(V(0, 0, -0x8000)), 0) << "the hull lies between";
    EXPECT_EQ(CraftStates[4].mounts[0].charge & 0x7F, 59) << "the countdown restarted all the same";
    // Skill below 0x5555 and 8 ticks: one tick off per frame.
    EXPECT_EQ(FireAt(V(0, 0x8000, 600)), 0);
    EXPECT_EQ(CraftStates[4].mounts[0].charge & 0x7F, 58);
    // Low bits of 1 reach zero on this frame and fire, after which only the low 7 bits are
    // reloaded.
    CraftStates[4].mounts[0].charge = 0x81;
    EXPECT_EQ(FireAt(V(0, 0x8000, 600)), 1);
    EXPECT_EQ(CraftStates[4].mounts[0].charge, 0x80 | 59) << "bit 7 kept";
}

// The mesh is found through part record 2, the first entry of its LOD list and the offset at entry
// + 4. Vertices are 6-byte records of x, y, z as 16-bit values, and the loop keeps the last one at
// z 400.
TEST_F(TurretTest, TheMuzzleVertexServesInTheFirstHalfOfEachSecond) {
    // The turret mesh's highest vertex (model z 400 at scale 1: world 400).
    ASSERT_TRUE(SelectShape(ObjectTable[4].objectType));
    const uint8_t* part = ShapePartRecord(CurrentShape.address, 2);
    const uint8_t* entry = part + ShapeU16(part + shape_part::kLodList);
    const uint8_t* mesh = entry + ShapeU16(entry + 4);
    const MeshLayout layout = PolygonMeshLayout(mesh);
    uint8_t top = 0;
    for (uint8_t v = 0; v < layout.vertexCount; ++v)
        if (ShapeI16(mesh + layout.vertices + 6 * v + 4) == 400) top = v;
    const int32_t cornerX = ShapeI16(mesh + layout.vertices + 6 * top);
    const int32_t cornerY = ShapeI16(mesh + layout.vertices + 6 * top + 2);
    CraftType[CraftStates[4].craftType].mounts[0].muzzleVertex = top;
    // One row on each side of the half-second mark: the muzzle vertex (z 400) is expected for 200
    // ticks left, the pivot (z 600) for 118.
    struct Row {
        uint16_t ticksToSecond;
        int32_t z;
    };
    // Each row rebuilds the fixture, so the muzzle vertex and clock are set again inside the loop.
    for (const Row& r : {Row{200, 400}, Row{118, 600}}) {
        TearDown();
        SetUp();
        CraftType[CraftStates[4].craftType].mounts[0].muzzleVertex = top;
        MissionClock.ticksToSecond = r.ticksToSecond;
        ASSERT_EQ(FireAt(V(0, 0x8000, 3000)), 1) << r.ticksToSecond;
        const ObjectSlot* bolt = FirstOfClass(7);
        EXPECT_NEAR(bolt->previous.z, r.z, 4) << r.ticksToSecond;
        if (r.z == 400) {
            // Model y is the rear: the world y of the corner is its -y.
            EXPECT_NEAR(bolt->previous.x, cornerX, 4);
            EXPECT_NEAR(bolt->previous.y, -cornerY, 4);
        }
    }
}

// With ion ammunition, kind 145 gives 142 and kind 0 gives 141. Without it, kind 0 picks by side,
// 140 for side 1 and 138 for sides 0 and 2, while kind 146 keeps its own kind.
TEST_F(TurretTest, IonTurretsAndSidesChooseTheBolt) {
    struct Row {
        uint8_t groupKind;
        uint8_t ion;
        uint8_t iff;
        uint8_t bolt;
    };
    const Row rows[] = {{145, 1, 2, 142}, {0, 1, 2, 141}, {0, 0, 2, 138}, {0, 0, 0, 138}, {0, 0, 1, 140}, {146, 0, 3, 146}};
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        CraftType[CraftStates[4].craftType].laserKind[0] = r.groupKind;
        CraftStates[4].mounts[0].ammunition = r.ion;
        ObjectTable[4].iff = r.iff;
        ASSERT_EQ(FireAt(V(0, 0x8000, 600)), 1);
        EXPECT_EQ(FirstOfClass(7)->objectType, r.bolt) << int(r.groupKind) << " " << int(r.ion) << " " << int(r.iff);
    }
}

// ------------------------------------------------------------------ static objects

class StaticTest : public ComponentTest {
protected:
    // The player's craft waits at y -4000, out of the way. Radius 400 on types 75 to 77 lets a
    // shot along x 0 meet an object at y 2048, while one at x 3000 passes beside it.
    void SetUp() override {
        ComponentTest::SetUp();
        Group(0, 1, 1);
        Group(3, 75, 2);
        Mission.groups[3].warheadCode = 5;
        Fighter(0, 0, V(0, -4000, 0));
        MakePlayer(0);
        for (uint8_t t : {75, 76, 77}) ObjectType[t].radius = 400;
    }
    // Class 8 is the default; the hit rows show class 10 keeping its type and strength under
    // bolts, ions and warheads alike. Strength 1 marks a working object.
    StaticObject& Emplacement(uint8_t type, uint8_t cls = 8) {
        StaticObject& s = Static(5, 3, type, 0, 8, 0);  // at y = 2048
        s.slotClass = cls;
        s.strength = 1;
        return s;
    }
    // A shot of `type` from the player crossing the object.
    ObjectSlot& ShotAcross(uint8_t type) { return Shot(32, type, 0, V(0, 1500, 0), V(0, 2600, 0)); }
};

// CollideWithStaticObject reads the sweep in SweepA rather than the shot's slot, so SweepA has to
// be set from the shot (position, then previous) before each check.
TEST_F(StaticTest, ShotsMeetStaticObjectsUntilTheyAreDestroyed) {
    Emplacement(75);
    ShotAcross(137);
    SweepA = {ObjectTable[32].position, ObjectTable[32].previous};
    EXPECT_NE(CollideWithStaticObject(32, 5), 0);
    SweepA = {V(3000, 2600, 0), V(3000, 1500, 0)};
    EXPECT_EQ(CollideWithStaticObject(32, 5), 0) << "passing beside";
    SweepA = {ObjectTable[32].position, ObjectTable[32].previous};
    ProjectileHitsStaticObject(32, 5);
    EXPECT_EQ(StaticObjects[5].objectType, 0);
    EXPECT_EQ(CollideWithStaticObject(32, 5), 0) << "destroyed";
    // Its own shots pass through static objects up to its index.
    Emplacement(75);
    // The shot's owner is set through the returned reference, making the object's own shot.
    ShotAcross(138).ownerSlot = StaticId(5);
    EXPECT_EQ(CollideWithStaticObject(32, 5), 0);
}

// The rows expect the shot slot turned into a stopped blast: 129 when the object is destroyed or
// struck by a warhead, 131 for a bolt on armour, 132 for any ion hit. Ion hits on class 8 clear
// strength instead of destroying.
TEST_F(StaticTest, HitsByClassAndWeapon) {
    struct Row {
        const char* what;
        uint8_t type;
        uint8_t cls;
        uint8_t shot;
        uint8_t typeAfter;
        uint16_t strengthAfter;
        uint8_t blast;
    };
    const Row rows[] = {
        {"armoured, bolt", 75, 10, 137, 75, 1, 131},    {"armoured, ion", 75, 10, 141, 75, 1, 132},
        {"armoured, warhead", 75, 10, 144, 75, 1, 129}, {"ion disables", 75, 8, 141, 75, 0, 132},
        {"bolt destroys", 75, 8, 137, 0, 1, 129},       {"warhead destroys", 75, 8, 144, 0, 1, 129},
    };
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        Emplacement(r.type, r.cls);
        ShotAcross(r.shot);
        ProjectileHitsStaticObject(32, 5);
        EXPECT_EQ(StaticObjects[5].objectType, r.typeAfter) << r.what;
        EXPECT_EQ(StaticObjects[5].strength, r.strengthAfter) << r.what;
        EXPECT_EQ(ObjectTable[32].objectType, r.blast) << r.what;
        EXPECT_EQ(ObjectTable[32].slotClass, 13) << r.what;
        EXPECT_EQ(ObjectTable[32].speed, 0) << r.what;
        // The group's destroyed counter must rise only when the object's type becomes 0.
        const uint8_t destroyed = FlightGroupStatus[3].countersA[EventDestroyed];
        EXPECT_EQ(destroyed, r.typeAfter == 0 ? 1 : 0) << r.what;
    }
}

// Slots 48 to 79 are scanned for the answering shot. Exactly one is expected, owned by the
// destroyed object and aimed at slot 0, the player who fired.
TEST_F(StaticTest, TypeSeventySevenFiresBackWhenDestroyed) {
    Emplacement(77);
    ShotAcross(137);
    ProjectileHitsStaticObject(32, 5);
    EXPECT_EQ(StaticObjects[5].objectType, 0);
    uint16_t answers = 0;
    for (uint16_t s = 48; s < 80; ++s) {
        if (ObjectTable[s].objectType == 0) continue;
        ++answers;
        EXPECT_EQ(ObjectTable[s].ownerSlot, StaticId(5));
        EXPECT_EQ(ProjectileInfos[s - ProjectileSlotFirst].targetId, 0) << "at the shot's owner";
    }
    EXPECT_EQ(answers, 1);
}

// At this frame setting each call takes 4 off the countdown. From 4, the countdown restarts at 236
// because no target turns up, and strength 0 leaves it untouched.
TEST_F(StaticTest, EmplacementsCountDownWhileDisabledOnesNeverFire) {
    StaticObject& s = Emplacement(75);
    s.fireControl = 10;
    UpdateStaticObjectFire(5);
    EXPECT_EQ(s.fireControl, 6);
    s.fireControl = 4;
    UpdateStaticObjectFire(5);
    EXPECT_EQ(s.fireControl, 236) << "restarted; the search finds nothing yet";
    s.strength = 0;
    s.fireControl = 10;
    UpdateStaticObjectFire(5);
    EXPECT_EQ(s.fireControl, 10);
}

// An emplacement shoots at what its group's first order selects: the
// primary selection (kinds 3 and 4 with the primary join), and only when
// that finds nothing the secondary one (kinds 1 and 2 with the secondary
// join). The player's craft (group 0, side 1) is at hand, a craft of group 1
// (side 4) nearer.
TEST_F(StaticTest, EmplacementsSearchThePrimarySelectionThenTheSecondary) {
    // Joins of 1 accept either pair of a selection and 0 needs both. Target 0 is the player's
    // craft and 1 the group-1 craft; NoObject means nothing was fired.
    struct Row {
        const char* what;
        uint8_t kind3, value3, kind4, value4, primaryJoin;
        uint8_t kind1, value1, kind2, value2, secondaryJoin;
        uint16_t target;  // NoObject: no shot
    };
    const Row rows[] = {
        {"primary alone, either of its pairs", SelectGroup, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"primary alone, its second pair", SelectNever, 0, SelectGroup, 1, 1, 0, 0, 0, 0, 0, 1},
        {"primary needing both pairs", SelectGroup, 0, SelectIff, 1, 0, 0, 0, 0, 0, 1, 0},
        {"primary needing both, one fails", SelectGroup, 0, SelectIff, 4, 0, 0, 0, 0, 0, 1, NoObject},
        {"primary first", SelectGroup, 1, 0, 0, 1, SelectGroup, 0, 0, 0, 1, 1},
        {"secondary when primary finds nothing", SelectGroup, 5, 0, 0, 1, SelectGroup, 1, 0, 0, 1, 1},
        {"secondary needing both", SelectNever, 0, 0, 0, 1, SelectGroup, 0, SelectIff, 1, 0, 0},
        {"secondary either", SelectNever, 0, 0, 0, 0, SelectNever, 0, SelectIff, 4, 1, 1},
    };
    for (const Row& r : rows) {
        TearDown();
        SetUp();
        // The group-1 craft is placed in each row, since the fixture is rebuilt.
        Group(1, 1, 4);
        Fighter(1, 1, V(0, 6000, 0));
        FlightGroupOrder& order = Mission.groups[3].orders[0];
        order = FlightGroupOrder{};
        order.code = 7;
        order.kind3 = r.kind3;
        order.value3 = r.value3;
        order.kind4 = r.kind4;
        order.value4 = r.value4;
        order.primaryJoin = r.primaryJoin;
        order.kind1 = r.kind1;
        order.value1 = r.value1;
        order.kind2 = r.kind2;
        order.value2 = r.value2;
        order.secondaryJoin = r.secondaryJoin;
        // A countdown of 0 makes the emplacement fire on this very call.
        Emplacement(75).fireControl = 0;
        UpdateStaticObjectFire(5);
        const ObjectSlot* bolt = FirstOfClass(7);
        // With no bolt the result is NoObject, so "no shot" rows compare cleanly.
        EXPECT_EQ(bolt != nullptr ? ProjectileInfos[bolt - &ObjectTable[ProjectileSlotFirst]].targetId : NoObject,
                  r.target)
            << r.what;
    }
}

// A static object is disabled and counted once: a second ion hit on it does
// not count again, so one of two disabled is not both.
TEST_F(StaticTest, RepeatIonHitsCountADisabledObjectOnce) {
    // A second working emplacement in the same group, in slot 6.
    Emplacement(75);
    StaticObject& other = Static(6, 3, 75, 8, 8, 0);
    other.slotClass = 8;
    other.strength = 1;
    // Each pass reuses projectile slot 32, so it must be placed again before every hit.
    for (int hit = 0; hit < 3; ++hit) {
        ShotAcross(141);
        ProjectileHitsStaticObject(32, 5);
        EXPECT_EQ(ObjectTable[32].objectType, 132) << "each hit is still an ion blast";
    }
    EXPECT_EQ(StaticObjects[5].strength, 0);
    EXPECT_EQ(FlightGroupStatus[3].countersA[EventDisabled], 1);
    ShotAcross(141);
    ProjectileHitsStaticObject(32, 6);
    // The other object's first ion hit counts, bringing the group to two disabled.
    EXPECT_EQ(FlightGroupStatus[3].countersA[EventDisabled], 2);
}

// The ion gun (type 76) looks only for craft that still work; the flag it
// sets for its search must not stay for the next emplacement's.
TEST_F(StaticTest, OnlyTheIonGunPassesOverADisabledCraft) {
    // The order and the rows share one fixture with no rebuild between rows, so an ion-gun row can
    // leave state behind for the next one. The row order matters: the plain gun row follows the
    // ion gun row on purpose.
    FlightGroupOrder& order = Mission.groups[3].orders[0];
    order.kind3 = SelectGroup;
    order.value3 = 0;
    order.primaryJoin = 1;
    struct Row {
        const char* what;
        uint8_t type;
        uint16_t working;
        uint16_t shots;
    };
    const Row rows[] = {
        {"a plain gun fires at a working craft", 75, 1, 1},
        {"the ion gun fires at a working craft", 76, 1, 1},
        {"the ion gun passes over a disabled one", 76, 0, 0},
        {"a plain gun after the ion gun still fires at it", 75, 0, 1},
        {"and so does the one that fires back", 77, 0, 1},
    };
    for (const Row& r : rows) {
        // Clearing slots 32 to 79 leaves only this row's shots to be counted.
        for (uint16_t s = 32; s < 80; ++s) ObjectTable[s].objectType = 0;
        // A primaryWorking of 0 makes the player's craft count as disabled for the ion gun's
        // search.
        CraftStates[0].primaryWorking = r.working;
        StaticObject& gun = Emplacement(r.type);
        gun.fireControl = 0;
        UpdateStaticObjectFire(5);
        EXPECT_EQ(CountClass(7), r.shots) << r.what;
    }
}

}  // namespace
