// The maneuvers: the shared steering routines, the route, formation,
// attack, escort, hyperspace, launch and docking steps on hand-built scenes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/render/random.h"
#include "game/sim/aimove.h"
#include "game/sim/aistates.h"
#include "game/sim/explode.h"
#include "pc/machine.h"
#include "tests/sim/aiscene.h"

namespace {

// How many GetRandom draws lead from register `before` to the current one
// (-1: more than 16).
int DrawsSince(uint16_t before) {
    // Records the current register, rewinds to `before` and replays GetRandom until the register
    // matches again. On a match the register is left exactly where the caller had it. This relies
    // on each GetRandom draw depending only on RandomState. For example, after a routine drew
    // twice, the replay matches after two draws and returns 2.
    const uint16_t now = RandomState;
    RandomState = before;
    for (int n = 0; n <= 16; ++n) {
        if (RandomState == now) return n;
        GetRandom();
    }
    // After 17 draws without a match, the register is put back so a failed search leaves the
    // random sequence unchanged.
    RandomState = now;
    return -1;
}

// Each test builds its scene through AiScene's Group, Craft and Waypoint helpers, then drives the
// maneuver code through the shared AiContext craft.
class ManeuverTest : public AiScene {
protected:
    // The errands and departures report on the message line.
    void SetUp() override {
        // The base scene is prepared before the machine is created, so the machine exists for the
        // errands and departures that write messages.
        AiScene::SetUp();
        pc::MachineConfig config;
        // The message line is still written, only not echoed to stdout.
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
    }

    std::unique_ptr<pc::Machine> machine;

    // A fighter of group 0 in slot 0 at the origin, heading 0, as the
    // context craft.
    CraftState& Fighter() {
        Group(0, 1, 1);
        CraftState& craft = Craft(0, 0, {0, 0, 0});
        // The maneuver routines act on the context craft, so Start and StepManeuver after this
        // work on slot 0.
        SetAiContext(0);
        return craft;
    }

    static uint8_t Start(uint8_t maneuver) {
        // StartManeuver reads the maneuver from the context craft, so the field must be written
        // before the call.
        AiContext.craft->maneuver = maneuver;
        StartManeuver();
        return maneuver;
    }
};

// SetHeadingCommand compares the target with the current heading, both ways round. Within 0x300 it
// snaps the heading onto the target and marks both caches stale (state 3); beyond that it leaves
// the heading and sets up a turn (state 2). For example, 0x1000 to 0x1300 is exactly 0x300 and
// snaps, while 0x1301 turns. The 0xFF00 to 0x0200 row is also 0x300 apart, across zero.
TEST_F(ManeuverTest, HeadingSnapsWithin0x300AndTurnsBeyond) {
    CraftState& craft = Fighter();
    ObjectSlot& self = ObjectTable[0];
    const struct {
        uint16_t heading, target;
        uint8_t state;
        bool snapped;
    } rows[] = {
        {0x1000, 0x1300, 3, true},  {0x1000, 0x1301, 2, false}, {0x1000, 0x0D00, 3, true},
        {0x1000, 0x0CFF, 2, false}, {0xFF00, 0x0200, 3, true},  {0x0000, 0x8000, 2, false},
    };
    for (const auto& r : rows) {
        self.heading = r.heading;
        // Both stale flags are cleared first, so the later check sees only what SetHeadingCommand
        // itself set.
        self.forwardStale = 0;
        self.orientStale = 0;
        craft.headingController.target = r.target;
        // The argument is stored as the turn's scale only when the craft turns; the snapping rows
        // leave scaleB unchecked.
        SetHeadingCommand(0x1234);
        EXPECT_EQ(craft.headingController.state, r.state) << std::hex << r.target;
        EXPECT_EQ(self.heading, r.snapped ? r.target : r.heading);
        EXPECT_EQ(self.forwardStale != 0 && self.orientStale != 0, r.snapped);
        if (!r.snapped) {
            EXPECT_EQ(craft.headingController.scaleB, 0x1234);
        }
    }
}

// Each SideStep call flips the side, starting negative, and uses two draws. It sets a sideways
// shift of 50..81 and a shortTimer of 118, which is half a second at 236 ticks a second. The
// heading turns the same way by 384..639. That is under 0x300, so the heading command always
// snaps.
TEST_F(ManeuverTest, SideStepAlternatesAndDrawsTwice) {
    CraftState& craft = Fighter();
    const int32_t signs[] = {-1, 1, -1};
    for (int32_t sign : signs) {
        const uint16_t before = RandomState;
        const uint16_t heading = ObjectTable[0].heading;
        SideStep();
        EXPECT_EQ(DrawsSince(before), 2);
        EXPECT_EQ(craft.pendingShift.z > 0 ? 1 : -1, sign);
        EXPECT_GE(craft.pendingShift.z * sign, 50);
        EXPECT_LE(craft.pendingShift.z * sign, 81);
        EXPECT_EQ(craft.shortTimer, 118);
        // The heading turns the same way by 384..639 (within the snap).
        EXPECT_EQ(craft.headingController.state, 3);
        // The unsigned heading difference is read as signed, so a turn across zero, such as 0x0010
        // to 0xFE80, comes out negative.
        const int16_t turn = static_cast<int16_t>(ObjectTable[0].heading - heading);
        EXPECT_EQ(turn > 0 ? 1 : -1, sign);
        EXPECT_GE(turn * sign, 384);
        EXPECT_LE(turn * sign, 639);
    }
}

// ThrottleForSpeed scales the cruise speed by the sum of the three power settings to get the top
// speed, then sets throttle to speed/top, with a full throttle of 0xFFFF. At sum 2 the top speed
// is 300, so 150 gives 0x8000 and 299 gives RatioFrac16(299, 300). At sum 12 the top speed is 50,
// so 25 gives half throttle.
TEST_F(ManeuverTest, ThrottleForSpeedByPowerSettings) {
    CraftState& craft = Fighter();
    craft.cruiseSpeed = 200;
    const struct {
        uint8_t shield, laser, beam;
        uint16_t speed;
        Frac16 throttle;
    } rows[] = {
        {2, 2, 2, 200, 0xFFFF},  // sum 6: the plain cruise speed
        {2, 2, 2, 100, 0x8000},
        {1, 1, 0, 300, 0xFFFF},  // sum 2: one and a half times the cruise speed
        {1, 1, 0, 150, 0x8000},
        {1, 1, 0, 299, RatioFrac16(299, 300)},
        {4, 4, 4, 25, 0x8000},  // sum 12: a quarter
        {4, 4, 4, 50, 0xFFFF},
    };
    for (const auto& r : rows) {
        // The power settings are read from the craft of the slot passed to ThrottleForSpeed, here
        // slot 0.
        craft.shieldPower = r.shield;
        craft.laserPower = r.laser;
        craft.beamPower = r.beam;
        ThrottleForSpeed(0, r.speed);
        EXPECT_EQ(craft.throttle, r.throttle) << r.speed;
    }
}

// The maneuvers draw GetRandom in their start routines only where they
// choose something at random.
TEST_F(ManeuverTest, StartRoutinesDrawAsTheyChoose) {
    Fighter();
    for (uint8_t m = 0; m < ManeuverCount; ++m) {
        // The fighter is rebuilt for each maneuver, so state left by the previous start cannot
        // change what the next one draws.
        Fighter();
        // Only weave, dive away, invert and dive, break off and collision avoidance draw once;
        // corkscrew climb and jink draw three times; every other maneuver must not touch the
        // register.
        int expected = 0;
        switch (m) {
            case ManeuverWeave:
            case ManeuverDiveAway:
            case ManeuverInvertAndDive:
            case ManeuverBreakOff:
            case ManeuverAvoidCollision: expected = 1; break;
            case ManeuverCorkscrewClimb:
            case ManeuverJink: expected = 3; break;
            default: break;
        }
        const uint16_t before = RandomState;
        Start(m);
        EXPECT_EQ(DrawsSince(before), expected) << int{m};
    }
}

TEST_F(ManeuverTest, StartClearsShiftHitsAndPhase) {
    CraftState& craft = Fighter();
    craft.pendingShift = {5, 6, 7};
    craft.hitsTaken = 3;
    craft.maneuverPhase = 2;
    // StepManeuver returns 1 when a maneuver has finished. A hold returns 0 on its first step,
    // having started with everything cleared and zero throttle.
    Start(ManeuverHold);
    EXPECT_EQ(craft.pendingShift, (WorldVec{0, 0, 0}));
    EXPECT_EQ(craft.hitsTaken, 0);
    EXPECT_EQ(craft.maneuverPhase, 0);
    EXPECT_EQ(craft.throttle, 0);
    EXPECT_EQ(StepManeuver(), 0);
}

TEST_F(ManeuverTest, TimedManeuversFinishWhenTheirTimerRunsOut) {
    const struct {
        uint8_t maneuver;
        int32_t timer;
    } rows[] = {{ManeuverFaceAttacker, 3540}, {ManeuverBreakAway, 3540}, {ManeuverTurnOnAttacker, 1888},
                {ManeuverDiveAway, 1180},     {ManeuverJink, 4720},      {ManeuverWeave, 4720},
                {ManeuverWaitToStart, 2360}};
    // The timers are in ticks at 236 a second: 3540 is 15 s, 1888 is 8 s, 1180 is 5 s, 4720 is 20
    // s and 2360 is 10 s. A step with time left returns 0, and clearing maneuverTimer makes the
    // next step finish.
    for (const auto& r : rows) {
        CraftState& craft = Fighter();
        Start(r.maneuver);
        EXPECT_EQ(craft.maneuverTimer, r.timer) << int{r.maneuver};
        craft.shortTimer = 1;
        EXPECT_EQ(StepManeuver(), 0) << int{r.maneuver};
        craft.maneuverTimer = 0;
        EXPECT_EQ(StepManeuver(), 1) << int{r.maneuver};
    }
    // The corkscrew lasts 3..6 seconds.
    CraftState& craft = Fighter();
    Start(ManeuverCorkscrewClimb);
    // The corkscrew's time is a whole number of seconds, so 708 to 1416 ticks in steps of 236.
    EXPECT_EQ(craft.maneuverTimer % 236, 0);
    EXPECT_GE(craft.maneuverTimer, 3 * 236);
    EXPECT_LE(craft.maneuverTimer, 6 * 236);
}

// ------------------------------------------------------------------ the route

TEST_F(ManeuverTest, RouteWithOnlyWaypoint4CountsALapEachTime) {
    // Fighter code 1 counts a waypoint as reached within 0x1000, and code 45 within 0x2000. Each
    // craft starts 0x100 outside its reach from waypoint 4 at x = 40 × 256 = 10240.
    for (const auto& [code, reach] : {std::pair<int8_t, int32_t>{1, 0x1000}, {45, 0x2000}}) {
        Fresh();
        Group(0, code, 1);
        Mission.groups[0].orders[0].code = 21;
        Mission.groups[0].orders[0].throttle = 10;
        Waypoint(0, 4, 40, 0, 0);  // (10240, 0, 0)
        CraftState& craft = Craft(0, 0, {10240 - (reach + 0x100), 0, 0});
        craft.baseState = 56;
        SetAiContext(0);
        Start(ManeuverFlyRoute);
        // 0x8004 is the id the route uses for waypoint 4; UpdateTargetPoint then loads that point
        // into targetPoint.
        craft.targetId = 0x8004;
        UpdateTargetPoint();
        StepManeuver();
        EXPECT_EQ(craft.orderCount[0], 0) << int{code};  // not yet within reach
        // Moved to 0x10 inside the reach. With waypoint 4 as the only one, each step inside it
        // counts another completion of order 0 and keeps waypoint 4 as the target.
        ObjectTable[0].position.x = 10240 - (reach - 0x10);
        for (int lap = 1; lap <= 3; ++lap) {
            EXPECT_EQ(StepManeuver(), 0);
            EXPECT_EQ(craft.currentWaypoint, 4);
            EXPECT_EQ(craft.targetId, 0x8004);
            EXPECT_EQ(craft.orderCount[0], lap) << int{code};
        }
    }
}

// A code-45 craft whose point lies behind it turns in place with zero throttle. Once its heading
// is within 0x800 of the heading target, it moves off at the throttle of its order code, 5 here.
TEST_F(ManeuverTest, LargeCraftStopToTurn) {
    Group(0, 45, 1);
    Mission.groups[0].orders[0].throttle = 5;
    Waypoint(0, 4, 0, 0, 0);
    CraftState& craft = Craft(0, 0, {0, 0x100000, 0});
    SetAiContext(0);
    Start(ManeuverFlyRoute);
    craft.targetPoint = {0, 0, 0};
    craft.shortTimer = 0;
    craft.targetId = 0x8004;
    ObjectTable[0].heading = 0;  // the point lies behind it
    StepManeuver();
    EXPECT_EQ(craft.headingController.state, 2);
    EXPECT_EQ(craft.throttle, 0);
    ObjectTable[0].heading = static_cast<uint16_t>(craft.headingController.target + 0x800);
    StepManeuver();
    EXPECT_EQ(craft.throttle, ThrottleForCode(5));
}

// ------------------------------------------------------------------ attack runs

TEST_F(ManeuverTest, AttackRunBreaksOffByDistanceAttitudeAndHits) {
    // An attack run breaks off within 0x1400 of a target going the same way, within 0x2800 of one
    // coming head-on (heading 0x8000), or at any distance after three hits. Each row sits just
    // inside or just outside one of these limits.
    const struct {
        const char* what;
        int32_t distance;
        uint16_t targetHeading;
        uint8_t hits;
        bool breaks;
    } rows[] = {
        {"same way, inside", 0x13F0, 0, 0, true},       {"same way, outside", 0x1410, 0, 0, false},
        {"head-on, inside", 0x27F0, 0x8000, 0, true},   {"head-on, outside", 0x2810, 0x8000, 0, false},
        {"hit often, far away", 0x40000, 0, 3, true},  {"hit less, far away", 0x40000, 0, 2, false},
    };
    for (const auto& r : rows) {
        Fresh();
        Group(0, 1, 1);
        Group(1, 2, 0);
        CraftState& craft = Craft(0, 0, {0, 0, 0});  // fighters evade after 3 hits
        Craft(1, 1, {0, r.distance, 0});
        ObjectTable[1].heading = r.targetHeading;
        craft.targetId = 1;
        SetAiContext(0);
        Start(ManeuverAttackRun);
        craft.hitsTaken = r.hits;
        const uint16_t before = RandomState;
        // A break-off switches to phase 1 and uses four draws, and a pass that keeps attacking
        // draws nothing.
        EXPECT_EQ(StepManeuver(), 0) << r.what;
        EXPECT_EQ(craft.maneuverPhase, r.breaks ? 1 : 0) << r.what;
        EXPECT_EQ(DrawsSince(before), r.breaks ? 4 : 0) << r.what;
        if (!r.breaks) continue;
        // The new heading target points 0x3000..0x6FFF away from the current heading, so the craft
        // turns well away. It then runs at full throttle for a random 2..5 s.
        const uint16_t away = FoldedDifference(craft.headingController.target, ObjectTable[0].heading);
        EXPECT_GE(away, 0x3000) << r.what;
        EXPECT_LE(away, 0x6FFF) << r.what;
        EXPECT_EQ(craft.throttle, 0xFFFF);
        EXPECT_GE(craft.maneuverTimer, 2 * 236);  // a fighter target: 2..5 seconds
        EXPECT_LE(craft.maneuverTimer, 5 * 236);
        // During the break-off the step returns 0, and it finishes once the timer is cleared.
        EXPECT_EQ(StepManeuver(), 0);
        craft.maneuverTimer = 0;
        EXPECT_EQ(StepManeuver(), 1);
    }
}

// Forty seeds spread over the register start a warhead run on a target only 0x100 away. The sign
// of the heading target shows which way the craft turned, and each side must take more than 5 of
// the 40.
TEST_F(ManeuverTest, BreakOffTurnsBothWays) {
    int left = 0, right = 0;
    for (int k = 0; k < 40; ++k) {
        Fresh();
        RandomState = static_cast<uint16_t>(0x1357 + k * 0x3B1);
        Group(0, 1, 1);
        Group(1, 2, 0);
        CraftState& craft = Craft(0, 0, {0, 0, 0});
        Craft(1, 1, {0, 0x100, 0});
        craft.targetId = 1;
        SetAiContext(0);
        Start(ManeuverWarheadRun);
        StepManeuver();
        (static_cast<int16_t>(craft.headingController.target) > 0 ? right : left)++;
    }
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

// The target moved 0x100 along x since its previous position, at speed 300. With full skill the
// aim point lies ahead on x by a whole number of that step, with y kept at the target's 0x10000.
TEST_F(ManeuverTest, AttackAimsAtTheLedTarget) {
    Group(0, 1, 1);
    Group(1, 2, 0);
    CraftState& craft = Craft(0, 0, {0, 0, 0});
    craft.skillFraction = 0xFFFF;
    Craft(1, 1, {0x800, 0x10000, 0});
    // The gap between previous and position is the target's last movement, which the aim extends
    // ahead.
    ObjectTable[1].previous = {0x700, 0x10000, 0};  // moving along x
    ObjectTable[1].speed = 300;
    ObjectTable[1].heading = 0x4000;
    craft.targetId = 1;
    SetAiContext(0);
    Start(ManeuverPursue);
    StepManeuver();
    EXPECT_GT(craft.targetPoint.x, 0x800);  // aimed ahead along its course
    EXPECT_EQ(craft.targetPoint.y, 0x10000);
    EXPECT_EQ((craft.targetPoint.x - 0x800) % 0x100, 0);
    // A target that stands still is aimed at where it is.
    ObjectTable[1].speed = 0;
    StepManeuver();
    EXPECT_EQ(craft.targetPoint, ObjectTable[1].position);
}

// ------------------------------------------------------------------ formation and escort

TEST_F(ManeuverTest, WingmanKeepsItsPlaceOrCatchesUp) {
    // A wingman near its place gets a pendingShift that carries it from where it stands onto its
    // formation place, and copies the leader's throttle.
    Group(0, 1, 1);
    CraftState& leader = Craft(0, 0, {0, 0, 0});
    leader.formationSpacing = 1;
    leader.throttle = 0x9000;
    CraftState& wing = Craft(1, 0, {0x300, 0x200, 0});
    wing.leader = 0;
    wing.formationNumber = 0;
    wing.numberInGroup = 1;
    SetAiContext(1);
    Start(ManeuverKeepFormation);
    EXPECT_EQ(StepManeuver(), 0);
    // The expected place comes from the same FormationWorldOffset call, so only the use of the
    // offset is checked: the place minus the wingman's own position (0x300, 0x200, 0).
    const WorldVec place = FormationWorldOffset(0, wing.craftType, 0, 1, 1);
    EXPECT_EQ(wing.pendingShift, (WorldVec{place.x - 0x300, place.y - 0x200, place.z}));
    EXPECT_EQ(wing.throttle, 0x9000);

    // Far away: straight at the leader, no shift.
    ObjectTable[1].position = {0x20000, 0, 0};
    StepManeuver();
    EXPECT_EQ(wing.throttle, 0xFFFF);
    EXPECT_EQ(wing.pendingShift, (WorldVec{0, 0, 0}));
    EXPECT_EQ(wing.targetPoint, ObjectTable[0].position);

    // With the player leading: throttle by the speed difference; no shift
    // while the player hardly moves.
    MakePlayer(0);
    ObjectTable[1].position = {0x300, 0x200, 0};
    // Behind a player leader the throttle changes by 50 for each unit of speed difference. 110 −
    // 100 = 10 adds 500, and then 10 − 100 = −90 takes off 4500.
    ObjectTable[0].speed = 110;
    ObjectTable[1].speed = 100;
    wing.throttle = 0x1000;
    StepManeuver();
    EXPECT_EQ(wing.throttle, 0x1000 + 500);
    ObjectTable[0].speed = 10;
    StepManeuver();
    EXPECT_EQ(wing.throttle, 0x1000 + 500 - 4500);
    EXPECT_EQ(wing.pendingShift, (WorldVec{0, 0, 0}));
    ObjectTable[0].speed = 0;
    // With the leader stopped, the drop that would take 100 below zero leaves the throttle at 0.
    wing.throttle = 100;
    StepManeuver();
    EXPECT_EQ(wing.throttle, 0);  // held at 0
}

TEST_F(ManeuverTest, EscortStationsByAmount) {
    // Each axis of an escort station is −3072, 0 or 3072. Entries 0 and 26 are opposite corners,
    // and entry 13 is the zero offset.
    EXPECT_EQ(EscortOffsetTable[0].side, -3072);
    EXPECT_EQ(EscortOffsetTable[0].up, 3072);
    EXPECT_EQ(EscortOffsetTable[0].forward, 3072);
    EXPECT_EQ(EscortOffsetTable[26].side, 3072);
    EXPECT_EQ(EscortOffsetTable[26].up, -3072);
    EXPECT_EQ(EscortOffsetTable[26].forward, -3072);
    EXPECT_EQ(EscortOffsetTable[5].forward, 0);
    EXPECT_EQ(EscortOffsetTable[5].side, 3072);
    // Amount 27 lies past the last entry and resolves to entry 13, the zero station.
    EXPECT_EQ(&EscortOffsetFor(27), &EscortOffsetTable[13]);
    EXPECT_EQ(EscortOffsetTable[13].side | EscortOffsetTable[13].up | EscortOffsetTable[13].forward, 0);

    Group(0, 1, 1);
    Group(1, 26, 1);  // a freighter (radius below 3000)
    Mission.groups[0].orders[0].code = 10;
    Mission.groups[0].orders[0].amountA = 4;  // (0, 3072, 0) beside the charge
    CraftState& escort = Craft(0, 0, {0x100, 0x100, 0});
    escort.protectedGroup = 1;
    Craft(1, 1, {0x1000, 0, 0});
    ObjectTable[1].orientStale = 1;
    ObjectTable[1].heading = 0;
    SetAiContext(0);
    Start(ManeuverEscort);
    StepManeuver();
    // The expected station is the same offset turned by the charge's orientation. The shift is
    // then the charge position plus that station, minus the escort's own (0x100, 0x100, 0).
    RotateToWorld(1, 0, 3072, 0);
    const WorldVec station = WorldOffset;
    EXPECT_EQ(escort.pendingShift, (WorldVec{0x1000 + station.x - 0x100, station.y - 0x100, station.z}));
    // A disabled charge is circled, not flown alongside.
    CraftStates[1].primaryWorking = 0;
    StepManeuver();
    EXPECT_EQ(escort.pendingShift, (WorldVec{0, 0, 0}));
    EXPECT_EQ(escort.throttle, 0x4000);
    // No charge in space: half throttle toward the old point.
    ObjectTable[1].objectType = 0;
    StepManeuver();
    EXPECT_EQ(escort.throttle, 0x8000);
}

// ------------------------------------------------------------------ hyperspace

TEST_F(ManeuverTest, ArrivalSlowsDownAndLeadsIntoTheFirstOrder) {
    // The wingman's jump-in waits for the leader, while the leader's own jump-in ends near its
    // waypoint or when time runs out. Both end by writing the next state into the arriving
    // program.
    Group(0, 1, 1);
    Mission.groups[0].orders[0].code = 2;  // fly the route: leader 3, wingman 4
    Waypoint(0, 0, 0, 100, 0);
    CraftState& leader = Craft(0, 0, {0, 0, 0});
    leader.decisionReload = 236;
    leader.aiState = AiStateArriving;
    CraftState& wing = Craft(1, 0, {0x1000, 0x10, 0});
    wing.leader = 0;
    wing.decisionReload = 118;
    wing.aiState = AiStateArriving;

    SetAiContext(1);
    Start(ManeuverJumpIn);
    // Starting a jump-in sets status 6, speed 3600 and halves the decision reload, here 118 to 59.
    EXPECT_EQ(wing.status, 6);
    EXPECT_EQ(ObjectTable[1].speed, 3600);
    EXPECT_EQ(wing.decisionReload, 59);
    for (int second = 1; second <= 10; ++second) {
        // Clearing shortTimer lets each step run its timed part once, counted here as one second.
        // The speed drops to 1800 from the sixth, and maneuverPhase counts up to 8 and stays
        // there.
        wing.shortTimer = 0;
        EXPECT_EQ(StepManeuver(), 0);  // the leader is still arriving, however near the wingman is
        EXPECT_EQ(ObjectTable[1].speed, second < 6 ? 3600 : 1800) << second;
        EXPECT_EQ(wing.maneuverPhase, std::min(second, 8));
    }
    // Only a leader that has left the arriving state lets the wingman finish. The wingman then
    // gets status 0, its reload back at 118, speed 250 and no target.
    leader.aiState = 3;
    EXPECT_EQ(StepManeuver(), 1);
    // Index 3 of the arriving program receives the state that follows the arrival.
    EXPECT_EQ(GetAiProgram(AiStateArriving)[3], 4);  // the wingman's state of order 2
    EXPECT_EQ(wing.status, 0);
    EXPECT_EQ(wing.decisionReload, 118);
    EXPECT_EQ(ObjectTable[1].speed, 250);
    EXPECT_EQ(wing.targetId, NoTarget);

    // The leader arrives near its waypoint, or when its time is up.
    SetAiContext(0);
    Start(ManeuverJumpIn);
    // The leader aims at its waypoint 0, scaled by 256.
    EXPECT_EQ(leader.targetPoint, (WorldVec{0, 100 * 256, 0}));
    EXPECT_EQ(StepManeuver(), 0);
    // 0x3F00 short of the waypoint already counts as near enough to finish.
    ObjectTable[0].position = {0, 100 * 256 - 0x3F00, 0};
    EXPECT_EQ(StepManeuver(), 1);
    EXPECT_EQ(GetAiProgram(AiStateArriving)[3], 3);
    EXPECT_EQ(leader.decisionReload, 236);
    // With order code 0 there is no course to fly, so a leader whose time runs out stops dead.
    Mission.groups[0].orders[0].code = 0;  // state 1 waits: it stops
    ObjectTable[0].position = {0, 0, 0};
    Start(ManeuverJumpIn);
    leader.maneuverTimer = 0;
    EXPECT_EQ(StepManeuver(), 1);
    EXPECT_EQ(ObjectTable[0].speed, 0);
}

// A launched craft waits 10 s (2360 ticks). It then sets index 3 of the launched program to the
// leader state of its order and sets its formationSpacing to 2.
TEST_F(ManeuverTest, LaunchedCraftWaitsTenSeconds) {
    CraftState& craft = Fighter();
    Mission.groups[0].orders[0].code = 7;
    craft.formationSpacing = 0;
    Start(ManeuverWaitToStart);
    EXPECT_EQ(craft.maneuverTimer, 10 * 236);
    EXPECT_EQ(StepManeuver(), 0);
    craft.maneuverTimer = 0;
    EXPECT_EQ(StepManeuver(), 1);
    EXPECT_EQ(GetAiProgram(AiStateLaunched)[3], OrderLeaderState(7));
    EXPECT_EQ(craft.formationSpacing, 2);
}

// A freighter carrying the object in slot 1 jumps out. The first step sets status 5 and phase 1,
// and the craft leaves only once its speed reaches 3600.
TEST_F(ManeuverTest, JumpOutLeavesWithWhatItCarries) {
    Group(0, 26, 2);
    Group(1, 29, 2);
    CraftState& craft = Craft(0, 0, {0, 0, 0});
    Craft(1, 1, {0, 0, 0x100});
    craft.carriedObject = 1;
    craft.targetPoint = {0, 0x3000, 0};
    SetAiContext(0);
    Start(ManeuverJumpOut);
    EXPECT_EQ(StepManeuver(), 0);
    EXPECT_EQ(craft.status, 5);
    EXPECT_EQ(craft.maneuverPhase, 1);
    ObjectTable[0].speed = 3599;
    StepManeuver();
    EXPECT_NE(ObjectTable[0].objectType, 0);
    ObjectTable[0].speed = 3600;
    StepManeuver();
    // Leaving empties both slots. It counts a jump-out for each group, and a capture for the
    // carried one.
    EXPECT_EQ(ObjectTable[0].objectType, 0);
    EXPECT_EQ(ObjectTable[1].objectType, 0);
    EXPECT_EQ(FlightGroupStatus[0].countersA[EventJumpedOut], 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventCaptured], 1);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventJumpedOut], 1);
}

// ------------------------------------------------------------------ docking

class DockTest : public ManeuverTest {
protected:
    // A shuttle (slot 0, group 0, the player's side) in the hold phase of an
    // errand on craft slot 1 (group 1); the player flies slot 2.
    CraftState& Docked(uint8_t baseState) {
        // The docking offsets are overwritten so the heights used for the docking place are known
        // values rather than whatever the type table holds.
        Group(0, 24, 1);
        Group(1, 26, 2);
        Group(2, 12, 1);
        Mission.groups[0].orders[0].code = 13;
        Mission.groups[0].orders[0].amountA = 2;
        CraftState& craft = Craft(0, 0, {0, 0, 0x200});
        Craft(1, 1, {0, 0, 0});
        Craft(2, 2, {0x8000, 0, 0});
        MakePlayer(2);
        craft.baseState = baseState;
        craft.targetId = 1;
        // Docking heights: the shuttle's belly, the freighter's top.
        CraftType[craft.craftType].dockingOffsets[3] = -40;
        CraftType[craft.craftType].dockingOffsets[4] = -40;
        CraftType[CraftStates[1].craftType].dockingOffsets[0] = 100;
        CraftType[CraftStates[1].craftType].dockingOffsets[1] = 200;
        CraftType[CraftStates[1].craftType].dockingOffsets[2] = 200;
        SetAiContext(0);
        // After the start, phase 2 with a cleared timer makes the next step run the errand chosen
        // by baseState at once.
        Start(ManeuverDock);
        craft.maneuverPhase = 2;
        craft.maneuverTimer = 0;
        return craft;
    }
};

// Docking runs in phases: 0 approach, 1 align, 2 hold, 3 lift-off. Far from the docking point the
// approach runs at half throttle, within 0x1000 at a quarter, and at the point it stops and moves
// to phase 1.
TEST_F(DockTest, ApproachAlignHoldDepart) {
    CraftState& craft = Docked(29);
    craft.maneuverPhase = 0;
    ObjectTable[0].position = {0, 0x10000, 0};
    StepManeuver();
    EXPECT_EQ(craft.throttle, 0x8000);
    EXPECT_EQ(craft.maneuverPhase, 0);
    ObjectTable[0].position = craft.targetPoint;
    ObjectTable[0].position.y += 0x1000;
    StepManeuver();
    EXPECT_EQ(craft.throttle, 0x4000);
    ObjectTable[0].position = craft.targetPoint;
    StepManeuver();
    EXPECT_EQ(craft.throttle, 0);
    EXPECT_EQ(craft.maneuverPhase, 1);
    // Align: shifted onto the docking place, then the hold of amount A x 5 s.
    StepManeuver();
    EXPECT_EQ(craft.maneuverPhase, 1);
    const WorldVec shift = craft.pendingShift;
    // The pendingShift is applied by hand, plus 10 on z, and the craft still counts as aligned.
    // The hold then lasts amount A (2) × 1180 ticks, that is 10 s.
    ObjectTable[0].position = {ObjectTable[0].position.x + shift.x, ObjectTable[0].position.y + shift.y,
                               ObjectTable[0].position.z + shift.z + 10};
    StepManeuver();
    EXPECT_EQ(craft.maneuverPhase, 2);
    EXPECT_EQ(craft.maneuverTimer, 2 * 1180);
    EXPECT_EQ(craft.pendingShift, (WorldVec{0, 0, 0}));
    EXPECT_EQ(StepManeuver(), 0);
    craft.maneuverTimer = 0;
    // When the hold ends the errand runs and phase 3 starts a 10 s lift-off. That phase keeps
    // shifting the craft and finishes by clearing the target.
    EXPECT_EQ(StepManeuver(), 0);  // the errand
    EXPECT_EQ(craft.maneuverPhase, 3);
    EXPECT_EQ(craft.maneuverTimer, 2360);
    EXPECT_EQ(StepManeuver(), 0);  // lifting off
    EXPECT_NE(craft.pendingShift, (WorldVec{0, 0, 0}));
    craft.maneuverTimer = 0;
    EXPECT_EQ(StepManeuver(), 1);
    EXPECT_EQ(craft.targetId, NoObject);
}

// Each baseState picks one errand on the craft in slot 1. 28 hands over cargo, 29 takes it, 30
// swaps, 31 captures, 32 halts the target, 33 takes it in tow, 34 marks its cargo state and 68
// restores its systems.
TEST_F(DockTest, ErrandsAndTheirEffects) {
    const uint16_t g1 = 1;
    const struct {
        uint8_t base;
        void (*check)(const CraftState& craft, const CraftState& t, const ObjectSlot& tObject);
    } rows[] = {
        {28, [](const CraftState& c, const CraftState& t, const ObjectSlot&) {
             EXPECT_STREQ(reinterpret_cast<const char*>(t.cargoText), "SPARES");
             EXPECT_EQ(t.cargoState, 2);
             EXPECT_EQ(c.cargoText[0], 0);
             EXPECT_EQ(c.cargoState, 1);
         }},
        {29, [](const CraftState& c, const CraftState& t, const ObjectSlot&) {
             EXPECT_STREQ(reinterpret_cast<const char*>(c.cargoText), "MEDICINE");
             EXPECT_EQ(t.cargoText[0], 0);
             EXPECT_EQ(t.cargoState, 1);
         }},
        {30, [](const CraftState& c, const CraftState& t, const ObjectSlot&) {
             EXPECT_STREQ(reinterpret_cast<const char*>(c.cargoText), "MEDICINE");
             EXPECT_STREQ(reinterpret_cast<const char*>(t.cargoText), "SPARES");
             EXPECT_EQ(t.cargoState, 2);
         }},
        {31, [](const CraftState&, const CraftState& t, const ObjectSlot& o) {
             EXPECT_EQ(t.capturedMark, 0x80);
             EXPECT_EQ(o.iff, 1);
             EXPECT_EQ(t.status, 0);
             EXPECT_EQ(t.primaryWorking, 0x3FF);
             EXPECT_EQ(t.aiState, 47);
             EXPECT_EQ(FlightGroupStatus[1].countersA[EventCaptured], 1);
             EXPECT_EQ(CapturesByCraftType[t.craftType], 1);
         }},
        {32, [](const CraftState&, const CraftState& t, const ObjectSlot&) {
             EXPECT_EQ(t.aiState, AiStateHalted);
             EXPECT_EQ(t.targetId, 0);
         }},
        {33, [](const CraftState& c, const CraftState& t, const ObjectSlot& o) {
             EXPECT_EQ(c.carriedObject, 1);
             EXPECT_EQ(t.capturedMark, 0xC0);
             EXPECT_NE(t.dockingFlags & DockingFlagCarried, 0);
             EXPECT_EQ(o.iff, 1);
             EXPECT_EQ(FlightGroupStatus[1].countersA[EventCaptured], 1);
             EXPECT_EQ(CapturesByCraftType[t.craftType], 1);
         }},
        {34, [](const CraftState&, const CraftState& t, const ObjectSlot&) { EXPECT_EQ(t.cargoState, 2); }},
        {68, [](const CraftState&, const CraftState& t, const ObjectSlot&) {
             EXPECT_EQ(t.status, 0);
             EXPECT_EQ(t.primaryWorking, 0x3FF);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(int{r.base});
        Fresh();
        CraftState& craft = Docked(r.base);
        CraftState& t = CraftStates[1];
        // Both craft start with different cargo and a damaged target (status 2, part of
        // primaryWorking), so each errand's changes show.
        std::strcpy(reinterpret_cast<char*>(craft.cargoText), "SPARES");
        std::strcpy(reinterpret_cast<char*>(t.cargoText), "MEDICINE");
        t.primaryWorking = 0x0F0;
        t.status = 2;
        t.cruiseSpeed = 60;
        EXPECT_EQ(StepManeuver(), 0);
        r.check(craft, t, ObjectTable[1]);
        // An errand may work on the target as the context craft, so afterwards the context must be
        // slot 0 again.
        EXPECT_EQ(AiContext.slot, 0);  // the context is the docking craft's again
        // The common ending.
        EXPECT_EQ(craft.orderCount[0], 1);
        EXPECT_EQ(craft.handledCount, 1);
        EXPECT_EQ(craft.handled[0], ObjectTable[1].serial);
        EXPECT_EQ(FlightGroupStatus[0].countersA[EventDocked], 1);
        EXPECT_EQ(t.inspected, 1);
        EXPECT_EQ(FlightGroupStatus[g1].countersA[EventInspected], 1);
        EXPECT_EQ(FlightGroupStatus[g1].countersA[EventSupplied], 1);
        EXPECT_EQ(craft.maneuverPhase, 3);
    }
}

TEST_F(DockTest, TowingAStaticObjectRemovesIt) {
    // Towing works on a static object as well. The object is removed rather than carried, and its
    // serial goes on the handled list.
    CraftState& craft = Docked(33);
    Static(0, 1, 70, 0, 0, 0);
    craft.targetId = StaticId(0);
    StepManeuver();
    EXPECT_EQ(StaticObjects[0].objectType, 0);
    EXPECT_EQ(FlightGroupStatus[1].countersA[EventCaptured], 1);
    EXPECT_EQ(craft.handled[0], StaticObjects[0].serial);
    EXPECT_EQ(craft.maneuverPhase, 3);
    craft.maneuverTimer = 5;
    // With the timer still running, the lift-off shift is 500 on z.
    StepManeuver();
    EXPECT_EQ(craft.pendingShift, (WorldVec{0, 0, 500}));
}

// Twelve errands on targets with different serials fill the handled list. The count stops at 9,
// the first nine serials stay, and entry 9 keeps receiving the latest serial, 1012 in the end.
TEST_F(DockTest, HandledListStopsAtNineOverwritingTheLast) {
    CraftState& craft = Docked(34);
    for (int n = 1; n <= 12; ++n) {
        ObjectTable[1].serial = static_cast<uint16_t>(1000 + n);
        craft.maneuverPhase = 2;
        craft.maneuverTimer = 0;
        StepManeuver();
        EXPECT_EQ(craft.handledCount, std::min(n, 9)) << n;
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(craft.handled[i], 1001 + i);
    EXPECT_EQ(craft.handled[9], 1012);
    // Only the first docking counts as the group's docked event.
    EXPECT_EQ(FlightGroupStatus[0].countersA[EventDocked], 1);  // counted on the first only
}

TEST_F(DockTest, RearmCapsByCraftTypeAndPlayer) {
    // Craft type 11 (object type 12) has two warhead groups; the player's
    // craft of that type may take up to 99 warheads a mount.
    const struct {
        bool player;
        uint8_t warheadCode;
        uint8_t cap0, cap1;
    } rows[] = {
        {true, 3, 4, 2},  // code 3: the full 4 a mount; group 1 always code 5, the full 2
        {true, 1, 1, 2},  // code 1: a quarter of 4
    };
    for (const auto& r : rows) {
        Fresh();
        CraftState& craft = Docked(28);
        // The target is the player's craft in slot 2. The ASSERT checks that the type row really
        // has the second warhead kind the rows were worked out for.
        CraftState& t = CraftStates[2];
        Loadout.warheadChoice = r.warheadCode;
        craft.commandedTarget = 2;
        craft.targetId = 2;
        craft.maneuverTimer = 10000;
        craft.shortTimer = 0;
        const CraftTypeRow& type = CraftType[t.craftType];
        ASSERT_EQ(type.warheadKind[1], 149);
        t.warheadKind[0] = type.warheadKind[0];
        t.warheadKind[1] = type.warheadKind[1];
        t.secondaryWorking = 0;
        t.secondaryPresent = 0x0006;
        // Each step with shortTimer cleared adds warheads. Twelve steps are enough to fill both
        // mounts, and afterwards shortTimer is 472, two seconds.
        for (int step = 0; step < 12; ++step) {
            craft.shortTimer = 0;
            StepManeuver();
        }
        EXPECT_EQ(t.mounts[type.firstWarheadMount[0]].ammunition, r.cap0);
        EXPECT_EQ(t.mounts[type.lastWarheadMount[1]].ammunition, r.cap1);
        EXPECT_EQ(t.mounts[type.firstWarheadMount[0]].charge, 127);
        // Rearming also sets working flags on the secondary systems present (0x0006).
        EXPECT_EQ(t.secondaryWorking, 0x0006);
        EXPECT_EQ(craft.shortTimer, 472);
    }
    // The caps themselves: 99 for the player's heavy-load craft, else 9.
    Fresh();
    CraftState& craft = Docked(28);
    // Both slots are given the player's craft type, a doubling status code and 80 warheads a
    // mount, that is 160 doubled. The 120 steps reach the cap: 99 for the player's slot 2, 9 for
    // slot 1.
    for (uint16_t slot : {2, 1}) {
        CraftState& t = CraftStates[slot];
        const CraftTypeRow& type = CraftType[CraftStates[2].craftType];
        t.craftType = CraftStates[2].craftType;
        t.warheadKind[0] = type.warheadKind[0];
        Mission.groups[ObjectTable[slot].flightGroup].statusCode = 1;  // doubled
        CraftType[t.craftType].warheadsPerMount[0] = 80;
        Loadout.warheadChoice = 3;
        Mission.groups[ObjectTable[slot].flightGroup].warheadCode = 3;
        craft.commandedTarget = 2;
        craft.targetId = slot;
        craft.maneuverTimer = 10000;
        for (int step = 0; step < 120; ++step) {
            craft.shortTimer = 0;
            StepManeuver();
        }
        EXPECT_EQ(t.mounts[type.firstWarheadMount[0]].ammunition, slot == 2 ? 99 : 9) << slot;
    }
}

// ------------------------------------------------------------------ launches

TEST_F(ManeuverTest, LaunchGroupBringsOutOneCraftEveryFiveSeconds) {
    // The carrier's order 18 with amountB 2 launches group 1, which has three craft arriving by
    // mothership group 0.
    Group(0, 45, 0);  // the carrier
    FlightGroup& wing = Group(1, 15, 0);
    wing.craftCount = 3;
    wing.arrivalMothership = 0;
    wing.arrivesByMothership = 1;
    wing.orders[0].code = 7;
    Waypoint(1, 0, 10, 10, 0);
    Mission.groups[0].orders[0].code = 18;
    Mission.groups[0].orders[0].amountB = 2;  // group 1
    FlightGroupStatus[1].countersA[0] = 3;
    CraftState& carrier = Craft(0, 0, {0, 0, 0});
    carrier.currentWaypoint = 0;
    carrier.baseState = 37;
    SetAiContext(0);
    // Launching moves the carrier onto its waypoint place first (phase 0). After that, each launch
    // sets phase 1, a 5 s wait and a 1500 forward shift. When the wait ends, the carrier moves to
    // the next waypoint and counts one completion.
    Start(ManeuverLaunchGroup);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        StepManeuver();
        if (n == 0) {
            // Not in place yet: move the carrier onto the place the shift
            // names. (The later craft take their places beside the first,
            // which came out where the carrier stands.)
            ASSERT_EQ(carrier.maneuverPhase, 0);
            WorldVec& at = ObjectTable[0].position;
            at = {at.x + carrier.pendingShift.x, at.y + carrier.pendingShift.y, at.z + carrier.pendingShift.z};
            StepManeuver();
        }
        EXPECT_EQ(carrier.maneuverPhase, 1);
        EXPECT_EQ(carrier.maneuverTimer, 1180);
        EXPECT_EQ(carrier.pendingShift.z, 1500);
        EXPECT_EQ(AiContext.slot, 0);
        int created = 0;
        // Counts the occupied craft slots apart from the carrier's: one more after each launch.
        for (uint16_t s = 1; s < CraftSlotCount; ++s) created += ObjectTable[s].objectType != 0;
        EXPECT_EQ(created, n + 1);
        StepManeuver();  // waiting
        EXPECT_EQ(carrier.orderCount[0], n);
        carrier.maneuverTimer = 0;
        StepManeuver();
        EXPECT_EQ(carrier.currentWaypoint, n + 1);
        EXPECT_EQ(carrier.orderCount[0], n + 1);
    }
    // Three launches for a group of three complete order 0 of base state 37.
    EXPECT_EQ(OrderComplete(37, 0), 1);
    // The launched craft lead and follow as the group's places say.
    EXPECT_EQ(CraftStates[1].leader, 0xFF);
    EXPECT_EQ(CraftStates[2].leader, 1);

    // A group that does not exist launches nothing.
    Mission.groups[0].orders[0].amountB = 40;
    carrier.maneuverPhase = 0;
    carrier.pendingShift = {};
    StepManeuver();
    EXPECT_EQ(carrier.pendingShift, (WorldVec{0, 0, 0}));
}

}  // namespace
