// The AI interpreter: the per-frame driver, state entry, the evaluation of a
// state's transitions (with scripted conditions in the condition table), the
// order-start transitions of states 50 and 52, and the program table.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/sim/ai.h"
#include "game/sim/aicond.h"
#include "game/sim/aimove.h"
#include "game/sim/aistates.h"
#include "tests/sim/aiscene.h"
#include "tests/support/programstate.h"

namespace {

// Scripted conditions: condition n answers Holds[n] and, when SavedBy[n] is
// nonzero, first writes it as the context's saved state. Every call is
// logged.
std::array<uint8_t, AiConditionCount> Holds{};
std::array<uint8_t, AiConditionCount> SavedBy{};
std::vector<uint8_t> Calls;

template <uint8_t N>
uint8_t Scripted() {
    Calls.push_back(N);
    if (SavedBy[N] != 0) AiContext.savedState = SavedBy[N];
    return Holds[N];
}

template <size_t... N>
void ScriptAll(std::index_sequence<N...>) {
    ((AiConditionTable[N] = Scripted<static_cast<uint8_t>(N)>), ...);
}

class AiInterpreter : public AiScene {
protected:
    void SetUp() override {
        AiScene::SetUp();
        Holds.fill(0);
        SavedBy.fill(0);
        Calls.clear();
        ScriptAll(std::make_index_sequence<AiConditionCount>());
        Group(0, 1, 0);
        Waypoint(0, 4, 10, 20, 0);
    }

    // Craft 3 of group 0 in `state`, due for a decision.
    CraftState& Due(uint8_t state) {
        CraftState& craft = Craft(3, 0, {0, 0, 0});
        craft.aiState = state;
        craft.decisionCountdown = 0;
        return craft;
    }
};

TEST_F(AiInterpreter, EvaluatesInOrderUntilTheFirstSwitch) {
    // State 11: 38→47, 43→65, 36→11, 5→0, 1→11, 31→0, 11→7, 6→0, ...
    CraftState& craft = Due(11);
    Holds[5] = 1;   // holds, but evaluate only: no switch
    Holds[31] = 1;  // likewise
    Holds[11] = 1;  // switches to 7
    Holds[6] = 1;   // never reached
    RunAi();
    EXPECT_EQ(Calls, (std::vector<uint8_t>{38, 43, 36, 5, 1, 31, 11}));
    EXPECT_EQ(craft.aiState, 7);
    // Entering state 7: its route waypoint and FlyRoute.
    EXPECT_EQ(craft.targetId, 0x8004);
    EXPECT_EQ(craft.targetPoint, (WorldVec{10 * 256, 20 * 256, 0}));
    EXPECT_EQ(craft.maneuver, ManeuverFlyRoute);
}

TEST_F(AiInterpreter, NothingHoldsNothingSwitches) {
    CraftState& craft = Due(7);
    craft.targetId = 0x3805;
    RunAi();
    EXPECT_EQ(Calls, (std::vector<uint8_t>{38, 39, 40, 43, 36, 1, 9, 42, 2, 3, 6, 15, 34}));
    EXPECT_EQ(craft.aiState, 7);
    EXPECT_EQ(craft.targetId, 0x3805);  // not entered again
}

TEST_F(AiInterpreter, NextState65TakesTheSavedState) {
    struct Row {
        uint8_t saved;  // written by condition 43 before it holds; 0: nothing written
        uint8_t expected;
    };
    for (const Row& r : {Row{0, 0}, Row{5, 5}, Row{48, 48}, Row{200, 0}}) {
        CraftState& craft = Due(11);
        Holds.fill(0);
        Holds[43] = 1;
        SavedBy[43] = r.saved;
        RunAi();
        EXPECT_EQ(craft.aiState, r.expected) << "saved " << int(r.saved);
    }
}

TEST_F(AiInterpreter, TheSavedStateIsClearedForEveryDecision) {
    // Condition 40 of state 3 writes a saved state but does not hold; the
    // next decision's 43 holds without writing: the state is 0, not 40's.
    CraftState& craft = Due(3);
    SavedBy[40] = 5;
    RunAi();
    EXPECT_EQ(craft.aiState, 3);
    SavedBy[40] = 0;
    Holds[43] = 1;
    craft.decisionCountdown = 0;
    RunAi();
    EXPECT_EQ(craft.aiState, 0);
}

TEST_F(AiInterpreter, DecisionCountdown) {
    struct Row {
        int16_t reload;
        int16_t countdown;
        bool switches;
        int16_t after;
    };
    const Row rows[] = {
        {708, -10, false, 698},       // the reload is added
        {708, -10, true, 1416},       // entering sets it to the reload, then it is added
        {708, 0, false, 708},         // 0 is due
        {708, 1, false, 1},           // not due: not run at all
        {29, -4000, false, -3971},    // far overdue: still one decision per frame
        {20000, 0, true, -25536},     // 40000 wraps as a signed 16-bit value
    };
    for (const Row& r : rows) {
        CraftState& craft = Due(3);
        craft.decisionReload = r.reload;
        craft.decisionCountdown = r.countdown;
        Holds.fill(0);
        Holds[38] = r.switches;
        Calls.clear();
        RunAi();
        EXPECT_EQ(craft.decisionCountdown, r.after) << r.reload << " " << r.countdown;
        EXPECT_EQ(Calls.empty(), r.countdown > 0);
    }
}

TEST_F(AiInterpreter, WhichSlotsRun) {
    struct Row {
        const char* what;
        void (*set)(ObjectSlot&, CraftState&);
        bool runs;
        bool published;  // becomes CurrentCraftState
    };
    const Row rows[] = {
        {"live", [](ObjectSlot&, CraftState&) {}, true, true},
        {"free slot", [](ObjectSlot& o, CraftState&) { o.objectType = 0; }, false, false},
        {"slot status", [](ObjectSlot& o, CraftState&) { o.status = 1; }, false, false},
        {"dying", [](ObjectSlot&, CraftState& c) { c.status = 3; }, false, true},
        {"exploding", [](ObjectSlot&, CraftState& c) { c.status = 4; }, false, true},
        {"stopping", [](ObjectSlot&, CraftState& c) { c.status = 2; }, true, true},
        {"not due", [](ObjectSlot&, CraftState& c) { c.decisionCountdown = 5; }, false, true},
    };
    for (const Row& r : rows) {
        SetUp();
        CraftState& craft = Due(3);
        r.set(ObjectTable[3], craft);
        RunAi();
        EXPECT_EQ(!Calls.empty(), r.runs) << r.what;
        EXPECT_EQ(CurrentCraftState == &craft, r.published) << r.what;
    }
}

TEST_F(AiInterpreter, CraftRunInSlotOrderEachWithItsOwnContext) {
    Group(1, 17, 2);
    for (uint16_t slot : {9, 2, 30}) {
        CraftState& craft = Craft(slot, slot == 2 ? 1 : 0, {slot, 0, 0});
        craft.aiState = 44;  // 2→0, 3→44
    }
    std::vector<uint16_t> seen;
    static std::vector<uint16_t>* log;
    log = &seen;
    AiConditionTable[2] = [] {
        log->push_back(AiContext.slot);
        EXPECT_EQ(AiContext.flightGroup, AiContext.slot == 2 ? 1 : 0);
        EXPECT_EQ(AiContext.position.x, AiContext.slot);
        return uint8_t{0};
    };
    RunAi();
    EXPECT_EQ(seen, (std::vector<uint16_t>{2, 9, 30}));
}

TEST_F(AiInterpreter, ThePlayerInEscortOrdersPicksItsGroupFirst) {
    CraftState& craft = Due(0);
    craft.baseState = 20;
    RunAi();
    EXPECT_TRUE(Calls.empty());  // not the player: the empty program only
    MakePlayer(3);
    craft.decisionCountdown = 0;
    RunAi();
    EXPECT_EQ(Calls, (std::vector<uint8_t>{18}));
    craft.baseState = 7;
    craft.decisionCountdown = 0;
    Calls.clear();
    RunAi();
    EXPECT_TRUE(Calls.empty());
}

// A maneuver-26 step that finishes and, like the launch wait, names the
// state the craft's first order starts in.
uint8_t FinishLaunchWait() {
    SetOrderStartTransition(AiStateLaunched, 3);
    return 1;
}

TEST_F(AiInterpreter, LaunchedAndArrivingCraftReachTheirOrdersStartState) {
    ResetAiConditionTable();  // condition 1 steps the maneuver
    ManeuverStepTable[ManeuverWaitToStart] = FinishLaunchWait;
    CraftState& craft = Due(AiStateLaunched);
    craft.maneuver = ManeuverWaitToStart;
    RunAi();
    EXPECT_EQ(craft.aiState, 3);
    EXPECT_EQ(craft.maneuver, ManeuverFlyRoute);

    // A step that finishes without naming a state leaves the craft where it
    // is; a state outside the table is not taken.
    ResetAiPrograms();
    ManeuverStepTable[ManeuverJumpIn] = [] {
        SetOrderStartTransition(AiStateArriving, 69);
        return uint8_t{1};
    };
    craft.aiState = AiStateArriving;
    craft.maneuver = ManeuverJumpIn;
    craft.decisionCountdown = 0;
    RunAi();
    EXPECT_EQ(craft.aiState, AiStateArriving);
}

// ------------------------------------------------------------------ state entry and context

class AiEntry : public AiScene {};

TEST_F(AiEntry, TargetSelectors) {
    struct Row {
        uint8_t state;
        uint8_t currentWaypoint;
        uint16_t expected;
    };
    // Group 0 has waypoints 2 (its current waypoint word), 5 and 13 set;
    // waypoint 12 is not set.
    const Row rows[] = {
        {3, 5, 0x8005},   // current waypoint, set
        {3, 6, 0x8000},   // current waypoint, not set: the group's current one
        {3, 15, 0x8000},  // a waypoint past the table counts as not set
        {39, 5, 0x800C},  // waypoint 12 whether set or not
        {51, 5, 0x800D},  // waypoint 13 when set
        {10, 5, 0x3807},  // keep
    };
    for (const Row& r : rows) {
        Fresh();
        Group(0);
        Waypoint(0, 2, 1, 2, 3);
        Waypoint(0, 5, 4, 5, 6);
        Waypoint(0, 13, 7, 8, 9);
        FlightGroupStatus[0].currentWaypoint = 0x8002;
        CraftState& craft = Craft(4, 0, {});
        craft.aiState = r.state;
        craft.currentWaypoint = r.currentWaypoint;
        craft.targetId = 0x3807;
        craft.targetPoint = {-1, -1, -1};
        SetAiContext(4);
        EnterAiState();
        EXPECT_EQ(craft.targetId, r.expected) << int(r.state) << " " << int(r.currentWaypoint);
        WorldVec point{-1, -1, -1};
        if (r.expected != 0x3807) {
            GetObjectPosition(r.expected, 0);
            point = ObjectPos;
        }
        EXPECT_EQ(craft.targetPoint, point) << int(r.state) << " " << int(r.currentWaypoint);
    }
    // Waypoint 13 not set: the group's current waypoint.
    Mission.groups[0].waypointSet[13] = 0;
    CraftState& craft = CraftStates[4];
    craft.aiState = 53;
    SetAiContext(4);
    EnterAiState();
    EXPECT_EQ(craft.targetId, 0x8000);
    EXPECT_EQ(craft.targetPoint, (WorldVec{256, 512, 768}));
}

TEST_F(AiEntry, EnteringStartsTheStatesManeuverAndResetsTheDecision) {
    Group(0);
    CraftState& craft = Craft(6, 0, {});
    craft.aiState = 45;  // keep, CruiseToPoint
    craft.maneuver = ManeuverJink;
    craft.maneuverPhase = 3;
    craft.pendingShift = {5, 6, 7};
    craft.hitsTaken = 4;
    craft.shortTimer = 300;
    craft.lastAttacker = 12;
    craft.decisionReload = 59;
    craft.decisionCountdown = -100;
    SetAiContext(6);
    EnterAiState();
    EXPECT_EQ(craft.maneuver, ManeuverCruiseToPoint);
    EXPECT_EQ(craft.maneuverPhase, 0);
    EXPECT_EQ(craft.pendingShift, (WorldVec{}));
    EXPECT_EQ(craft.hitsTaken, 0);
    EXPECT_EQ(craft.shortTimer, 0);
    EXPECT_EQ(craft.lastAttacker, NoTarget);
    EXPECT_EQ(craft.decisionCountdown, 59);
}

TEST_F(AiEntry, ContextOfACraft) {
    Group(0);
    Group(1);
    Craft(2, 0, {});
    CraftState& wingman = Craft(9, 1, {-7, 8, 9});
    wingman.leader = 2;
    wingman.orderStep = 2;
    wingman.aiState = 14;
    struct Row {
        Frac16 skill;
        uint16_t skillClass;
    };
    for (const Row& r : {Row{0, 0}, Row{0x7FFF, 0}, Row{0x8000, 1}, Row{0xBFFF, 1}, Row{0xC000, 2}, Row{0xFFFF, 2}}) {
        wingman.skillFraction = r.skill;
        AiContext.disableMode = 1;
        AiContext.savedState = 9;
        SetAiContext(9);
        EXPECT_EQ(AiContext.skillClass, r.skillClass) << r.skill;
    }
    EXPECT_EQ(AiContext.craft, &wingman);
    EXPECT_EQ(AiContext.leaderSlot, 2);
    EXPECT_EQ(AiContext.leader, &CraftStates[2]);
    EXPECT_EQ(AiContext.flightGroup, 1);
    EXPECT_EQ(AiContext.orderStep, 2);
    EXPECT_EQ(AiContext.position, (WorldVec{-7, 8, 9}));
    EXPECT_EQ(AiContext.stateManeuver, ManeuverKeepFormation);
    EXPECT_EQ(AiContext.program[AiContext.cursor], 41);  // the first condition
    EXPECT_EQ(AiContext.disableMode, 0);
    EXPECT_EQ(AiContext.savedState, 0);
    // A leader, or a leader byte that names no craft slot: no leader state.
    for (uint8_t leader : {uint8_t{0xFF}, uint8_t{32}, uint8_t{200}}) {
        wingman.leader = leader;
        SetAiContext(9);
        EXPECT_EQ(AiContext.leader, nullptr) << int(leader);
    }
}

class AiProgramsTest : public ProgramStateTest {};

TEST_F(AiProgramsTest, EveryProgramIsWellFormed) {
    for (uint16_t state = 0; state <= AiStateCount; ++state) {
        const uint8_t* p = GetAiProgram(static_cast<uint8_t>(state));
        const uint8_t selector = p[0];
        EXPECT_TRUE(selector == SelectKeep || selector == SelectWaypoint12 || selector == SelectWaypoint13IfSet ||
                    selector == SelectCurrentWaypoint)
            << state;
        EXPECT_LT(p[1], ManeuverCount) << state;
        size_t i = 2;
        for (; p[i] != 0 && i < 64; i += 2) {
            EXPECT_LT(p[i], AiConditionCount) << state << " at " << i;
            EXPECT_TRUE(p[i + 1] < AiStateCount) << state << " at " << i;
        }
        EXPECT_LT(i, 64u) << state << ": no end";
    }
    // Outside the table: the empty program.
    EXPECT_EQ(GetAiProgram(69), GetAiProgram(0));
    EXPECT_EQ(GetAiProgram(0)[2], 0);
}

}  // namespace
