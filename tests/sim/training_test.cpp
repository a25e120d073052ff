// The training course: the gate chain, the levels' countdowns and gate
// components, the part timers, the gate plane test, the lap with its
// count-up, and the panel's number printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/strings.h"
#include "game/render/shape.h"
#include "game/sim/collide.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/training.h"
#include "lib/platform/xtimer.h"
#include "tests/sim/combatscene.h"

namespace {

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// The fixture gate's size words (model units).
constexpr int16_t kLength = 1000;  // L, header word 24
constexpr int16_t kWord = 200;     // W, header word 20
constexpr int16_t kExtent6 = 3000; // E6: the frame's height
constexpr int16_t kExtent8 = 500;  // E8: the frame's depth

// Component numbers of the fixture gate by kind.
constexpr uint16_t kFrame = 0;     // kind 1
constexpr uint16_t kBar = 1;       // kind 2
constexpr uint16_t kRing = 2;      // kind 5
constexpr uint16_t kSpinner = 3;   // kind 17
constexpr uint16_t kPost = 4;      // kind 18
constexpr uint16_t kCross = 5;     // kind 19
constexpr uint16_t kOther = 6;     // kind 4: left alone

// A gate whose extents give E6 and E8: the frame spans z -E6..E6 and
// y -E8..E8; one small part of each kind the course knows, none of them
// marked destroyable (the set-up marks kinds 2 and 17).
tools::Model GateModel() {
    tools::Model model;
    model.size = 4000;
    model.scaleShift = 1;
    model.trainingLength = kLength;
    model.dockingWord = kWord;
    model.meshes = {tools::BoxMesh({-2000, -kExtent8, -kExtent6}, {2000, kExtent8, kExtent6}, kMeshFlatOriented, 1)};
    tools::ModelPart frame;
    frame.lods = {{0x7FFFFFFF, 0}};
    model.parts = {frame};
    for (uint16_t kind : {2, 5, 17, 18, 19, 4}) {
        const auto at = static_cast<int16_t>(100 * model.meshes.size());
        model.meshes.push_back(tools::BoxMesh({at, -50, -50}, {static_cast<int16_t>(at + 50), 50, 50}, kMeshFlatOriented, 1));
        tools::ModelPart part;
        part.kind = kind;
        part.lods = {{0x7FFFFFFF, model.meshes.size() - 1}};
        model.parts.push_back(part);
    }
    return model;
}

class TrainingTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        LoadShape(98, GateModel());
        LoadShape(99, GateModel());
        Group(0, 1, 0);
        Group(1, 0, 1);
        Fighter(0, 0, V(0, -5000, 0));
        MakePlayer(0);
        TrainingCraft = TrainingFlight = 1;
        TrainingLevel = 1;
    }

    // Moves the player's craft from `from` to `to` in this frame.
    static void Fly(WorldVec from, WorldVec to) {
        ObjectTable[0].previous = from;
        ObjectTable[0].position = to;
    }
    static WorldVec Plus(WorldVec a, int32_t x, int32_t y, int32_t z) { return {a.x + x, a.y + y, a.z + z}; }

    static uint8_t PartFlags(uint8_t type, uint16_t part) {
        if (!SelectShape(type)) return 0xFF;
        return ShapePartRecord(CurrentShape.address, part)[2];
    }
};

// ------------------------------------------------------------------ the course

// Gates 1..7 by hand from the table's attitudes: a type-98 gate lies 2L
// along its forward row F and leaves the chain 2 x E6 along F; a type-99
// gate lies 2L along F and leaves it 2(E6 + W) along F and 2(E8 + W) along
// its up row U. (World units are twice the model's.)
TEST_F(TrainingTest, TheGatesFormAChainFromTheirSizesAndAttitudes) {
    ASSERT_EQ(BuildTrainingCourse(), 1);
    const WorldVec expected[7] = {
        V(0, 2000, 0),            // 1: F +y, U +z; the chain goes on at y 6000
        V(0, 8000, 0),            // 2: F +y, U +z; on at (0, 12400, 1400)
        V(0, 12400, 3400),        // 3: F +z, U -y; on at z 7400
        V(0, 12400, 9400),        // 4: F +z, U -x; on at (-1400, 12400, 13800)
        V(-3400, 12400, 13800),   // 5: F -x, U +z; on at x -7400
        V(-9400, 12400, 13800),   // 6: F -x, U -z (rolled over); on at (-13800, 12400, 12400)
        V(-13800, 12400, 10400),  // 7: F -z
    };
    for (uint16_t g = 1; g <= 7; ++g) {
        SCOPED_TRACE(g);
        const ObjectSlot& s = ObjectTable[g];
        EXPECT_NEAR(s.position.x, expected[g - 1].x, 16);
        EXPECT_NEAR(s.position.y, expected[g - 1].y, 16);
        EXPECT_NEAR(s.position.z, expected[g - 1].z, 16);
        EXPECT_EQ(s.previous, s.position);
    }
    for (uint16_t g = 1; g <= 12; ++g) {
        SCOPED_TRACE(g);
        const ObjectSlot& s = ObjectTable[g];
        EXPECT_EQ(s.objectType, g % 2 == 1 ? 98 : 99);
        EXPECT_EQ(s.slotClass, 14);
        EXPECT_EQ(s.status, 6);
        EXPECT_EQ(s.flightGroup, 1);
        EXPECT_EQ(s.impactValue, 0x7FFF);
        EXPECT_EQ(CraftStates[g].hullStrengthA, 0x7FFF);
        EXPECT_EQ(CraftStates[g].componentStrength[39], 255);
    }
    EXPECT_EQ(Mission.groups[1].statusCode, 5);
    EXPECT_EQ(ObjectTable[13].objectType, 0);
}

TEST_F(TrainingTest, BuildingStartsTheScoreAndRemembersTheRestartPoint) {
    TrainingScore = 1234;
    TrainingHits = 7;
    ObjectTable[0].heading = 0x1234;
    ASSERT_EQ(BuildTrainingCourse(), 1);
    EXPECT_EQ(TrainingScore, 0);
    EXPECT_EQ(TrainingHits, 0);
    for (size_t k = 0; k < PlayerHistoryLength; ++k) {
        EXPECT_EQ(PlayerHistory.y[k], -5000);
        EXPECT_EQ(PlayerHistory.heading[k], 0x1234);
    }
}

// A contact during the course puts the player back at the course's start,
// at rest, however long it has flown since.
TEST_F(TrainingTest, AContactPutsThePlayerBackAtTheCourseStart) {
    ObjectTable[0].heading = 0x1234;
    ObjectTable[0].roll = 0x0400;
    ASSERT_EQ(BuildTrainingCourse(), 1);
    ObjectTable[0].speed = 200;
    CraftStates[0].throttle = 0xFFFF;
    for (int frame = 0; frame < 40; ++frame) UpdateObjects();
    const WorldVec flown = ObjectTable[0].position;
    ASSERT_NE(flown, V(0, -5000, 0)) << "the player has moved on";
    // A craft of another group right where the player is.
    Group(2, 1, 2);
    Fighter(20, 2, flown);
    ScanCollisions();
    const ObjectSlot& player = ObjectTable[0];
    EXPECT_EQ(player.position, V(0, -5000, 0));
    EXPECT_EQ(player.previous, V(0, -5000, 0));
    EXPECT_EQ(player.heading, 0x1234);
    EXPECT_EQ(player.roll, 0x0400);
    EXPECT_EQ(player.speed, 0);
    EXPECT_EQ(CraftStates[0].throttle, 0);
}

TEST_F(TrainingTest, NoCourseWhenThePlayerIsNotInTheFirstSlot) {
    Fighter(3, 0, V(0, 0, 0));
    ObjectTable[0] = ObjectSlot{};
    MakePlayer(3);
    EXPECT_EQ(BuildTrainingCourse(), 0);
    for (uint16_t g = 1; g <= 12; ++g) EXPECT_NE(ObjectTable[g].slotClass, 14) << g;
    EXPECT_EQ(ObjectTable[3].objectType, FlightGroupObjectType(0));
}

// ------------------------------------------------------------------ levels

TEST_F(TrainingTest, TheCountdownShortensWithTheLevel) {
    struct Row {
        uint8_t level, minutes, seconds;
    };
    const Row rows[] = {{1, 4, 30}, {2, 4, 0}, {3, 3, 30}, {7, 1, 30}, {8, 1, 0},
                        {9, 0, 55}, {19, 0, 5}, {20, 0, 0}, {21, 0, 0}, {255, 0, 0}};
    ASSERT_EQ(BuildTrainingCourse(), 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        CurrentGate = 7;
        GatesLeft = 3;
        GatesPassed = 9;
        SetupTrainingLevel(r.level);
        EXPECT_EQ(MissionCountdown.minutes, r.minutes);
        EXPECT_EQ(MissionCountdown.seconds, r.seconds);
        EXPECT_EQ(CurrentGate, 1);
        EXPECT_EQ(GatesLeft, 12);
        EXPECT_EQ(GatesPassed, 0);
    }
}

// State 0 shows a component, 2 hides it.
TEST_F(TrainingTest, ObstaclesAppearWithTheLevels) {
    struct Row {
        uint8_t level;
        uint8_t bar, ring, spinner, post, cross;  // strengths; 0 means hidden (state 2)
    };
    const Row rows[] = {
        {1, 0, 2, 0, 0, 0},          {2, 0, 4, 6, 0, 0},         {3, 72, 6, 9, 0, 0},
        {4, 96, 8, 12, 0, 0},        {5, 120, 10, 15, 255, 0},   {7, 168, 14, 21, 255, 255},
        {10, 240, 20, 30, 255, 255}, {11, 254, 22, 33, 255, 255},  // the bar's strength stops short of 255
        {19, 254, 38, 57, 255, 255},
    };
    ASSERT_EQ(BuildTrainingCourse(), 1);
    CraftStates[5].componentState[kOther] = 9;
    CraftStates[5].componentStrength[kOther] = 77;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        CraftStates[5].componentTurn[kBar] = 40;
        SetupTrainingLevel(r.level);
        const CraftState& c = CraftStates[5];
        const uint8_t strengths[5] = {r.bar, r.ring, r.spinner, r.post, r.cross};
        const uint16_t parts[5] = {kBar, kRing, kSpinner, kPost, kCross};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(c.componentStrength[parts[k]], strengths[k]) << "part " << parts[k];
            EXPECT_EQ(c.componentState[parts[k]], strengths[k] != 0 ? 0 : 2) << "part " << parts[k];
        }
        EXPECT_EQ(c.componentTurn[kBar], r.bar != 0 ? 0 : 40);
        EXPECT_EQ(c.componentState[kFrame], 2);
        EXPECT_EQ(c.componentStrength[kFrame], 255);
        EXPECT_EQ(c.componentState[kOther], 9);
        EXPECT_EQ(c.componentStrength[kOther], 77);
        // The first gate is the start line: only its frame is solid, nothing shows.
        for (uint16_t j = 0; j <= kOther; ++j) {
            EXPECT_EQ(CraftStates[1].componentState[j], 2) << j;
            EXPECT_EQ(CraftStates[1].componentStrength[j], j == kFrame ? 255 : 0) << j;
        }
    }
    // The bar and the spinner can be shot away; the rest as the model has it.
    EXPECT_EQ(PartFlags(98, kBar) & 3, 3);
    EXPECT_EQ(PartFlags(99, kSpinner) & 3, 3);
    EXPECT_EQ(PartFlags(98, kRing) & 3, 0);
    EXPECT_EQ(PartFlags(98, kFrame) & 3, 0);
}

// Timers 0 and 1 run at the period of level + 1, timer 2 at the level's;
// 100 ticks at once are several steps of each.
TEST_F(TrainingTest, ObstaclesTurnFromTheirLevels) {
    struct Row {
        uint8_t level;
        uint8_t bar, spinner, post;  // turn steps after 100 ticks
    };
    const Row rows[] = {
        {2, 0, 0, 0},  // the spinner shows but stands
        {3, 0, 5, 0},  // period 24: 100 / 24 + 1
        {4, 6, 6, 0},  // period 20
        {5, 7, 7, 0},  // periods 16 and 20: the posts show but stand
        {6, 8, 8, 7},  // periods 14 and 16
        {7, 8, 8, 8},
        {20, 17, 17, 17},  // period 6 from level 15 on; the table ends at level 20
        {40, 17, 17, 17},
    };
    ASSERT_EQ(BuildTrainingCourse(), 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        TrainingLevel = r.level;
        SetupTrainingLevel(r.level);
        CraftStates[4].componentTurn[kBar] = 250;  // turns wrap as bytes
        TrainingPartTimers = {0, 0, 0};
        FrameTicks = 100;
        Fly(V(0, -5000, 0), V(0, -5000, 0));
        UpdateTrainingCourse();
        const CraftState& c = CraftStates[4];
        EXPECT_EQ(c.componentTurn[kBar], static_cast<uint8_t>(250 + r.bar));
        EXPECT_EQ(c.componentTurn[kSpinner], r.spinner);
        EXPECT_EQ(c.componentTurn[kPost], r.post);
        EXPECT_EQ(c.componentTurn[kCross], r.post);
        EXPECT_EQ(c.componentTurn[kRing], 0);
        for (int16_t t : TrainingPartTimers) EXPECT_TRUE(t >= 0 && t < 24) << t;
    }
    // A timer that stays at or above 0 makes no step.
    TrainingPartTimers = {30, 30, 30};
    FrameTicks = 30;
    const uint8_t before = CraftStates[4].componentTurn[kSpinner];
    UpdateTrainingCourse();
    EXPECT_EQ(CraftStates[4].componentTurn[kSpinner], before);
    EXPECT_EQ(TrainingPartTimers[0], 0);
}

// ------------------------------------------------------------------ passing gates

TEST_F(TrainingTest, AGateIsPassedWhereItsPlaneIsCrossedNearIt) {
    ASSERT_EQ(BuildTrainingCourse(), 1);
    // Gate 2 (type 99) faces +y; its plane lies 32 model units ahead of it.
    const WorldVec q = Plus(ObjectTable[2].position, 0, 62, 0);
    struct Row {
        const char* what;
        int32_t px, py, pz, cx, cy, cz;
        uint8_t passed;
    };
    const Row rows[] = {
        {"forward", 0, -100, 0, 0, 100, 0, 1},
        {"backward", 0, 100, 0, 0, -100, 0, 1},
        {"onto the plane", 0, -100, 0, 0, 0, 0, 1},
        {"off the plane", 0, 0, 0, 0, 100, 0, 1},
        {"in front", 0, 100, 0, 0, 300, 0, 0},
        {"behind", 0, -300, 0, 0, -100, 0, 0},
        {"at the edge", 0x4000, -100, -0x4000, 0x4000, 100, -0x4000, 1},
        {"beside", 0x4001, -100, 0, 0x4001, 100, 0, 0},
        {"below", 0, -100, -0x4001, 0, 100, -0x4001, 0},
        {"from far behind", 0, -0x4001, 0, 0, 100, 0, 0},
        {"to far ahead", 0, -100, 0, 0, 0x4001, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fly(Plus(q, r.px, r.py, r.pz), Plus(q, r.cx, r.cy, r.cz));
        EXPECT_EQ(GatePassed(2), r.passed);
    }
    // A type-98 gate's plane lies L behind it: its middle is not its plane.
    const WorldVec g3 = ObjectTable[3].position;  // faces +z
    Fly(Plus(g3, 0, 0, -100), Plus(g3, 0, 0, 100));
    EXPECT_EQ(GatePassed(3), 0);
    Fly(Plus(g3, 0, 0, -2100), Plus(g3, 0, 0, -1800));
    EXPECT_EQ(GatePassed(3), 1);
    EXPECT_EQ(GatePassed(0), 0);
    EXPECT_EQ(GatePassed(13), 0);
}

TEST_F(TrainingTest, OnlyTheNextGateCounts) {
    ASSERT_EQ(BuildTrainingCourse(), 1);
    SetupTrainingLevel(1);
    FrameTicks = 8;
    const WorldVec g3 = Plus(ObjectTable[3].position, 0, 0, -1936);
    Fly(Plus(g3, 0, 0, -100), Plus(g3, 0, 0, 100));
    UpdateTrainingCourse();
    EXPECT_EQ(CurrentGate, 1);
    EXPECT_EQ(GatesPassed, 0);
    EXPECT_EQ(GatesLeft, 12);

    const WorldVec q2 = Plus(ObjectTable[2].position, 0, 62, 0);
    Fly(Plus(q2, 0, -100, 0), Plus(q2, 0, 100, 0));
    UpdateTrainingCourse();
    EXPECT_EQ(CurrentGate, 2);
    EXPECT_EQ(GatesPassed, 1);
    EXPECT_EQ(GatesLeft, 11);
    // Flying back through it counts nothing more: gate 3 is next now.
    Fly(Plus(q2, 0, 100, 0), Plus(q2, 0, -100, 0));
    UpdateTrainingCourse();
    EXPECT_EQ(CurrentGate, 2);
    Fly(Plus(g3, 0, 0, -100), Plus(g3, 0, 0, 100));
    UpdateTrainingCourse();
    EXPECT_EQ(CurrentGate, 3);
    EXPECT_EQ(GatesPassed, 2);
}

// ------------------------------------------------------------------ the lap

uint32_t countedTicks = 0;
void CountTick(pc::Regs&) { ++countedTicks; }

TEST_F(TrainingTest, ALapCountsTheTimeLeftIntoTheScoreAndStartsTheNextLevel) {
    ASSERT_EQ(BuildTrainingCourse(), 1);
    SetupTrainingLevel(1);
    CurrentGate = 12;
    GatesPassed = 11;
    GatesLeft = 1;
    MissionCountdown = {1, 10};
    TrainingScore = 300;
    TrainingHits = 2;
    std::vector<std::string> texts(kStringsSlotCount);
    texts[kMessageSlot + 48] = "\x01" "1Lap complete";
    texts[kMessageSlot + 49] = "\x01" "1Lap bonus:\x04 points";
    SetStringsFileTexts(texts);
    countedTicks = 0;
    XTimerInstall(CountTick);
    // Gate 1 (type 98, facing +y): its plane lies L - 32 model units behind it.
    const WorldVec q1 = Plus(ObjectTable[1].position, 0, -1936, 0);
    Fly(Plus(q1, 0, -100, 0), Plus(q1, 0, 100, 0));
    UpdateTrainingCourse();
    XTimerRemove();

    EXPECT_EQ(TrainingScore, 1000);
    EXPECT_EQ(LevelScore, 700);
    EXPECT_EQ(TrainingHits, 2);
    // 70 steps of at least 4 ticks each.
    EXPECT_GE(countedTicks, 280u);
    EXPECT_TRUE(Shown(48));
    EXPECT_TRUE(Shown(49));
    EXPECT_EQ(MessageParams[0], 700);
    EXPECT_EQ(PendingTicks, 0);
    // Level 2 is set up.
    EXPECT_EQ(TrainingLevel, 2);
    EXPECT_EQ(MissionCountdown.minutes, 4);
    EXPECT_EQ(MissionCountdown.seconds, 0);
    EXPECT_EQ(CurrentGate, 1);
    EXPECT_EQ(GatesLeft, 12);
    EXPECT_EQ(GatesPassed, 0);
    EXPECT_EQ(CraftStates[3].componentState[kSpinner], 0);
}

TEST_F(TrainingTest, ALapWithNoTimeLeftAddsNothing) {
    ASSERT_EQ(BuildTrainingCourse(), 1);
    SetupTrainingLevel(20);
    TrainingLevel = 20;
    CurrentGate = 12;
    const WorldVec q1 = Plus(ObjectTable[1].position, 0, -1936, 0);
    Fly(Plus(q1, 0, -100, 0), Plus(q1, 0, 100, 0));
    UpdateTrainingCourse();
    EXPECT_EQ(TrainingScore, 0);
    EXPECT_EQ(LevelScore, 0);
    EXPECT_EQ(TrainingLevel, 21);
    EXPECT_EQ(MissionCountdown.minutes, 0);
    EXPECT_EQ(MissionCountdown.seconds, 0);
}

// ------------------------------------------------------------------ the panel's numbers

TEST(TrainingNumberTest, PlacesBlanksForcedDigitsAndOverflow) {
    struct Row {
        int32_t v;
        uint16_t n, m;
        const char* text;
    };
    const Row rows[] = {
        {0, 3, 0, "   "},    {0, 3, 1, "  0"},   {7, 2, 2, "07"},        {42, 3, 0, " 42"},
        {405, 3, 0, "405"},  {5, 5, 3, "  005"}, {123456, 6, 0, "123456"}, {1234, 3, 0, "934"},
        {99999, 2, 0, "99"}, {12, 1, 0, "9"},
    };
    for (const Row& r : rows) {
        char text[16];
        FormatTrainingNumber(r.v, r.n, r.m, text);
        EXPECT_EQ(std::string(text), r.text) << r.v << " in " << r.n << " places, " << r.m << " forced";
    }
}

}  // namespace
