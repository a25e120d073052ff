// The swept tests (box, faces, models) and the collision scan: bumps,
// shots and warheads meeting craft and each other, large craft over small
// ones, the inspection and the docking prompt.
#include <gtest/gtest.h>

#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/targetview.h"
#include "game/render/shape.h"
#include "game/sim/collide.h"
#include "game/sim/component.h"
#include "game/sim/damage.h"
#include "game/sim/motion.h"
#include "game/sim/training.h"
#include "game/sim/weapons.h"
#include "tests/sim/combatscene.h"

namespace {

constexpr uint8_t kFighterCode = 1;    // object type 1, slot class 0, radius 140
constexpr uint8_t kCorvetteCode = 41;  // object type 41, slot class 3, radius 2400

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// ------------------------------------------------------------------ the box test

struct BoxCase {
    const char* name;
    WorldVec aPrevious, aCurrent, bPrevious, bCurrent;
    int32_t r;
    uint16_t expected;
    WorldVec contact;  // ContactOffset on a contact
};

class SweptBoxTestTable : public ProgramStateTest {};

TEST_F(SweptBoxTestTable, EntersTheBoxWithinTheFrame) {
    const BoxCase cases[] = {
        // A shot crossing a craft's box whole within one frame: it enters at
        // step (52 - 1000) x 256 / -2000 = 121.
        {"passes through", V(0, -1000, 0), V(0, 1000, 0), V(0, 0, 0), V(0, 0, 0), 52, 0xFFFF, V(0, 945, 0)},
        // Starting inside the slab on every axis: contact at step 0.
        {"starts inside", V(10, 20, -30), V(500, 20, -30), V(0, 0, 0), V(0, 0, 0), 52, 0xFFFF, V(0, 0, 0)},
        // No relative movement on x: inside on that axis all frame long.
        {"still on one axis", V(20, -400, 0), V(20, 400, 0), V(0, 0, 0), V(0, 0, 0), 52, 0xFFFF, V(0, 346, 0)},
        // ... and outside on that axis all frame long.
        {"still outside one axis", V(60, -400, 0), V(60, 400, 0), V(0, 0, 0), V(0, 0, 0), 52, 0, V(0, 0, 0)},
        // Reaching the box only at the end of the frame: entry step 256.
        {"reaches it at the end", V(0, -1000, 0), V(0, -52, 0), V(0, 0, 0), V(0, 0, 0), 52, 0, V(0, 0, 0)},
        // Across on x early in the frame, across on y late: no common step.
        {"passes beside", V(-1000, -1000, 0), V(1000, 1000, 0), V(0, 600, 0), V(0, 600, 0), 52, 0, V(0, 0, 0)},
        // Both moving: B crosses A's path; x enters at step 114, y at 111.
        {"both moving", V(0, 0, 0), V(0, 800, 0), V(-500, 400, 0), V(500, 400, 0), 52, 0xFFFF, V(0, 356, 0)},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactOffset = {};
        SweepA = {c.aCurrent, c.aPrevious};
        SweepB = {c.bCurrent, c.bPrevious};
        EXPECT_EQ(SweptBoxTest(c.r), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(ContactOffset.x, c.contact.x);
            EXPECT_EQ(ContactOffset.y, c.contact.y);
            EXPECT_EQ(ContactOffset.z, c.contact.z);
        }
    }
}

// ------------------------------------------------------------------ the face test

// Model coordinates of a face mesh: two squares of 200 across at z = 100
// (face 0) and z = -100 (face 1), and a line face across the middle.
tools::Model TwoPlanes() {
    tools::ModelMesh mesh;
    mesh.type = kMeshFlatOriented;
    mesh.vertices = {{-100, -100, 100}, {100, -100, 100}, {100, 100, 100},   {-100, 100, 100},
                     {-100, -100, -100}, {-100, 100, -100}, {100, 100, -100}, {100, -100, -100},
                     {-150, 0, 0},       {150, 0, 0}};
    tools::ModelFace top;
    top.corners = {0, 1, 2, 3};
    top.twoSided = true;
    tools::ModelFace bottom;
    bottom.corners = {4, 5, 6, 7};
    bottom.twoSided = true;
    tools::ModelFace line;
    line.corners = {8, 9};
    line.width = 4;
    mesh.faces = {top, bottom, line};
    tools::Model model;
    model.size = 400;
    model.scaleShift = 1;
    tools::ModelPart part;
    part.lods = {{0x7FFFFFFF, 0}};
    model.parts = {part};
    model.meshes = {mesh};
    return model;
}

class SegmentHitsFacesTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        std::string error;
        ASSERT_TRUE(tools::ModelEncode(TwoPlanes(), shape, error)) << error;
        const uint8_t* part = ShapePartRecord(shape.data(), 0);
        ASSERT_NE(part, nullptr);
        const uint8_t* lod = part + ShapeU16(part + shape_part::kLodList);
        mesh = lod + ShapeU16(lod + 4);
        ASSERT_TRUE(IsPolygonMesh(mesh[0]));
    }
    uint32_t Hit(WorldVec from, WorldVec to, uint8_t firstOnly = 0) const {
        const int32_t start[3] = {from.x, from.y, from.z};
        const int32_t end[3] = {to.x, to.y, to.z};
        return SegmentHitsFaces(mesh, start, end, firstOnly);
    }
    std::vector<uint8_t> shape;
    const uint8_t* mesh = nullptr;
};

TEST_F(SegmentHitsFacesTest, AnswersTheHitNearestTheEnd) {
    // Outside the mesh's box and beside the squares.
    EXPECT_EQ(Hit(V(300, 0, 200), V(300, 0, -200)), 0u);
    EXPECT_EQ(Hit(V(50, 120, 200), V(50, 120, -200)), 0u);
    // Short of both planes (a distance within 9 would count as on them).
    EXPECT_EQ(Hit(V(0, 0, 80), V(0, 0, -80)), 0u);
    // From z = 150 down to z = -300 the bottom square lies 200 from the end
    // of 450 (t = 32767 x 200 / 450), the top one 400 from it.
    const uint32_t down = Hit(V(0, 0, 150), V(0, 0, -300));
    EXPECT_NEAR(static_cast<double>(down), 14563.0, 80.0);
    EXPECT_EQ(down & 1, 1u);
    // The other way round the top square is the nearer to the end.
    EXPECT_NEAR(static_cast<double>(Hit(V(0, 0, -300), V(0, 0, 150))), 3640.0, 80.0);
    // An end on a plane: t 0 there (the hit is 1), the start on it: 32767.
    EXPECT_EQ(Hit(V(0, 0, 150), V(0, 0, 100)), 1u);
    EXPECT_EQ(Hit(V(0, 0, 100), V(0, 0, 50)), 32767u);
}

TEST_F(SegmentHitsFacesTest, EdgesLinesAndTheFirstHit) {
    // Through the squares' edges at x = 100: the point lies on an edge of
    // both, and counts as inside.
    EXPECT_NE(Hit(V(100, 0, 150), V(100, 0, -300)), 0u);
    // The line face crosses this segment, but lines take no part.
    EXPECT_EQ(Hit(V(0, 0, 50), V(0, 0, -50)), 0u);
    // The first face in order answers with the first-hit flag, in the
    // training course only.
    const uint32_t nearest = Hit(V(0, 0, 150), V(0, 0, -300));
    EXPECT_EQ(Hit(V(0, 0, 150), V(0, 0, -300), 1), nearest);
    TrainingFlight = 1;
    const uint32_t first = Hit(V(0, 0, 150), V(0, 0, -300), 1);
    EXPECT_NEAR(static_cast<double>(first), 29126.0, 80.0);
    EXPECT_EQ(Hit(V(0, 0, 150), V(0, 0, -300), 0), nearest);
}

TEST(IsCrossNonNegative, SignOfTheDifferenceOfProducts) {
    EXPECT_EQ(IsCrossNonNegative(2, 3, 3, 2), 1);  // 6 - 6
    EXPECT_EQ(IsCrossNonNegative(2, 3, 1, 5), 0);
    EXPECT_EQ(IsCrossNonNegative(-0x10000, 0x10000, 0x10000, 0x10000), 1);  // past 32 bits
}

// ------------------------------------------------------------------ the scene tests

// A corvette's model: bow (component 1) from 200 to 1000 ahead of the
// centre, stern (component 2) from 200 to 1000 behind, 400 wide and high.
tools::Model CorvetteModel() {
    tools::Model model;
    model.size = 4800;
    model.scaleShift = 1;  // model units are world units
    model.meshes = {tools::BoxMesh({-200, -1000, -200}, {200, -200, 200}, kMeshFlatOriented, 1),
                    tools::BoxMesh({-200, 200, -200}, {200, 1000, 200}, kMeshFlatOriented, 1)};
    tools::ModelPart bow;
    bow.lods = {{0x7FFFFFFF, 0}};
    bow.damageFlags = 0;
    tools::ModelPart stern;
    stern.lods = {{0x7FFFFFFF, 1}};
    model.parts = {bow, stern};
    return model;
}

class CollideScene : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        Group(0, kFighterCode, 1);
        Group(1, kFighterCode, 2);
        Group(2, kCorvetteCode, 2);
    }
    // The corvette in `slot`, at rest at the origin, its components intact.
    CraftState& Corvette(uint16_t slot) {
        LoadShape(FlightGroupObjectType(2), CorvetteModel());
        CraftState& craft = Fighter(slot, 2, V(0, 0, 0));
        std::fill(std::begin(craft.componentStrength), std::end(craft.componentStrength), 255);
        craft.frontShield = 4000;
        craft.hullStrengthA = 40000;
        craft.hullStrengthB = 40000;
        return craft;
    }
};

TEST_F(CollideScene, FarPairsNeverMeet) {
    Fighter(1, 1, V(0, 0x40001, 0));
    // Shot from right through the craft's place, ending 0x40001 beyond.
    ObjectTable[48].slotClass = 7;
    for (const int32_t from : {0, 0x40001 + 0x30000}) {
        SweepA = {V(0, 0, 0), V(0, from, 0)};
        SweepB = {ObjectTable[1].position, ObjectTable[1].position};
        EXPECT_EQ(TestSweptCollision(48, 1), 0);
        EXPECT_EQ(SweepDistance, SweepReach);
    }
    // Along the diagonal the approximate length rejects the pair.
    SweepA = {V(0x38000, 0x38000, 0), V(0x38000, 0x38000, 0)};
    SweepB = {V(0, 0, 0), V(0, 0, 0)};
    EXPECT_EQ(TestSweptCollision(48, 1), 0);
}

TEST_F(CollideScene, ShotThroughASmallCraftHitsItsBox) {
    Fighter(1, 1, V(0, 0, 0));
    Shot(48, 137, 0xFFFE, V(0, -1000, 0), V(0, 1000, 0));
    SweepA = {V(0, 1000, 0), V(0, -1000, 0)};
    SweepB = {V(0, 0, 0), V(0, 0, 0)};
    EXPECT_EQ(TestSweptCollision(48, 1), 0xFFFF);
    EXPECT_EQ(SweepDistance, 1000);
    // Offset to the side beyond three eighths of the radius (52): no hit.
    SweepA = {V(53, 1000, 0), V(53, -1000, 0)};
    EXPECT_EQ(TestSweptCollision(48, 1), 0);
}

TEST_F(CollideScene, LargeCraftAnswerTheComponentStruck) {
    CraftState& corvette = Corvette(1);
    struct {
        int32_t y;
        uint16_t expected;
    } rows[] = {{600, 1}, {-600, 2}, {0, 0}, {1200, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        SweepA = {V(2000, row.y, 0), V(-2000, row.y, 0)};
        SweepB = {V(0, 0, 0), V(0, 0, 0)};
        ContactOffset = {};
        EXPECT_EQ(TestSweptCollision(48, 1), row.expected);
        if (row.expected != 0) {
            EXPECT_NEAR(ContactOffset.x, 1800, 4);  // the side at x = -200
        }
    }
    // A component worn to strength 0 is passed through.
    corvette.componentStrength[0] = 0;
    SweepA = {V(2000, 600, 0), V(-2000, 600, 0)};
    EXPECT_EQ(TestSweptCollision(48, 1), 0);
    // The player passes through turned components outside the course.
    corvette.componentStrength[0] = 255;
    corvette.componentTurn[0] = 3;
    ObjectTable[0].objectType = 1;
    MakePlayer(0);
    EXPECT_EQ(TestSweptCollision(0, 1), 0);
    EXPECT_EQ(TestSweptCollision(48, 1), 1);
}

TEST_F(CollideScene, ShotsStrikeCraftAndBecomeImpacts) {
    CraftState& shooter = Fighter(0, 0, V(0, -3000, 0));
    CraftState& target = Fighter(1, 1, V(0, 0, 0), 100);
    target.frontShield = 1000;
    shooter.targetId = 1;
    Shot(48, 137, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ScanCollisions();

    // Entry step (52 - 600) x 256 / -1200 = 116: 543 of the shot's 1200.
    const ObjectSlot& impact = ObjectTable[48];
    EXPECT_EQ(impact.objectType, 131);
    EXPECT_EQ(impact.slotClass, 13);
    EXPECT_EQ(impact.status, 5);
    EXPECT_EQ(impact.position.y, -600 + 543);
    EXPECT_EQ(impact.speed, 100);  // moves on with the craft
    EXPECT_EQ(target.frontShield, 1000 - 250);
    EXPECT_EQ(target.hullDamage, 0);
    EXPECT_EQ(target.hitMarks, 1);
    EXPECT_EQ(target.lastAttacker, 0);
    EXPECT_EQ(target.hitsTaken, 1);
    EXPECT_EQ(shooter.laserHits, 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventHit], 1);
}

TEST_F(CollideScene, OtherLaunchersShotsMeetOnlyTheirTarget) {
    Fighter(0, 0, V(0, -3000, 0));
    CraftState& bystander = Fighter(1, 1, V(0, 0, 0));
    CraftState& aimedAt = Fighter(2, 1, V(0, 5000, 0));
    Fighter(3, 0, V(0, 9000, 0));
    bystander.frontShield = aimedAt.frontShield = 1000;
    Shot(48, 137, 0, V(0, -600, 0), V(0, 600, 0), 2);
    ScanCollisions();
    EXPECT_EQ(ObjectTable[48].objectType, 137);
    EXPECT_EQ(bystander.frontShield, 1000);

    // Aimed at the player, a shot strikes whatever is in its way.
    MakePlayer(3);
    Shot(48, 137, 0, V(0, -600, 0), V(0, 600, 0), 3);
    ScanCollisions();
    EXPECT_EQ(ObjectTable[48].objectType, 131);
    EXPECT_EQ(bystander.frontShield, 750);
}

TEST_F(CollideScene, InvulnerablePlayerLetsEveryShotPass) {
    CraftState& player = Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, 3000, 0));
    MakePlayer(0);
    player.frontShield = 1000;
    InvulnerabilityOption = 1;
    // From ahead: the front shield takes it.
    Shot(48, 137, 1, V(0, 600, 0), V(0, -600, 0), 0);
    ScanCollisions();
    EXPECT_EQ(ObjectTable[48].objectType, 137);
    EXPECT_EQ(player.frontShield, 1000);
    InvulnerabilityOption = 0;
    ScanCollisions();
    EXPECT_EQ(ObjectTable[48].objectType, 131);
    EXPECT_EQ(player.frontShield, 750);
}

TEST_F(CollideScene, ShotsAndWarheadsShootEachOtherDown) {
    Fighter(0, 0, V(0, -3000, 0));
    Fighter(1, 1, V(0, 9000, 0));
    MakePlayer(0);
    // A hostile warhead aimed at the player, met by the player's bolt.
    Shot(48, 143, 1, V(0, 600, 0), V(0, -200, 0), 0);
    Shot(32, 137, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ScanCollisions();
    EXPECT_EQ(ObjectTable[32].objectType, 131);
    EXPECT_EQ(ObjectTable[48].objectType, 129);
    EXPECT_EQ(CraftStates[0].laserHits, 1);
    // Bolts pass each other.
    Shot(48, 139, 1, V(0, 600, 0), V(0, -200, 0), 0);
    Shot(32, 137, 0, V(0, -600, 0), V(0, 600, 0), 1);
    ScanCollisions();
    EXPECT_EQ(ObjectTable[32].objectType, 137);
    EXPECT_EQ(ObjectTable[48].objectType, 139);
}

TEST_F(CollideScene, AShotOnALargeCraftStrikesAComponent) {
    CraftState& corvette = Corvette(1);
    CraftState& shooter = Fighter(0, 0, V(-5000, 600, 0));
    shooter.targetId = 1;
    Shot(48, 137, 0, V(-2000, 600, 0), V(2000, 600, 0), 1);
    ScanCollisions();
    // At the bow's side (x = -200), its shield down by a quarter of 250.
    EXPECT_EQ(ObjectTable[48].objectType, 131);
    EXPECT_NEAR(ObjectTable[48].position.x, -200, 4);
    EXPECT_EQ(corvette.frontShield, 4000 - 62);
}

TEST_F(CollideScene, LargeCraftRunOverSmallOnes) {
    CraftState& corvette = Corvette(1);
    corvette.frontShield = 0;
    CraftState& fighter = Fighter(2, 1, V(0, 300, 0));
    ObjectTable[2].previous = V(0, 300, 1000);
    fighter.hullStrengthA = fighter.hullStrengthB = 0xFFFF;
    fighter.frontShield = 0;
    ScanCollisions();
    // The fighter takes the corvette's bump (anonymous damage scaled for it),
    // the corvette the fighter's (its impact value, 0).
    EXPECT_EQ(fighter.hullDamage, 0);
    ObjectTable[1].impactValue = 1000;
    ObjectTable[2].impactValue = 4000;
    ScanCollisions();
    EXPECT_EQ(fighter.hullDamage, 1000);
    EXPECT_EQ(corvette.hullDamage, 4000 / 4);
    // Not while the corvette carries the fighter.
    corvette.carriedObject = 2;
    ScanCollisions();
    EXPECT_EQ(fighter.hullDamage, 1000);
}

TEST_F(CollideScene, BumpingCraftBounceApartOnce) {
    CraftState& player = Fighter(0, 0, V(0, 0, 0), 200);
    ObjectTable[0].previous = V(0, -50, 0);
    CraftState& other = Fighter(1, 1, V(0, 30, 0), 100);
    ObjectTable[1].previous = V(0, 60, 0);
    ObjectTable[1].heading = 0x8000;
    ObjectTable[1].orientStale = ObjectTable[1].forwardStale = 1;
    MakePlayer(0);
    player.frontShield = other.frontShield = 1000;
    ScanCollisions();
    EXPECT_EQ(player.bumpPartner, 1);
    EXPECT_EQ(other.bumpPartner, 0);
    // Closing speed |200 - 100 cos 0| = 100: spins of 10000, the other's
    // negative (the player's heading was the lower).
    EXPECT_EQ(ObjectTable[1].spin, -10000);
    EXPECT_NE(ObjectTable[0].spin, 0);
    EXPECT_TRUE(Shown(203));
    // Bumps between small craft do no damage without the option.
    EXPECT_EQ(player.frontShield, 1000);
    EXPECT_EQ(other.frontShield, 1000);
    // The partners do not meet again.
    const int16_t spin = ObjectTable[1].spin;
    ClearMessageQueue();
    ScanCollisions();
    EXPECT_FALSE(Shown(203));
    EXPECT_EQ(ObjectTable[1].spin, spin);
}

// The player's own phase runs only while the player flies a fighter (slot
// class 0): in a heavier craft it neither bumps nor inspects.
TEST_F(CollideScene, OnlyAPlayerFlyingAFighterBumpsAndInspects) {
    for (uint8_t cls : {0, 1, 2}) {
        SCOPED_TRACE(int(cls));
        ResetProgramState();
        Group(0, kFighterCode, 1);
        Group(1, kFighterCode, 2);
        CraftState& player = Fighter(0, 0, V(0, 0, 0), 200);
        ObjectTable[0].previous = V(0, -50, 0);
        ObjectTable[0].slotClass = cls;
        CraftState& other = Fighter(1, 1, V(0, 30, 0), 100);
        ObjectTable[1].previous = V(0, 60, 0);
        MakePlayer(0);
        CurrentTarget = 1;
        ScanCollisions();
        EXPECT_EQ(player.bumpPartner, cls == 0 ? 1 : NoObject);
        EXPECT_EQ(other.inspected, cls == 0 ? 1 : 0);
    }
}

TEST_F(CollideScene, BumpsDoDamageWithTheOption) {
    CraftState& player = Fighter(0, 0, V(0, 0, 0), 200);
    ObjectTable[0].previous = V(0, -50, 0);
    ObjectTable[0].impactValue = 300;
    CraftState& other = Fighter(1, 1, V(0, 30, 0), 100);
    ObjectTable[1].previous = V(0, 60, 0);
    ObjectTable[1].impactValue = 200;
    MakePlayer(0);
    player.frontShield = player.rearShield = other.frontShield = 1000;
    CollisionDamageOption = 1;
    ScanCollisions();
    EXPECT_EQ(other.frontShield, 700);
    // A craft moving against the player's heading strikes the rear side.
    EXPECT_EQ(player.frontShield, 1000);
    EXPECT_EQ(player.rearShield, 800);
}

TEST_F(CollideScene, ThePlayerInspectsItsTargetUpClose) {
    Fighter(0, 0, V(0, 0, 0));
    CraftState& target = Fighter(1, 1, V(0, 700, 0));
    Mission.groups[1].specialCraft = 0;
    MakePlayer(0);
    CurrentTarget = 1;
    ScanCollisions();  // 700 is not within 4 x 140
    EXPECT_EQ(target.inspected, 0);
    ObjectTable[1].position = ObjectTable[1].previous = V(0, 500, 0);
    ScanCollisions();
    EXPECT_EQ(target.inspected, 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventInspected], 1);
    EXPECT_EQ(FlightGroupStatus[1].countersB[EventInspected], 1);
    EXPECT_EQ(TargetDisplayShownId, 0xFFFD);
    EXPECT_TRUE(Reported(171));
    ScanCollisions();
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventInspected], 1);
}

TEST_F(CollideScene, TheDockingPromptComesNearTheLinkedGroupsPort) {
    Fighter(0, 0, V(0, 0, 0));
    Fighter(1, 1, V(0, 3000, 0));
    MakePlayer(0);
    FlightGroup& own = Mission.groups[0];
    own.departsToMothership = 1;
    own.departureMothership = 1;
    MissionClock.minutes = 1;
    ScanCollisions();
    EXPECT_EQ(WarningState, 0);  // too early
    MissionClock.minutes = 2;
    own.departureMothership = 7;  // past the group count: no link
    ScanCollisions();
    EXPECT_EQ(WarningState, 0);
    own.departureMothership = 1;
    ScanCollisions();
    EXPECT_EQ(WarningState, 2);
    EXPECT_EQ(GeneralTimers[9], 1888);
    EXPECT_TRUE(Shown(73));
}

TEST_F(CollideScene, PredictionsOfShotsAndPaths) {
    CraftState& corvette = Corvette(1);
    (void)corvette;
    CraftState& player = Fighter(0, 0, V(0, -8000, 0), 100);
    MakePlayer(0);
    ArmLasers(0, 137, 2);
    // Straight ahead: the shot's three seconds reach the stern.
    EXPECT_EQ(PredictShotHit(0, 1, 0), 2);
    EXPECT_EQ(PredictionMode, 0);
    // Moved aside, the shot passes by.
    ObjectTable[0].position.x = 3000;
    EXPECT_EQ(PredictShotHit(0, 1, 0), 0);
    // A fighter flying at the corvette meets it within a few seconds.
    ObjectTable[0].position.x = 0;
    ObjectTable[0].speed = 1000;
    EXPECT_EQ(PredictPathCollision(0, 3), 1);
    ObjectTable[0].speed = 0;
    EXPECT_EQ(PredictPathCollision(0, 3), NoObject);
    (void)player;
}

}  // namespace
