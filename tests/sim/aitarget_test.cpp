// What the AI may shoot at, where things are and how far apart: the "no
// object" ids, target validity, group leaders, the approximate distances,
// the engagement range and the rotation of local offsets into the world.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/render/orient.h"
#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "tests/sim/aiscene.h"
#include "tests/support/programstate.h"

namespace {

class AiTargets : public AiScene {};

class IsNoObjectTest : public ProgramStateTest {};

TEST_F(IsNoObjectTest, IdsThatNameNothing) {
    struct Row {
        uint16_t id;
        bool none;
    };
    const Row rows[] = {
        {0, false},       {31, false},      {119, false},     {120, true},      {0xFB, true},
        {0xFF, true},     {0x37FF, true},   {0x3800, false},  {0x383F, false},  {0x3840, true},
        {0x7FFF, true},   {0x8000, false},  {0x800E, false},  {0x800F, true},   {0xFFFE, true},
        {0xFFFF, true},
    };
    for (const Row& r : rows) EXPECT_EQ(IsNoObject(r.id), r.none) << std::hex << r.id;
}

TEST_F(AiTargets, Validity) {
    Group(0);
    struct Row {
        const char* what;
        uint16_t id;
        void (*set)();
        uint8_t valid;
    };
    const Row rows[] = {
        {"live craft", 5, [] {}, 1},
        {"none", 0xFF, [] {}, 0},
        {"none 0xFFFF", 0xFFFF, [] {}, 0},
        {"cancel command", 0xFB, [] {}, 0},
        {"free craft slot", 6, [] {}, 0},
        {"damage equal to the hull", 5, [] { CraftStates[5].hullDamage = 100; }, 1},
        {"damage past the hull", 5, [] { CraftStates[5].hullDamage = 101; }, 0},
        {"the player past its hull", 5, [] { CraftStates[5].hullDamage = 500; PlayerRefs.slotIndex = 5; }, 1},
        {"status 1", 5, [] { CraftStates[5].status = 1; }, 0},
        {"status 2", 5, [] { CraftStates[5].status = 2; }, 1},
        {"dying", 5, [] { CraftStates[5].status = 3; }, 0},
        {"exploding", 5, [] { CraftStates[5].status = 4; }, 0},
        {"jumping out", 5, [] { CraftStates[5].maneuver = ManeuverJumpOut; CraftStates[5].maneuverPhase = 1; }, 0},
        {"turning to jump", 5, [] { CraftStates[5].maneuver = ManeuverJumpOut; }, 1},
        {"a projectile", 50, [] { ObjectTable[50].objectType = 137; }, 1},
        {"a free projectile slot", 50, [] {}, 0},
        {"a static object", 0x3802, [] { StaticObjects[2].objectType = 70; }, 1},
        {"a free static object", 0x3802, [] {}, 0},
        {"a waypoint", 0x8004, [] {}, 0},
    };
    for (const Row& r : rows) {
        Fresh();
        Group(0);
        Craft(5, 0, {});
        r.set();
        EXPECT_EQ(IsValidTarget(r.id), r.valid) << r.what;
    }
}

TEST_F(AiTargets, FindGroupLeader) {
    Group(0);
    Group(1);
    EXPECT_EQ(FindGroupLeader(1), 0xFFFF);
    Craft(3, 1, {}).leader = 7;        // a wingman
    Craft(4, 0, {});                   // another group
    Craft(8, 1, {}).status = 3;        // dying
    Craft(9, 1, {});
    Craft(12, 1, {});
    EXPECT_EQ(FindGroupLeader(1), 9);
    EXPECT_EQ(FindGroupLeader(0), 4);
    ObjectTable[9].objectType = 0;
    EXPECT_EQ(FindGroupLeader(1), 12);
}

TEST_F(AiTargets, ApproximateDistances) {
    struct Row {
        WorldVec a;
        WorldVec b;
        uint32_t distance;
    };
    const Row rows[] = {
        {{0, 0, 0}, {3, 4, 0}, 5},                 // 4 + 1, then 5 + 0
        {{0, 0, 0}, {100, 100, 100}, 200},         // 150, then 150 + 50
        {{10, 10, 10}, {-90, -90, -90}, 200},      // signs do not matter
        {{0, 0, 0}, {0, 0, 7}, 7},
        {{0, 0, 0}, {1, 0, 0}, 1},                 // half of 0 and of 1
        {{-0x7FFFFFFF, 0, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, 0xFFFFFFFFu},  // past 32 bits
    };
    Group(0);
    for (const Row& r : rows) {
        Craft(1, 0, r.a);
        Craft(2, 0, r.b);
        EXPECT_EQ(ApproxObjectDistance(1, 2), r.distance) << r.b.x;
        EXPECT_EQ(AiContext.searchDistance, r.distance);
    }
    // A static object's stored position is in units of 256.
    Craft(1, 0, {0, 0, 0});
    Static(3, 0, 70, 3, 4, 0);
    EXPECT_EQ(ApproxObjectDistance(1, StaticId(3)), 1024u + 384);
    // An id naming nothing: the largest distance.
    EXPECT_EQ(ApproxObjectDistance(1, 0xFF), 0xFFFFFFFFu);
    EXPECT_EQ(ApproxObjectDistance(0x3840, 1), 0xFFFFFFFFu);
}

// The AI measures between objects by halves; reach from a point (turrets,
// point defence, emplacements) is measured by quarters. On an axis they
// agree, off the axes they part: by halves a diagonal comes out about a
// quarter longer.
TEST(ApproxDistances, TheAiMeasureByHalvesAndTheReachMeasureByQuarters) {
    struct Row {
        int32_t dx, dy, dz;
        uint32_t byHalves;
        int32_t byQuarters;
    };
    const Row rows[] = {
        {0x10000, 0, 0, 0x10000, 0x10000},
        {0, 0, -0x10000, 0x10000, 0x10000},
        {3, 4, 0, 5, 4},                          // 4 + 3/2; 4 + 3/4 truncated
        {100, 100, 100, 200, 150},
        {-100, 100, -100, 200, 150},
        {0xC000, 0xC000, 0, 0x12000, 0xF000},     // out of a turret's reach by halves, in it by quarters
        {0x3000, 0x3000, 0, 0x4800, 0x3C00},      // outside point defence's dead zone by halves only
        {0x8000, 0x8000, 0x8000, 0x10000, 0xC000},
        {0, 0x30000, 0x30000, 0x48000, 0x3C000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ApproxDistanceByHalves(r.dx, r.dy, r.dz), r.byHalves) << r.dx << "," << r.dy << "," << r.dz;
        EXPECT_EQ(ApproxDistance(r.dx, r.dy, r.dz), r.byQuarters) << r.dx << "," << r.dy << "," << r.dz;
    }
}

TEST_F(AiTargets, DistanceFromTheCraftIsStrictlyBelowTheLimit) {
    Group(0);
    Craft(1, 0, {1000, 0, 0});
    Craft(2, 0, {1000, 300, 400});  // 400 + 150 = 550
    SetAiContext(1);
    ObjectTable[1].position = {0, 0, 0};  // moved since: the context position counts
    EXPECT_EQ(ApproxDistanceFromAi(2, 550), 0);
    EXPECT_EQ(AiContext.searchDistance, 550u);
    EXPECT_EQ(ApproxDistanceFromAi(2, 551), 1);
    EXPECT_EQ(ApproxDistanceFromAi(0xFFFF, 0xFFFFFFFFu), 0);
    EXPECT_EQ(AiContext.searchDistance, 0xFFFFFFFFu);
}

TEST_F(AiTargets, EngagementRangeBySkillClass) {
    Group(0);
    Group(1);
    struct Row {
        Frac16 skill;
        uint32_t range;     // world units
        uint32_t widened;   // with a third more
    };
    const Row rows[] = {
        {0x0000, 2560 * 256, 3413 * 256},
        {0x8000, 2880 * 256, 3840 * 256},
        {0xC000, 3200 * 256, 4267 * 256},
    };
    for (const Row& r : rows) {
        Craft(1, 0, {}).skillFraction = r.skill;
        SetAiContext(1);
        Craft(2, 1, {static_cast<int32_t>(r.range - 1), 0, 0});
        EXPECT_EQ(InEngagementRange(2), 1) << r.skill;
        EXPECT_EQ(InEngagementRangeExt(2, 0), 1) << r.skill;
        ObjectTable[2].position.x = static_cast<int32_t>(r.range);
        EXPECT_EQ(InEngagementRange(2), 0) << r.skill;
        EXPECT_EQ(InEngagementRangeExt(2, 1), 1) << r.skill;
        ObjectTable[2].position.x = static_cast<int32_t>(r.widened - 1);
        EXPECT_EQ(InEngagementRangeExt(2, 1), 1) << r.skill;
        ObjectTable[2].position.x = static_cast<int32_t>(r.widened);
        EXPECT_EQ(InEngagementRangeExt(2, 1), 0) << r.skill;
    }
    // The extended test also wants something valid to shoot at.
    ObjectTable[2].position.x = 0;
    CraftStates[2].status = 3;
    EXPECT_EQ(InEngagementRange(2), 1);
    EXPECT_EQ(InEngagementRangeExt(2, 1), 0);
}

TEST_F(AiTargets, RotateToWorld) {
    Group(0);
    // Level, heading along +x: forward +x, side -y, up +z.
    Craft(4, 0, {});
    ObjectSlot& object = ObjectTable[4];
    object.heading = 0x4000;
    object.pitch = 0x4000;
    object.orientStale = 1;
    RotateToWorld(4, 1000, 2000, 3000);  // side, up, forward
    EXPECT_EQ(object.orientStale, 0);    // rebuilt from the angles
    EXPECT_NEAR(WorldOffset.x, 3000, 1);
    EXPECT_NEAR(WorldOffset.y, -1000, 1);
    EXPECT_NEAR(WorldOffset.z, 2000, 1);

    // A current orientation is used as it stands; each product is shifted
    // separately (toward minus infinity).
    const Unit15 rows[9] = {0, 0, 16384, 16384, 0, 0, 0, 16384, 0};  // forward z, side x, up y
    std::copy(rows, rows + 9, object.orient);
    object.heading = 0;
    RotateToWorld(4, -3, 5, 7);
    EXPECT_EQ(WorldOffset, (WorldVec{-2, 2, 3}));

    RotateToWorld(0x3800, 1, 1, 1);  // not a slot
    EXPECT_EQ(WorldOffset, (WorldVec{}));
}

TEST_F(AiTargets, DistanceAndAnglesToTheTargetPoint) {
    Group(0);
    Craft(4, 0, {1000, 1000, 0}).targetPoint = {1000, 1000 + 0x4000, 0};
    Craft(5, 0, {1000 + 0x2000, 1000, 0});
    SetAiContext(4);
    EXPECT_NEAR(GetAiTargetDistance(), 0x4000, 0x40);
    EXPECT_EQ(LastVectorAngles.heading, 0);  // straight along +y
    const VectorAngles toFive = GetObjectDistance(4, 5);
    EXPECT_EQ(toFive.heading, 0x4000);  // along +x
    EXPECT_NEAR(toFive.distance, 0x2000, 0x20);
    CraftStates[4].targetId = 5;
    UpdateTargetPoint();
    EXPECT_EQ(CraftStates[4].targetPoint, ObjectTable[5].position);
}

}  // namespace
