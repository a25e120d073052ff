// The AI maneuvers: what a computer-flown craft does with its controls. Each
// of the 31 maneuvers has a start routine, run by StartManeuver when a state
// is entered or a condition switches the maneuver, and a step routine, run
// only by condition 1 (StepManeuver) at the craft's decisions; a step answers
// 1 when the maneuver has finished. Both work on the craft of the AI context
// (game/sim/ai.h).
#pragma once

#include <array>
#include <cstdint>

constexpr uint8_t ManeuverCount = 31;

// Maneuver numbers.
enum : uint8_t {
    ManeuverNone = 0,
    ManeuverFaceAttacker = 1,
    ManeuverInvertAndPull = 2,
    ManeuverHalfLoop = 3,
    ManeuverWeave = 4,
    ManeuverCruiseToPoint = 5,
    ManeuverFlyRoute = 6,
    ManeuverChasePoint = 7,
    ManeuverFleeFromPoint = 8,
    ManeuverTurnOnAttacker = 9,
    ManeuverKeepFormation = 10,
    ManeuverPursue = 11,
    ManeuverAttackRun = 12,
    ManeuverCorkscrewClimb = 13,
    ManeuverDiveAway = 14,
    ManeuverInvertAndDive = 15,
    ManeuverJink = 16,
    ManeuverEscort = 17,
    ManeuverDock = 18,
    ManeuverHold = 19,
    ManeuverSteerLevel = 20,
    ManeuverJumpOut = 21,
    ManeuverJumpIn = 22,
    ManeuverWarheadRun = 23,
    ManeuverBreakAway = 24,
    ManeuverHoldStill = 25,
    ManeuverWaitToStart = 26,
    ManeuverBreakOff = 27,  // InvertAndDive again, for the break-off states
    ManeuverAvoidCollision = 28,
    ManeuverTimedHold = 29,
    ManeuverLaunchGroup = 30,
};

// Whether a maneuver is one of the attacks (Pursue, AttackRun, WarheadRun).
constexpr bool IsAttackManeuver(uint8_t m) {
    return m == ManeuverPursue || m == ManeuverAttackRun || m == ManeuverWarheadRun;
}

using ManeuverStartRoutine = void (*)();
using ManeuverStepRoutine = uint8_t (*)();
// The routines by maneuver number. The tables may be changed (tests put
// routines of their own in); ResetManeuverTables puts the flight's back.
extern std::array<ManeuverStartRoutine, ManeuverCount> ManeuverStartTable;
extern std::array<ManeuverStepRoutine, ManeuverCount> ManeuverStepTable;

// For the context craft: pending shift := 0, hits taken := 0, phase := 0,
// then the start routine of the craft's maneuver (write the maneuver number
// first). A maneuver number outside the table starts nothing.
void StartManeuver();
// Condition 1: the step routine of the context craft's maneuver; 1 when it
// has finished (0 for a number outside the table).
uint8_t StepManeuver();

// The next route waypoint (4..11) of the context craft: past 11 or at a
// waypoint the group has not set, back to 4, counting one lap of the current
// order for the route orders (base states 3, 5 and 56). Target := that
// waypoint and the target point with it. A group's leader also moves the
// group's current-waypoint word, which later waves and the formation places
// of the group read.
void AdvanceWaypoint();

// The flight's routines back in both tables (test fixtures).
void ResetManeuverTables();
