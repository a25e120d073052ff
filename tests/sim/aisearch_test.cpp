// The AI's target searches on hand-built scenes: the attack, escort,
// defence and docking-errand searches, the crowding limits and the order
// wrappers with their primary and secondary selections.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/aisearch.h"
#include "game/sim/goals.h"
#include "tests/sim/aiscene.h"

namespace {

// Group 0 is the searcher's (side 1), group 1 hostile fighters (side 0),
// group 2 hostile capital ships (slot class 4). The searcher flies in slot
// 0 at the origin.
class AiSearch : public AiScene {
protected:
    void SetUp() override {
        AiScene::SetUp();
        Group(0, 1, 1);
        Group(1, 1, 0);
        Group(2, 45, 0);
        searcher = &Craft(0, 0, {});
        SetAiContext(0);
    }

    // Group 1 alone, or group 1 or 2.
    static uint16_t Attack(uint8_t group = 1) { return AttackSearch({SelectGroup, group, 1, SelectNever, 0}); }

    // Slot `slot` attacks `target` with an attack maneuver.
    static void Attacking(uint16_t slot, uint16_t target, uint8_t maneuver = ManeuverAttackRun) {
        CraftStates[slot].targetId = target;
        CraftStates[slot].maneuver = maneuver;
    }

    CraftState* searcher = nullptr;
};

TEST_F(AiSearch, AttackTakesTheNearestMatchingCraftTiesKeepingTheFirst) {
    EXPECT_EQ(Attack(), 0xFFFF);
    Craft(7, 1, {5000, 0, 0});
    Craft(5, 1, {0, 3000, 0});
    Craft(9, 1, {0, 0, 3000});    // as near as 5: the earlier slot stays
    Craft(3, 2, {100, 0, 0});     // nearer, but not selected
    Craft(1, 0, {10, 0, 0});      // the searcher's own group never counts
    EXPECT_EQ(Attack(), 5);
    EXPECT_EQ(AttackSearch({SelectGroup, 1, 1, SelectGroup, 2}), 3);  // either
    EXPECT_EQ(AttackSearch({SelectGroup, 1, 0, SelectGroup, 2}), 0xFFFF);  // both: none is in two groups
    EXPECT_EQ(AttackSearch({SelectGroup, 0, 1, SelectNever, 0}), 0xFFFF);
    // Targets that stop being valid drop out.
    CraftStates[5].status = 3;
    EXPECT_EQ(Attack(), 9);
    CraftStates[9].hullDamage = 101;
    EXPECT_EQ(Attack(), 7);
}

TEST_F(AiSearch, AttackSkipsDisabledCraftInDisableModeAndCapturedFriends) {
    Craft(4, 1, {1000, 0, 0}).primaryWorking = 0;
    Craft(6, 1, {2000, 0, 0});
    EXPECT_EQ(Attack(), 4);
    AiContext.disableMode = 1;
    EXPECT_EQ(Attack(), 6);
    AiContext.disableMode = 0;
    // Captured by the searcher's side: now a friend.
    CraftStates[4].capturedMark = 0x80;
    ObjectTable[4].iff = 1;
    EXPECT_EQ(Attack(), 6);
    ObjectTable[4].iff = 0;  // captured by someone else
    EXPECT_EQ(Attack(), 4);
}

TEST_F(AiSearch, RangeCrowdingAndTheSearchPoint) {
    Craft(4, 1, {2560 * 256, 0, 0});  // just out of range at skill class 0
    Craft(6, 1, {3000 * 256, 0, 0});
    EXPECT_EQ(Attack(), 4);
    AiContext.searchFlags = SearchInRange;
    EXPECT_EQ(Attack(), 0xFFFF);
    ObjectTable[4].position.x = 2559 * 256;
    EXPECT_EQ(Attack(), 4);

    // Two fighters already attack 4: a hostile fighter takes no third.
    AiContext.searchFlags = SearchSkipCrowded;
    Group(3, 1, 1);
    Craft(20, 3, {});
    Craft(21, 3, {});
    Attacking(20, 4);
    Attacking(21, 4, ManeuverPursue);
    EXPECT_EQ(Attack(), 6);

    // Measured from the search point: 6 is nearer to it.
    AiContext.searchFlags = SearchFromPoint;
    AiContext.searchPoint = {3000 * 256, 0, 0};
    EXPECT_EQ(Attack(), 6);
}

TEST_F(AiSearch, StaticObjectsNeedTheTargetKindBitAndAreMeasuredFromTheCraft) {
    Static(0, 1, 86, 1, 0, 0);   // a rock of group 1: not an AI target
    EXPECT_EQ(Attack(), 0xFFFF);
    Static(5, 1, 70, 10, 0, 0);  // a buoy is
    EXPECT_EQ(Attack(), StaticId(5));
    Craft(8, 1, {20 * 256, 0, 0});
    AiContext.searchFlags = SearchFromPoint;
    AiContext.searchPoint = {20 * 256, 0, 0};  // the craft is at the point; the buoy is still nearer the searcher
    EXPECT_EQ(Attack(), 8);  // slots come first, and the buoy's 2560 is not below 8's 0
    AiContext.searchPoint = {19 * 256, 0, 0};
    EXPECT_EQ(Attack(), 8);
    AiContext.searchPoint = {-100 * 256, 0, 0};
    EXPECT_EQ(Attack(), StaticId(5));  // 8 is 120 x 256 from the point, the buoy 10 x 256 from the craft
}

TEST_F(AiSearch, EscortFindsEscortsOfMatchingGroupsAndTargetsThem) {
    Group(4, 1, 0);
    CraftState& escort = Craft(10, 4, {4000, 0, 0});
    escort.baseState = 20;
    escort.protectedGroup = 2;
    CraftState& other = Craft(11, 4, {1000, 0, 0});
    other.baseState = 20;
    other.protectedGroup = 3;  // escorts a group that does not match
    Craft(12, 4, {500, 0, 0}).protectedGroup = 2;  // guards group 2 but does not escort
    EXPECT_EQ(EscortSearch({SelectGroup, 2, 1, SelectNever, 0}), 10);
    EXPECT_EQ(searcher->targetId, 10);
    searcher->targetId = NoTarget;
    EXPECT_EQ(EscortSearch({SelectGroup, 1, 1, SelectNever, 0}), 0xFFFF);
    EXPECT_EQ(searcher->targetId, NoTarget);
}

TEST_F(AiSearch, DefenceFindsWhoeverAttacksAHitCraftOfTheSelection) {
    Group(3, 1, 1);  // friends to defend
    Craft(14, 3, {}).hitMarks = 1;
    Craft(15, 3, {});  // not hit: its attackers are not looked for
    Craft(4, 1, {9000, 0, 0});
    Attacking(4, 14);
    Craft(5, 1, {0x20000, 0, 0});
    Attacking(5, 14, ManeuverWarheadRun);
    Craft(6, 1, {10, 0, 0});
    Attacking(6, 15);
    Craft(7, 1, {20, 0, 0});
    CraftStates[7].targetId = 14;  // aims at 14 but does not attack
    const auto defend = [] { return DefenceSearch({SelectGroup, 3, 1, SelectNever, 0}); };
    EXPECT_EQ(defend(), 4);
    // Only near ones, measured from the search point.
    AiContext.searchFlags = SearchNear | SearchFromPoint;
    AiContext.searchPoint = {0x20000, 0x10001, 0};
    EXPECT_EQ(defend(), 0xFFFF);
    AiContext.searchPoint = {0x20000, 0x10000, 0};
    EXPECT_EQ(defend(), 5);
    // A friend the player has hit: the player counts as its attacker.
    AiContext.searchFlags = 0;
    Craft(2, 1, {5, 0, 0});
    MakePlayer(2);
    CraftStates[14].hitMarks = 0x81;
    EXPECT_EQ(defend(), 2);
}

TEST_F(AiSearch, UnclaimedTargetsOfDockingErrands) {
    searcher->baseState = 30;
    CraftState& cargo = Craft(6, 1, {1000, 0, 0});
    cargo.baseState = 2;  // sits still: eligible
    CraftState& flying = Craft(7, 1, {500, 0, 0});
    flying.baseState = 7;  // flies an attack order, working: not eligible
    const auto find = [] { return FindUnclaimedTarget({SelectGroup, 1, 1, SelectNever, 0}); };
    EXPECT_EQ(find(), 6);

    // Another craft on a docking errand claims it ...
    Group(3, 1, 1);
    CraftState& rival = Craft(20, 3, {});
    rival.baseState = 30;
    rival.targetId = 6;
    EXPECT_EQ(find(), 0xFFFF);
    // ... until it moves on.
    rival.targetId = 7;
    EXPECT_EQ(find(), 6);

    // Holding still or disabled makes a craft eligible; for capture and
    // halt errands only disabled counts.
    flying.maneuver = ManeuverHoldStill;
    rival.targetId = NoTarget;
    EXPECT_EQ(find(), 7);
    searcher->baseState = 31;
    EXPECT_EQ(find(), 6);
    flying.primaryWorking = 0;
    EXPECT_EQ(find(), 7);
    // A platform always is.
    searcher->baseState = 30;
    flying.primaryWorking = 0x3FF;
    flying.maneuver = ManeuverFlyRoute;
    ObjectTable[7].slotClass = 5;
    EXPECT_EQ(find(), 7);

    // Objects the craft has handled already are skipped.
    searcher->handled[0] = ObjectTable[7].serial;
    searcher->handledCount = 1;
    EXPECT_EQ(find(), 6);
}

TEST_F(AiSearch, UnclaimedStaticObjectsGoByTheirGroupAndTowingDoesNotClaimThem) {
    searcher->baseState = 29;
    Static(3, 1, 70, 4, 0, 0);
    Static(4, 1, 86, 1, 0, 0);  // not an AI target
    const auto find = [] { return FindUnclaimedTarget({SelectGroup, 1, 1, SelectNever, 0}); };
    EXPECT_EQ(find(), StaticId(3));
    Group(3, 1, 1);
    CraftState& rival = Craft(20, 3, {});
    rival.targetId = StaticId(3);
    for (uint8_t base : {28, 29, 30, 31, 32, 34, 68}) {
        rival.baseState = base;
        EXPECT_EQ(find(), 0xFFFF) << int(base);
    }
    rival.baseState = 33;  // a tow claims craft, not static objects
    EXPECT_EQ(find(), StaticId(3));
    // A static object of a group past the mission's groups never matches.
    StaticObjects[3].flightGroup = 9;
    EXPECT_EQ(FindUnclaimedTarget({SelectAlways, 0, 1, SelectNever, 0}), 0xFFFF);
}

TEST_F(AiSearch, CrowdingLimits) {
    struct Row {
        const char* what;
        int8_t code;     // the target's craft code
        uint8_t iff;
        bool player;
        uint8_t difficulty;
        uint16_t limit;  // attackers allowed
    };
    const Row rows[] = {
        {"hostile fighter", 1, 0, false, 1, 2},
        {"friendly fighter", 1, 1, false, 1, 3},
        {"class 3", 30, 0, false, 1, 4},
        {"capital ship", 45, 0, false, 1, 6},
        {"platform", 60, 0, false, 1, 6},
        {"the player, easy", 1, 1, true, 0, 2},
        {"the player, medium", 1, 1, true, 1, 3},
        {"the player, hard", 1, 1, true, 2, 4},
        {"the player, unknown difficulty", 1, 1, true, 7, 3},
    };
    for (const Row& r : rows) {
        SetUp();
        Difficulty = r.difficulty;
        Group(5, r.code, r.iff);
        Craft(10, 5, {});
        if (r.player) MakePlayer(10);
        Group(6, 1, 0);
        for (uint16_t n = 0; n < r.limit; ++n) {
            EXPECT_EQ(TargetNotCrowded(10), 1) << r.what << " with " << n;
            Craft(static_cast<uint16_t>(12 + n), 6, {});
            Attacking(static_cast<uint16_t>(12 + n), 10, n % 2 ? ManeuverPursue : ManeuverWarheadRun);
        }
        EXPECT_EQ(TargetNotCrowded(10), 0) << r.what;
    }
}

TEST_F(AiSearch, CrowdingCountsOnlyAttacksAndHonoursTheWingmensIgnoreOrder) {
    Craft(4, 1, {});
    Attacking(6, 4);  // a free slot does not count
    Craft(7, 1, {});
    Attacking(7, 4, ManeuverFlyRoute);  // not attacking
    CraftStates[4].targetId = 4;        // itself
    CraftStates[4].maneuver = ManeuverAttackRun;
    Craft(8, 1, {});
    Attacking(8, 4);
    EXPECT_EQ(TargetNotCrowded(4), 1);  // one of two
    // Anything but a craft slot takes two.
    Static(1, 1, 70, 0, 0, 0);
    Attacking(8, StaticId(1));
    Craft(9, 1, {});
    Attacking(9, StaticId(1));
    EXPECT_EQ(TargetNotCrowded(StaticId(1)), 0);
    // The player's wingmen leave the ignored target alone; others do not.
    IgnoreTarget = 4;
    EXPECT_EQ(TargetNotCrowded(4), 1);
    Craft(30, 0, {});
    MakePlayer(30);
    EXPECT_EQ(TargetNotCrowded(4), 0);
}

TEST_F(AiSearch, OrderWrappersTrySecondaryAfterPrimary) {
    FlightGroupOrder& order = Mission.groups[0].orders[1];
    order.code = 7;
    order.kind3 = SelectGroup;  // primary: group 2
    order.value3 = 2;
    order.primaryJoin = 1;
    order.kind1 = SelectGroup;  // secondary: group 1
    order.value1 = 1;
    order.secondaryJoin = 1;
    Craft(5, 1, {100, 0, 0});
    EXPECT_EQ(FindAttackTarget(1), 5);
    Craft(6, 2, {900, 0, 0});
    EXPECT_EQ(FindAttackTarget(1), 6);  // the primary selection wins though farther
    EXPECT_EQ(FindAttackTarget(0), 0xFFFF);  // order 0 selects nothing
    EXPECT_EQ(FindAttackTarget(3), 0xFFFF);  // no such order

    // The order checks: the attack search with range (0x04) and crowding
    // tests, or without them.
    ObjectTable[6].position.x = 3000 * 256;
    ObjectTable[5].position.x = 3000 * 256;
    EXPECT_EQ(OrderHasTarget(1), 0);
    EXPECT_EQ(OrderHasTargetLoose(1), 1);
    EXPECT_EQ(AiContext.disableMode, 0);
    order.code = 11;  // disable orders: disabled craft no longer count
    CraftStates[5].primaryWorking = 0;
    CraftStates[6].primaryWorking = 0;
    EXPECT_EQ(OrderHasTargetLoose(1), 0);
    EXPECT_EQ(AiContext.disableMode, 1);
}

TEST_F(AiSearch, OrderChecksChooseTheirSearchByOrder) {
    FlightGroupOrder& order = Mission.groups[0].orders[0];
    order.kind3 = SelectGroup;  // group 1
    order.value3 = 1;
    order.primaryJoin = 1;
    // Group 1 has a craft to attack, no craft that was hit (so nobody to
    // defend it against) and an escort.
    Craft(9, 1, {});
    CraftState& escort = Craft(10, 2, {});
    escort.baseState = 20;
    escort.protectedGroup = 1;
    struct Row {
        uint8_t code;
        uint8_t strict;  // attack for base states 7 and 19, escort for 8, else defence
        uint8_t loose;   // escort for 8, defence for 9, else attack
    };
    const Row rows[] = {{7, 1, 1}, {11, 1, 1}, {8, 1, 1}, {9, 0, 0}, {2, 0, 1}, {33, 0, 1}};
    for (const Row& r : rows) {
        order.code = r.code;
        searcher->targetId = NoTarget;
        EXPECT_EQ(OrderHasTarget(0), r.strict) << int(r.code);
        EXPECT_EQ(AiContext.searchFlags, 0x07);
        EXPECT_EQ(OrderHasTargetLoose(0), r.loose) << int(r.code);
        EXPECT_EQ(AiContext.searchFlags, 0x02);
        // Only the escort search makes what it finds the target.
        EXPECT_EQ(searcher->targetId, r.code == 8 ? 10 : NoTarget) << int(r.code);
    }
}

}  // namespace
