// The AI maneuvers: what a computer-flown craft does with its controls. Each
// of the 31 maneuvers has a start routine, run by StartManeuver when a state
// is entered or a condition switches the maneuver, and a step routine, run
// only by condition 1 (StepManeuver) at the craft's decisions; a step answers
// 1 when the maneuver has finished. Both work on the craft of the AI context
// (game/sim/ai.h).
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"
#include "game/render/trig.h"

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

// ------------------------------------------------------------------ tables

// The speed of a craft arriving through hyperspace, by maneuver phase 0..8.
extern const std::array<uint16_t, 9> ArrivalSpeedTable;
// An escort's station on its charge, (side, up, forward) in world units, by
// the escort order's amount A (0..26; outside the table the centre entry 13,
// which is (0, 0, 0)).
constexpr uint8_t EscortOffsetCount = 27;
struct EscortOffsetEntry {
    int16_t side, up, forward;
};
extern const std::array<EscortOffsetEntry, EscortOffsetCount> EscortOffsetTable;
const EscortOffsetEntry& EscortOffsetFor(uint8_t amountA);
// The share of a warhead group's full load that a rearming step fills, by
// warhead code 0..7.
extern const std::array<Frac16, 8> RearmCapFactorTable;

// ------------------------------------------------------------------ shared routines
//
// All work on the craft of the AI context. "Scale" arguments are the rate
// scales B of the attitude controllers; the turn scales grow with the
// craft's skill fraction.

Frac16 TurnScaleA();  // (skill >> 1) + 0x8000
Frac16 TurnScaleB();  // (skill >> 1) + 0x4000
Frac16 FollowScale();  // (skill >> 3) + 0x4000

// An angle difference folded into 0..0x8000.
uint16_t FoldedDifference(Angle16 a, Angle16 b);

// Heading toward the heading target already set: the heading controller
// turns with `scale` while the folded error exceeds 0x300; otherwise the
// craft snaps onto the target (orientation stale, heading state 3).
void SetHeadingCommand(Frac16 scale);
// Heading toward the target point (+ offset) with turn scale B; with
// `withPitch` also pitch toward it and no climb or descent. Answers the
// angles and length of the vector to the target point.
VectorAngles SteerToPoint(Angle16 offset, uint8_t withPitch);
// No climb or descent, pitch toward level, roll to 0, heading idle.
void LevelOff();
void SetThrottle(uint16_t slot, Frac16 value);
// Throttle for `speed` against the cruise speed the slot's power settings
// give (each point of shield, laser and beam power below 6 in all adds an
// eighth of the cruise speed); full throttle at or above it.
void ThrottleForSpeed(uint16_t slot, uint16_t speed);
// Target point := where target slot t will be when a shot fired now reaches
// it (its movement over the last frame, times the frames the shot needs,
// scaled by the skill fraction).
void LeadPoint(uint16_t target);
// The attack maneuvers' aim at the (led) target with turn scale A.
void AimAndLead(Angle16 offset);
// Turn to face the last attacker / to fly its way; the short timer takes the
// re-aim interval of the skill class.
void AimAgainstAttacker(uint16_t slot);
void AimAwayFromAttacker(uint16_t slot);
// A sideways hop: pending shift z alternates in sign from one call to the
// next, the heading turns a little the same way. Two draws.
void SideStep();
// Pending shift := the wingman's place beside its (context) leader - where
// it is.
void FormationOffset();
// The docking maneuver's step (maneuver 18): approach, align, hold (with the
// rearm and repair steps), the errand of the craft's base state, depart.
uint8_t RunDockManeuver();

// The next route waypoint (4..11) of the context craft: past 11 or at a
// waypoint the group has not set, back to 4, counting one lap of the current
// order for the route orders (base states 3, 5 and 56). Target := that
// waypoint and the target point with it. A group's leader also moves the
// group's current-waypoint word, which later waves and the formation places
// of the group read.
void AdvanceWaypoint();

// The flight's routines back in both tables (test fixtures).
void ResetManeuverTables();
