// Arrivals and object creation: when groups come in (at the reset, on
// triggers after their delay, in waves), where (formation places, the
// hyperspace entry far back, the mothership's hangar, grids and fields of
// static objects), and what a created craft is (systems, weapons, shields,
// components and its first AI state by its group's values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/objrecord.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "tests/flight/flightinput_fixture.h"
#include "tests/sim/missiontest.h"
#include "tools/lib/model.h"

namespace {

using tools::QenMission;
using tools::QenTrigger;

// Fixture for the arrival tests. It loads a mission through MissionTest, moves flight time forward
// by hand with Pass and Frame, and finds what each flight group has created by scanning the object
// tables. The tick count in `elapsed` lives on the fixture, so every Frame within one test adds to
// the same mission clock.
class ArrivalTest : public MissionTest {
protected:
    // Loads the mission and runs the reset.
    void Start(const QenMission& m) {
        // ASSERT inside a void helper only leaves Start, not the test. A failed load is reported
        // with the mission error text, and the test then goes on against whatever state is left.
        ASSERT_EQ(Load(m), 1) << LastMissionError();
        // The reset is where groups that hold at the start arrive. Tests check them right after
        // Start, before any Frame.
        ResetMissionState();
    }

    // Flight time passes: the general timers run down and the mission clock
    // counts the seconds.
    void Pass(uint16_t ticks) {
        // Each timer is cut down to zero instead of wrapping. With t = 30 and ticks = 59, t
        // becomes 0, not 65507.
        for (uint16_t& t : GeneralTimers) t = t > ticks ? static_cast<uint16_t>(t - ticks) : 0;
        elapsed += ticks;
        // The clock is rebuilt from the running total, so part seconds carry from frame to frame
        // at 236 ticks a second. Four frames of 59 ticks make 236 ticks and seconds = 1. 14160
        // ticks give 60 s, so minutes = 1 and seconds = 0.
        MissionClock.seconds = static_cast<uint8_t>(elapsed / 236 % 60);
        MissionClock.minutes = static_cast<uint8_t>(elapsed / 236 / 60);
    }
    // A frame: `ticks` pass, then the arrivals.
    void Frame(uint16_t ticks) {
        // Time passes before the arrivals update, so UpdateArrivals already sees this frame's
        // timers and clock.
        Pass(ticks);
        UpdateArrivals();
    }

    // The craft slots of group g in slot order.
    static std::vector<uint16_t> CraftOf(uint16_t g) {
        // Only craft slots are scanned. A slot counts when its object type is not 0 and it carries
        // the group's number. The result is in ascending slot order, so element 0 is the lowest
        // slot, which the tests take as the group's first (leading) craft.
        std::vector<uint16_t> slots;
        for (uint16_t s = 0; s < CraftSlotCount; ++s) {
            if (ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == g) slots.push_back(s);
        }
        return slots;
    }
    // The same scan over the static object table. It returns static indices, not object ids.
    static std::vector<uint16_t> StaticsOf(uint16_t g) {
        std::vector<uint16_t> statics;
        for (uint16_t n = 0; n < StaticObjectCount; ++n) {
            if (StaticObjects[n].objectType != 0 && StaticObjects[n].flightGroup == g) statics.push_back(n);
        }
        return statics;
    }
    // Clearing the object type is all that frees a slot for the scans and the wave check.
    // CraftStates and the slot's group number are left as they were.
    static void Remove(const std::vector<uint16_t>& slots) {
        for (uint16_t s : slots) ObjectTable[s].objectType = 0;
    }

    // Ticks since the test began. Pass derives MissionClock from it.
    uint32_t elapsed = 0;
};

// ------------------------------------------------------------------ when

TEST_F(ArrivalTest, AGroupOfTheStartArrivesAtTheResetADelayedOneSixSecondsIn) {
    // Group 0 is the mission's own. The groups added here become 1 and 2 in insertion order.
    QenMission m = FlyableMission(0);
    FlightGroup now = TestGroup("NOW", 2, 2);  // 1: always, 0:00
    FlightGroup later = TestGroup("LATER", 2, 2);  // 2: always, 0:05
    later.arrivalDelaySeconds = 5;
    m.groups.insert(m.groups.end(), {now, later});
    Start(m);
    EXPECT_EQ(CraftOf(1).size(), 2u);
    EXPECT_EQ(FlightGroupStatus[1].arrived, 1);
    EXPECT_TRUE(CraftOf(2).empty());

    // Frames of 59 ticks: the trigger is seen in the first, the delay counts
    // 5 .. 0 on the following checks, one a second.
    int arrivedAt = -1;
    // Frames of 59 ticks are a quarter second. Frame 0 passes no time, so the trigger is seen at
    // once. The 40-frame cap ends the loop even if the group never arrives, and then arrivedAt
    // stays -1 and the check below fails.
    for (int frame = 0; frame < 40 && arrivedAt < 0; ++frame) {
        Frame(frame == 0 ? 0 : 59);
        if (FlightGroupStatus[2].arrived != 0) arrivedAt = frame;
    }
    // 24 frames of 59 ticks make 1416 = 6 × 236 ticks: the second that notices the trigger plus
    // the five-second delay counted down one check a second.
    EXPECT_EQ(arrivedAt * 59, 6 * 236);
    EXPECT_EQ(CraftOf(2).size(), 2u);
}

TEST_F(ArrivalTest, TriggersJoinDelaysCountAndAbsentGroupsNeverCome) {
    // Group 1 holds hostiles at the start, so QenTrigger(1, 1, 1, 0) below is true from the reset
    // on.
    QenMission m = FlyableMission(1);  // 1: hostiles at the start
    FlightGroup either = TestGroup("EITHER", 2, 1);  // 2: either trigger (the second holds)
    either.arrival[0] = tools::QenNever();
    either.arrival[1] = QenTrigger(1, 1, 1, 0);  // group 1 arrived
    FlightGroup both = TestGroup("BOTH", 2, 1);  // 3: both needed, the first never holds
    both.arrival[0] = tools::QenNever();
    both.arrival[1] = QenTrigger(1, 1, 1, 0);
    // Join 0 needs both triggers. Because the first is QenNever, group 3 can never arrive, while
    // group 2 keeps the default join and arrives on its second trigger alone.
    both.arrivalJoin = 0;
    FlightGroup absent = TestGroup("ABSENT", 2, 1);  // 4: hard only (the test flies medium)
    // The filter leaves the group out of a medium game entirely, so its triggers are never
    // checked.
    absent.difficultyFilter = 3;
    FlightGroup minute = TestGroup("MINUTE", 2, 1);  // 5: 1:02 after the start
    minute.arrivalDelayMinutes = 1;
    minute.arrivalDelaySeconds = 2;
    m.groups.insert(m.groups.end(), {either, both, absent, minute});
    Start(m);
    // Each frame is one full second of 236 ticks. Second 0 runs the arrivals once without moving
    // time.
    for (int second = 0; second <= 70; ++second) {
        Frame(second == 0 ? 0 : 236);
        if (second == 1) {
            EXPECT_EQ(FlightGroupStatus[2].arrived, 1) << "a second after its trigger";
        }
        if (second == 62 || second == 63) {
            // The group's delay is 1 × 60 + 2 = 62 s. It is still absent at second 62 and present
            // at 63, one second after the trigger was first seen.
            EXPECT_EQ(FlightGroupStatus[5].arrived, second == 63) << "62 s of delay, a second after the trigger";
        }
    }
    // Groups whose arrival never comes, whether by the join or by the difficulty filter, never
    // start a delay countdown.
    EXPECT_EQ(FlightGroupStatus[3].delayPending, 0);
    EXPECT_EQ(FlightGroupStatus[4].delayPending, 0);
    EXPECT_TRUE(CraftOf(3).empty());
    EXPECT_TRUE(CraftOf(4).empty());
}

TEST_F(ArrivalTest, AWaveComesWhenTheGroupsCraftAreGone) {
    QenMission m = FlyableMission(0);
    FlightGroup waves = TestGroup("WAVES", 2, 2);  // 1
    // Two waves after the first. wavesLeft starts at 2 and drops by one as each wave is created.
    waves.furtherWaves = 2;
    m.groups.push_back(waves);
    Start(m);
    const std::vector<uint16_t> first = CraftOf(1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(FlightGroupStatus[1].wavesLeft, 2);
    Frame(0);
    Frame(236);
    // Comparing the slot lists also shows the same slots stayed in use and none was added.
    EXPECT_EQ(CraftOf(1), first) << "no wave while the group's craft fly";

    // One craft gone is not enough; both gone brings the next wave in.
    Remove({first[0]});
    // One of the two craft is gone; the one left still holds the wave back.
    Frame(236);
    EXPECT_EQ(CraftOf(1).size(), 1u);
    Remove({first[1]});
    Frame(236);
    const std::vector<uint16_t> second = CraftOf(1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(FlightGroupStatus[1].wavesLeft, 1);
    // The created counter adds up over waves: 2 from the first wave plus 2 from the second.
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventCreated], 4);
    EXPECT_EQ(CraftStates[second[0]].aiState, AiStateArriving) << "waves come through hyperspace";

    // A slot taken by something else of the group (an explosion of its
    // craft) still holds the wave back.
    Remove(second);
    // The slot's group number still says 1 because Remove left it, so an object of type 130 there
    // counts as something of the group and stops the next wave.
    ObjectTable[second[0]].objectType = 130;
    Frame(236);
    EXPECT_EQ(FlightGroupStatus[1].wavesLeft, 1);
    Remove({second[0]});
    Frame(236);
    EXPECT_EQ(FlightGroupStatus[1].wavesLeft, 0);
    // The third wave adds two more, making 6 created, and no waves are left.
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventCreated], 6);
    Remove(CraftOf(1));
    Frame(236);
    EXPECT_TRUE(CraftOf(1).empty()) << "no waves left";
}

// ------------------------------------------------------------------ where

TEST_F(ArrivalTest, ALateGroupEntersThroughHyperspaceFarBackAlongItsCourse) {
    QenMission m = FlyableMission(0);
    // Waypoint 0 is the start point and waypoint 4 lies further along +y, so the craft's course
    // points north.
    FlightGroup late = TestGroup("LATE", 2, 1);  // 1: heading north from (10, 20, 0) x 256
    late.arrivalDelaySeconds = 3;
    tools::QenSetWaypoint(late, 0, 10, 20, 0);
    tools::QenSetWaypoint(late, 4, 10, 80, 0);
    // A copy with no delay, so the same placement can be compared between a start arrival and a
    // late one.
    FlightGroup start = late;  // 2: the same at the start
    start.arrivalDelaySeconds = 0;
    m.groups.insert(m.groups.end(), {late, start});
    Start(m);
    // Message texts are given only after the reset, before the late group is announced.
    SetStringsFileTexts(ManifestTexts());

    const uint16_t home = CraftOf(2).at(0);
    EXPECT_EQ(ObjectTable[home].position, (WorldVec{10 * 256, 20 * 256, 0}));
    // Heading 0 points along +y, toward waypoint 4, and pitch 0x4000 is level flight.
    EXPECT_EQ(ObjectTable[home].heading, 0) << "towards waypoint 4";
    EXPECT_EQ(ObjectTable[home].pitch, 0x4000);
    EXPECT_EQ(CraftStates[home].aiState, OrderLeaderState(0));
    EXPECT_EQ(MessageQueue[0].number, kNoMessage) << "groups of the start are not announced";

    for (int second = 0; second <= 4; ++second) Frame(second == 0 ? 0 : 236);
    const uint16_t slot = CraftOf(1).at(0);
    const ObjectSlot& craft = ObjectTable[slot];
    EXPECT_EQ(craft.position.x, 10 * 256);
    // 524280 = 8 × 65535. The late craft is placed that far back along the negative of its course,
    // on the same x and z as the start point. The 64-unit tolerance allows for the rounded unit
    // vector.
    EXPECT_NEAR(craft.position.y, 20 * 256 - 524280, 64);  // eight times the longest unit vector
    EXPECT_EQ(craft.position.z, 0);
    // The previous position is set to the new one, so the first frame sees no jump from wherever
    // the slot's old object was.
    EXPECT_EQ(craft.previous, craft.position);
    EXPECT_EQ(craft.heading, 0) << "still flying towards its start point";
    EXPECT_EQ(CraftStates[slot].aiState, AiStateArriving);
    // Only the one late craft of the hostile side is announced; the start group produced no
    // message.
    EXPECT_EQ(MessageQueue[0].number, 45) << "one craft of the hostile side announced";
}

TEST_F(ArrivalTest, FormationPlacesFollowTheHalfExtentsAndTheLeadersAxes) {
    // Craft type 1 (object type 2): half-extents side 100, up 60, forward
    // 200. The leader flies level, heading north: side is +x, forward +y.
    struct Row {
        uint8_t formation, spacing;
        uint16_t shift;
        int8_t count;
        std::vector<WorldVec> places;  // craft 1.. from the leader
    };
    // The worked numbers use half-extents side 100 and forward 200. At spacing 0 one step is 1.5
    // half-extents, so craft 1 sits 150 to the side and 300 back, craft 2 mirrors it on the other
    // side, and craft 3 is two steps: 300 and 600.
    const std::vector<Row> rows = {
        // Formation 0 at spacing 0: 1.5 half-extents per step on both axes.
        {0, 0, 0, 4, {{150, -300, 0}, {-150, -300, 0}, {300, -600, 0}}},
        // Spacing 1 doubles the half-extents and takes no half step.
        {0, 1, 0, 3, {{200, -400, 0}, {-200, -400, 0}}},
        // Formation 1 climbs and sinks.
        {1, 0, 0, 3, {{-300, -600, -90}, {600, -1200, 180}}},
        // A model scale shift of 1 doubles the offsets.
        {0, 0, 1, 2, {{300, -600, 0}}},
        // Craft 6 and 7 take the flat entries 6 f + n: here formation 1's 0 and 1.
        {0, 0, 0, 8, {{150, -300, 0}, {-150, -300, 0}, {300, -600, 0}, {-300, -600, 0}, {450, -900, 0},
                      {0, 0, 0}, {-300, -600, -90}}},
    };
    for (const Row& r : rows) {
        // Each row resets all program state so the craft-type edits and craft of earlier rows
        // cannot carry over. The cockpit flag and medium difficulty are set again after the reset.
        ResetProgramState();
        PlayerCockpitLoaded = 1;
        Difficulty = 1;
        CraftType[1].halfExtent[0] = 100;
        CraftType[1].halfExtent[1] = 60;
        CraftType[1].halfExtent[2] = 200;
        CraftType[1].modelScaleShift = r.shift;
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("WING", 2, r.count);
        g.formation = r.formation;
        g.formationSpacing = r.spacing;
        // A waypoint 4 due north of the start makes the leader fly level along +y, so the local
        // side and forward axes are world +x and +y as the rows expect.
        tools::QenSetWaypoint(g, 4, 0, 50, 0);
        m.groups.push_back(g);
        Start(m);
        const std::vector<uint16_t> slots = CraftOf(1);
        // The row's count includes the leader, so the places list is one shorter than the craft
        // list.
        ASSERT_EQ(slots.size(), r.places.size() + 1) << int(r.formation);
        const WorldVec lead = ObjectTable[slots[0]].position;
        // 0xFF in leader marks the craft that has none. Every other craft points at the slot of
        // the first.
        EXPECT_EQ(CraftStates[slots[0]].leader, 0xFF);
        for (size_t n = 1; n < slots.size(); ++n) {
            const WorldVec at = ObjectTable[slots[n]].position;
            const WorldVec offset{at.x - lead.x, at.y - lead.y, at.z - lead.z};
            const WorldVec& want = r.places[n - 1];
            // The rotation's Unit15 rows: within a few units of the exact place.
            EXPECT_NEAR(offset.x, want.x, 3) << int(r.formation) << " craft " << n;
            EXPECT_NEAR(offset.y, want.y, 3) << int(r.formation) << " craft " << n;
            EXPECT_NEAR(offset.z, want.z, 3) << int(r.formation) << " craft " << n;
            EXPECT_EQ(CraftStates[slots[n]].leader, slots[0]);
            EXPECT_EQ(CraftStates[slots[n]].numberInGroup, n);
            EXPECT_EQ(CraftStates[slots[n]].aiState, OrderWingmanState(0));
        }
    }
}

TEST_F(ArrivalTest, GroupMemberPositionsAreWhereCreationPutsThem) {
    // Only the side and forward half-extents are set, which is enough for a level formation. The
    // up half-extent stays as the reset left it.
    CraftType[1].halfExtent[0] = 100;
    CraftType[1].halfExtent[2] = 200;
    QenMission m = FlyableMission(0);
    FlightGroup wing = TestGroup("WING", 2, 3);  // 1
    tools::QenSetWaypoint(wing, 0, 4, 8, 2);
    tools::QenSetWaypoint(wing, 4, 4, 50, 2);
    // A grid type with count 3 gives nine static objects, as the static test shows.
    FlightGroup grid = TestGroup("GRID", 76, 3);  // 2
    tools::QenSetWaypoint(grid, 0, 100, 200, 10);
    FlightGroup single = TestGroup("ONE", 70, 1);  // 3
    tools::QenSetWaypoint(single, 0, -5, 7, 9);
    FlightGroup later = TestGroup("LATER", 2, 2);  // 4: not yet here
    later.arrival[0] = tools::QenNever();
    tools::QenSetWaypoint(later, 0, 1, 2, 3);
    m.groups.insert(m.groups.end(), {wing, grid, single, later});
    Start(m);

    const std::vector<uint16_t> slots = CraftOf(1);
    for (uint16_t n = 0; n < 3; ++n) {
        // Each call leaves its answer in the global ObjectPos, so it must be read before the next
        // call.
        GetGroupMemberPosition(1, n, slots[0]);
        EXPECT_EQ(ObjectPos, ObjectTable[slots[n]].position) << n;  // no shape loaded: no lift
    }
    // With no leader given, the position falls back to the group's start waypoint in units of 256.
    GetGroupMemberPosition(1, 2, NoObject);  // no leader: the waypoint
    EXPECT_EQ(ObjectPos, (WorldVec{4 * 256, 8 * 256, 2 * 256}));
    // Group 4 has not arrived, yet its position is still worked out from its waypoint: (1, 2, 3) ×
    // 256 = (256, 512, 768).
    GetGroupMemberPosition(4, 0, NoObject);
    EXPECT_EQ(ObjectPos, (WorldVec{256, 512, 768}));
    // The static positions are stored in units of 256. The check relies on member n of the grid
    // being the nth static object of the group in table order.
    for (uint16_t n = 0; n < 9; ++n) {
        const StaticObject& o = StaticObjects[StaticsOf(2)[n]];
        GetGroupMemberPosition(2, n, NoObject);
        EXPECT_EQ(ObjectPos, (WorldVec{o.x * 256, o.y * 256, o.z * 256})) << n;
    }
    GetGroupMemberPosition(3, 0, NoObject);
    EXPECT_EQ(ObjectPos, (WorldVec{-5 * 256, 7 * 256, 9 * 256}));
}

TEST_F(ArrivalTest, AMothershipLaunchesFromItsHangarOrNotAtAll) {
    QenMission m = FlyableMission(0);
    // Group code 45 gives craft type 44, which is why the hangar data below goes into row 44.
    FlightGroup carrier = TestGroup("CARRIER", 45, 1);  // 1
    tools::QenSetWaypoint(carrier, 0, 40, 40, 0);
    FlightGroup fighters = TestGroup("FIGHTERS", 2, 4);  // 2: launched a second in
    fighters.arrivesByMothership = 1;
    fighters.arrivalMothership = 1;
    fighters.arrivalDelaySeconds = 1;
    FlightGroup orphans = TestGroup("ORPHANS", 2, 2);  // 3: their mothership never comes
    orphans.arrivesByMothership = 1;
    orphans.arrivalMothership = 4;
    orphans.arrivalDelaySeconds = 1;
    FlightGroup never = TestGroup("NEVER", 45, 1);  // 4
    never.arrival[0] = tools::QenNever();
    m.groups.insert(m.groups.end(), {carrier, fighters, orphans, never});
    // Craft type 44 (the carrier): hangar exit 100 to the side, its
    // direction 100 further ahead.
    CraftType[44].dockingPort[0] = 100;
    // An exit direction of side 100 and forward 100, taken from the hangar point at side 100,
    // points straight ahead, so the launched craft keep the carrier's heading 0.
    CraftType[44].exitDirection[0] = 100;
    CraftType[44].exitDirection[2] = 100;
    Start(m);
    const uint16_t ship = CraftOf(1).at(0);
    for (int second = 0; second <= 3; ++second) Frame(second == 0 ? 0 : 236);

    const std::vector<uint16_t> launched = CraftOf(2);
    ASSERT_EQ(launched.size(), 4u);
    // The carrier heads north, so the hangar's 100 to the side lands on +x from its start (40, 40)
    // × 256.
    const WorldVec hangar{40 * 256 + 100, 40 * 256, 0};  // the carrier heads north: side is +x
    for (uint16_t s : launched) {
        EXPECT_EQ(CraftStates[s].aiState, AiStateLaunched);
        // With four craft the launch takes formation 6 at spacing 0.
        EXPECT_EQ(CraftStates[s].formationNumber, 6) << "more than three craft";
        EXPECT_EQ(CraftStates[s].formationSpacing, 0);
    }
    EXPECT_NEAR(ObjectTable[launched[0]].position.x, hangar.x, 1);
    EXPECT_NEAR(ObjectTable[launched[0]].position.y, hangar.y, 1);
    EXPECT_EQ(ObjectTable[launched[0]].heading, 0) << "out along the hangar's direction";
    EXPECT_EQ(FlightGroupStatus[2].arrived, 1);

    // Without its mothership's leading craft a group is marked arrived and
    // nothing comes.
    EXPECT_EQ(FlightGroupStatus[3].arrived, 1);
    EXPECT_TRUE(CraftOf(3).empty());
    EXPECT_EQ(FlightGroupStatus[3].countersA[EventCreated], 0);
    // The carrier's only craft is removed. Creating the fighters again directly then finds no
    // mothership craft and creates nothing.
    ObjectTable[ship].objectType = 0;
    // CreateGroupCraft works on the group named in ArrivalContext, so that has to be set before
    // the call.
    ArrivalContext.currentGroup = 2;
    EXPECT_EQ(CreateGroupCraft(NoWaveNumber), 0);
}

TEST_F(ArrivalTest, StaticGroupsComeAsOneObjectGridsAndFields) {
    QenMission m = FlyableMission(0);
    // For grids the group's status code chooses the layout. The tests show that only its low two
    // bits count.
    auto grid = [](const char* name, int8_t layout, int16_t x, int16_t y, int16_t z) {
        FlightGroup g = TestGroup(name, 76, 3);
        g.statusCode = layout;
        tools::QenSetWaypoint(g, 0, x, y, z);
        return g;
    };
    m.groups.push_back(grid("XY", 0, 100, 200, 10));  // 1
    m.groups.push_back(grid("ZY", 1, 0, 0, 0));       // 2
    // 6 & 3 = 2, the XZ layout.
    m.groups.push_back(grid("XZ", 6, 0, 0, 0));       // 3: the low two bits count
    m.groups.push_back(grid("ONE", 3, 5, 5, 5));      // 4
    FlightGroup relay = TestGroup("RELAY", 70, 1);    // 5
    // A single object takes its heading, pitch and roll from the three layout bytes, as the check
    // below shows.
    relay.staticLayout[0] = 64;
    relay.staticLayout[1] = 2;
    relay.staticLayout[2] = 3;
    tools::QenSetWaypoint(relay, 0, -40, 100, 7);
    m.groups.push_back(relay);
    FlightGroup rocks = TestGroup("ROCKS", 86, 5);  // 6
    tools::QenSetWaypoint(rocks, 0, 1000, 0, -20);
    m.groups.push_back(rocks);
    Start(m);

    struct Row {
        uint16_t group;
        std::vector<std::array<int16_t, 3>> places;
    };
    // Grid places are 64 apart around the waypoint, with the second named axis outer and the first
    // inner. XY around (100, 200) gives x in 36, 100, 164 within each y of 136, 200, 264.
    const Row rows[] = {
        {1, {{36, 136, 10}, {100, 136, 10}, {164, 136, 10}, {36, 200, 10}, {100, 200, 10}, {164, 200, 10},
             {36, 264, 10}, {100, 264, 10}, {164, 264, 10}}},
        {2, {{0, -64, -64}, {0, -64, 0}, {0, -64, 64}, {0, 0, -64}, {0, 0, 0}, {0, 0, 64}, {0, 64, -64},
             {0, 64, 0}, {0, 64, 64}}},
        {3, {{-64, 0, -64}, {0, 0, -64}, {64, 0, -64}, {-64, 0, 0}, {0, 0, 0}, {64, 0, 0}, {-64, 0, 64},
             {0, 0, 64}, {64, 0, 64}}},
        {4, std::vector<std::array<int16_t, 3>>(9, {5, 5, 5})},
    };
    for (const Row& r : rows) {
        const std::vector<uint16_t> objects = StaticsOf(r.group);
        ASSERT_EQ(objects.size(), r.places.size()) << r.group;
        for (size_t k = 0; k < objects.size(); ++k) {
            const StaticObject& o = StaticObjects[objects[k]];
            EXPECT_EQ((std::array<int16_t, 3>{o.x, o.y, o.z}), r.places[k]) << r.group << " object " << k;
            EXPECT_EQ(o.objectType, 76);
            // Grids take slot class 8, a single object 9 and a field's rocks 10, all as these
            // checks show.
            EXPECT_EQ(o.slotClass, 8);
            EXPECT_EQ(o.strength, 0x3FF);
        }
        EXPECT_EQ(FlightGroupStatus[r.group].countersA[EventCreated], 9) << r.group;
        EXPECT_EQ(FlightGroupStatus[r.group].wavesLeft, 0);
    }
    const std::vector<uint16_t> one = StaticsOf(5);
    ASSERT_EQ(one.size(), 1u);
    const StaticObject& o = StaticObjects[one[0]];
    EXPECT_EQ((std::array<int16_t, 3>{o.x, o.y, o.z}), (std::array<int16_t, 3>{-40, 100, 7}));
    EXPECT_EQ((std::array<uint8_t, 3>{o.heading, o.pitch, o.roll}), (std::array<uint8_t, 3>{64, 2, 3}));
    EXPECT_EQ(o.slotClass, 9);

    const std::vector<uint16_t> field = StaticsOf(6);
    ASSERT_EQ(field.size(), 5u);
    // Each rock is drawn within -256..+255 of the waypoint on each axis, with a type from 100 to
    // 105 and no rotation.
    for (uint16_t n : field) {
        const StaticObject& rock = StaticObjects[n];
        EXPECT_GE(rock.objectType, 100);
        EXPECT_LE(rock.objectType, 105);
        EXPECT_EQ(rock.slotClass, 10);
        EXPECT_GE(rock.x, 1000 - 256);
        EXPECT_LE(rock.x, 1000 + 255);
        EXPECT_GE(rock.z, -20 - 256);
        EXPECT_LE(rock.z, -20 + 255);
        EXPECT_EQ(rock.heading | rock.pitch | rock.roll, 0);
    }
    // Serials count on over craft and static objects in creation order.
    EXPECT_EQ(NextObjectSerial, 2 + 4 * 9 + 1 + 5);
}

TEST_F(ArrivalTest, FieldPlacesAreDrawnAgainAtMost64Times) {
    QenMission m = FlyableMission(0);
    // Never arriving on its own, so each field below is created by the test against a known random
    // state.
    FlightGroup rocks = TestGroup("ROCKS", 86, 3);  // 1, brought in by the test
    rocks.arrival[0] = tools::QenNever();
    tools::QenSetWaypoint(rocks, 0, 100, 0, 0);
    m.groups.push_back(rocks);
    Start(m);
    // Replays the generator for `draws` calls from `seed`, so the draws used by creation can be
    // counted exactly.
    auto after = [](uint16_t seed, int draws) {
        RandomState = seed;
        for (int i = 0; i < draws; ++i) GetRandom();
        return RandomState;
    };
    auto field = [&](uint16_t seed) {
        // Clears the group's rocks and its created count, then seeds the generator right before
        // creation, so every call starts from nothing and the same draws.
        for (uint16_t n : StaticsOf(1)) StaticObjects[n].objectType = 0;
        FlightGroupStatus[1].countersA[EventCreated] = 0;
        RandomState = seed;
        ArrivalContext.currentGroup = 1;
        CreateStaticObjects(NoWaveNumber);
    };
    // Three draws for a place and one for the type, per rock.
    field(0x1234);
    // Three rocks, each with three draws for the place and one for the type: 12 draws.
    EXPECT_EQ(RandomState, after(0x1234, 12));
    ASSERT_EQ(StaticsOf(1).size(), 3u);

    // Where an object stands already, the place is drawn again.
    RandomState = 0x1234;
    // This is the first rock's place for seed 0x1234: 100 + (draw & 0x1FF) - 256 on x, and the
    // same without the 100 on y and z.
    const int16_t x = static_cast<int16_t>(100 + (GetRandom() & 0x1FF) - 256);
    const int16_t y = static_cast<int16_t>((GetRandom() & 0x1FF) - 256);
    const int16_t z = static_cast<int16_t>((GetRandom() & 0x1FF) - 256);
    // The blocker is set by hand on that place and cleared again afterwards, so later fields are
    // not affected.
    StaticObject& blocker = StaticObjects[StaticObjectCount - 1];
    blocker.objectType = 70;
    blocker.x = x;
    blocker.y = y;
    blocker.z = z;
    field(0x1234);
    // The first place is taken, so three more place draws are used: 12 + 3 = 15.
    EXPECT_EQ(RandomState, after(0x1234, 15));
    blocker.objectType = 0;

    // A generator stuck at 0 answers one place for ever: the second and
    // third rocks take it after 64 more draws each.
    field(0);
    const std::vector<uint16_t> stuck = StaticsOf(1);
    ASSERT_EQ(stuck.size(), 3u);
    for (uint16_t n : stuck) {
        EXPECT_EQ(StaticObjects[n].x, 100 - 256);
        EXPECT_EQ(StaticObjects[n].objectType, 100);
    }
}

// ------------------------------------------------------------------ what

TEST_F(ArrivalTest, ANewCraftStartsFromItsGroupAndItsType) {
    QenMission m = FlyableMission(0);
    // The fourth argument is the group's side, which comes out as the craft's iff 2.
    FlightGroup g = TestGroup("FREIGHT", 2, 3, 2);  // 1: side 2
    tools::QenSetText(g.cargo, "MEDICINE");
    // The text fills all twelve bytes. Creation still gives the craft a terminated string, as the
    // C-string compare below needs.
    tools::QenSetText(g.specialCargo, "WEAPONS AND ");  // twelve characters, no NUL
    // Only the craft with number 1 in the group, the second, takes the special cargo. The leader
    // keeps the plain cargo.
    g.specialCraft = 1;
    g.skill = 4;
    g.colourScheme = 2;
    g.orders[0].code = 7;
    g.orders[0].throttle = 5;
    m.groups.push_back(g);
    Start(m);
    const std::vector<uint16_t> slots = CraftOf(1);
    ASSERT_EQ(slots.size(), 3u);
    const ObjectSlot& o = ObjectTable[slots[1]];
    const CraftState& c = CraftStates[slots[1]];
    const CraftTypeRow& type = CraftType[1];
    EXPECT_EQ(o.objectType, 2);
    EXPECT_EQ(o.iff, 2);
    EXPECT_EQ(o.colourScheme, 2);
    EXPECT_EQ(o.ownerSlot, slots[1]);
    EXPECT_EQ(o.ownerType, 2);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.orientStale, 1);
    EXPECT_EQ(c.craftType, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.cargoText)), "WEAPONS AND ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CraftStates[slots[0]].cargoText)), "MEDICINE");
    // Skill 4 gives a skill fraction of 0xFFFF.
    EXPECT_EQ(c.skillFraction, 0xFFFF);
    EXPECT_EQ(c.decisionReload, 59);
    // The base state comes from the order's leader state even for this wingman.
    EXPECT_EQ(c.baseState, OrderLeaderState(7));
    EXPECT_EQ(c.currentWaypoint, 4);
    EXPECT_EQ(c.targetComponent, 0xFFFF);
    EXPECT_EQ(c.carriedObject, NoObject);
    EXPECT_EQ(c.bumpPartner, NoObject);
    EXPECT_EQ(c.cruiseSpeed, type.maxSpeed);
    EXPECT_EQ(c.headingController.rate, type.headingRate);
    EXPECT_EQ(c.pitchController.scaleA, 0xFFFF);
    EXPECT_EQ(c.throttle, ThrottleForCode(5));
    // Speed is the type's top speed scaled by the throttle fraction that code 5 maps to.
    EXPECT_EQ(o.speed, FracMul16(type.maxSpeed, ThrottleForCode(5)));
    EXPECT_EQ(c.inspected, 1) << "a fighter counts as inspected";
    // countersB also counts the group's creations; with three craft created it holds 1 here,
    // unlike countersA.
    EXPECT_EQ(FlightGroupStatus[1].countersB[EventCreated], 1);
    EXPECT_TRUE(Validate(c));
    EXPECT_TRUE(Validate(o));

    // A reused slot starts clean: nothing of the craft that was there stays.
    CraftState& reused = CraftStates[slots[2]];
    // Leftovers of an earlier craft are planted in the third slot's state before the slot is freed
    // and filled again.
    reused.capturedMark = 0xC1;
    reused.kills[3] = 7;
    reused.handledCount = 3;
    reused.lastAttacker = 5;
    ObjectTable[slots[2]].objectType = 0;
    ArrivalContext.currentGroup = 1;
    // The group's created count is set back to 2 before creating again with wave number 2.
    FlightGroupStatus[1].countersA[EventCreated] = 2;
    EXPECT_EQ(CreateGroupCraft(2), 1);
    EXPECT_EQ(reused.capturedMark, 0);
    EXPECT_EQ(reused.kills[3], 0);
    EXPECT_EQ(reused.handledCount, 0);
    EXPECT_EQ(reused.lastAttacker, NoTarget);
}

TEST_F(ArrivalTest, StatusCodesChangeTheCraftAtCreation) {
    // Craft type 1 with shields of 1000, no hyperdrive; warheads 4 a mount
    // at warhead code 3 (a factor of 1).
    struct Row {
        int8_t status;
        uint16_t front, rear, primaryCleared, secondaryCleared;
        uint8_t warheads;
    };
    // The beam bits are always clear in the expected masks: 0x100 in the primary set, 0x1010 in
    // the secondary set.
    const uint16_t kNoBeam = 0x100;
    const uint16_t kNoBeamSecondary = 0x1010;
    // Against a type with 1000 of shields and four warheads a mount: status 0 doubles the shields
    // into the front, 1 doubles the warheads to 8, 2 halves them to 2, 3 and 7 drop the shields, 4
    // keeps 1000, and 9 keeps the hyperdrive bit 0x080 the others clear.
    const Row rows[] = {
        {0, 2000, 0, 0x080, 0, 4},
        {1, 2000, 0, 0x080, 0, 8},
        {2, 2000, 0, 0x080, 0, 2},
        {3, 0, 0, 0x081, 0, 4},
        {4, 1000, 0, 0x081, 0, 4},
        {6, 2000, 0, 0x080, 0, 4},
        {7, 0, 0, 0x080, 0, 4},
        {9, 2000, 0, 0, 0, 4},  // keeps a hyperdrive the type lacks
    };
    for (const Row& r : rows) {
        // Each row starts from a reset so its craft-type settings are the only ones.
        ResetProgramState();
        PlayerCockpitLoaded = 1;
        Difficulty = 1;
        CraftTypeRow& type = CraftType[1];
        type.shieldStrength = 1000;
        type.shieldFlag = 1;
        type.hyperdriveFlag = 0;
        type.laserKind[0] = 137;
        type.laserKind[1] = 0;
        type.laserFireKind[0] = 0;
        type.firstLaserMount[0] = 0;
        type.lastLaserMount[0] = 1;
        type.laserMountCount[0] = 2;
        type.warheadMountCount[0] = 2;
        type.firstWarheadMount[0] = 4;
        type.lastWarheadMount[0] = 5;
        // Mounts 4 and 5 are the warhead group; mounts 0 and 1 are the laser group of kind 137.
        type.warheadsPerMount[0] = 4;
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("STATUS", 2, 1);
        g.statusCode = r.status;
        g.warheadCode = 3;
        m.groups.push_back(g);
        Start(m);
        const CraftState& c = CraftStates[CraftOf(1).at(0)];
        EXPECT_EQ(c.frontShield, r.front) << int(r.status);
        EXPECT_EQ(c.rearShield, r.rear) << int(r.status);
        // The present mask starts full over 10 bits (0x3FF), less the beam bit and the row's
        // cleared bits.
        EXPECT_EQ(c.primaryPresent, 0x3FF & ~(r.primaryCleared | kNoBeam)) << int(r.status);
        EXPECT_EQ(c.secondaryPresent, 0x1FFF & ~(r.secondaryCleared | kNoBeamSecondary)) << int(r.status);
        EXPECT_EQ(c.primaryWorking, c.primaryPresent);
        EXPECT_EQ(c.mounts[4].ammunition, r.warheads) << int(r.status);
        EXPECT_EQ(c.mounts[5].kind, 144) << int(r.status);
        EXPECT_EQ(c.mounts[1].kind, 137) << int(r.status);
        // Laser mounts start with charge 0x7F and no lock.
        EXPECT_EQ(c.mounts[1].charge, 0x7F);
        EXPECT_EQ(c.mounts[1].lock, NoObject);
    }
    // 8 keeps shields on a type without them; without it they are gone.
    for (int8_t status : {0, 8}) {
        ResetProgramState();
        PlayerCockpitLoaded = 1;
        Difficulty = 1;
        CraftType[1].shieldStrength = 1000;
        CraftType[1].shieldFlag = 0;
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("SHIELDS", 2, 1);
        g.statusCode = status;
        m.groups.push_back(g);
        Start(m);
        const CraftState& c = CraftStates[CraftOf(1).at(0)];
        EXPECT_EQ(c.frontShield, status == 8 ? 2000 : 0);
        EXPECT_EQ((c.primaryPresent & 0x001) != 0, status == 8);
        EXPECT_EQ((c.secondaryPresent & 0x800) != 0, status == 8);
    }
}

// The player's craft against a wingman and a hostile at medium and easiest difficulty.
TEST_F(ArrivalTest, ThePlayersCraftAndTheEasiestDifficulty) {
    struct Row {
        uint8_t difficulty, craftCode;
        uint16_t playerHull, playerShield, wingShield, hostileShield;
        uint8_t playerWarheads, wingWarheads;
        uint8_t playerSkill, wingSkill, hostileSkill;
    };
    // Craft type c of code c + 1: hull 500, shields 1000, 12 warheads a
    // mount; the player's side at skill 2, the hostiles at 3.
    const Row rows[] = {
        {1, 2, 500, 1000, 2000, 2000, 9, 12, 2, 2, 3},    // the player's warheads stop at 9
        {1, 12, 500, 1000, 2000, 2000, 12, 12, 2, 2, 3},  // craft type 11 is not capped
        {0, 2, 1500, 2000, 3000, 1250, 9, 12, 3, 3, 2},   // easiest: tripled hull, better friends
    };
    for (const Row& r : rows) {
        ResetProgramState();
        PlayerCockpitLoaded = 1;
        Difficulty = r.difficulty;
        const uint8_t c = static_cast<uint8_t>(r.craftCode - 1);
        CraftTypeRow& type = CraftType[c];
        type.hullStrengthA = 500;
        type.hullStrengthB = 400;
        type.shieldStrength = 1000;
        type.shieldFlag = 1;
        type.warheadMountCount[0] = 1;
        type.firstWarheadMount[0] = 3;
        type.lastWarheadMount[0] = 3;
        type.warheadsPerMount[0] = 12;
        // Only craft type 11 has a second warhead group, of type 149.
        type.warheadMountCount[1] = 2;
        type.firstWarheadMount[1] = 6;
        type.lastWarheadMount[1] = 7;
        type.warheadsPerMount[1] = 20;
        // A mission built from nothing: group 0 is the player's, of side 1, and group 1 is the
        // hostile one, of side 0.
        QenMission m;
        FlightGroup mine = TestGroup("MINE", static_cast<int8_t>(r.craftCode), 2, 1);
        // playerPlace makes the group's first craft the player's; PlayerRefs is checked to point
        // at it.
        mine.playerPlace = 1;
        mine.warheadCode = 3;
        mine.skill = 2;
        FlightGroup them = TestGroup("THEM", static_cast<int8_t>(r.craftCode), 1, 0);
        them.skill = 3;
        m.groups = {mine, them};
        Start(m);
        const std::vector<uint16_t> slots = CraftOf(0);
        ASSERT_EQ(slots.size(), 2u);
        ASSERT_EQ(PlayerRefs.slotIndex, slots[0]);
        EXPECT_EQ(PlayerRefs.craftType, c);
        const CraftState& player = CraftStates[slots[0]];
        const CraftState& wing = CraftStates[slots[1]];
        const CraftState& hostile = CraftStates[CraftOf(1).at(0)];
        EXPECT_EQ(player.hullStrengthA, r.playerHull) << int(r.difficulty);
        EXPECT_EQ(player.frontShield, r.playerShield);
        // The player's shields are split evenly front and rear (balance 1), while AI craft carry
        // all of theirs in front.
        EXPECT_EQ(player.rearShield, r.playerShield);
        EXPECT_EQ(player.shieldBalance, 1);
        EXPECT_EQ(wing.frontShield, r.wingShield);
        EXPECT_EQ(wing.rearShield, 0);
        EXPECT_EQ(hostile.frontShield, r.hostileShield);
        EXPECT_EQ(player.mounts[3].ammunition, r.playerWarheads);
        EXPECT_EQ(wing.mounts[3].ammunition, r.wingWarheads);
        // Only craft type 11 gets the second warhead group, with kind 149 and 20 rounds on mount
        // 7.
        EXPECT_EQ(player.warheadGroupCount, c == 11 ? 2 : 1);
        EXPECT_EQ(player.mounts[7].kind, c == 11 ? 149 : 0);
        EXPECT_EQ(player.mounts[7].ammunition, c == 11 ? 20 : 0);
        EXPECT_EQ(player.aiState, 0);
        // Fire mode 1 is set for the player's craft only.
        EXPECT_EQ(player.fireMode[0], 1);
        EXPECT_EQ(wing.fireMode[0], 0);
        EXPECT_EQ(player.skillFraction, SkillFractionForLevel(r.playerSkill));
        EXPECT_EQ(wing.skillFraction, SkillFractionForLevel(r.wingSkill));
        EXPECT_EQ(hostile.skillFraction, SkillFractionForLevel(r.hostileSkill));
    }
}

TEST_F(ArrivalTest, TheEasiestDifficultyChangesSkillsBySideAndClass) {
    struct Row {
        uint8_t iff, skill;
        // The group code picks the slot class as listed; code 45 is a large craft.
        int8_t code;        // slot class: 2 -> 0, 17 -> 1, 45 -> 4
        // The order goes into the group's third order slot. Code 11 there gives base state 19.
        uint8_t orderCode;  // 11 starts in base state 19
        uint8_t skillThen;
    };
    const Row rows[] = {
        {1, 3, 2, 0, 4}, {1, 4, 2, 0, 4}, {1, 5, 2, 0, 5},  // friends gain up to 4, never lose
        {0, 3, 2, 0, 2}, {4, 1, 2, 0, 0}, {0, 0, 2, 0, 0}, {0, 5, 2, 0, 5},
        {0, 3, 2, 11, 3},   // fighters with an order of base state 19 keep theirs
        {0, 3, 45, 11, 2},  // large craft lose it anyway
        {0, 3, 17, 0, 3},   // class 1 keeps its skill
        {2, 3, 2, 0, 3},    // other sides keep theirs
    };
    for (const Row& r : rows) {
        ResetProgramState();
        PlayerCockpitLoaded = 1;
        Difficulty = 0;
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("SKILL", r.code, 1, r.iff);
        g.skill = r.skill;
        // Skill is checked through the decision reload, which follows from the skill level via
        // DecisionReloadForLevel.
        g.orders[2].code = r.orderCode;
        m.groups.push_back(g);
        Start(m);
        EXPECT_EQ(CraftStates[CraftOf(1).at(0)].decisionReload, DecisionReloadForLevel(r.skillThen))
            << int(r.iff) << " " << int(r.skill) << " " << int(r.code);
    }
}

TEST_F(ArrivalTest, CreationStopsAtAFullClassAndForTypesThatAreNoCraft) {
    QenMission m = FlyableMission(0);
    // Four groups of eight plus the player's two would be 34 craft. They are kept from arriving so
    // the test can create them one group at a time.
    FlightGroup many = TestGroup("MANY", 2, 8);  // 1, 2, 3, 4: 32 craft with the player's two
    many.arrival[0] = tools::QenNever();
    for (int i = 0; i < 4; ++i) m.groups.push_back(many);
    // A backdrop type: marked arrived at the reset, nothing created, and SetupCraft refuses it
    // with NoObject.
    FlightGroup planet = TestGroup("PLANET", 87, 1);  // 5: a backdrop object
    m.groups.push_back(planet);
    Start(m);
    EXPECT_EQ(FlightGroupStatus[5].arrived, 1);
    EXPECT_EQ(FlightGroupStatus[5].countersA[EventCreated], 0);
    ArrivalContext.currentGroup = 5;
    EXPECT_EQ(SetupCraft(), NoObject);

    for (uint16_t g = 1; g <= 4; ++g) {
        ArrivalContext.currentGroup = g;
        // Groups 1 to 3 fit. Group 4 fills the class with 6 and reports 0 because it could not
        // make all 8.
        EXPECT_EQ(CreateGroupCraft(NoWaveNumber), g < 4 ? 1 : 0) << g;
    }
    EXPECT_EQ(FlightGroupStatus[4].countersA[EventCreated], 6) << "the slots left";
    EXPECT_EQ(CraftOf(4).size(), 6u);
}

// A model whose parts 0..n-1 all can be destroyed, of kinds `kinds`.
std::vector<uint8_t> ComponentModel(const std::vector<uint16_t>& kinds) {
    // One box mesh and one part per kind, each part with damage flag 0x02 and a single LOD entry.
    tools::Model model;
    model.size = 200;
    model.meshes.push_back(tools::BoxMesh({-10, -10, -10}, {10, 10, 10}, 0x81, 2));
    for (uint16_t kind : kinds) {
        tools::ModelPart part;
        part.kind = kind;
        part.damageFlags = 0x02;
        part.lods.push_back({0x7FFFFFFF, 0});
        // Kinds 4 and 21 get a pivot; every other part is fixed.
        if (kind == 4 || kind == 21) part.pivot = tools::ModelPivot{};  // turrets turn
        model.parts.push_back(part);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // An encoding failure is reported, but the bytes are still returned.
    EXPECT_TRUE(tools::ModelEncode(model, bytes, error)) << error;
    return bytes;
}

class ArrivalShapeTest : public ArrivalTest {
protected:
    // Shapes need the XMem pools, which are started before any handle is allocated.
    void SetUp() override {
        ArrivalTest::SetUp();
        ASSERT_EQ(XMemStartup(&pools, 4096, 8192, 0x80000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
    }
    void TearDown() override {
        // Teardown runs in the reverse order: the pools are shut down and released before the base
        // fixture tears down.
        XMemShutdown();
        XMemRelease(&pools);
        ArrivalTest::TearDown();
    }
    void Give(uint16_t type, const std::vector<uint8_t>& bytes) {
        // The encoded model is copied into a handle and hung on the object type, where creation
        // finds the shape.
        ObjectType[type].shapeHandle =
            XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
        ASSERT_NE(ObjectType[type].shapeHandle, 0);
    }
    XMemPools pools{};
};

TEST_F(ArrivalShapeTest, ComponentsTakeTheirStrengthAndPlatformsLoseTheirBeamParts) {
    // Platform type 61: 30 parts, part 1 a turret (kind 4), part 2 a
    // launcher (kind 5), part 3 a hangar (kind 14), the rest plain (kind 1).
    std::vector<uint16_t> kinds(30, 1);
    // Part 1 is a turret, part 2 a launcher and part 3 a hangar; the rest are plain.
    kinds[1] = 4;
    kinds[2] = 5;
    kinds[3] = 14;
    Give(61, ComponentModel(kinds));
    Give(2, ComponentModel({1, 4, 21, 5, 8}));
    struct Row {
        int8_t code;
        uint8_t beam, status;
        std::vector<uint8_t> removed;
    };
    // Beam 1 removes the first six entries of type 61's list, one of them empty. Beam 2 removes
    // all twelve, which leaves ten parts. Status 5 on the craft model removes its turrets (kinds 4
    // and 21) and launcher (kind 5), parts 1 to 3.
    const Row rows[] = {
        {61, 0, 0, {}},
        {61, 1, 0, {3, 5, 27, 9, 10}},                   // the first six of row 61 (one none)
        {61, 2, 0, {3, 5, 27, 9, 10, 1, 4, 26, 7, 8}},   // all twelve
        {2, 0, 5, {1, 2, 3}},                            // status 5: turrets and launchers gone
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("PARTS", r.code, 1);
        g.beamCode = r.beam;
        g.statusCode = static_cast<int8_t>(r.status);
        m.groups.push_back(g);
        Start(m);
        const CraftState& c = CraftStates[CraftOf(1).at(0)];
        const std::vector<uint16_t>& model = r.code == 61 ? kinds : std::vector<uint16_t>{1, 4, 21, 5, 8};
        for (uint16_t k = 0; k < CraftComponentCount; ++k) {
            const bool gone = std::find(r.removed.begin(), r.removed.end(), k) != r.removed.end();
            // A part takes its kind's strength from the table. Slots past the model's part count
            // hold 255, and removed parts hold 0 with state 4.
            uint8_t strength = k < model.size() ? ComponentStrengthForKind(model[k]) : 255;
            if (gone) strength = 0;
            EXPECT_EQ(c.componentStrength[k], strength) << int(r.code) << " part " << k;
            EXPECT_EQ(c.componentState[k], gone ? 4 : 0) << int(r.code) << " part " << k;
        }
        // The check runs for every row, including the craft of code 2.
        EXPECT_EQ(c.beamKind, 0) << "platforms carry no beam";
    }
    // The table's strengths: kinds 4 and 21 24, 5 4, 8 64, 14 112, plain 255.
    EXPECT_EQ(ComponentStrengthForKind(4), 24);
    EXPECT_EQ(ComponentStrengthForKind(21), 24);
    EXPECT_EQ(ComponentStrengthForKind(5), 4);
    EXPECT_EQ(ComponentStrengthForKind(8), 64);
    EXPECT_EQ(ComponentStrengthForKind(14), 112);
    EXPECT_EQ(ComponentStrengthForKind(1), 255);
    EXPECT_EQ(ComponentStrengthForKind(400), 255);

    // A model of eight parts keeps what lies past its count.
    Give(61, ComponentModel(std::vector<uint16_t>(8, 1)));
    QenMission m = FlyableMission(0);
    FlightGroup g = TestGroup("SMALL", 61, 1);
    g.beamCode = 1;
    m.groups.push_back(g);
    Start(m);
    const CraftState& c = CraftStates[CraftOf(1).at(0)];
    EXPECT_EQ(c.componentState[3], 4);
    EXPECT_EQ(c.componentState[5], 4);
    EXPECT_EQ(c.componentState[7], 0);
}

TEST_F(ArrivalShapeTest, MemberPositionsRiseByHalfTheShapesSize) {
    // The model's size word is 200, so the lift is 100.
    Give(2, ComponentModel({1}));  // size word 200
    // In FlyableMission(1), group 1 is the hostile group. Its start waypoint is moved to (3, 4,
    // 5).
    QenMission m = FlyableMission(1);
    tools::QenSetWaypoint(m.groups[1], 0, 3, 4, 5);
    Start(m);
    GetGroupMemberPosition(1, 0, NoObject);
    // The position is the waypoint in units of 256, raised on z by half the shape's size: 5 × 256
    // + 100.
    EXPECT_EQ(ObjectPos, (WorldVec{3 * 256, 4 * 256, 5 * 256 + 100}));
}

// ------------------------------------------------------------------ the record

TEST_F(ArrivalTest, TheGroupStatusRecordStoresEveryFieldInPlace) {
    FlightGroupStatusRecord s;
    s.arrived = 1;
    s.wavesLeft = 2;
    // Two-byte fields are stored low byte first: 0x0304 becomes 04 03 at offsets 2 and 3.
    s.delayCountdown = 0x0304;
    s.delayPending = 5;
    s.currentWaypoint = 0x800B;
    for (uint8_t k = 0; k < EventCounterCount; ++k) {
        s.countersA[k] = static_cast<uint8_t>(0x10 + k);
        s.countersB[k] = static_cast<uint8_t>(0x40 + k);
    }
    s.goalStates[0] = 1;
    s.goalStates[1] = 2;
    s.goalStates[2] = 4;
    uint8_t bytes[FlightGroupStatusSize + 1] = {};
    // A buffer one byte short is refused.
    EXPECT_FALSE(WriteRecord(s, bytes, FlightGroupStatusSize - 1));
    ASSERT_TRUE(WriteRecord(s, bytes, FlightGroupStatusSize));
    // Layout: arrived at 0, waves at 1, countdown at 2 and 3, pending at 4, a zero at 5, waypoint
    // 0x800B at 6 and 7, 18 A counters from 8 to 25, 18 B counters from 26 to 43, goal states from
    // 44 to 46, and a zero at 47.
    const std::vector<std::pair<size_t, uint8_t>> at = {
        {0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 0}, {6, 0x0B}, {7, 0x80}, {8, 0x10}, {25, 0x21},
        {26, 0x40}, {43, 0x51}, {44, 1}, {45, 2}, {46, 4}, {47, 0},
    };
    for (const auto& [offset, value] : at) EXPECT_EQ(bytes[offset], value) << offset;
    FlightGroupStatusRecord back;
    ASSERT_TRUE(ReadRecord(bytes, FlightGroupStatusSize, back));
    EXPECT_EQ(back, s);
    // A current waypoint that names no waypoint is refused, and the record
    // read into stays as it was.
    for (uint16_t bad : {0x0000, 0x800F, 0xFFFF}) {
        bytes[6] = static_cast<uint8_t>(bad);
        bytes[7] = static_cast<uint8_t>(bad >> 8);
        EXPECT_FALSE(ReadRecord(bytes, FlightGroupStatusSize, back)) << bad;
        EXPECT_EQ(back, s);
    }
    // A read from one byte short fails as well.
    EXPECT_FALSE(ReadRecord(bytes, FlightGroupStatusSize - 1, back));
}

}  // namespace
