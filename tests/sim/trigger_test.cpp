// Triggers over the groups' event counters, and the counting of craft that
// leave the flight.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "game/flight/cockpitkeys.h"
#include "game/flight/pilotscore.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "tests/sim/aiscene.h"

namespace {

// Fixture for the trigger tests: the groups' event counters are written straight into
// FlightGroupStatus, so EvaluateTrigger reads them without any flight being run.
class TriggerTest : public AiScene {
protected:
    // Groups 1 and 2 of one fighter each on side 0, group 3 on side 2,
    // group 4 without craft; group 0 is the player's side.
    void SetUp() override {
        AiScene::SetUp();
        Group(0, 1, 1);
        Group(1, 2, 0);
        Group(2, 2, 0);
        Group(3, 2, 2);
        Group(4, 0, 0);
    }

    // Counters "g:aK=V bK=V; g:..." (row A or B of group g) over cleared
    // rows of groups 0..4.
    static void SetCounters(const std::string& text) {
        // Every call first clears groups 0..4. A table row therefore sees only its own counters,
        // never the last row's.
        for (uint16_t g = 0; g < 5; ++g) FlightGroupStatus[g] = FlightGroupStatusRecord{};
        std::istringstream groups(text);
        std::string part;
        // Each ';'-separated part is one group. A part without a leading number and colon, such as
        // an empty one, is skipped at the next check.
        while (std::getline(groups, part, ';')) {
            std::istringstream in(part);
            int g = 0;
            char colon = 0;
            if (!(in >> g >> colon)) continue;
            std::string item;
            while (in >> item) {
                // For "a10=1" the text between the letter and '=' is "10", so k = 10, and the text
                // after '=' gives v = 1. The letter picks row A or row B.
                const int k = std::stoi(item.substr(1, item.find('=') - 1));
                const int v = std::stoi(item.substr(item.find('=') + 1));
                (item[0] == 'a' ? FlightGroupStatus[g].countersA : FlightGroupStatus[g].countersB)[k] =
                    static_cast<uint8_t>(v);
            }
        }
    }
};

// Each row gives a trigger code, an amount, the leaving flag and the counters, and expects a
// result. The results seen here are 0, 1, 2 and 4. For example, at amount 1 a group of four with
// three counted gives 1, and with two counted gives 4.
TEST_F(TriggerTest, CountersAndAmounts) {
    struct Row {
        const char* what;
        uint8_t code, amount, leaving;
        const char* counters;
        uint8_t result;
        // By default a row selects group 1 alone, the only group most rows give counters to.
        uint8_t kind = SelectGroup, value = 1;
        // 0xFF makes no group the player's, so only the rows that set it test codes 8 and 9 on the
        // player's group.
        uint8_t playerGroup = 0xFF;
    };
    const Row rows[] = {
        {"always", 0, 0, 0, "", 1, SelectNever},
        {"never", 10, 0, 0, "1:a0=1 a2=1", 0},
        {"code 25", 25, 0, 0, "1:a0=1 a2=1", 4},
        {"past the codes", 26, 0, 0, "1:a0=1 a2=1", 4},
        {"kind 0 counting", 2, 0, 0, "1:a0=1 a2=1", 2, SelectNever},
        {"no craft (A = 0)", 2, 10, 0, "", 4},
        {"amount above 15", 2, 16, 0, "1:a0=2 a1=2 a2=2", 4},
        // Code 2 with a craft that left: R when not counted, N when counted.
        {"destroyed, one jumped out", 2, 0, 0, "1:a0=4 a1=4 a2=3 a3=1", 2},
        {"destroyed, leaving counted", 2, 0, 1, "1:a0=4 a1=4 a2=3 a3=1", 1},
        {"destroyed, landed counted", 2, 0, 1, "1:a0=4 a1=4 a2=3 a4=1", 1},
        {"3 of 4 at amount 1", 2, 1, 0, "1:a0=4 a2=3", 1},
        {"2 of 4 at amount 1", 2, 1, 0, "1:a0=4 a2=2", 4},
        {"a quarter gone is not too many", 2, 1, 0, "1:a0=4 a2=2 a3=1", 4},
        {"half gone is", 2, 1, 0, "1:a0=4 a2=1 a3=2", 2},
        {"half at amount 2", 2, 2, 0, "1:a0=4 a2=2", 1},
        {"three quarters gone at amount 2", 2, 2, 0, "1:a0=4 a3=3", 2},
        {"a quarter at amount 3", 2, 3, 0, "1:a0=4 a2=1", 1},
        {"all gone at amount 3", 2, 3, 0, "1:a0=4 a3=4", 2},
        {"one at amount 4", 2, 4, 0, "1:a0=4 a2=1", 1},
        {"none can at amount 4", 2, 4, 0, "1:a0=2 a3=2", 2},
        {"amount 14 as 4", 2, 14, 0, "1:a0=2 a3=2", 2},
        {"all but one", 2, 5, 0, "1:a0=4 a2=3", 1},
        {"two gone at amount 5", 2, 5, 0, "1:a0=4 a2=1 a3=2", 2},
        {"special craft, none", 2, 6, 0, "1:a0=4 a2=4", 4},
        {"special craft", 2, 6, 0, "1:a0=4 a2=1 b0=1 b2=1", 1},
        {"special craft left", 2, 6, 0, "1:a0=4 a3=1 b0=1 b3=1", 2},
        {"all but the special", 2, 7, 0, "1:a0=4 a2=3 b0=1", 1},
        {"one other left", 2, 7, 0, "1:a0=4 a3=1 b0=1", 2},
        {"the special and one other destroyed", 2, 7, 0, "1:a0=4 a2=1 a3=1 b0=1 b2=1", 4},
        {"all but the player", 1, 8, 0, "1:a0=3 a1=2", 1, SelectGroup, 1, 1},
        {"the player", 1, 9, 0, "1:a0=3 a1=1", 1, SelectGroup, 1, 1},
        {"not the player's group", 1, 9, 0, "1:a0=3 a1=1", 4},
        {"all that arrived", 2, 10, 0, "1:a0=6 a1=2 a2=2", 1},
        {"three quarters of those", 2, 11, 0, "1:a0=6 a1=4 a2=3", 1},
        {"half of those", 2, 12, 0, "1:a0=6 a1=4 a2=2", 1},
        {"a quarter of those", 2, 13, 0, "1:a0=6 a1=4 a2=1", 1},
        {"all but one of those", 2, 15, 0, "1:a0=6 a1=4 a2=3", 1},
        {"arrived", 1, 0, 0, "1:a0=2 a1=2", 1},
        {"inspected", 5, 0, 0, "1:a0=2 a9=2", 1},
        {"left uninspected", 5, 0, 0, "1:a0=2 a9=1 a10=1", 2},
        {"disabled, one never", 8, 4, 0, "1:a0=1 a16=1", 2},
        {"surviving", 9, 5, 0, "1:a0=4 a1=4 a2=1", 1},
        {"surviving, charged", 9, 4, 0, "1:a0=3 a2=3", 2},
        {"nothing counted", 11, 4, 0, "1:a0=3 a2=3", 4},
        {"left the battle", 12, 4, 0, "1:a0=3 a3=1", 1},
        {"left, all destroyed", 12, 4, 0, "1:a0=3 a2=3", 2},
        // Sums over every matching group; groups without craft add nothing.
        {"side 0: 3 of 4", 2, 1, 0, "1:a0=2 a2=2; 2:a0=2 a2=1; 3:a0=9; 4:a0=9", 1, SelectIff, 0},
        {"side 0: all of 4", 2, 0, 0, "1:a0=2 a2=2; 2:a0=2 a2=1; 4:a0=9 a2=9", 4, SelectIff, 0},
        {"a value outside its table", 2, 4, 0, "1:a0=2 a2=2", 4, SelectSlotClass, 9},
    };
    for (const Row& r : rows) {
        // Counters are rebuilt before PlayerRefs is set and the trigger is evaluated, so each row
        // starts from its own state.
        SetCounters(r.counters);
        PlayerRefs.flightGroup = r.playerGroup;
        EXPECT_EQ(EvaluateTrigger(r.code, r.kind, r.value, r.amount, r.leaving), r.result) << r.what;
    }
}

// Code 3 at amount 9 follows the player's own hitMarks. With 0 it gives 4, with bit 0x80 set it
// gives 1, and it stays 4 for group 2, which the player is not in.
TEST_F(TriggerTest, TheHitPlayerCountsForHisGroup) {
    Craft(0, 1, {});
    MakePlayer(0);
    SetCounters("1:a0=3 a5=1");
    EXPECT_EQ(EvaluateTrigger(3, SelectGroup, 1, 9, 0), 4);
    CraftStates[0].hitMarks = 0x80;
    EXPECT_EQ(EvaluateTrigger(3, SelectGroup, 1, 9, 0), 1);
    EXPECT_EQ(EvaluateTrigger(3, SelectGroup, 2, 9, 0), 4);
}

// Codes 13 and 14 read the first goal level, 15 and 16 the second, and 17 and 18 the third. Level
// 1 gives 13 → 1 and 14 → 2, level 2 swaps these, and level 0 gives 4.
TEST_F(TriggerTest, GoalLevelsAndReinforcements) {
    struct Row {
        std::array<uint8_t, 3> levels;
        uint8_t code, result;
    };
    const Row rows[] = {
        {{1, 0, 0}, 13, 1}, {{1, 0, 0}, 14, 2}, {{2, 0, 0}, 13, 2}, {{2, 0, 0}, 14, 1}, {{0, 0, 0}, 13, 4},
        {{0, 1, 0}, 15, 1}, {{0, 2, 0}, 16, 1}, {{0, 0, 1}, 17, 1}, {{0, 0, 1}, 18, 2}, {{0, 0, 0}, 18, 4},
    };
    for (const Row& r : rows) {
        // The whole array is assigned each row, so no earlier level stays behind.
        GoalLevelStates = r.levels;
        EXPECT_EQ(EvaluateTrigger(r.code, SelectNever, 0, 0, 0), r.result) << int(r.code);
    }
    // Code 20 follows ReinforcementsRequested: 2 before the request is set, 1 after.
    EXPECT_EQ(EvaluateTrigger(20, SelectNever, 0, 0, 0), 2);
    ReinforcementsRequested = 1;
    EXPECT_EQ(EvaluateTrigger(20, SelectNever, 0, 0, 0), 1);
}

// Codes 21 to 24 look at each live craft of the group: shields, hull, warheads and laser recharge.
TEST_F(TriggerTest, LiveCraftAreTestedOneByOne) {
    // Group 1: craft 0 (the special one, the player's) and craft 1; a slot
    // of the group turned into an explosion counts for nothing.
    Mission.groups[1].specialCraft = 0;
    // numberInGroup equals the slot, so slot 0 is the group's special craft (specialCraft 0).
    for (uint16_t s : {0, 1, 2}) Craft(s, 1, {}).numberInGroup = static_cast<uint8_t>(s);
    // Slot class 13 marks slot 2 as an explosion, so its empty shields and warheads must not
    // decide any row.
    ObjectTable[2].slotClass = 13;
    MakePlayer(0);
    SetCounters("1:a0=2 b0=1");
    CraftTypeRow& type = CraftType[1];
    // Craft type 1 gets one warhead group on mounts 4..5. Both craft load mount 4 below, and craft
    // 1 also loads mount 5 just before the rows run.
    type.warheadMountCount[0] = 1;
    type.firstWarheadMount[0] = 4;
    type.lastWarheadMount[0] = 5;
    for (uint16_t s : {0, 1}) {
        CraftState& c = CraftStates[s];
        c.frontShield = 100;
        c.warheadGroupCount = 1;
        c.mounts[4].ammunition = 2;
    }
    struct Row {
        const char* what;
        void (*change)();
        uint8_t code, amount, result;
    };
    const Row rows[] = {
        {"shields up", [] {}, 21, 4, 2},
        {"one craft without shields", [] { CraftStates[1].frontShield = 0; }, 21, 4, 1},
        {"shields down on the special craft", [] { CraftStates[0].frontShield = static_cast<uint16_t>(-100); }, 21, 6, 1},
        {"the player without shields", [] {}, 21, 9, 1},
        {"hull above half", [] { CraftStates[0].hullDamage = 50; }, 22, 4, 2},
        {"hull below half", [] { CraftStates[0].hullDamage = 51; }, 22, 6, 1},
        {"warheads left", [] {}, 23, 4, 2},
        {"the last mount's count", [] { CraftStates[1].mounts[4].ammunition = 0; }, 23, 4, 2},
        {"none left", [] { CraftStates[1].mounts[5].ammunition = 0; }, 23, 4, 1},
        {"a craft without warhead groups", [] { CraftStates[0].warheadGroupCount = 0; }, 23, 0, 1},
        {"laser recharge working", [] {}, 24, 4, 2},
        {"laser recharge lost", [] { CraftStates[1].primaryWorking = 0x3EF; }, 24, 5, 1},
    };
    CraftStates[1].mounts[5].ammunition = 1;
    // The changes build on one another and are never undone. "the player without shields" relies
    // on the shield set in the row before it, and "none left" needs mount 4 already emptied by the
    // row before that.
    for (const Row& r : rows) {
        r.change();
        EXPECT_EQ(EvaluateTrigger(r.code, SelectGroup, 1, r.amount, 0), r.result) << r.what;
    }
}

// Craft 4 is the special craft (numberInGroup 1 matches specialCraft 1), was inspected, and has a
// hit mark. Craft 5 last attacked it and craft 6 last attacked craft 3.
TEST_F(TriggerTest, LeavingCraftCountTheirEventAndEveryMarkTheyNeverGot) {
    FlightGroup& group = Mission.groups[1];
    group.specialCraft = 1;
    group.persistentLosses = 1;
    group.lossCounterIndex = 7;
    PersistentLossCounters[7] = 254;
    CraftState& plain = Craft(3, 1, {});
    CraftState& special = Craft(4, 1, {});
    special.numberInGroup = 1;
    special.inspected = 1;
    special.hitMarks = 0x01;
    CraftState& attacker = Craft(5, 2, {});
    attacker.lastAttacker = 4;
    Craft(6, 2, {}).lastAttacker = 3;
    SetCounters("1:a0=2 a1=2 b0=1 b1=1");

    // Destroying the special craft raises the event in both rows, A and B. It also raises every
    // "left without" counter for what the craft never got, while leaving alone those for what it
    // got or what is not counted.
    CountFlightGroupEvent(4, 1, EventDestroyed);
    const FlightGroupStatusRecord& s = FlightGroupStatus[1];
    struct Expect {
        uint8_t k, a, b;
    };
    // Destroyed; never disabled, captured, supplied or docked with; it was
    // inspected and hit.
    for (const Expect& e : {Expect{2, 1, 1}, Expect{16, 1, 1}, Expect{8, 1, 1}, Expect{12, 1, 1}, Expect{14, 1, 1},
                            Expect{10, 0, 0}, Expect{6, 0, 0}, Expect{3, 0, 0}}) {
        EXPECT_EQ(s.countersA[e.k], e.a) << int(e.k);
        EXPECT_EQ(s.countersB[e.k], e.b) << int(e.k);
    }
    // With persistent losses on, the group's loss counter 7 goes from 254 to 255.
    EXPECT_EQ(PersistentLossCounters[7], 255);
    // Only attackers pointing at the lost craft are cleared: craft 5 loses its target, while craft
    // 6, aiming at craft 3, keeps its own.
    EXPECT_EQ(attacker.lastAttacker, NoTarget);
    EXPECT_EQ(CraftStates[6].lastAttacker, 3);

    plain.inspected = 0;
    // Craft 3 is not the special one, so only row A rises, along with its uninspected and unhit
    // counters.
    CountFlightGroupEvent(3, 1, EventJumpedOut);
    EXPECT_EQ(s.countersA[EventJumpedOut], 1);
    EXPECT_EQ(s.countersB[EventJumpedOut], 0) << "not the special craft";
    EXPECT_EQ(s.countersA[EventLeftUninspected], 1);
    EXPECT_EQ(s.countersA[EventLeftUnhit], 1);
    EXPECT_EQ(PersistentLossCounters[7], 255) << "only destroyed craft are losses";
    EXPECT_EQ(CraftStates[6].lastAttacker, NoTarget);

    // Counters stop at 255; kinds past the row and groups past the count
    // change nothing.
    FlightGroupStatus[1].countersA[EventDestroyed] = 255;
    CountFlightGroupEvent(3, 1, EventDestroyed);
    EXPECT_EQ(s.countersA[EventDestroyed], 255);
    EXPECT_EQ(PersistentLossCounters[7], 255);
    // The whole record is copied so that one comparison shows an out-of-range event kind and group
    // 9 left it unchanged.
    const FlightGroupStatusRecord before = s;
    CountFlightGroupEvent(3, 1, EventCounterCount);
    CountFlightGroupEvent(3, 9, EventDestroyed);
    EXPECT_EQ(s, before);
}

// The mothership group 1 is wiped out. Groups waiting on it are charged with every craft not yet
// launched, and only once.
TEST_F(TriggerTest, ALostMothershipChargesTheGroupsStillToBeLaunchedOnce) {
    // Group 1 is the mothership group. Group 2 has launched one wave of
    // two and has one more to come; group 3 waits; group 0 was launched in
    // full. Group 4 waits for another mothership.
    Craft(3, 1, {});
    Craft(7, 1, {});
    for (uint16_t g : {0, 2, 3}) {
        Mission.groups[g].arrivesByMothership = 1;
        Mission.groups[g].arrivalMothership = 1;
    }
    Mission.groups[4].craftCode = 2;
    Mission.groups[4].arrivesByMothership = 1;
    Mission.groups[4].arrivalMothership = 2;
    // Group 2 plans 4 craft and has 2 of them in space, so its charge is 4 - 2 = 2 in row A. In
    // row B it plans 2 with 1 arrived, so its charge is 1. Group 3 has none arrived, so all 3 are
    // charged.
    SetCounters("0:a0=2 a1=2; 1:a0=2 a1=2; 2:a0=4 a1=2 b0=2 b1=1; 3:a0=3; 4:a0=3");
    FlightGroupStatus[0].arrived = 1;
    FlightGroupStatus[2].arrived = 1;
    FlightGroupStatus[2].wavesLeft = 1;

    CountFlightGroupEvent(3, 1, EventDestroyed);
    // A second charge would take group 2's counters to 4. They stay at 2, which shows the charge
    // happens once.
    CountFlightGroupEvent(7, 1, EventDestroyed);  // the second charges nothing more
    const FlightGroupStatusRecord& wave = FlightGroupStatus[2];
    for (uint8_t k : {EventDestroyed, EventLeftUninspected, EventLeftUndisabled, EventLeftUncaptured, EventLeftUnhit,
                      EventLeftUnsupplied}) {
        EXPECT_EQ(wave.countersA[k], 2) << int(k);
        EXPECT_EQ(wave.countersB[k], 1) << int(k);
        EXPECT_EQ(FlightGroupStatus[3].countersA[k], 3) << int(k);
        EXPECT_EQ(FlightGroupStatus[0].countersA[k], 0) << int(k);
        EXPECT_EQ(FlightGroupStatus[4].countersA[k], 0) << int(k);
    }
    EXPECT_EQ(wave.arrived, 1);
    // The charge ends group 2's waves and marks group 3 as arrived. Group 4 waits on mothership 2
    // and is untouched.
    EXPECT_EQ(wave.wavesLeft, 0);
    EXPECT_EQ(FlightGroupStatus[3].arrived, 1);
    EXPECT_EQ(FlightGroupStatus[4].arrived, 0);

    // "Destroy all" of the waiting group can still be met: by its two craft
    // in space.
    EXPECT_EQ(EvaluateTrigger(2, SelectGroup, 2, 0, 0), 4);
    Craft(10, 2, {});
    Craft(11, 2, {});
    CountFlightGroupEvent(10, 2, EventDestroyed);
    CountFlightGroupEvent(11, 2, EventDestroyed);
    EXPECT_EQ(EvaluateTrigger(2, SelectGroup, 2, 0, 0), 1);
    // Group 3 had all 3 craft charged, so the same trigger is already met for it.
    EXPECT_EQ(EvaluateTrigger(2, SelectGroup, 3, 0, 0), 1);
}

}  // namespace
