// The selection tests of flight groups and objects.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/sim/goals.h"
#include "tests/sim/aiscene.h"

namespace {

class Selections : public AiScene {
protected:
    // Group 2: craft code 10 (object type 8, slot class 0), side 3, first
    // order 7, byte 62 = 4, skill 5, status code 6, special craft 1. Its
    // craft in slot 5 flies for side 4 now. Group 1: capital ships (type
    // 45, slot class 4). Static object 2 belongs to group 2.
    void SetUp() override {
        AiScene::SetUp();
        Group(0, 1, 1);
        Group(1, 45, 0);
        FlightGroup& g = Group(2, 10, 3);
        g.orders[0].code = 7;
        g.goalGroupByte = 4;
        g.skill = 5;
        g.statusCode = 6;
        g.specialCraft = 1;
        Craft(5, 2, {}).numberInGroup = 1;
        ObjectTable[5].iff = 4;
        Static(2, 2, 70, 0, 0, 0);
    }
};

TEST_F(Selections, KindsAndValues) {
    struct Row {
        uint8_t kind;
        uint8_t value;
        uint8_t group;   // FlightGroupMatches(2, ...)
        uint8_t craft;   // ObjectMatches(5, ...)
        uint8_t object;  // ObjectMatches(static 2, ...)
    };
    const Row rows[] = {
        {0, 2, 0, 0, 0},             // never
        {1, 2, 1, 1, 1},  {1, 1, 0, 0, 0},
        {2, 9, 1, 1, 1},             // value 9 names code 10: type 8, the group's type
        {2, 7, 1, 1, 1},             // code 8 is type 8 as well
        {2, 0, 0, 0, 0},             // code 1 is type 1
        {2, 255, 0, 0, 0},           // past the craft codes
        {3, 0, 1, 1, 1},  {3, 1, 0, 0, 0},  {3, 9, 0, 0, 0},  // slot class 0 by the table; past the table
        {4, 0, 1, 1, 1},  {4, 3, 1, 1, 1},  {4, 1, 0, 0, 0},  {4, 5, 0, 0, 0},  {4, 12, 0, 0, 0},
        {5, 3, 1, 0, 1},  {5, 4, 0, 1, 0},  // a craft's current side, a group's side otherwise
        {6, 7, 1, 1, 1},  {6, 2, 0, 0, 0},
        {7, 7, 1, 1, 0},  {7, 8, 1, 0, 0},  // groups: always; craft: state tests; statics: never
        {8, 4, 1, 1, 1},  {9, 5, 1, 1, 1},  {9, 4, 0, 0, 0},  {10, 6, 1, 1, 1},
        {11, 0, 1, 1, 1}, {12, 0, 0, 0, 0}, {255, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FlightGroupMatches(2, r.kind, r.value), r.group) << int(r.kind) << "," << int(r.value);
        EXPECT_EQ(ObjectMatches(5, r.kind, r.value), r.craft) << int(r.kind) << "," << int(r.value);
        EXPECT_EQ(ObjectMatches(StaticId(2), r.kind, r.value), r.object) << int(r.kind) << "," << int(r.value);
    }
    EXPECT_EQ(FlightGroupMatches(1, SelectSlotClass, 3), 1);  // capital ships: class 4 is value 3
}

TEST_F(Selections, CraftStateTests) {
    struct Row {
        uint8_t value;
        void (*set)(CraftState&);
    };
    const Row rows[] = {
        {0, [](CraftState& c) { c.capturedMark = 0x82; }},
        {1, [](CraftState& c) { c.inspected = 1; }},
        {2, [](CraftState& c) { c.deliveriesReceived = 1; }},
        {3, [](CraftState& c) { c.handledCount = 1; }},
        {4, [](CraftState& c) { c.primaryWorking = 0xFC00; }},  // only the ten systems count
        {5, [](CraftState& c) { c.hitMarks = 0x80; }},
        {6, [](CraftState& c) { c.hullDamage = 1; }},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ObjectMatches(5, SelectState, r.value), 0) << int(r.value);
        r.set(CraftStates[5]);
        EXPECT_EQ(ObjectMatches(5, SelectState, r.value), 1) << int(r.value);
    }
    // The special craft and the player.
    EXPECT_EQ(ObjectMatches(5, SelectState, 7), 1);
    EXPECT_EQ(ObjectMatches(5, SelectState, 8), 0);
    CraftStates[5].numberInGroup = 0;
    EXPECT_EQ(ObjectMatches(5, SelectState, 7), 0);
    EXPECT_EQ(ObjectMatches(5, SelectState, 8), 1);
    EXPECT_EQ(ObjectMatches(5, SelectState, 9), 0);
    EXPECT_EQ(ObjectMatches(5, SelectState, 10), 1);
    MakePlayer(5);
    EXPECT_EQ(ObjectMatches(5, SelectState, 9), 1);
    EXPECT_EQ(ObjectMatches(5, SelectState, 10), 0);
    EXPECT_EQ(ObjectMatches(5, SelectState, 11), 0);
    // A projectile slot is no craft.
    ObjectTable[60].objectType = 137;
    ObjectTable[60].flightGroup = 2;
    EXPECT_EQ(ObjectMatches(60, SelectState, 10), 0);
    EXPECT_EQ(ObjectMatches(60, SelectGroup, 2), 1);
}

TEST_F(Selections, ObjectsOutsideTheMissionsGroupsNeverMatch) {
    ObjectTable[5].flightGroup = 3;  // the mission has groups 0..2
    EXPECT_EQ(ObjectMatches(5, SelectAlways, 0), 0);
    ObjectTable[112].objectType = 110;  // space dust: group 0xFF
    ObjectTable[112].flightGroup = 0xFF;
    EXPECT_EQ(ObjectMatches(112, SelectAlways, 0), 0);
    EXPECT_EQ(FlightGroupMatches(3, SelectAlways, 0), 0);
    // Ids that name nothing.
    for (uint16_t id : {uint16_t{120}, uint16_t{0x3840}, uint16_t{0x8002}, uint16_t{0xFFFF}})
        EXPECT_EQ(ObjectMatches(id, SelectAlways, 0), 0) << id;
    // The header's count decides, not the groups loaded.
    Mission.header.groupCount = 2;
    EXPECT_EQ(FlightGroupMatches(2, SelectAlways, 0), 0);
}

}  // namespace
