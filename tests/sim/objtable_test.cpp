// The object table: slot classes and free-entry searches, positions of ids,
// the checked accessors and the bounded random number.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/render/random.h"
#include "game/sim/arrival.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "tests/support/programstate.h"

namespace {

class AllocObjectSlotTest : public ProgramStateTest {};

// Each row gives a class's first slot on an empty table. Classes 0 to 5 share the range from slot
// 0; class 6 starts at 32, 7 at 48, 11 at 80 and 13 at 96. Every other class, including 0xFF and
// 0xFFFF, answers 0xFFFF.
TEST_F(AllocObjectSlotTest, TakesTheFirstFreeSlotOfEachClass) {
    struct Row {
        uint16_t slotClass;
        uint16_t first;
    };
    const Row rows[] = {{0, 0},       {1, 0},       {2, 0},         {3, 0},          {4, 0},
                        {5, 0},       {6, 32},      {7, 48},        {8, 0xFFFF},     {9, 0xFFFF},
                        {10, 0xFFFF}, {11, 80},     {12, 0xFFFF},   {13, 96},        {14, 0xFFFF},
                        {15, 0xFFFF}, {16, 0xFFFF}, {0xFF, 0xFFFF}, {0xFFFF, 0xFFFF}};
    for (const Row& r : rows) EXPECT_EQ(AllocObjectSlot(r.slotClass), r.first) << "class " << r.slotClass;
    // The search only finds; the creator marks the slot taken.
    ObjectTable[32].objectType = 137;
    ObjectTable[33].objectType = 137;
    // Taking slots 32 and 33, the head of class 6's range, pushes its answer to 34. A slot counts
    // as taken only by a non-zero object type.
    EXPECT_EQ(AllocObjectSlot(6), 34);
    ObjectTable[0].objectType = 1;
    // Taking slot 0 moves class 3 to slot 1, showing class 3 searches from the same slot 0 as
    // classes 0 to 5.
    EXPECT_EQ(AllocObjectSlot(3), 1);
}

TEST_F(AllocObjectSlotTest, ClearsOnlyTheOwnerAndTheExplosionSize) {
    ObjectSlot& slot = ObjectTable[96];
    slot.serial = 77;
    slot.ownerSlot = 12;
    slot.explosionSizeStep = 4;
    slot.lifetime = 500;
    slot.position = {1, 2, 3};
    ASSERT_EQ(AllocObjectSlot(13), 96);
    // Only ownerSlot and explosionSizeStep are reset. Serial, lifetime and position stay as the
    // previous occupant left them.
    EXPECT_EQ(slot.ownerSlot, 0);
    EXPECT_EQ(slot.explosionSizeStep, 0);
    EXPECT_EQ(slot.serial, 77);
    EXPECT_EQ(slot.lifetime, 500);
    EXPECT_EQ(slot.position, (WorldVec{1, 2, 3}));
}

TEST_F(AllocObjectSlotTest, AFullClassLeavesTheOthersAlone) {
    // Filling 80 to 95 exhausts class 11 without touching class 13, whose range starts at 96.
    for (uint16_t n = 80; n < 96; ++n) ObjectTable[n].objectType = 89;
    EXPECT_EQ(AllocObjectSlot(11), 0xFFFF);  // no debris piece
    EXPECT_EQ(AllocObjectSlot(13), 96);      // explosions still
    for (uint16_t n = 0; n < 32; ++n) ObjectTable[n].objectType = 1;
    // Filling slots 0 to 31 exhausts every class from 0 to 5 at once.
    for (uint16_t c = 0; c <= 5; ++c) EXPECT_EQ(AllocObjectSlot(c), 0xFFFF) << c;
    // The dust slots belong to no class.
    for (uint16_t n = 96; n < 112; ++n) ObjectTable[n].objectType = 127;
    // With 96 to 111 taken class 13 fails, though slot 112 is still free, so its range ends at
    // 111.
    EXPECT_EQ(AllocObjectSlot(13), 0xFFFF);
    EXPECT_EQ(ObjectTable[112].objectType, 0);
}

class AllocStaticObjectTest : public ProgramStateTest {};

TEST_F(AllocStaticObjectTest, FindsTheFirstFreeWithoutTouchingIt) {
    // The answer is the first entry whose object type is zero. Entry 2's serial 9 neither marks it
    // taken nor gets cleared. With every entry taken the answer is 0xFFFF, and freeing entry 63
    // makes it the answer.
    EXPECT_EQ(AllocStaticObject(), 0);
    StaticObjects[0].objectType = 70;
    StaticObjects[1].objectType = 70;
    StaticObjects[2].serial = 9;
    EXPECT_EQ(AllocStaticObject(), 2);
    EXPECT_EQ(StaticObjects[2], (StaticObject{.serial = 9}));
    for (StaticObject& s : StaticObjects) s.objectType = 100;
    EXPECT_EQ(AllocStaticObject(), 0xFFFF);
    StaticObjects[63].objectType = 0;
    EXPECT_EQ(AllocStaticObject(), 63);
}

class GetObjectPositionTest : public ProgramStateTest {};

TEST_F(GetObjectPositionTest, SlotsStaticObjectsAndIdsThatNameNothing) {
    ObjectTable[7].position = {-5, 6, 0x1000000};
    // Ids 0 to 119 name object slots, whose position is copied unscaled.
    ASSERT_TRUE(GetObjectPosition(7, 0));
    EXPECT_EQ(ObjectPos, (WorldVec{-5, 6, 0x1000000}));
    ObjectTable[119].position = {1, 1, 1};
    ASSERT_TRUE(GetObjectPosition(119, 0));
    EXPECT_EQ(ObjectPos, (WorldVec{1, 1, 1}));

    StaticObjects[0].x = 1;
    StaticObjects[0].y = -2;
    StaticObjects[0].z = 3;
    // Id 0x3800 + n names static object n, whose 16-bit coordinates are multiplied by 256. (1, -2,
    // 3) gives (256, -512, 768); the extremes -32768 and 32767 give -8388608 and 8388352.
    ASSERT_TRUE(GetObjectPosition(0x3800, 0));
    EXPECT_EQ(ObjectPos, (WorldVec{256, -512, 768}));
    StaticObjects[63].x = -32768;
    StaticObjects[63].y = 32767;
    ASSERT_TRUE(GetObjectPosition(0x383F, 0));
    EXPECT_EQ(ObjectPos, (WorldVec{-8388608, 8388352, 0}));

    // Ids the tables do not hold answer false with a zero position.
    for (uint16_t id : {120, 0xFF, 0xFB, 0x37FF, 0x3840, 0x7FFF, 0x800F, 0x80FF, 0xFFFF}) {
        // The 9s show a failed lookup overwrites the output with zeros rather than leaving it.
        ObjectPos = {9, 9, 9};
        EXPECT_FALSE(GetObjectPosition(id, 0)) << id;
        EXPECT_EQ(ObjectPos, WorldVec{}) << id;
    }
}

TEST_F(GetObjectPositionTest, WaypointsOfTheMissionsGroups) {
    // Until a mission is loaded no group has waypoints.
    ObjectPos = {9, 9, 9};
    EXPECT_FALSE(GetObjectPosition(0x8000, 3));
    EXPECT_EQ(ObjectPos, WorldVec{});

    // Only groups below loadedGroups, here 0 to 3, have waypoints. Group 3 gets waypoints 0 and 5.
    Mission.loadedGroups = 4;
    FlightGroup& group = Mission.groups[3];
    group.waypointX[0] = 1;
    group.waypointY[0] = 10;  // stored with the opposite sign
    group.waypointZ[0] = -3;
    group.waypointSet[0] = 1;
    group.waypointX[5] = 7;
    group.waypointSet[5] = 1;
    // 0x8000 follows the group's current waypoint: 0 after loading, then
    // whichever the group has reached.
    ASSERT_TRUE(GetObjectPosition(0x8000, 3));
    // Waypoint 0 at (1, 10, -3) scales by 256 with y negated: (256, -2560, -768).
    EXPECT_EQ(ObjectPos, (WorldVec{256, -2560, -768}));
    // Pointing the group's current waypoint at 0x8005 makes 0x8000 answer waypoint 5: (7, 0, 0) ×
    // 256 = (1792, 0, 0).
    FlightGroupStatus[3].currentWaypoint = 0x8005;
    ASSERT_TRUE(GetObjectPosition(0x8000, 3));
    EXPECT_EQ(ObjectPos, (WorldVec{1792, 0, 0}));
    FlightGroupStatus[3].currentWaypoint = 0x8006;  // not set
    EXPECT_FALSE(GetObjectPosition(0x8000, 3));
    // Named waypoints; a group past the loaded count has none.
    ASSERT_TRUE(GetObjectPosition(0x8005, 3));
    EXPECT_EQ(ObjectPos, (WorldVec{1792, 0, 0}));
    // Group 4 equals loadedGroups, so it is out of range.
    EXPECT_FALSE(GetObjectPosition(0x8005, 4));
}

class Accessors : public ProgramStateTest {};

TEST_F(Accessors, AnswerNullForEveryIndexOutsideTheirTable) {
    struct Row {
        const char* what;
        uint16_t index;
        bool slot, craft, projectile, staticIndex, staticId;
    };
    // The ranges accepted are: slots 0 to 119, craft states 0 to 31, projectile info 32 to 79,
    // static objects by plain index 0 to 63 and by id 0x3800 to 0x383F. The markers 0xFB, 0xFF,
    // 0xFFFF and waypoint ids reach none.
    const Row rows[] = {
        {"0", 0, true, true, false, true, false},
        {"31", 31, true, true, false, true, false},
        {"32", 32, true, false, true, true, false},
        {"63", 63, true, false, true, true, false},
        {"64", 64, true, false, true, false, false},
        {"79", 79, true, false, true, false, false},
        {"80", 80, true, false, false, false, false},
        {"119", 119, true, false, false, false, false},
        {"120", 120, false, false, false, false, false},
        {"none 0xFB", 0xFB, false, false, false, false, false},
        {"none 0xFF", 0xFF, false, false, false, false, false},
        {"0x37FF", 0x37FF, false, false, false, false, false},
        {"static 0", 0x3800, false, false, false, false, true},
        {"static 63", 0x383F, false, false, false, false, true},
        {"static 64", 0x3840, false, false, false, false, false},
        {"waypoint", 0x8000, false, false, false, false, false},
        {"none 0xFFFF", 0xFFFF, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetObjectSlot(r.index) != nullptr, r.slot) << r.what;
        EXPECT_EQ(GetCraftState(r.index) != nullptr, r.craft) << r.what;
        EXPECT_EQ(GetProjectileInfo(r.index) != nullptr, r.projectile) << r.what;
        EXPECT_EQ(GetStaticObject(r.index) != nullptr, r.staticIndex) << r.what;
        EXPECT_EQ(GetStaticObjectById(r.index) != nullptr, r.staticId) << r.what;
    }
    EXPECT_EQ(GetObjectSlot(5), &ObjectTable[5]);
    EXPECT_EQ(GetCraftState(5), &CraftStates[5]);
    // Projectile info is indexed from the first projectile slot: slot 32 maps to entry 0 and slot
    // 79 to entry 47.
    EXPECT_EQ(GetProjectileInfo(32), &ProjectileInfos[0]);
    EXPECT_EQ(GetProjectileInfo(79), &ProjectileInfos[47]);
    EXPECT_EQ(GetStaticObjectById(0x3805), &StaticObjects[5]);
}

TEST_F(Accessors, ThePlayerIsDerivedFromItsSlotIndex) {
    // slotIndex 0xFF is the starting state, and both derived pointers are null for it. Setting it
    // to 3 points them at entry 3 of each table.
    EXPECT_EQ(PlayerRefs.slotIndex, 0xFF);
    EXPECT_EQ(PlayerSlot(), nullptr);
    EXPECT_EQ(PlayerCraftState(), nullptr);
    PlayerRefs.slotIndex = 3;
    EXPECT_EQ(PlayerSlot(), &ObjectTable[3]);
    EXPECT_EQ(PlayerCraftState(), &CraftStates[3]);
}

class RandomBelowTest : public ProgramStateTest {};

TEST_F(RandomBelowTest, DrawsOnceForEveryNonZeroBound) {
    // A zero bound returns 0 without drawing; any other bound draws once. Each result is the
    // generator's value before its step, modulo the bound: 0x2357 = 9047 gives 47 for 1000. The
    // three draws move the state 0x2357 → 0x8C4F → 0x126B → 0xC5E0.
    RandomState = 0x2357;
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomState, 0x2357);  // no draw
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_NE(RandomState, 0x2357);  // one draw
    RandomState = 0x2357;
    EXPECT_EQ(RandomBelow(1000), 0x2357 % 1000);
    EXPECT_EQ(RandomBelow(0xFFFF), 0x8C4F % 0xFFFF);
    EXPECT_EQ(RandomBelow(7), 0x126B % 7);
    EXPECT_EQ(RandomState, 0xC5E0);
}

}  // namespace
