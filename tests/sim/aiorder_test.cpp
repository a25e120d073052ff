// The AI's order checks: when an order is complete, whether groups an order
// aims at are still to come, whether an object is an order target, the
// order tables, and the route's next waypoint.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/goals.h"
#include "tests/sim/aiscene.h"
#include "tests/support/programstate.h"

namespace {

// The craft in slot 0 of group 0 carries out order 1 of its group.
class AiOrders : public AiScene {
protected:
    void SetUp() override {
        AiScene::SetUp();
        Group(0, 1, 1);
        Group(1, 1, 0);
        craft = &Craft(0, 0, {});
        craft->orderStep = 1;
        SetAiContext(0);
    }
    FlightGroupOrder& Order() { return Mission.groups[0].orders[1]; }

    CraftState* craft = nullptr;
};

TEST_F(AiOrders, CompleteByCounters) {
    struct Row {
        uint8_t base;
        uint8_t amountA;
        uint8_t amountB;
        uint8_t count;
        uint8_t complete;
    };
    const Row rows[] = {
        {3, 2, 9, 1, 0},   {3, 2, 9, 2, 1},   {5, 0, 9, 0, 1},  // route laps: amount A, 0 at once
        {39, 3, 0, 3, 1},  {42, 1, 0, 0, 0},  {43, 1, 0, 1, 1},  {56, 4, 0, 3, 0},
        {28, 0, 2, 1, 0},  {28, 9, 2, 2, 1},  {34, 0, 1, 1, 1},  {68, 0, 3, 2, 0},  // errands: amount B
        {30, 0, 0, 0, 1},  {33, 5, 5, 4, 0},
        {4, 0, 0, 0, 0},   {40, 0, 0, 9, 0},  {1, 0, 0, 0, 0},   // never
    };
    for (const Row& r : rows) {
        Order().amountA = r.amountA;
        Order().amountB = r.amountB;
        craft->orderCount[1] = r.count;
        craft->orderCount[0] = 99;  // another order's counter does not count
        EXPECT_EQ(OrderComplete(r.base, 1), r.complete)
            << int(r.base) << " A " << int(r.amountA) << " B " << int(r.amountB) << " count " << int(r.count);
    }
    EXPECT_EQ(OrderComplete(3, 3), 0);  // no such order
}

TEST_F(AiOrders, LaunchOrderCompletesWithTheGroupsCraftTotal) {
    Group(2);
    FlightGroupStatus[2].countersA[0] = 3;
    Order().amountB = 3;  // group 2
    craft->orderCount[1] = 2;
    EXPECT_EQ(OrderComplete(37, 1), 0);
    craft->orderCount[1] = 3;
    EXPECT_EQ(OrderComplete(37, 1), 1);
    // No group to launch (amount B 0, or a group that does not exist):
    // nothing to do.
    craft->orderCount[1] = 0;
    for (uint8_t b : {0, 4, 200}) {
        Order().amountB = b;
        EXPECT_EQ(OrderComplete(37, 1), 1) << int(b);
    }
}

TEST_F(AiOrders, TimedHoldCompletesWhenTheTimerRunsOut) {
    craft->maneuverTimer = 1;
    EXPECT_EQ(OrderComplete(66, 1), 0);
    craft->maneuverTimer = 0;
    EXPECT_EQ(OrderComplete(66, 1), 1);
}

TEST_F(AiOrders, CombatOrdersCompleteWhenNothingIsLeftToFightOrToCome) {
    Order().code = 7;
    Order().kind3 = SelectGroup;
    Order().value3 = 1;
    Order().primaryJoin = 1;
    FlightGroupStatus[1].arrived = 1;
    Craft(5, 1, {0x7FFF0000, 0, 0});  // far out of range: the loose check still sees it
    for (uint8_t base : {7, 8, 19, 62, 63}) EXPECT_EQ(OrderComplete(base, 1), 0) << int(base);
    ObjectTable[5].objectType = 0;
    for (uint8_t base : {7, 19, 62}) EXPECT_EQ(OrderComplete(base, 1), 1) << int(base);
    // A wave still to come, or a group not arrived yet, keeps it open.
    FlightGroupStatus[1].wavesLeft = 1;
    EXPECT_EQ(OrderComplete(7, 1), 0);
    FlightGroupStatus[1].wavesLeft = 0;
    FlightGroupStatus[1].arrived = 0;
    EXPECT_EQ(OrderComplete(7, 1), 0);
}

TEST_F(AiOrders, GroupsStillToCome) {
    Group(2, 1, 0);
    Group(3, 1, 0).difficultyFilter = 3;  // hard only: absent at medium
    for (uint16_t g = 1; g <= 3; ++g) FlightGroupStatus[g].arrived = 1;
    Order().kind1 = SelectGroup;  // secondary: group 2
    Order().value1 = 2;
    Order().secondaryJoin = 1;
    EXPECT_EQ(GroupsStillToCome(1), 0);
    struct Row {
        uint16_t group;
        uint8_t arrived;
        uint8_t waves;
        uint8_t toCome;
    };
    const Row rows[] = {
        {2, 0, 0, 1}, {2, 1, 2, 1}, {2, 1, 0, 0},
        {1, 0, 0, 0},  // not selected
    };
    for (const Row& r : rows) {
        FlightGroupStatus[r.group].arrived = r.arrived;
        FlightGroupStatus[r.group].wavesLeft = r.waves;
        EXPECT_EQ(GroupsStillToCome(1), r.toCome) << r.group << " " << int(r.arrived) << " " << int(r.waves);
        FlightGroupStatus[r.group] = FlightGroupStatusRecord{.arrived = 1};
    }
    // A group absent at this difficulty never comes.
    EXPECT_EQ(MatchingGroupStillToCome({SelectGroup, 3, 1, SelectNever, 0}), 0);
    FlightGroupStatus[3].arrived = 0;
    EXPECT_EQ(MatchingGroupStillToCome({SelectGroup, 3, 1, SelectNever, 0}), 0);
    Difficulty = 2;
    EXPECT_EQ(MatchingGroupStillToCome({SelectGroup, 3, 1, SelectNever, 0}), 1);
}

TEST_F(AiOrders, MatchesOrderTargets) {
    Group(2, 45, 0);
    Group(3, 1, 2);
    Craft(4, 1, {});
    Craft(5, 2, {});
    Craft(6, 3, {});
    FlightGroupOrder& o = Order();
    // Primary: group 1 and side 0 (both); secondary: group 3 or group 9.
    o.kind3 = SelectGroup;
    o.value3 = 1;
    o.kind4 = SelectIff;
    o.value4 = 0;
    o.primaryJoin = 0;
    o.kind1 = SelectGroup;
    o.value1 = 3;
    o.kind2 = SelectGroup;
    o.value2 = 9;
    o.secondaryJoin = 1;
    EXPECT_EQ(MatchesOrderTargets(4), 1);
    EXPECT_EQ(MatchesOrderTargets(5), 0);  // side 0, but not group 1
    EXPECT_EQ(MatchesOrderTargets(6), 1);  // the secondary selection
    ObjectTable[4].iff = 1;
    EXPECT_EQ(MatchesOrderTargets(4), 0);
    o.primaryJoin = 1;
    EXPECT_EQ(MatchesOrderTargets(4), 1);
    EXPECT_EQ(MatchesOrderTargets(5), 1);
    EXPECT_EQ(MatchesOrderTargets(0xFFFF), 0);
    craft->orderStep = 3;  // no such order
    SetAiContext(0);
    EXPECT_EQ(MatchesOrderTargets(4), 0);
}

TEST_F(AiOrders, RouteWaypoints) {
    Waypoint(0, 4, 1, 0, 0);
    Waypoint(0, 5, 2, 0, 0);
    Waypoint(0, 11, 3, 0, 0);  // 6..10 unset: the route is 4, 5
    craft->baseState = 3;
    craft->currentWaypoint = 4;
    AdvanceWaypoint();
    EXPECT_EQ(craft->currentWaypoint, 5);
    EXPECT_EQ(craft->targetId, 0x8005);
    EXPECT_EQ(craft->targetPoint, (WorldVec{512, 0, 0}));
    EXPECT_EQ(FlightGroupStatus[0].currentWaypoint, 0x8005);  // the leader moves the group's word
    EXPECT_EQ(craft->orderCount[1], 0);
    AdvanceWaypoint();  // 6 is not set: a lap
    EXPECT_EQ(craft->currentWaypoint, 4);
    EXPECT_EQ(craft->orderCount[1], 1);
    craft->currentWaypoint = 11;
    AdvanceWaypoint();  // past 11: a lap
    EXPECT_EQ(craft->currentWaypoint, 4);
    EXPECT_EQ(craft->orderCount[1], 2);

    // Only the route orders count laps; a wingman leaves the group's word.
    craft->baseState = 7;
    craft->leader = 3;
    craft->currentWaypoint = 5;
    AdvanceWaypoint();
    EXPECT_EQ(craft->orderCount[1], 2);
    EXPECT_EQ(FlightGroupStatus[0].currentWaypoint, 0x8004);  // from the lap before
    craft->currentWaypoint = 4;
    AdvanceWaypoint();
    EXPECT_EQ(FlightGroupStatus[0].currentWaypoint, 0x8004);

    // A route with only waypoint 4: every step is a lap.
    Mission.groups[0].waypointSet[5] = 0;
    craft->baseState = 56;
    AdvanceWaypoint();
    AdvanceWaypoint();
    EXPECT_EQ(craft->currentWaypoint, 4);
    EXPECT_EQ(craft->orderCount[1], 4);
}

class AiTablesTest : public ProgramStateTest {};

TEST_F(AiTablesTest, OutOfRangeCodesCountAsNotSet) {
    EXPECT_EQ(OrderLeaderState(7), 7);
    EXPECT_EQ(OrderWingmanState(7), 14);
    EXPECT_EQ(OrderLeaderState(32), 68);
    EXPECT_EQ(OrderLeaderState(33), OrderLeaderState(0));
    EXPECT_EQ(OrderWingmanState(255), OrderWingmanState(0));
    EXPECT_EQ(ThrottleForCode(11), 62464);
    EXPECT_EQ(ThrottleForCode(12), 0);
    EXPECT_EQ(SkillFractionForLevel(5), 0xFFFF);
    EXPECT_EQ(SkillFractionForLevel(6), 0);
    EXPECT_EQ(DecisionReloadForLevel(5), 29);
    EXPECT_EQ(DecisionReloadForLevel(9), 708);
    // Every order's start states are states with a program of their own.
    for (uint8_t code = 0; code < OrderCodeCount; ++code) {
        EXPECT_LT(OrderLeaderState(code), AiStateCount);
        EXPECT_NE(OrderLeaderState(code), NextStateSaved);
        EXPECT_LT(OrderWingmanState(code), AiStateCount);
    }
}

}  // namespace
